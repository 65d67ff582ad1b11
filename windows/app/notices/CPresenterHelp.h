// Progress of the help tutorial: reset by the help page and the main window, never read back.
#pragma once

#include <cstdint>

template <class T>
class KMBSingleton;

class CPresenterHelp {
public:
    // Made on first use; null once DeleteInstance has run.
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
    friend class KMBSingleton<CPresenterHelp>;
    CPresenterHelp();
    virtual ~CPresenterHelp();

private:
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
    bool m_bProgress[3] = {};
    bool m_bFlag = false;
};
