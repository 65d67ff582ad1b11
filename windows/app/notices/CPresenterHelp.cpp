/*
 * Keeps two counters, three progress flags and one separate flag in a single shared object;
 * construction runs the same Clear that callers use to start again.
 */
#include "windows/app/notices/CPresenterHelp.h"

#include "core/KMBSingleton.h"

CPresenterHelp* CPresenterHelp::GetInstance() { return KMBSingleton<CPresenterHelp>::GetInstance(); }

void CPresenterHelp::DeleteInstance() { KMBSingleton<CPresenterHelp>::Release(); }

CPresenterHelp::CPresenterHelp() { Clear(); }

CPresenterHelp::~CPresenterHelp() = default;

void CPresenterHelp::Clear()
{
    m_nFirst = 0;
    m_nSecond = 0;
    for (bool& flag : m_bProgress) flag = false;
}

void CPresenterHelp::SetFlag(bool flag) { m_bFlag = flag; }
