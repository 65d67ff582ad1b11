/*
 * Asks the installed query, or the system metrics without one, afresh on each call; nothing is
 * cached here.
 */
#include "windows/device/KMBDisplayLayout.h"

#include <atomic>

namespace {

std::atomic<KMBDisplayQuery> g_query{nullptr};

}  // namespace

KMBDisplayLayout KMBQueryDisplayLayout()
{
    KMBDisplayQuery query = g_query.load();
    return query != nullptr ? query() : KMBSystemDisplayLayout();
}

void KMBSetDisplayQuery(KMBDisplayQuery query) { g_query.store(query); }
