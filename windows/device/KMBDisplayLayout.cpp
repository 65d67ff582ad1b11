#include "windows/device/KMBDisplayLayout.h"

#include <windows.h>

#include <atomic>

namespace {

KMBDisplayLayout SystemLayout()
{
    return KMBDisplayLayout{GetSystemMetrics(SM_CMONITORS), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::atomic<KMBDisplayQuery> g_query{nullptr};

}  // namespace

KMBDisplayLayout KMBQueryDisplayLayout()
{
    KMBDisplayQuery query = g_query.load();
    return query != nullptr ? query() : SystemLayout();
}

void KMBSetDisplayQuery(KMBDisplayQuery query) { g_query.store(query); }
