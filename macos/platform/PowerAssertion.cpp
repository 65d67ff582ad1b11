/*
 * Keeps power assertions as records in one process-wide list: create appends, release erases by
 * id, and held returns a copy made under the lock, so a caller can walk it while other threads
 * change the list.
 */
#include "macos/platform/PowerAssertion.h"

#include <algorithm>
#include <mutex>

#include "core/KMBSingleton.h"

namespace mk {

namespace {

struct AssertionState {
    std::mutex mutex;
    std::vector<PowerAssertionRecord> held;
    uint32_t nextId = 1;
};

AssertionState& State() { return KMBSingleton<AssertionState>::Shared(); }

}  // namespace

uint32_t PowerAssertion::create(const std::string& type, uint32_t level, const std::string& name)
{
    AssertionState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Numbering starts at 1 and a released id is not put back, so releasing twice gives false
    // instead of ending a later assertion.
    const uint32_t id = s.nextId++;
    s.held.push_back(PowerAssertionRecord{id, type, level, name});
    return id;
}

bool PowerAssertion::release(uint32_t id)
{
    AssertionState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.held.begin(), s.held.end(), [id](const auto& r) { return r.id == id; });
    if (it == s.held.end()) return false;
    s.held.erase(it);
    return true;
}

std::vector<PowerAssertionRecord> PowerAssertion::held()
{
    AssertionState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.held;
}

}  // namespace mk
