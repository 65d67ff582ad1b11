#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "testing/TempFolder.h"
#include "windows/ui/tests/MessagePump.h"

// A temporary folder for skins and pictures.
class SkinFolder : public TempFolder {
public:
    // Makes the folders in name too; returns the file's full path.
    std::wstring Write(const std::wstring& name, const std::string& bytes) const;
    // A PNG of one colour (0xAARRGGBB).
    std::wstring WritePng(const std::wstring& name, int width, int height, DWORD argb) const;
    // A PNG with the colour pixel(x, y) (0xAARRGGBB) at each pixel.
    std::wstring WritePng(const std::wstring& name, int width, int height,
                          const std::function<DWORD(int x, int y)>& pixel) const;
    // A picture of one colour in the format of the GDI+ encoder for mime ("image/jpeg", "image/gif", ...).
    std::wstring WritePicture(const std::wstring& name, const wchar_t* mime, int width, int height,
                              DWORD argb) const;
    std::wstring WritePicture(const std::wstring& name, const wchar_t* mime, int width, int height,
                              const std::function<DWORD(int x, int y)>& pixel) const;
    // "blue.png" and "Sample.xml" (kSampleSkin) written, the folder made the resource folder.
    void UseSampleSkin() const;
};

// The skin most tests use ("blue.png" must be in the resource folder).
extern const char kSampleSkin[];
