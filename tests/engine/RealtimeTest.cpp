// Real-time safety: no allocation while rendering, survival of failed
// allocations, parameter changes from other threads, and a randomised soak.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>

#include "tests/engine/EngineHarness.h"

namespace {

std::atomic<long> allocations{0};
std::atomic<size_t> failFrom{0};  // nothrow allocations of at least this many bytes fail; 0: none

void* allocate(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateOrFail(size_t size) noexcept {
    const size_t limit = failFrom.load();
    if (limit != 0 && size >= limit) return nullptr;
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocateOrFail(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocateOrFail(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace corvane::test {
namespace {

void everythingOn(Engine& engine) {
    apply(engine, {{kVcoOn, 1}, {kModOn, 1}, {kFltOn, 1}, {kFltMode, 0.5f}, {kDrvOn, 1}, {kRvbOn, 1},
                   {kRvbType, 1}, {kDlyLFb, 0.7f}, {kDlyRFb, 0.6f}, {kFltMod, 0.8f}, {kVcoMod, 0.7f},
                   {kModSource, 0.3f}, {kDlyLTime, 0.05f}, {kDlyRTime, 0.07f}});
}

Stereo noise(size_t frames, uint32_t seed, float level = 0.5f) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-level, level);
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = sample(random);
        s.right[i] = sample(random);
    }
    return s;
}

TEST(Realtime, RenderingAllocatesNothing) {
    Engine engine;
    everythingOn(engine);
    engine.resume(48000, 512);
    const Stereo in = noise(4096, 1);
    Stereo out(4096);
    const float* ins[2] = {in.left.data(), in.right.data()};
    float* outs[2] = {out.left.data(), out.right.data()};
    HostTime time;
    time.hasTempo = time.hasPosition = true;
    time.tempoBpm = 133;
    time.positionQuarters = 3.25;

    const long before = allocations.load();
    for (int block = 0; block < 64; ++block) {
        engine.setParameter(block % kNumParams, static_cast<float>(block % 7) / 6.0f);
        engine.processReplacing(ins, outs, 4096 / (1 + block % 8), time);
        engine.process(ins, outs, 77, time);
    }
    float l, r;
    engine.getInputPeaks(l, r);
    EXPECT_EQ(allocations.load() - before, 0);
}

TEST(Realtime, FailedAllocationPassesTheInputThroughUntilAResumeSucceeds) {
    Engine engine;
    makeBasicDelay(engine);
    apply(engine, {{kDlyLRange, 0}, {kDlyLTime, 0.1f}});
    failFrom = 100000;
    engine.resume(48000, 1024);
    failFrom = 0;
    EXPECT_FALSE(engine.buffersReady());

    const Stereo in = noise(1000, 2);
    const Stereo out = render(engine, in, 100);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);
    engine.suspend();
    engine.setParameter(kRvbType, 1.0f);

    engine.resume(48000, 1024);
    ASSERT_TRUE(engine.buffersReady());
    settle(engine);
    const Stereo echo = render(engine, impulse(1000));
    EXPECT_EQ(peak(echo.left).first, 480u);
}

// Blocks render on this thread while another thread moves every parameter
// and a third reads meters and values, as a host's threads do.
TEST(Concurrency, ParameterChangesWhileBlocksRender) {
    Engine engine;
    everythingOn(engine);
    engine.resume(44100, 256);
    std::atomic<bool> done{false};

    std::thread automation([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> index(0, kNumParams - 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        while (!done) {
            for (int i = 0; i < 100; ++i) engine.setParameter(index(random), value(random));
            std::this_thread::yield();
        }
    });
    std::thread editor([&] {
        float l, r, sum = 0.0f;
        while (!done) {
            engine.getInputPeaks(l, r);
            sum += engine.getParameter(kDlyLTime) + engine.delayTimeMs(0) + engine.lfoRateHz() + l + r;
            std::this_thread::yield();
        }
        EXPECT_TRUE(std::isfinite(sum));
    });

    const Stereo in = noise(256, 3);
    Stereo out(256);
    const float* ins[2] = {in.left.data(), in.right.data()};
    float* outs[2] = {out.left.data(), out.right.data()};
    HostTime time;
    time.hasTempo = true;
    bool finite = true;
    for (int block = 0; block < 3000; ++block) {
        time.tempoBpm = 60.0f + static_cast<float>(block % 150);
        engine.processReplacing(ins, outs, 1 + block % 256, time);
        for (int i = 0; i < 1 + block % 256; ++i) finite = finite && std::isfinite(out.left[i] + out.right[i]);
    }
    EXPECT_TRUE(finite);
    done = true;
    automation.join();
    editor.join();
}

TEST(Denormals, SilenceAfterLoudInputNeverGivesSubnormalOutput) {
    Engine engine;
    everythingOn(engine);
    engine.resume(44100, 1024);
    render(engine, noise(44100, 4, 1.0f));
    const Stereo out = render(engine, Stereo(44100 * 20));
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_NE(std::fpclassify(out.left[i]), FP_SUBNORMAL) << i;
        ASSERT_NE(std::fpclassify(out.right[i]), FP_SUBNORMAL) << i;
    }
}

int soakSeconds() {
    const char* env = std::getenv("CORVANE_SOAK_SECONDS");
    return env ? std::atoi(env) : 5;
}

// Random parameters and random input at several rates and block sizes: the
// output stays finite and bounded.
TEST(Soak, RandomParametersAndInputStayFiniteAndBounded) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(soakSeconds());
    const float rates[] = {8000, 22050, 44100, 48000, 96000, 192000};
    const int32_t blocks[] = {0, 1, 17, 64, 512, 4096};
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    long rendered = 0;
    Stereo out(4096);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        Engine engine;
        for (int32_t i = 0; i < kNumParams; ++i) engine.setParameter(i, unit(random));
        engine.resume(rates[round % 6], 1 + static_cast<int32_t>(unit(random) * 4000));
        for (int block = 0; block < 200 && std::chrono::steady_clock::now() < end; ++block) {
            for (int changes = static_cast<int>(unit(random) * 4); changes > 0; --changes) {
                const float v = unit(random);
                engine.setParameter(static_cast<int32_t>(unit(random) * kNumParams),
                                    v < 0.1f ? 0.0f : v > 0.9f ? 1.0f : v);
            }
            const int32_t n = blocks[static_cast<int>(unit(random) * 6) % 6];
            const float level = unit(random) < 0.3f ? 0.0f : unit(random);
            const Stereo in = noise(static_cast<size_t>(n), static_cast<uint32_t>(round * 1000 + block), level);
            const float* ins[2] = {in.left.data(), in.right.data()};
            float* outs[2] = {out.left.data(), out.right.data()};
            HostTime time;
            time.hasTempo = unit(random) < 0.5f;
            time.tempoBpm = 30.0f + unit(random) * 300.0f;
            time.hasPosition = unit(random) < 0.5f;
            time.positionQuarters = unit(random) * 1000.0;
            engine.processReplacing(ins, outs, n, time);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << round << " " << block;
                ASSERT_LT(std::fabs(out.left[i]), 1000.0f);
                ASSERT_LT(std::fabs(out.right[i]), 1000.0f);
            }
            rendered += n;
        }
    }
    EXPECT_GT(rendered, 0);
}

}  // namespace
}  // namespace corvane::test
