// What the settings benchmarks stand on: a fresh user in a temporary Library folder (removed at the
// end), the pictures and interface resources read from the sources, the settings classes known.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "macos/app/settings/SettingsClasses.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/Nib.h"
#include "macos/platform/UserDefaults.h"

struct SettingsBenchStage {
    explicit SettingsBenchStage(const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        mk::LibraryFolder::setPath(folder.string());
        mk::UserDefaults::resetStandard();
        mk::Bundle::main().setResourcePath(std::string(NELVA_MACOS_SOURCE_DIR) + "/app/resources");
        mk::Nib::setFolders({std::string(NELVA_MACOS_SOURCE_DIR) + "/app/settings/interfaces"});
        RegisterSettingsClasses();
    }
    ~SettingsBenchStage()
    {
        mk::MainLoop::runUntilIdle();
        std::filesystem::remove_all(folder);
    }
    SettingsBenchStage(const SettingsBenchStage&) = delete;
    SettingsBenchStage& operator=(const SettingsBenchStage&) = delete;

    std::filesystem::path folder;
};
