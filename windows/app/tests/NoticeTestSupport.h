// What the notice-window tests share: the resources as start-up unpacks them, a message pump and the
// log lines the windows write.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/tests/TestFiles.h"
#include "windows/ui/tests/MessagePump.h"

// The ImgRes.zip the build packs, beside the test executable.
std::string ImgResZipPath();

// ImgRes.zip unpacked into a fresh folder that becomes the current folder, the UI kit's resource
// folder set to "ImgRes" and the language loaded: as start-up leaves them.
class UnpackedResources {
public:
    UnpackedResources();
    ~UnpackedResources();
    UnpackedResources(const UnpackedResources&) = delete;
    UnpackedResources& operator=(const UnpackedResources&) = delete;

    bool Ready() const { return m_ready; }
    const TempFolder& Folder() const { return m_folder; }
    // The language file the texts come from now.
    std::string LanguageFile() const;

private:
    TempFolder m_folder;
    std::string m_previous;
    bool m_ready = false;
};

// Deletes the shared tool tip, if any, and makes a fresh one without a window.
ToolTip_Fun* FreshToolTip();

// Keeps the lines WriteLog puts on the log queue while it lives (no log thread takes them).
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The text of each line taken since the last call, without level and time.
    std::vector<std::string> Take();

private:
    bool m_ready = false;
};
