// The blank screen's choice per device kind (presenter or mouse): one of ten colours or one of the
// pictures the user uploaded. Pictures are files in the Library folder's Presenter folder, named by
// their upload time and kind; the choice lives in four user-default keys. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/app/services/ColorModel.h"
#include "macos/platform/OpenPanel.h"

class EmptyWindowSettingServer {
public:
    using PicPathsCompletion = std::function<void(const std::vector<std::string>& picPaths)>;
    // The largest file an upload takes; a screen's picture needs far less.
    static constexpr int64_t kMaxPictureBytes = 64LL << 20;

    EmptyWindowSettingServer();

    uint64_t deviceType() const { return deviceType_; }
    // Reloads this kind's pictures and its stored choice, dropping unsaved edits.
    void setDeviceType(uint64_t deviceType);

    const std::vector<ColorModel>& colorDataSource() const { return colorDataSource_; }
    const std::vector<std::string>& picPathSource() const { return picPathSource_; }
    void setPicPathSource(const std::vector<std::string>& paths) { picPathSource_ = paths; }

    uint64_t selectedColorType() const { return selectedColorType_; }
    // A colour other than 0 drops the chosen picture.
    void setSelectedColorType(uint64_t type);
    const std::optional<std::string>& selectedPicPath() const { return selectedPicPath_; }
    // A picture sets the colour to 0.
    void setSelectedPicPath(const std::optional<std::string>& path);

    // Lets the user pick a picture and stores a copy; the completion gets the new list and is not
    // called when the user cancels or the copy cannot be written.
    void openPicPanel(PicPathsCompletion completion);
    const std::shared_ptr<mk::OpenPanel>& openPanel() const { return openPanel_; }

    std::vector<std::string> picPathsFromRootPath(const std::string& folder) const;
    void refreshPicPathSource();
    // False with the reason in error when the file could not be deleted.
    bool picDeleteWithPicPath(const std::string& path, std::string* error);

    // Stores the selection under the current kind's keys.
    void dataInfoSave();
    // Both kinds back to black without a picture; picture files stay.
    void reset();

    static std::string rootPicPath();
    static bool isImagePath(const std::string& name);
    static bool isImage(const std::string& name, uint64_t deviceType);
    // A new file name for the current kind, from the time now.
    std::string picName() const;

private:
    const char* colorKey() const;
    const char* pictureKey() const;

    uint64_t deviceType_ = 0;
    std::vector<ColorModel> colorDataSource_;
    std::vector<std::string> picPathSource_;
    uint64_t selectedColorType_ = 0;
    std::optional<std::string> selectedPicPath_;
    std::shared_ptr<mk::OpenPanel> openPanel_;
    PicPathsCompletion openPanelCompletion_;
};
