#include "windows/app/functions/KeyNames.h"

#include <cwchar>

namespace {

struct NamedKey {
    int vk;
    const wchar_t* name;
};

// Names as the advanced page shows them, "Brackspace" included.
const NamedKey kNamedKeys[] = {
    {8, L"Brackspace"},    {9, L"Tab"},     {13, L"Enter"},        {19, L"Pause Break"},  {20, L"CapsLock"},
    {27, L"Esc"},          {32, L"Space"},  {33, L"PgUp"},         {34, L"PgDn"},         {35, L"End"},
    {36, L"Home"},         {37, L"Left"},   {38, L"Up"},           {39, L"Right"},        {40, L"Down"},
    {45, L"Insert"},       {46, L"Delete"}, {91, L"Win"},          {92, L"Win"},          {144, L"Num Lock"},
    {145, L"Scroll Lock"}, {160, L"Shift"}, {161, L"Shift"},       {162, L"Control"},     {163, L"Control"},
    {164, L"Alt"},         {165, L"Alt"},   {173, L"Volume Mute"}, {174, L"Volume Down"}, {175, L"Volume Up"},
};

}  // namespace

bool GetKeyName(int vk, wchar_t* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) return false;
    wchar_t name[kKeyNameSize] = {};
    if (vk >= 112 && vk <= 135) {
        swprintf(name, kKeyNameSize, L"F%d", vk - 111);
    } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        name[0] = static_cast<wchar_t>(vk);
    } else if (vk >= 96 && vk <= 105) {
        name[0] = static_cast<wchar_t>(L'0' + (vk - 96));
    } else {
        for (const NamedKey& key : kNamedKeys) {
            if (key.vk == vk) {
                wcsncpy(name, key.name, kKeyNameSize - 1);
                break;
            }
        }
    }
    // An unknown key empties the buffer: a caller reusing it must not show the previous key's name.
    wcsncpy(buffer, name, size - 1);
    buffer[size - 1] = L'\0';
    return name[0] != L'\0';
}
