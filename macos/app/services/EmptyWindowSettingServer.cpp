/*
 * Edits one kind's blank-screen choice in memory and moves it to and from user defaults. Kind 1
 * uses the presenter keys and file suffix, any other value the mouse ones. setDeviceType comes
 * first, as it loads the pictures and the stored choice; the setters then keep colour and picture
 * exclusive, and dataInfoSave writes the result. Uploads pass through the open panel, a
 * size-limited read, a decoding check and a renamed temporary file. Uploading or deleting does not
 * update picPathSource_, so the caller has to refresh it.
 */
#include "macos/app/services/EmptyWindowSettingServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/platform/Date.h"
#include "macos/platform/DateFormatter.h"
#include "macos/platform/Image.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/RegularFile.h"
#include "macos/platform/SystemLog.h"

namespace fs = std::filesystem;

namespace {

// Writes the time into file names and reads it back for sorting, so a change here would leave
// existing pictures without a readable stamp.
constexpr char kStampFormat[] = "yyyy-MM-dd HH-mm-ss";
constexpr uint64_t kPresenter = 1;

// Serves both as the ending of new names and as the mark that tells the two kinds' files apart in
// their common folder.
const char* Suffix(uint64_t deviceType) { return deviceType == kPresenter ? "presenter.png" : "mouse.png"; }

// A copy still being written, or left by one that failed, is no picture.
constexpr char kTemporarySuffix[] = ".tmp";

// A chosen file of a picture's size at most, read whole; only a regular file.
bool ReadPicture(const std::string& path, std::string& bytes)
{
    std::optional<std::string> read =
        mk::RegularFile::contents(path, static_cast<uint64_t>(EmptyWindowSettingServer::kMaxPictureBytes));
    // On failure the caller's bytes stay untouched.
    if (!read) return false;
    bytes = std::move(*read);
    return true;
}

// Written beside the target and renamed over it, so a reader never sees half a picture.
bool WriteAtomically(const std::string& path, const std::string& bytes)
{
    // The same folder as the target, so the rename stays within one file system and can replace
    // the file in one step.
    const std::string temporary = path + kTemporarySuffix;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out before the stream is tested; otherwise a full disk might show
        // only when the stream closes, after the test. The scope then closes the file ahead of the
        // rename.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (!error) return true;
    // Its own code: the rename's error must survive the clean-up.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
}

}  // namespace

EmptyWindowSettingServer::EmptyWindowSettingServer()
{
    // Types 1 to 10 go in order, so type n is found at index n - 1.
    for (uint64_t type = 1; type <= 10; ++type) {
        ColorModel model;
        model.setEmptyColorType(type);
        colorDataSource_.push_back(model);
    }
}

const char* EmptyWindowSettingServer::colorKey() const
{
    return deviceType_ == kPresenter ? kEmptyColorTypeKey : kEmptyColorTypeKeyForMouse;
}

const char* EmptyWindowSettingServer::pictureKey() const
{
    return deviceType_ == kPresenter ? kEmptyBackGroundImageKey : kEmptyBackGroundImageKeyForMouse;
}

void EmptyWindowSettingServer::setDeviceType(uint64_t deviceType)
{
    // Set before anything is loaded, because the key and suffix lookups below depend on it.
    deviceType_ = deviceType;
    refreshPicPathSource();
    const mk::Value color = UserDefaultsUtils::objectForKey(colorKey());
    // Nothing stored means 1, black. A stored 0 is different: it says that a picture was chosen,
    // and is kept.
    selectedColorType_ = color.isNull() ? 1 : color.unsignedValue();
    selectedPicPath_ = UserDefaultsUtils::stringForKey(pictureKey());
}

void EmptyWindowSettingServer::setSelectedColorType(uint64_t type)
{
    selectedColorType_ = type;
    // 0 stands for no colour, so it leaves the picture in place.
    if (type != 0) selectedPicPath_.reset();
}

void EmptyWindowSettingServer::setSelectedPicPath(const std::optional<std::string>& path)
{
    selectedPicPath_ = path;
    // Clearing the picture does not bring a colour back; with no path the colour type stays as it
    // was.
    if (path) selectedColorType_ = 0;
}

std::string EmptyWindowSettingServer::rootPicPath()
{
    const std::string library = mk::LibraryFolder::path();
    return library.empty() ? std::string("Presenter") : library + "/Presenter";
}

bool EmptyWindowSettingServer::isImagePath(const std::string& name)
{
    return name.find(".png") != std::string::npos || name.find(".jpg") != std::string::npos ||
           name.find(".jpeg") != std::string::npos;
}

bool EmptyWindowSettingServer::isImage(const std::string& name, uint64_t deviceType)
{
    return name.find(Suffix(deviceType)) != std::string::npos;
}

std::string EmptyWindowSettingServer::picName() const
{
    mk::DateFormatter formatter;
    formatter.setDateFormat(kStampFormat);
    // The ending is .png whatever format was picked, since the bytes are copied without
    // conversion. A presenter picture is named like "2024-01-02 03-04-05presenter.png".
    return formatter.stringFromDate(mk::Date::now()) + Suffix(deviceType_);
}

std::vector<std::string> EmptyWindowSettingServer::picPathsFromRootPath(const std::string& folder) const
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The first two tests match anywhere in the name, so "…presenter.png.tmp" would pass them;
        // the last one keeps it out.
        if (isImagePath(name) && isImage(name, deviceType_) && !name.ends_with(kTemporarySuffix)) {
            names.push_back(name);
        }
    }
    // A folder that cannot be opened, or a failure halfway through, gives an empty list instead of
    // a partial one.
    if (error) return {};

    mk::DateFormatter formatter;
    formatter.setDateFormat(kStampFormat);
    const std::string suffix = Suffix(deviceType_);
    struct Entry {
        std::optional<double> stamp;
        std::string name;
    };
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        // Cuts the name at the suffix: "2024-01-02 03-04-05presenter.png" leaves "2024-01-02
        // 03-04-05" to parse.
        const std::optional<mk::Date> date = formatter.dateFromString(name.substr(0, name.find(suffix)));
        entries.push_back({date ? std::optional<double>(date->timeIntervalSince1970()) : std::nullopt, name});
    }
    // Names sort first so the order among equal or unreadable stamps is at least repeatable; those
    // without a readable stamp go last.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Oldest first. Stability keeps the name order from the sort above wherever two entries tie,
    // and two entries without stamps count as a tie.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (!a.stamp || !b.stamp) return a.stamp.has_value() && !b.stamp.has_value();
        return *a.stamp < *b.stamp;
    });
    std::vector<std::string> paths;
    for (const Entry& entry : entries) paths.push_back(folder + "/" + entry.name);
    return paths;
}

void EmptyWindowSettingServer::refreshPicPathSource() { picPathSource_ = picPathsFromRootPath(rootPicPath()); }

bool EmptyWindowSettingServer::picDeleteWithPicPath(const std::string& path, std::string* error)
{
    std::error_code code;
    const bool removed = fs::remove(path, code);
    if (removed) return true;
    // Removing a file that does not exist returns false without setting a code, so that case needs
    // its own text. The error pointer may be null.
    if (error) *error = code ? code.message() : "No such file or directory";
    return false;
}

void EmptyWindowSettingServer::dataInfoSave()
{
    UserDefaultsUtils::setObject(mk::Value(selectedColorType_), colorKey());
    // Without a picture a null value is written, so the path of an earlier choice does not come
    // back on the next load.
    UserDefaultsUtils::setObject(selectedPicPath_ ? mk::Value(*selectedPicPath_) : mk::Value(), pictureKey());
}

// Works on both kinds at once, whichever is current, and writes to user defaults directly without
// waiting for dataInfoSave.
void EmptyWindowSettingServer::reset()
{
    for (const char* key : {kEmptyBackGroundImageKey, kEmptyBackGroundImageKeyForMouse})
        UserDefaultsUtils::setObject(mk::Value(), key);
    for (const char* key : {kEmptyColorTypeKey, kEmptyColorTypeKeyForMouse})
        UserDefaultsUtils::setObject(mk::Value(1), key);
    selectedColorType_ = 1;
    selectedPicPath_.reset();
}

void EmptyWindowSettingServer::openPicPanel(PicPathsCompletion completion)
{
    // Panel and completion are kept as members, so they live on after this call until the next one
    // replaces them.
    openPanelCompletion_ = std::move(completion);
    openPanel_ = mk::OpenPanel::openPanel();
    mk::OpenPanel& panel = *openPanel_;
    panel.prompt = LanguageManager::localizedStringWithKey("fun_set_reset_alert_sure");
    panel.message = LanguageManager::localizedStringWithKey("");
    panel.canChooseDirectories = false;
    panel.canCreateDirectories = false;
    panel.canChooseFiles = true;
    panel.allowsMultipleSelection = false;
    panel.allowedFileTypes = {"png", "jpg", "jpeg"};
    panel.directoryURL.clear();

    // Cancelling ends here, before a name is made or a file is touched.
    if (panel.runModal() != mk::ModalResponse::OK || panel.URLs().empty()) return;

    // The name is fixed once and used for both the write and the log; a second picName() call
    // could fall in another second.
    const std::string target = rootPicPath() + "/" + picName();
    std::string bytes;
    // Only a picture the kit can show is kept: a text, an empty or cut file, or one too large, is
    // refused as a failed copy is.
    if (!ReadPicture(panel.URLs().front(), bytes) ||
        mk::Image::thumbnailFromData(bytes, mk::Size{1, 1}).isEmpty() || !WriteAtomically(target, bytes)) {
        mk::SystemLog::log("图片保存失败:%s", target.c_str());
        return;
    }
    // Read again from disk, so the list includes the new file in its sorted place.
    const std::vector<std::string> paths = picPathsFromRootPath(rootPicPath());
    if (openPanelCompletion_) openPanelCompletion_(paths);
}
