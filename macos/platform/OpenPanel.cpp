/*
 * Shows an open panel by handing it to one process-wide user callback and keeping only the picks
 * its settings allow. The callback and the count of shown panels share a mutex; the chosen paths
 * belong to each panel and are rebuilt by every run.
 */
#include "macos/platform/OpenPanel.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "macos/platform/MainThreadChecker.h"

namespace mk {

namespace {

std::mutex g_panelMutex;
OpenPanel::User g_user;
int g_shown = 0;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::shared_ptr<OpenPanel> OpenPanel::openPanel() { return std::make_shared<OpenPanel>(); }

void OpenPanel::setUser(User user)
{
    std::lock_guard<std::mutex> lock(g_panelMutex);
    g_user = std::move(user);
}

int OpenPanel::shownCount()
{
    std::lock_guard<std::mutex> lock(g_panelMutex);
    return g_shown;
}

bool OpenPanel::allows(const std::string& path) const
{
    if (allowedFileTypes.empty()) return true;
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "/a.b/file" has no extension and is
    // refused, while "x.tar.GZ" is compared as "gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string extension = Lower(path.substr(dot + 1));
    return std::any_of(allowedFileTypes.begin(), allowedFileTypes.end(),
                       [&](const std::string& type) { return Lower(type) == extension; });
}

ModalResponse OpenPanel::runModal()
{
    MainThreadChecker::check("-[NSOpenPanel runModal]");
    chosen_.clear();
    User user;
    {
        // The callback is copied here and called after the lock is released, so it may itself call
        // setUser or shownCount; the mutex is not recursive.
        std::lock_guard<std::mutex> lock(g_panelMutex);
        ++g_shown;
        user = g_user;
    }
    if (!user) return ModalResponse::Cancel;
    std::vector<std::string> picked;
    const ModalResponse response = user(*this, picked);
    if (response != ModalResponse::OK) return response;
    for (const std::string& path : picked) {
        if (!allows(path)) continue;
        chosen_.push_back(path);
        // Without multiple selection the first allowed pick wins: with type "png", the picks
        // a.txt, b.png, c.png leave only b.png.
        if (!allowsMultipleSelection) break;
    }
    return response;
}

}  // namespace mk
