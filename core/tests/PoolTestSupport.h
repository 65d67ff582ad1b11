// The fixture of the pool tests, for both builds of the pool.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KMBMemPool.h"
#include "core/KMBMemPoolTesting.h"

// A fresh pool for each test, its error lines kept in logged_.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged_.clear();
        SetMemPoolErrorLogger(CaptureLog);
        ASSERT_EQ(InitMemPool(), 0);
    }
    void TearDown() override
    {
        MemPoolFailNextCreation(0);
        SetMemPoolErrorLogger(nullptr);
        ExitMemPool();
    }

    static inline std::vector<std::string> logged_;

private:
    static void CaptureLog(const char* text) { logged_.emplace_back(text); }
};
