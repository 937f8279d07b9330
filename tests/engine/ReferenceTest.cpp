// Every fast path of DelayEngine against the reference engine, which renders
// the same signal flow one sample at a time in plain code: the factory
// programs, random settings with writes, tempo, song positions, suspends and
// resumes between blocks, at several sample rates and block patterns, with
// and without the wide vectors. The outputs and the input peaks must be the
// same bits: the reference takes the same float operations in the same
// order, also where DelayEngine's block structure fixes that order, so no
// bound for a difference in rounding is needed anywhere.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DelayEngine.h"
#include "params/Programs.h"
#include "tests/engine/RecordingListener.h"
#include "engine/reference/ReferenceEngine.h"

namespace corvane::test {
namespace {

// A small generator of the test's own, so that a seed names a case.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    bool chance(float p) { return unit() < p; }

private:
    uint32_t state_;
};

// The input: noise in bursts, silences of exact zeros, and single impulses,
// so that every stage sees signal, decay and silence.
std::vector<float> testSignal(int32_t frames, uint32_t seed, float level) {
    Random random(seed);
    std::vector<float> x(static_cast<size_t>(frames), 0.0f);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t phase = (i / 2048) % 4;
        if (phase == 0 || phase == 2)
            x[i] = level * (2.0f * random.unit() - 1.0f);
        else if (i % 2048 == 100)
            x[i] = level;
    }
    return x;
}

// One step of a session that both engines take.
struct Step {
    // Run: all values at once, then a run of interleaved frames in place.
    enum Kind { Write, Block, Run, Resume, Suspend } kind = Write;
    int32_t index = 0;  // Write: the parameter
    float value = 0.0f;
    int32_t frames = 0;  // Block
    bool adding = false;
    bool silent = false;  // Run
    std::vector<float> values;  // Run
    HostTime time;  // Block, Resume
    float rate = 44100.0f;  // Resume
    int32_t latency = 1024;
};
using Session = std::vector<Step>;

Step write(int32_t index, float value) {
    Step s;
    s.index = index;
    s.value = value;
    return s;
}
Step block(int32_t frames, bool adding = false, HostTime time = {}) {
    Step s;
    s.kind = Step::Block;
    s.frames = frames;
    s.adding = adding;
    s.time = time;
    return s;
}
Step resume(float rate, int32_t latency = 1024, HostTime time = {}) {
    Step s;
    s.kind = Step::Resume;
    s.rate = rate;
    s.latency = latency;
    s.time = time;
    return s;
}

Step suspension() {
    Step s;
    s.kind = Step::Suspend;
    return s;
}

struct Rendered {
    std::vector<float> left, right;
    std::vector<float> peaks;  // after each block
    // What the parameter path gave back and told at the end.
    std::vector<float> parameters;
    float delayMs[2];
    std::vector<std::pair<int32_t, float>> applied;
    std::vector<std::pair<TempoTarget, bool>> flags;
};

template <typename Engine>
Rendered play(Engine& engine, const Session& session, uint32_t signalSeed, float level) {
    int32_t total = 0;
    for (const Step& s : session) total += s.kind == Step::Block || s.kind == Step::Run ? s.frames : 0;
    const std::vector<float> inL = testSignal(total, signalSeed, level);
    const std::vector<float> inR = testSignal(total, signalSeed + 1, level * 0.7f);
    Rendered out;
    RecordingListener listener;
    engine.setListener(&listener);
    // Outputs start from a pattern of their own, which adding keeps.
    out.left.assign(static_cast<size_t>(total), 0.25f);
    out.right.assign(static_cast<size_t>(total), -0.125f);
    int32_t at = 0;
    for (const Step& s : session) {
        switch (s.kind) {
            case Step::Write: engine.setParameter(s.index, s.value); break;
            case Step::Resume: engine.resume(s.rate, s.latency, s.time); break;
            case Step::Suspend: engine.suspend(); break;
            case Step::Block: {
                const float* in[2] = {inL.data() + at, inR.data() + at};
                float* o[2] = {out.left.data() + at, out.right.data() + at};
                if (s.adding)
                    engine.process(in, o, s.frames, s.time);
                else
                    engine.processReplacing(in, o, s.frames, s.time);
                float l, r;
                engine.getInputPeaks(l, r);
                out.peaks.push_back(l);
                out.peaks.push_back(r);
                at += s.frames;
                break;
            }
            case Step::Run: {
                std::vector<float> frames(2 * static_cast<size_t>(s.frames));
                for (int32_t i = 0; i < s.frames; ++i) {
                    frames[2 * i] = inL[at + i];
                    frames[2 * i + 1] = inR[at + i];
                }
                float peaks[2] = {0.0f, 0.0f};
                engine.takeValues(s.values.data());
                engine.processInterleaved(frames.data(), s.frames, s.silent, peaks);
                for (int32_t i = 0; i < s.frames; ++i) {
                    out.left[at + i] = frames[2 * i];
                    out.right[at + i] = frames[2 * i + 1];
                }
                out.peaks.push_back(peaks[0]);
                out.peaks.push_back(peaks[1]);
                at += s.frames;
                break;
            }
        }
    }
    for (int32_t i = 0; i < kNumParams; ++i) out.parameters.push_back(engine.getParameter(i));
    for (int32_t l = 0; l < 2; ++l) out.delayMs[l] = engine.delayTimeMs(l);
    out.applied = listener.applied;
    out.flags = listener.flags;
    engine.setListener(nullptr);
    return out;
}

uint32_t bitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The first frame where the outputs' bits differ, and what they were.
::testing::AssertionResult sameBits(const Rendered& fast, const Rendered& reference) {
    for (int32_t c = 0; c < 2; ++c) {
        const std::vector<float>& a = c == 0 ? fast.left : fast.right;
        const std::vector<float>& b = c == 0 ? reference.left : reference.right;
        for (size_t i = 0; i < a.size(); ++i)
            if (bitsOf(a[i]) != bitsOf(b[i]))
                return ::testing::AssertionFailure()
                       << (c == 0 ? "left" : "right") << " frame " << i << ": " << a[i] << " against the reference's "
                       << b[i] << " (difference " << a[i] - b[i] << ")";
    }
    for (size_t i = 0; i < fast.peaks.size(); ++i)
        if (bitsOf(fast.peaks[i]) != bitsOf(reference.peaks[i]))
            return ::testing::AssertionFailure() << "input peak after block " << i / 2 << ": " << fast.peaks[i]
                                                 << " against the reference's " << reference.peaks[i];
    for (int32_t i = 0; i < kNumParams; ++i)
        if (bitsOf(fast.parameters[i]) != bitsOf(reference.parameters[i]))
            return ::testing::AssertionFailure() << kParameters[i].name << " reads " << fast.parameters[i]
                                                 << " against the reference's " << reference.parameters[i];
    for (int32_t l = 0; l < 2; ++l)
        if (bitsOf(fast.delayMs[l]) != bitsOf(reference.delayMs[l]))
            return ::testing::AssertionFailure() << "line " << l << " delays " << fast.delayMs[l]
                                                 << " ms against the reference's " << reference.delayMs[l];
    if (fast.applied.size() != reference.applied.size() || fast.flags != reference.flags)
        return ::testing::AssertionFailure() << fast.applied.size() << " parameter notifications and "
                                             << fast.flags.size() << " range flags against the reference's "
                                             << reference.applied.size() << " and " << reference.flags.size();
    for (size_t i = 0; i < fast.applied.size(); ++i)
        if (fast.applied[i].first != reference.applied[i].first ||
            bitsOf(fast.applied[i].second) != bitsOf(reference.applied[i].second))
            return ::testing::AssertionFailure() << "notification " << i << ": " << fast.applied[i].first << " = "
                                                 << fast.applied[i].second << " against the reference's "
                                                 << reference.applied[i].first << " = " << reference.applied[i].second;
    return ::testing::AssertionSuccess();
}

// The session on the reference and on both fast engines, where the processor
// has the wide vectors.
void expectSameAsReference(const Session& session, uint32_t signalSeed, float level = 0.5f,
                           const EngineOptions& options = {}) {
    ReferenceEngine reference(options);
    const Rendered expected = play(reference, session, signalSeed, level);
    for (bool wide : {false, true}) {
        if (wide && !DelayEngine::hasWideVectors()) continue;
        DelayEngine fast(options, wide);
        EXPECT_TRUE(sameBits(play(fast, session, signalSeed, level), expected))
            << (wide ? "with" : "without") << " the wide vectors";
    }
}

Session programSession(int32_t program, float rate, const std::vector<int32_t>& blocks, int32_t frames) {
    Session s;
    const OrvoProgram p = factoryProgram(program);
    for (int32_t i = 0; i < kNumParams; ++i) s.push_back(write(i, p.values[i]));
    s.push_back(resume(rate));
    for (int32_t done = 0, k = 0; done < frames; ++k) {
        const int32_t n = std::min(blocks[k % blocks.size()], frames - done);
        s.push_back(block(n));
        done += n;
    }
    return s;
}

std::string programName(int32_t number) {
    const OrvoProgram program = factoryProgram(number);
    std::string name = "P" + std::to_string(number) + "_";
    for (const char* c = program.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Every factory program at 44100 Hz in the host's usual blocks of 512.
class FactoryProgram : public ::testing::TestWithParam<int32_t> {};

TEST_P(FactoryProgram, RendersTheReferenceBits) {
    expectSameAsReference(programSession(GetParam(), 44100.0f, {512}, 3 * 44100 / 2), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Programs, FactoryProgram, ::testing::Range(0, kNumFactoryPrograms),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return programName(info.param); });

// Each sample rate with each block pattern: blocks of 0 and 1 frames, odd
// sizes, sizes around the engine's pieces of 256, and long blocks. Each
// case takes every fifth program, so that every program runs at every rate.
struct RateAndBlocks {
    float rate;
    int32_t pattern;
};
const std::vector<int32_t> kBlockPatterns[] = {
    {512}, {1}, {0, 1, 7, 0, 255, 256, 257, 3}, {4096}, {13, 64, 1000, 2, 511}};
constexpr int32_t kPatterns = 5;
constexpr float kRates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

class ProgramsAtRate : public ::testing::TestWithParam<RateAndBlocks> {};

TEST_P(ProgramsAtRate, RenderTheReferenceBits) {
    const RateAndBlocks c = GetParam();
    for (int32_t program = c.pattern; program < kNumFactoryPrograms; program += kPatterns) {
        SCOPED_TRACE(programName(program));
        expectSameAsReference(
            programSession(program, c.rate, kBlockPatterns[c.pattern], static_cast<int32_t>(c.rate) / 2), program);
    }
}

std::vector<RateAndBlocks> ratesAndBlocks() {
    std::vector<RateAndBlocks> cases;
    for (float rate : kRates)
        for (int32_t pattern = 0; pattern < kPatterns; ++pattern) cases.push_back({rate, pattern});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, ProgramsAtRate, ::testing::ValuesIn(ratesAndBlocks()),
                         [](const ::testing::TestParamInfo<RateAndBlocks>& info) {
                             return std::to_string(static_cast<int32_t>(info.param.rate)) + "Hz_Blocks" +
                                    std::to_string(info.param.pattern);
                         });

// A random value for a parameter: anything in 0..1, a switch's two values
// more often than not, now and then a value outside the range.
float randomValue(Random& random, int32_t index) {
    if (random.chance(0.03f)) return random.unit() * 3.0f - 1.0f;
    if (kParameters[index].kind == ParamKind::Switch && random.chance(0.8f)) return random.chance(0.5f) ? 1.0f : 0.0f;
    return random.unit();
}

HostTime randomTime(Random& random) {
    HostTime time;
    if (random.chance(0.3f)) {
        time.hasTempo = true;
        time.tempoBpm = 40.0f + 230.0f * random.unit();
        if (random.chance(0.5f)) {
            time.hasPosition = true;
            time.positionQuarters = 64.0 * random.unit();
        }
    }
    return time;
}

// A session from a seed: random settings at a random rate, then blocks of
// random lengths with writes of any parameter between them (stages switched
// on and off, delay times, signs, tempo, LFO restarts), host times, adding
// and replacing calls, and now and then a suspend or a resume at another rate.
Session randomSession(uint32_t seed) {
    Random random(seed);
    Session s;
    for (int32_t i = 0; i < kNumParams; ++i) s.push_back(write(i, randomValue(random, i)));
    // A third of the sessions start with filter, drive, modulation and
    // reverb off, the blocks that take the engine's lean paths.
    if (seed % 3 == 0)
        for (int32_t i : {kFltOn, kDrvOn, kModOn, kRvbOn}) s.push_back(write(i, 0.0f));
    s.push_back(resume(kRates[random.below(5)], 1 + random.below(3000), randomTime(random)));
    const int32_t stageSwitches[] = {kFltOn, kDrvOn, kModOn, kVcoOn, kRvbOn, kMainBypass};
    const int32_t blocks = 40 + random.below(40);
    for (int32_t b = 0; b < blocks; ++b) {
        const int32_t writes = random.chance(0.5f) ? random.below(4) : 0;
        for (int32_t w = 0; w < writes; ++w) {
            const int32_t index = random.chance(0.3f) ? stageSwitches[random.below(6)] : random.below(kNumParams);
            s.push_back(write(index, randomValue(random, index)));
        }
        if (random.chance(0.03f)) s.push_back(suspension());
        if (random.chance(0.03f)) s.push_back(resume(kRates[random.below(5)], 1 + random.below(3000)));
        const int32_t kind = random.below(10);
        const int32_t frames = kind == 0 ? 0 : kind < 3 ? 1 + random.below(8) : kind < 8 ? random.below(1024) : 2048 + random.below(3000);
        s.push_back(block(frames, random.chance(0.2f), randomTime(random)));
    }
    return s;
}

class RandomSession : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomSession, RendersTheReferenceBits) {
    expectSameAsReference(randomSession(GetParam()), GetParam(), GetParam() % 7 == 0 ? 2.0f : 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSession, ::testing::Range(0u, 150u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

// The engine options, each alone and as CorvaneDX's filter sets them all,
// over random sessions that mix single writes and blocks with runs that
// take every value at once and render interleaved frames in place, some of
// them with a silent input.
struct OptionsCase {
    const char* name;
    EngineOptions options;
    uint32_t seed;
};

EngineOptions optionsOf(bool sineInverted, bool signsSwitchAtOnce, bool timesFollowValues) {
    EngineOptions o;
    o.sineInverted = sineInverted;
    o.signsSwitchAtOnce = signsSwitchAtOnce;
    o.timesFollowValues = timesFollowValues;
    return o;
}

Session randomRunSession(uint32_t seed) {
    Random random(seed);
    Session s = randomSession(seed);
    // Every second block becomes a run on a value set that moves on a little
    // from the run before.
    std::vector<float> values(kNumParams);
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = randomValue(random, i);
    bool asRun = false;
    for (Step& step : s) {
        if (step.kind != Step::Block || !(asRun = !asRun)) continue;
        for (int32_t w = random.below(4); w > 0; --w) {
            const int32_t index = random.below(kNumParams);
            values[index] = randomValue(random, index);
        }
        step.kind = Step::Run;
        step.values = values;
        step.silent = random.chance(0.15f);
    }
    return s;
}

class OptionsSession : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsSession, RendersTheReferenceBits) {
    const OptionsCase c = GetParam();
    expectSameAsReference(randomRunSession(c.seed), c.seed, 0.5f, c.options);
}

std::vector<OptionsCase> optionsCases() {
    const OptionsCase kinds[] = {{"Defaults", optionsOf(false, false, false), 0},
                                 {"SineInverted", optionsOf(true, false, false), 0},
                                 {"SignsSwitchAtOnce", optionsOf(false, true, false), 0},
                                 {"TimesFollowValues", optionsOf(false, false, true), 0},
                                 {"DirectXFilter", optionsOf(true, true, true), 0}};
    std::vector<OptionsCase> cases;
    for (const OptionsCase& kind : kinds)
        for (uint32_t seed = 0; seed < 30; ++seed) cases.push_back({kind.name, kind.options, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsSession, ::testing::ValuesIn(optionsCases()),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                             return std::string(info.param.name) + "_Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace corvane::test
