// The few threading primitives the library needs, over the platform's own
// (std:: where the toolchain has it, Win32 otherwise: MinGW's win32 thread
// model has no std::thread or std::mutex).
#pragma once

#include <memory>

namespace bass {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();

private:
    friend class Condition;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Holds a mutex for its scope.
class Lock {
public:
    explicit Lock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
    ~Lock() { mutex_.unlock(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    Mutex& mutex() { return mutex_; }

private:
    Mutex& mutex_;
};

class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Releases the lock's mutex while waiting; may wake spuriously.
    void wait(Lock& lock);
    template <typename Predicate>
    void wait(Lock& lock, Predicate done) {
        while (!done()) wait(lock);
    }
    void notify_all();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lets other threads run for about `ms` milliseconds.
void sleep_ms(int ms);

// A thread that runs body(argument) once started.
class Thread {
public:
    Thread();
    ~Thread();  // joins if still running
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when no thread could be made.
    bool start(void (*body)(void*), void* argument);
    void join();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bass
