#include "macos/platform/KeyboardLayout.h"

#include <mutex>

namespace mk {

namespace {

const std::map<uint16_t, std::string>& UsLayout()
{
    static const std::map<uint16_t, std::string> table = {
        {0, "a"},   {1, "s"},  {2, "d"},   {3, "f"},  {4, "h"},   {5, "g"},  {6, "z"},  {7, "x"},
        {8, "c"},   {9, "v"},  {10, "§"},  {11, "b"}, {12, "q"},  {13, "w"}, {14, "e"}, {15, "r"},
        {16, "y"},  {17, "t"}, {18, "1"},  {19, "2"}, {20, "3"},  {21, "4"}, {22, "6"}, {23, "5"},
        {24, "="},  {25, "9"}, {26, "7"},  {27, "-"}, {28, "8"},  {29, "0"}, {30, "]"}, {31, "o"},
        {32, "u"},  {33, "["}, {34, "i"},  {35, "p"}, {36, "\r"}, {37, "l"}, {38, "j"}, {39, "'"},
        {40, "k"},  {41, ";"}, {42, "\\"}, {43, ","}, {44, "/"},  {45, "n"}, {46, "m"}, {47, "."},
        {48, "\t"}, {49, " "}, {50, "`"},  {65, "."}, {67, "*"},  {69, "+"}, {75, "/"}, {76, "\x03"},
        {78, "-"},  {81, "="}, {82, "0"},  {83, "1"}, {84, "2"},  {85, "3"}, {86, "4"}, {87, "5"},
        {88, "6"},  {89, "7"}, {91, "8"},  {92, "9"},
    };
    return table;
}

std::mutex g_layoutMutex;
std::map<uint16_t, std::string> g_custom;

}  // namespace

std::string KeyboardLayout::characterForKeyCode(uint16_t keyCode)
{
    std::lock_guard lock(g_layoutMutex);
    const auto& table = g_custom.empty() ? UsLayout() : g_custom;
    auto it = table.find(keyCode);
    return it == table.end() ? std::string() : it->second;
}

void KeyboardLayout::setLayout(std::map<uint16_t, std::string> table)
{
    std::lock_guard lock(g_layoutMutex);
    g_custom = std::move(table);
}

}  // namespace mk
