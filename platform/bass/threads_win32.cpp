// Threads on Win32: slim reader/writer locks, condition variables and
// CreateThread.
#include <windows.h>

#include "platform/bass/threads.h"

namespace bass {

struct Mutex::Impl {
    SRWLOCK lock = SRWLOCK_INIT;
};

Mutex::Mutex() : impl_(std::make_unique<Impl>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() { AcquireSRWLockExclusive(&impl_->lock); }
void Mutex::unlock() { ReleaseSRWLockExclusive(&impl_->lock); }

struct Condition::Impl {
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

Condition::Condition() : impl_(std::make_unique<Impl>()) {}
Condition::~Condition() = default;

void Condition::wait(Lock& lock) {
    // The final 0 says that the lock is held exclusively, which is how Mutex::lock() takes it; it
    // is held that way again on return.
    SleepConditionVariableSRW(&impl_->condition, &lock.mutex().impl_->lock, INFINITE, 0);
}

void Condition::notify_all() { WakeAllConditionVariable(&impl_->condition); }

void sleep_ms(int ms) { Sleep(DWORD(ms)); }

struct Thread::Impl {
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    HANDLE handle = nullptr;

    // Adapts body to the signature that CreateThread needs. The Impl behind self outlives the
    // thread, because the destructor joins before impl_ is freed.
    static DWORD WINAPI run(LPVOID self) {
        auto* impl = static_cast<Impl*>(self);
        impl->body(impl->argument);
        return 0;
    }
};

Thread::Thread() : impl_(std::make_unique<Impl>()) {}

bool Thread::start(void (*body)(void*), void* argument) {
    // Both fields are set before CreateThread, since the new thread may read them before that call
    // returns.
    impl_->body = body;
    impl_->argument = argument;
    impl_->handle = CreateThread(nullptr, 0, &Impl::run, impl_.get(), 0, nullptr);
    return impl_->handle != nullptr;
}

Thread::~Thread() { join(); }

void Thread::join() {
    if (!impl_->handle) return;
    WaitForSingleObject(impl_->handle, INFINITE);
    CloseHandle(impl_->handle);
    // A cleared handle makes the next join() return at once, as when the destructor follows an
    // explicit join.
    impl_->handle = nullptr;
}

}  // namespace bass
