// One process-wide instance, made on first use and destroyed at process exit.
#pragma once

template <class T>
class CSingleton {
public:
    static T* GetInstance()
    {
        // Function-local static: construction is thread-safe.
        static T instance;
        return &instance;
    }

    CSingleton() = delete;
};
