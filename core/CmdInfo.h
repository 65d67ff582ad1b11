// Command record handed between threads through an ObjectManager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CmdInfo {
public:
    static constexpr int kDefaultBufferSize = 1024;

    CmdInfo();
    CmdInfo(const CmdInfo&) = delete;
    CmdInfo& operator=(const CmdInfo&) = delete;

    // Every field back to its initial value; the buffer grows to at least minSize (zeroed).
    void Reset(int minSize);
    // A buffer grown beyond the default size goes back to the default size.
    void Shrink();

    int cmdId = 0;
    int devType = -1;
    int param = 0;
    std::string version = "0.0.0.0";
    std::unique_ptr<uint8_t[]> buffer;
    int bufferSize = 0;
    int dataLen = 0;
    // Attached payload, owned (and deleted) by the consumer.
    void* obj = nullptr;
    // 1 ends the consumer's loop.
    int exit_tag = 0;
    // Not read by the program.
    int reserve1 = 0;
    int reserve2 = 0;
    int reserve3 = 0;
};
