// The one singleton pattern of both programs:
//
//   class CPresenterHelp {
//   public:
//       static CPresenterHelp* GetInstance() { return KMBSingleton<CPresenterHelp>::GetInstance(); }
//       static void DeleteInstance() { KMBSingleton<CPresenterHelp>::Release(); }
//   private:
//       friend class KMBSingleton<CPresenterHelp>;
//       CPresenterHelp();
//   };
//
// The instance is made by the first GetInstance, under the singleton's own lock; nothing is made during
// static initialisation, so no constructor runs before the things it uses exist. Release deletes it, and
// from then on GetInstance returns null for good: a late caller (a thread still winding down at exit)
// gets nothing rather than a fresh instance that nobody would delete. An instance never released lives
// until the process ends; it is not destroyed by static destructors either.
//
// An instance never released is reached by reference through Shared (the macOS program's shared
// objects). An instance that must be deleted on another thread is handed over by Detach.
#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "core/KMBSync.h"

template <class T>
class KMBSingleton {
public:
    KMBSingleton() = delete;

    // The instance, made on first use; null once Release has run (or when construction threw).
    static T* GetInstance()
    {
        Slot& slot = TheSlot();
        if (T* instance = slot.instance.load(std::memory_order_acquire)) return instance;
        std::lock_guard<KMBMutex> guard(slot.lock);
        if (slot.released) return nullptr;
        T* instance = slot.instance.load(std::memory_order_relaxed);
        if (instance == nullptr) {
            instance = new T();
            slot.instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // For an instance never released: made on first use, from any thread. Released, it aborts.
    static T& Shared()
    {
        T* instance = GetInstance();
        if (instance == nullptr) std::abort();
        return *instance;
    }

    // Deletes the instance, if one was made; later GetInstance calls return null. The caller makes sure
    // no other thread still uses the instance.
    static void Release() { delete Detach(); }

    // As Release, but hands the instance (null when none was made) to the caller to delete.
    static T* Detach()
    {
        Slot& slot = TheSlot();
        std::lock_guard<KMBMutex> guard(slot.lock);
        slot.released = true;
        return slot.instance.exchange(nullptr, std::memory_order_acq_rel);
    }

    // Tests only: forgets an earlier Release, so that the next GetInstance makes a fresh instance.
    static void ResetForTest()
    {
        Slot& slot = TheSlot();
        std::lock_guard<KMBMutex> guard(slot.lock);
        slot.released = false;
    }

    // True once Release has run.
    static bool Released()
    {
        Slot& slot = TheSlot();
        std::lock_guard<KMBMutex> guard(slot.lock);
        return slot.released;
    }

private:
    struct Slot {
        KMBMutex lock;
        std::atomic<T*> instance{nullptr};
        bool released = false;  // under lock
    };

    // Made on first use and never destroyed, so that GetInstance stays usable while static destructors
    // run at exit.
    static Slot& TheSlot()
    {
        static Slot* const slot = new Slot;
        return *slot;
    }
};
