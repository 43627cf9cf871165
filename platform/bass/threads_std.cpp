// Threads on the C++ standard library.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/bass/threads.h"

namespace bass {

struct Mutex::Impl {
    std::mutex mutex;
};

Mutex::Mutex() : impl_(std::make_unique<Impl>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() { impl_->mutex.lock(); }
void Mutex::unlock() { impl_->mutex.unlock(); }

struct Condition::Impl {
    std::condition_variable condition;
};

Condition::Condition() : impl_(std::make_unique<Impl>()) {}
Condition::~Condition() = default;

void Condition::wait(Lock& lock) {
    // The Lock already holds the mutex, so adopt_lock takes it over as it is; locking it a second
    // time from this thread would be undefined behaviour.
    std::unique_lock held(lock.mutex().impl_->mutex, std::adopt_lock);
    impl_->condition.wait(held);
    held.release();  // the Lock still owns it
}

void Condition::notify_all() { impl_->condition.notify_all(); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Thread::Impl {
    std::thread thread;
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}

bool Thread::start(void (*body)(void*), void* argument) {
    // std::thread reports failure by throwing, which becomes the false that start() promises; the
    // member then stays empty and join() has nothing to do.
    try {
        impl_->thread = std::thread(body, argument);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

Thread::~Thread() { join(); }

void Thread::join() {
    // Not joinable before a start, after a failed one or after an earlier join, so the destructor
    // can follow an explicit join().
    if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace bass
