// Interface resources as the loader finds them on disk: whatever the file says, loading must not
// crash, and a file that does not fit its class must be refused whole (nothing awakened, no outlet
// left set), while one that fits must leave every outlet set and every action wired.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "macos/platform/Button.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TextField.h"

namespace {

std::filesystem::path g_folder;

// A panel as the program's are: outlets of several kinds, an action for any sender and one for a
// slider alone, and an awakeFromNib that uses every outlet.
class FuzzPanel : public mk::View, public mk::NibObject {
public:
    FuzzPanel()
    {
        outlet("slider", slider);
        outlet("field", field);
        outlet("button", button);
        outlet("width", width);
        action("pressed", [](mk::View&) {});
        action<mk::Slider>("slid", [](mk::Slider& s) { (void)s.doubleValue(); });
    }
    void awakeFromNib() override
    {
        if (!slider || !field || !button || !width) std::abort();
        ++awakened;
    }
    mk::Slider* slider = nullptr;
    mk::TextField* field = nullptr;
    mk::Button* button = nullptr;
    std::shared_ptr<mk::LayoutConstraint> width;
    static inline int awakened = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nelva-nib-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
    mk::Nib::setFolders({g_folder.string()});
    mk::Nib::registerClass("FuzzPanel", [] { return std::make_shared<FuzzPanel>(); });
    // A refused file is logged each time; the fuzzer meets thousands.
    mk::SystemLog::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(g_folder / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Connected to a panel of the file itself ("connections": "root") or to this owner.
    FuzzPanel owner;
    FuzzPanel::awakened = 0;
    const mk::Nib::Result r = mk::Nib::load("Fuzz", &owner);
    if (!r.ok()) {
        if (FuzzPanel::awakened != 0 || !r.topLevelObjects.empty() || owner.slider || owner.field ||
            owner.button || owner.width)
            std::abort();
        return 0;
    }
    for (const auto& view : r.topLevelObjects) {
        if (!view) std::abort();
    }
    return 0;
}
