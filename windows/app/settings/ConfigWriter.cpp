/*
 * Put merges a write into m_pending under m_lock and wakes one background thread. Run swaps the
 * whole list out and calls IniSetString with the lock released, so a slow disk does not hold up
 * Put. Flush waits on the same condition variable, and both public functions share one static
 * writer.
 */
#include "windows/app/settings/ConfigWriter.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/KMBSync.h"
#include "core/KMBThread.h"
#include "windows/app/settings/IniFile.h"

namespace {

struct PendingWrite {
    std::string path;
    std::string section;
    std::string key;
    std::string value;
};

class ConfigWriter {
public:
    ~ConfigWriter()
    {
        {
            std::lock_guard<KMBMutex> lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        if (!m_thread.Join(KMBThread::kDestroyJoinMs)) m_thread.Detach();
    }

    void Put(PendingWrite write)
    {
        {
            std::lock_guard<KMBMutex> lock(m_lock);
            bool replaced = false;
            // With 10 already being written, queueing 11 and then 12 leaves one entry, 12, for the
            // next batch.
            for (PendingWrite& pending : m_pending) {
                if (pending.path == write.path && pending.section == write.section &&
                    pending.key == write.key) {
                    pending.value = std::move(write.value);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) m_pending.push_back(std::move(write));
            // The new thread blocks on m_lock until Put releases it. While m_started is false, the
            // next Put tries again and Flush does not wait.
            if (!m_started) m_started = m_thread.Start("ConfigWriteThread", [this](KMBThread&) { Run(); });
        }
        m_changed.notify_all();
    }

    void Flush()
    {
        std::unique_lock<KMBMutex> lock(m_lock);
        // An empty list is not enough: a swapped-out batch may still be on its way to the file,
        // which m_writing shows.
        m_changed.wait(lock, [this] { return (m_pending.empty() && !m_writing) || !m_started; });
    }

private:
    void Run()
    {
        std::unique_lock<KMBMutex> lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_pending.empty() || m_stop; });
            // Stopping ends the loop only once the list is empty, so entries still queued are
            // written first.
            if (m_pending.empty()) return;
            std::vector<PendingWrite> batch;
            batch.swap(m_pending);
            m_writing = true;
            lock.unlock();
            for (const PendingWrite& w : batch)
                IniSetString(w.section.c_str(), w.key.c_str(), w.value.c_str(), w.path.c_str());
            lock.lock();
            m_writing = false;
            m_changed.notify_all();
        }
    }

    KMBMutex m_lock;
    KMBCondVar m_changed;
    std::vector<PendingWrite> m_pending;
    bool m_writing = false;
    bool m_started = false;
    bool m_stop = false;
    KMBThread m_thread;
};

ConfigWriter& Writer()
{
    static ConfigWriter writer;
    return writer;
}

}  // namespace

int QueueConfigWrite(const char* path, const char* section, const char* key, const char* value)
{
    // IniSetString refuses such a value before opening the file, so the direct call gives the
    // caller its -1 without disk work.
    if (std::strpbrk(value, "\r\n") != nullptr) return IniSetString(section, key, value, path);
    Writer().Put({path, section, key, value});
    return 0;
}

void FlushConfigWrites() { Writer().Flush(); }
