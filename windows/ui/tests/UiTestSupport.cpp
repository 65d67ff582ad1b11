#include "windows/ui/tests/UiTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "windows/ui/CPaintManagerUI.h"
#include "windows/ui/CRenderEngine.h"

std::wstring SkinFolder::Write(const std::wstring& name, const std::string& bytes) const
{
    const std::filesystem::path path = child(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.wstring();
}

std::wstring SkinFolder::WritePng(const std::wstring& name, int width, int height, DWORD argb) const
{
    return WritePng(name, width, height, [argb](int, int) { return argb; });
}

std::wstring SkinFolder::WritePng(const std::wstring& name, int width, int height,
                                  const std::function<DWORD(int x, int y)>& pixel) const
{
    return WritePicture(name, L"image/png", width, height, pixel);
}

std::wstring SkinFolder::WritePicture(const std::wstring& name, const wchar_t* mime, int width, int height,
                                      DWORD argb) const
{
    return WritePicture(name, mime, width, height, [argb](int, int) { return argb; });
}

std::wstring SkinFolder::WritePicture(const std::wstring& name, const wchar_t* mime, int width, int height,
                                      const std::function<DWORD(int x, int y)>& pixel) const
{
    DuiLib::CRenderEngine::StartGdiplus();
    const std::filesystem::path path = child(name);
    std::filesystem::create_directories(path.parent_path());
    Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(data.Scan0) +
                                                 static_cast<ptrdiff_t>(y) * data.Stride);
            for (int x = 0; x < width; ++x) row[x] = pixel(x, y);
        }
        bitmap.UnlockBits(&data);
    }
    UINT count = 0;
    UINT size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(codecs[i].MimeType) == mime) {
            bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr);
            break;
        }
    }
    return path.wstring();
}

void SkinFolder::UseSampleSkin() const
{
    WritePng(L"blue.png", 20, 20, 0xFF0000FF);
    Write(L"Sample.xml", kSampleSkin);
    DuiLib::CPaintManagerUI::SetResourcePath(wstring().c_str());
}

const char kSampleSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- A window with one of each control. -->
<Window size="400,300" caption="0,0,0,30" roundcorner="4,4">
  <Font id="0" name="Arial" size="12"/>
  <Font id="2" name="Arial" size="20" bold="true"/>
  <Default name="Button" value="textcolor=&quot;#FF112233&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="top" height="40" bkcolor="#FFFF0000">
      <Label name="title" text="Title" font="2" width="100"/>
      <Button name="okbtn" text="OK" width="80"/>
      <Control name="fill"/>
    </HorizontalLayout>
    <Container name="body">
      <Label name="windowbackground" float="true" pos="0,0,400,260" bkcolor="#FF00FF00"/>
      <Label name="picture" float="true" pos="300,200,320,220" bkimage="file='blue.png'"/>
      <Button name="btn" float="true" pos="10,10,110,40" text="Press" normalimage="file='blue.png'"/>
      <Option name="opt1" float="true" pos="120,10,170,40" group="g"/>
      <Option name="opt2" float="true" pos="180,10,230,40" group="g" selected="true"/>
      <Option name="check" float="true" pos="240,10,290,40"/>
      <Slider name="slider" float="true" pos="10,60,210,80" min="0" max="100" value="0" thumbsize="10,10"/>
      <Edit name="edit" float="true" pos="10,100,210,130" tipvalue="type here"/>
      <Combo name="combo" float="true" pos="220,100,380,130">
        <ListLabelElement text="one"/>
        <ListLabelElement text="two"/>
        <ListLabelElement text="three"/>
      </Combo>
      <ThreadLabel name="status" float="true" pos="10,140,210,170" text="idle"/>
      <TabLayout name="tabs" float="true" pos="220,140,380,200" selectedid="1">
        <Label name="tab0"/>
        <Label name="tab1"/>
      </TabLayout>
      <Label name="hidden" float="true" pos="0,0,10,10" visible="false"/>
    </Container>
  </VerticalLayout>
</Window>
)";
