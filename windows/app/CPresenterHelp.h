// Progress of the help tutorial: reset by the help page and the main window, never read back.
#pragma once

#include <cstdint>

class CPresenterHelp {
public:
    // Created during static initialisation, or again on first use after DeleteInstance.
    static CPresenterHelp* GetInstance();
    // At exit.
    static void DeleteInstance();

    // Zeroes the counters and the three progress flags; the SetFlag flag stays.
    void Clear();
    void SetFlag(bool flag);

    int32_t GetFirstCount() const { return m_nFirst; }
    int32_t GetSecondCount() const { return m_nSecond; }
    bool GetProgressFlag(int index) const { return m_bProgress[index]; }
    bool GetFlag() const { return m_bFlag; }

protected:
    CPresenterHelp();
    virtual ~CPresenterHelp();

private:
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
    bool m_bProgress[3] = {};
    bool m_bFlag = false;
};
