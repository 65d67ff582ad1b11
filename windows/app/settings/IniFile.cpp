#include "windows/app/settings/IniFile.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

constexpr size_t kLineBuffer = 1024;

// One lock for every INI file of the process: writers never race on a temporary file,
// and no reader of ours holds a file open while a write replaces it.
std::mutex& IniLock()
{
    static std::mutex lock;
    return lock;
}

bool IsComment(const char* line) { return (line[0] == '/' && line[1] == '/') || line[0] == '#'; }

bool StartsWith(const char* line, const std::string& prefix)
{
    return strncmp(line, prefix.c_str(), prefix.size()) == 0;
}

// The key is the run from the first column up to the first space, "=" or line end.
bool KeyMatches(const char* line, const char* key)
{
    size_t length = strcspn(line, " =");
    return length == strlen(key) && memcmp(line, key, length) == 0;
}

void CopyOut(char* out, size_t outSize, const char* text)
{
    if (!out || outSize == 0) return;
    size_t length = text ? strlen(text) : 0;
    if (length >= outSize) length = outSize - 1;
    if (length) memcpy(out, text, length);
    out[length] = '\0';
}

std::string Header(const char* section) { return std::string("[") + section + "]"; }

// Splits bytes into lines, each through its line feed: a line is one line however long it is, so a
// long value never spills into a piece that ends its section.
std::vector<std::string> SplitLines(const std::string& data)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        end = end == std::string::npos ? data.size() : end + 1;
        lines.push_back(data.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

// The file's own line end, from its first line: a file edited by hand with CR LF stays CR LF.
std::string LineEndOf(const std::string& data)
{
    size_t feed = data.find('\n');
    return feed != std::string::npos && feed > 0 && data[feed - 1] == '\r' ? "\r\n" : "\n";
}

// The line end a line has, or the file's for a last line without one.
std::string LineEndOfLine(const std::string& line, const std::string& fileEnd)
{
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return "\r\n";
    if (!line.empty() && line.back() == '\n') return "\n";
    return fileEnd;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const char* path, std::string& data)
{
    FILE* file = fopen(path, "rb");
    if (!file) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buffer[16384];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0) data.append(buffer, count);
    bool failed = ferror(file) != 0;
    fclose(file);
    return failed ? ReadResult::Failed : ReadResult::Ok;
}

// Writes the new content beside the file and swaps it in with one atomic replace, so a
// crash or a full disk leaves either the old or the new file, never none.
int ReplaceFile(const char* path, const std::string& content)
{
    std::string tempPath = std::string(path) + ".tmp";
    FILE* temp = fopen(tempPath.c_str(), "wb");
    if (!temp) return -1;
    bool ok = fwrite(content.data(), 1, content.size(), temp) == content.size();
    ok = fflush(temp) == 0 && ok;
    ok = _commit(_fileno(temp)) == 0 && ok;
    ok = fclose(temp) == 0 && ok;
    if (ok) {
        std::wstring from = AnsiToWide(tempPath);
        std::wstring to = AnsiToWide(path);
        ok = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        remove(tempPath.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

bool IniCanWrite(const char* path)
{
    std::lock_guard<std::mutex> guard(IniLock());
    const std::string tempPath = std::string(path) + ".tmp";
    FILE* temp = fopen(tempPath.c_str(), "wb");
    if (!temp) return false;
    fclose(temp);
    remove(tempPath.c_str());
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(file);
    return true;
}

int IniGetString(const char* section, const char* key, const char* path, char* out, size_t outSize,
                 const char* def)
{
    std::string header = Header(section);
    std::lock_guard<std::mutex> guard(IniLock());
    // Bytes, split as the writer splits them: a NUL, a Ctrl+Z or a UTF-16 file's zero bytes end no
    // read early and glue no line to the next.
    std::string data;
    if (ReadWholeFile(path, data) != ReadResult::Ok) {
        CopyOut(out, outSize, def);
        return -1;
    }
    bool inSection = false;
    for (std::string& text : SplitLines(data)) {
        const char* line = text.c_str();
        if (IsComment(line)) continue;
        const char* equals = strchr(line, '=');
        if (!equals || !inSection) {
            inSection = StartsWith(line, header);
            continue;
        }
        if (!KeyMatches(line, key)) continue;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
            if (!text.empty() && text.back() == '\r') text.pop_back();
        }
        const char* value = text.c_str() + (equals - line) + 1;
        while (*value == ' ') ++value;
        CopyOut(out, outSize, value);
        return 0;
    }
    CopyOut(out, outSize, def);
    return -1;
}

int IniGetInt(const char* section, const char* key, const char* path, int def)
{
    char defText[32];
    snprintf(defText, sizeof(defText), "%d", def);
    char value[kLineBuffer];
    if (IniGetString(section, key, path, value, sizeof(value), defText) != 0) return def;
    return ParseDecimalInt(value);
}

float IniGetFloat(const char* section, const char* key, const char* path, float def)
{
    char defText[64];
    snprintf(defText, sizeof(defText), "%f", static_cast<double>(def));
    char value[kLineBuffer];
    if (IniGetString(section, key, path, value, sizeof(value), defText) != 0) return def;
    // Infinity, not-a-number or a number no float holds is damage, not a setting: the default stands.
    const double number = ParseDecimal(value);
    if (!std::isfinite(strtod(value, nullptr)) || !(std::fabs(number) <= FLT_MAX)) return def;
    return static_cast<float>(number);
}

int IniSetString(const char* section, const char* key, const char* value, const char* path)
{
    // A line break in a value would write lines of its own: keys, or a section, the user never chose.
    if (strpbrk(value, "\r\n") != nullptr) {
        WriteLog(KMB_LOG_ERROR, "IniSetString() refused a value with a line break [%s] %s", section, key);
        return -1;
    }
    std::string header = Header(section);
    std::lock_guard<std::mutex> guard(IniLock());
    std::string data;
    if (ReadWholeFile(path, data) == ReadResult::Failed) return -1;

    std::vector<std::string> lines = SplitLines(data);
    const std::string fileEnd = LineEndOf(data);
    bool sectionFound = false;
    bool written = false;
    bool inSection = false;
    for (std::string& line : lines) {
        if (written) break;
        const char* text = line.c_str();
        if (StartsWith(text, header)) sectionFound = true;
        if (IsComment(text)) continue;
        const char* equals = strchr(text, '=');
        if (!equals || !inSection) {
            inSection = StartsWith(text, header);
            continue;
        }
        if (!KeyMatches(text, key)) continue;
        const std::string lineEnd = LineEndOfLine(line, fileEnd);
        line.resize(static_cast<size_t>(equals - text) + 1);
        line += " ";
        line += value;
        line += lineEnd;
        written = true;
    }

    std::string content;
    if (!sectionFound) {
        for (const std::string& line : lines) content += line;
        content += fileEnd + header + fileEnd + key + " = " + value + fileEnd;
    } else if (!written) {
        bool inserted = false;
        for (const std::string& line : lines) {
            content += line;
            if (!inserted && StartsWith(line.c_str(), header)) {
                // A header on the file's last line has no line feed of its own.
                if (line.empty() || line.back() != '\n') content += fileEnd;
                content += std::string(key) + " = " + value + fileEnd;
                inserted = true;
            }
        }
    } else {
        for (const std::string& line : lines) content += line;
    }
    return ReplaceFile(path, content);
}

int IniSetInt(const char* section, const char* key, int value, const char* path)
{
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    return IniSetString(section, key, text, path);
}

int IniSetFloat(const char* section, const char* key, float value, const char* path)
{
    char text[64];
    snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return IniSetString(section, key, text, path);
}
