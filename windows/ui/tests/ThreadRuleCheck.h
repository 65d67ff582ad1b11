// The UI kit's thread rule, checked in the tests: a synchronous call into another thread's window (or
// a read of its state) outside the start-up and test calls fails the running test.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/KMBSync.h"
#include "windows/ui/CPaintManagerUI.h"

// Makes every report a test failure for the whole test program. Once, at namespace scope of one test
// file: `const bool kThreadRuleChecked = FailOnThreadRule();`
bool FailOnThreadRule();

// Records the reports while it lives instead of failing, for the tests of the check itself.
class ThreadRuleRecorder {
public:
    ThreadRuleRecorder();
    ~ThreadRuleRecorder();
    ThreadRuleRecorder(const ThreadRuleRecorder&) = delete;
    ThreadRuleRecorder& operator=(const ThreadRuleRecorder&) = delete;

    // The reports since the last call.
    std::vector<std::string> Take();

private:
    KMBMutex m_lock;
    std::vector<std::string> m_reports;
    DuiLib::CPaintManagerUI::ThreadRuleHook m_previous;
};
