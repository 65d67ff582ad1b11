/*
 * Keeps one lazily created CPresenterHelp behind a lock and clears its progress values.
 */
#include "windows/app/CPresenterHelp.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& InstanceLock()
{
    // Function-local, so the lock is ready even when another file's static initialiser asks for
    // the instance first.
    static std::mutex lock;
    return lock;
}

CPresenterHelp*& InstanceSlot()
{
    static CPresenterHelp* instance = nullptr;
    return instance;
}

// Exists before the entry runs, like the program's other singletons.
CPresenterHelp* const g_helpAtStart = CPresenterHelp::GetInstance();

}  // namespace

CPresenterHelp* CPresenterHelp::GetInstance()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    CPresenterHelp*& instance = InstanceSlot();
    if (!instance) instance = new CPresenterHelp;
    return instance;
}

void CPresenterHelp::DeleteInstance()
{
    CPresenterHelp* instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(InstanceLock());
        // Whoever swaps the pointer out owns it, so two calls cannot delete it twice; the
        // destructor runs outside the lock.
        std::swap(instance, InstanceSlot());
    }
    delete instance;
}

CPresenterHelp::CPresenterHelp() { Clear(); }

CPresenterHelp::~CPresenterHelp() = default;

void CPresenterHelp::Clear()
{
    m_nFirst = 0;
    m_nSecond = 0;
    for (bool& flag : m_bProgress) flag = false;
}

void CPresenterHelp::SetFlag(bool flag) { m_bFlag = flag; }
