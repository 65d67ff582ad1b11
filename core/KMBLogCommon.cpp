/*
 * Lays out log lines and runs the thread that consumes them. FormatLogNode has FormatLogLine build
 * the line on the stack and only then takes a pool node, so a failed format allocates nothing.
 * KMBLogThread gives its thread a stop with bounded joins, and KMBLogContextBase closes the file
 * and frees the paths, which is why Stop must have succeeded before a context is destroyed.
 */
#include "core/KMBLogCommon.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/KMBClock.h"

namespace {

constexpr size_t kStopNodeSize = 128;
constexpr uint32_t kWakeAfterMs = 100;
constexpr uint32_t kEndBoundMs = 3000;

}  // namespace

const char* LogLevelTag(int level, int debugLevel)
{
    static const char* const kTags[] = {"[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[FATAL]"};
    // With debugLevel 2, level 5 gives index 3, "[ERROR]"; levels 1 and 7 fall outside the table.
    if (level < debugLevel || level - debugLevel >= static_cast<int>(std::size(kTags))) {
        return "";
    }
    return kTags[level - debugLevel];
}

int FormatLogLine(char* line, const char* tag, const char* format, va_list args)
{
    KMBLocalTime now = KMBLocalNow();
    char head[64];
    int headLen = std::snprintf(head, sizeof(head), "%s%04d-%02d-%02d %02d:%02d:%02d.%03d: ", tag, now.year,
                                now.month, now.day, now.hour, now.minute, now.second, now.millisecond);
    if (headLen < 0) {
        return headLen;
    }
    // snprintf returns the length it wanted, not what it wrote, so a long tag could point past
    // head; 63 is the most it holds.
    headLen = std::min(headLen, static_cast<int>(sizeof(head)) - 1);

    char text[kLogTextMax + 1];
    int formatted = std::vsnprintf(text, sizeof(text), format, args);
    if (formatted < 1) {
        return formatted;
    }
    // CR LF and the zero must fit even behind an overlong time prefix.
    int textLen = std::min({formatted, kLogTextMax, static_cast<int>(kLogNodeSize) - 3 - headLen});

    // Behind "[INFO]" the head is 31 long and kLogTextMax (967) is the limit. A full head of 63
    // leaves 1024 - 3 - 63 = 958 for the text.
    std::memcpy(line, head, static_cast<size_t>(headLen));
    std::memcpy(line + headLen, text, static_cast<size_t>(textLen));
    int len = headLen + textLen;
    line[len] = '\r';
    line[len + 1] = '\n';
    line[len + 2] = '\0';
    return len + 2;
}

int FormatLogNode(MemNode** node, const char* tag, const char* format, va_list args)
{
    *node = nullptr;
    char line[kLogNodeSize];
    int len = FormatLogLine(line, tag, format, args);
    if (len < 1) {
        return len;
    }

    MemNode* out = nullptr;
    int rc = KMB_MEM_ALLOC(&out, kLogNodeSize);
    if (rc != 0) {
        return rc;
    }
    // The zero is copied as well, since WriteLog echoes the node's data as a string.
    std::memcpy(out->data, line, static_cast<size_t>(len) + 1);
    out->data_len = len;
    *node = out;
    return 0;
}

int KMBLogThread::Start(std::function<void()> body)
{
    if (started_ || !body) {
        return -1;
    }
    if (!thread_.Start("KMBLogThread", [body = std::move(body)](KMBThread&) { body(); })) {
        return -1;
    }
    started_ = true;
    return 0;
}

// The first, short join lets a thread that is ending by itself finish without a stop node, which
// would otherwise be left in the queue. The two joins together wait at most 100 + 3000 ms.
bool KMBLogThread::Stop(RingQ* queue)
{
    if (!started_) {
        return true;
    }
    // A full queue means the thread is not waiting for lines, and the put would block.
    if (!thread_.Join(kWakeAfterMs) && queue != nullptr && GetRingQCount(queue) < queue->capacity) {
        MemNode* stop = nullptr;
        if (KMB_MEM_ALLOC(&stop, kStopNodeSize) == 0) {
            stop->data_len = 0;
            stop->stop_tag = 1;
            EnRingQWait(queue, stop);
        }
    }
    if (!thread_.Join(kEndBoundMs)) {
        // Still busy: it keeps its context rather than have it freed underneath; a later Stop waits again.
        return false;
    }
    started_ = false;
    return true;
}

KMBLogContextBase::KMBLogContextBase(size_t pathSize)
    : logPath(new char[pathSize]()), backPath(new char[pathSize]())
{
}

KMBLogContextBase::~KMBLogContextBase()
{
    queue.store(nullptr);
    if (file != nullptr) {
        std::fclose(file);
    }
    delete[] logPath;
    delete[] backPath;
}
