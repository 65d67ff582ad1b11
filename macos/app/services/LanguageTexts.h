// The program's string tables. On a Mac they are the bundle's Localizable.strings; here they are
// compiled in and handed to the bundle.
#pragma once

#include "macos/platform/Bundle.h"
#include "macos/platform/StringTable.h"

class LanguageTexts {
public:
    static mk::StringTable english();
    // Gives the bundle every table.
    static void install(mk::Bundle& bundle);
};
