#pragma once

#include <windows.h>

#include <functional>
#include <string>

// A folder of its own under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }  // ends with a backslash
    std::wstring Write(const std::wstring& name, const std::string& bytes) const;
    // A PNG of one colour (0xAARRGGBB).
    std::wstring WritePng(const std::wstring& name, int width, int height, DWORD argb) const;

private:
    std::wstring m_path;
};

// Runs this thread's messages until pred holds or the time is up.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 3000);
void PumpFor(DWORD ms);

// The skin most tests use ("blue.png" must be in the resource folder).
extern const char kSampleSkin[];
