// XML property lists nested far past any reader's bound, each within 4 MB: plainly, and in every way
// found to hide the nesting from a reader that knows less XML than libplist's own (the closing tags
// inside what libplist skips, or the opening tags where such a reader skips). Each is a dictionary
// holding the given entries first, then the deep value under "x".
#pragma once

#include <string>
#include <vector>

struct DeepPropertyList {
    std::string name;
    std::string bytes;
};

inline std::string Repeated(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// `levels` arrays, each opened by `opening` and closed by a plain closing tag at the end.
inline std::string HiddenArrays(const std::string& opening, int levels)
{
    return Repeated(opening, levels) + Repeated("</array>", levels);
}

// entries: XML of key and value pairs, e.g. "<key>kTimerType</key><integer>3</integer>".
inline std::vector<DeepPropertyList> DeepPropertyLists(const std::string& entries, int hiddenLevels = 40000)
{
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries;
    const std::string tail = "</dict></plist>\n";
    auto under = [&](const std::string& value) { return head + "<key>x</key>" + value + tail; };
    const int n = hiddenLevels;
    return {
        {"arrays 250000 deep", under(HiddenArrays("<array>", 250000))},
        {"dictionaries 150000 deep",
         under(Repeated("<dict><key>k</key>", 150000) + Repeated("</dict>", 150000))},
        {"closing tags in processing instructions", under(HiddenArrays("<array><?x ></array>?>", n))},
        {"closing tags in quoted text of processing instructions",
         under(HiddenArrays("<array><?x \"?></array>\"?>", n))},
        {"closing tags in CDATA sections",
         under(HiddenArrays("<array><string><![CDATA[></array>]]></string>", n))},
        {"closing tags in comments", under(HiddenArrays("<array><!-- > </array> -->", n))},
        // A reader that takes the instruction for a tag ending at its first '>' meets a comment there,
        // which runs over the next opening tag.
        {"opening tags after a comment begun in a processing instruction",
         under(HiddenArrays("<?c ><!--?><array><?c --></array>?>", n))},
        {"closing tags in DOCTYPE internal subsets",
         under(HiddenArrays("<array><!DOCTYPE x [ > </array> ]>", n))},
        {"closing tags in quoted text of DOCTYPEs",
         under(HiddenArrays("<array><!DOCTYPE x \"></array>\">", n))},
        {"closing tags in quoted attribute values", under(HiddenArrays("<array a=\"></array>\">", n))},
        {"opening tags with a quoted \"/>\"", under(HiddenArrays("<array \"/>\">", n))},
        {"tag names ended by U+0000", under(HiddenArrays(std::string("<array\0>", 8), n))},
        // libplist frees what it built of a broken file, and a value replaced by a later one under the
        // same key, while it reads, in frames small enough that only a few hundred thousand levels
        // overflow a main thread's stack. A reader that ends a tag at its first '>' takes these for
        // empty ones.
        {"300000 levels in tags taken for empty ones, then a broken value",
         under(Repeated("<array \"/>\">", 300000) + "<broken/>")},
        {"a key given twice, its first value 190000 levels deep in tags taken for empty ones",
         under(HiddenArrays("<array \"/>\">", 190000) + "<key>x</key><integer>1</integer>")},
    };
}
