// Power-management assertions (IOPMAssertionCreateWithName): while one of type
// "NoDisplaySleepAssertion" is held the display does not sleep. Headless the held assertions are
// kept for tests to read. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mk {

inline constexpr char kPowerAssertionNoDisplaySleep[] = "NoDisplaySleepAssertion";
inline constexpr uint32_t kPowerAssertionLevelOn = 255;

struct PowerAssertionRecord {
    uint32_t id = 0;
    std::string type;
    uint32_t level = 0;
    std::string name;
};

class PowerAssertion {
public:
    // The new assertion's id (never 0).
    static uint32_t create(const std::string& type, uint32_t level, const std::string& name);
    // False for an id that is not held.
    static bool release(uint32_t id);
    static std::vector<PowerAssertionRecord> held();
};

}  // namespace mk
