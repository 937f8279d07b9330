#include "tests/support/AudioThreadWatch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
thread_local bool onAudioThread = false;
std::atomic<long> audioAllocations{0};
std::atomic<long> audioLocks{0};

void count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (onAudioThread) audioAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_THREAD__)
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    if (onAudioThread) audioLocks.fetch_add(1, std::memory_order_relaxed);
    using Lock = int (*)(pthread_mutex_t*);
    static const auto real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return real(mutex);
}
#endif

namespace corvane::test {

long allocationsSoFar() { return allocations.load(); }
long audioThreadAllocations() { return audioAllocations.load(); }
long audioThreadLocks() { return audioLocks.load(); }
void resetAudioThreadCounts() {
    audioAllocations = 0;
    audioLocks = 0;
}
bool locksAreCounted() {
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

AudioThreadScope::AudioThreadScope() { onAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { onAudioThread = false; }

}  // namespace corvane::test
