#include "windows/ui/tests/ThreadRuleCheck.h"

#include <gtest/gtest.h>

bool FailOnThreadRule()
{
    DuiLib::CPaintManagerUI::SetThreadRuleHook(
        [](const char* what) { ADD_FAILURE() << "UI thread rule broken: " << (what ? what : ""); });
    return true;
}

ThreadRuleRecorder::ThreadRuleRecorder()
{
    m_previous = DuiLib::CPaintManagerUI::SetThreadRuleHook([this](const char* what) {
        std::lock_guard<KMBMutex> guard(m_lock);
        m_reports.emplace_back(what ? what : "");
    });
}

ThreadRuleRecorder::~ThreadRuleRecorder() { DuiLib::CPaintManagerUI::SetThreadRuleHook(m_previous); }

std::vector<std::string> ThreadRuleRecorder::Take()
{
    std::lock_guard<KMBMutex> guard(m_lock);
    std::vector<std::string> reports;
    reports.swap(m_reports);
    return reports;
}
