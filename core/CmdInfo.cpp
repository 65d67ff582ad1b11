/*
 * Keeps one command record reusable: Reset clears the fields and enlarges the buffer when needed,
 * and Shrink gives the extra memory back.
 */
#include "core/CmdInfo.h"

CmdInfo::CmdInfo() : buffer(new uint8_t[kDefaultBufferSize]()), bufferSize(kDefaultBufferSize) {}

void CmdInfo::Reset(int minSize)
{
    cmdId = 0;
    devType = -1;
    param = 0;
    version = "0.0.0.0";
    // A buffer that is already large enough keeps its old bytes; only dataLen = 0 marks it empty.
    if (bufferSize < minSize) {
        buffer.reset(new uint8_t[minSize]());
        bufferSize = minSize;
    }
    dataLen = 0;
    obj = nullptr;
    exit_tag = 0;
    reserve1 = 0;
    reserve2 = 0;
    reserve3 = 0;
}

void CmdInfo::Shrink()
{
    if (bufferSize > kDefaultBufferSize) {
        buffer.reset(new uint8_t[kDefaultBufferSize]());
        bufferSize = kDefaultBufferSize;
        // The old contents went with the old buffer.
        dataLen = 0;
    }
}
