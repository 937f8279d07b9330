// A critical section and its scoped holder.
#pragma once

#include <windows.h>

namespace corvane::dx::kit {

class CritSec {
public:
    CritSec() { InitializeCriticalSection(&section_); }
    ~CritSec() { DeleteCriticalSection(&section_); }
    CritSec(const CritSec&) = delete;
    CritSec& operator=(const CritSec&) = delete;

    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class AutoLock {
public:
    explicit AutoLock(CritSec& section) : section_(section) { section_.lock(); }
    ~AutoLock() { section_.unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    CritSec& section_;
};

}  // namespace corvane::dx::kit
