// Counts every allocation of the program and, on the thread that is marked
// as the audio thread, every allocation and mutex lock. Linked into a test
// program of its own, it replaces the global operator new and
// pthread_mutex_lock (the thread sanitizer keeps its own locks uncounted).
#pragma once

namespace corvane::test {

// Every allocation of the program so far.
long allocationsSoFar();
// What the audio thread did since the last reset.
long audioThreadAllocations();
long audioThreadLocks();
void resetAudioThreadCounts();
// Whether a lock is counted at all here (not under the thread sanitizer).
bool locksAreCounted();

// Marks the calling thread as the audio thread while it lives.
class AudioThreadScope {
public:
    AudioThreadScope();
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;
};

}  // namespace corvane::test
