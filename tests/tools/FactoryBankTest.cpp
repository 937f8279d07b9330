// The factory bank as a whole, rendered in-process through the engine the
// way the plug-in drives it: every program dies away after its input, none
// clips a loop that peaks below full scale, and all play about as loud.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tools/measure/ProgramFigures.h"
#include "params/Programs.h"

namespace corvane {
namespace {

class EngineStore : public ParameterStore {
public:
    explicit EngineStore(Engine& engine) : engine_(engine) {}
    void setParameter(int32_t index, float value) override { engine_.setParameter(index, value); }
    float getParameter(int32_t index) const override { return engine_.getParameter(index); }

private:
    Engine& engine_;
};

// As the plug-in does it: program 0 applied at construction, then the
// program selected, resumed at 120 BPM, blocks of 512.
measure::StereoAudio renderThroughEngine(int32_t program, const measure::StereoAudio& input) {
    auto engine = std::make_unique<Engine>();
    EngineStore store(*engine);
    ProgramBank bank;
    bank.applyAll(store);
    bank.select(program, store);
    const HostTime time{true, 120.0f, false, 0.0};
    engine->resume(static_cast<float>(input.sampleRate), Engine::kDefaultLatency, time);
    measure::StereoAudio output = input;
    constexpr uint64_t kBlock = 512;
    for (uint64_t start = 0; start < input.frames(); start += kBlock) {
        const int32_t frames = static_cast<int32_t>(std::min(kBlock, input.frames() - start));
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        engine->processReplacing(in, out, frames, time);
    }
    return output;
}

// Shorter than the measuring tool's loop and tail, long enough for the
// longest echoes (3.5 s) to come back a few times.
constexpr measure::LoopLengths kLengths{4.0, 20.0, 3.0};

struct Bank {
    std::vector<measure::LoopFigures> programs;  // 1..60 at [number - 1]
    double medianRmsDb = 0.0;
};

const Bank& measuredBank() {
    static const Bank bank = [] {
        Bank measured;
        std::vector<measure::ProgramFigures> all;
        for (int32_t n = 1; n < kNumFactoryPrograms; ++n) {
            measure::ProgramFigures figures;
            figures.loop = measure::measureLoop(renderThroughEngine, n, kLengths);
            measured.programs.push_back(figures.loop);
            all.push_back(figures);
        }
        measured.medianRmsDb = measure::medianRmsDb(all);
        return measured;
    }();
    return bank;
}

// Programs kept exactly as they were first written; 20 Synesthesia plays
// about 6 dB below the rest, and stays so.
bool keptAsWritten(int32_t number) { return number == 1 || number == 20 || number == 36; }

struct BankRule {
    const char* rule;
    bool forKeptPrograms;  // false: the rule holds for the voiced programs only
    // True when the program keeps the rule; figure says what was measured.
    std::function<bool(const measure::LoopFigures&, double medianRmsDb, std::string& figure)> holds;
};

std::string dB(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", value);
    return text;
}

const BankRule kBankRules[] = {
    {"dies away: the tail falls by at least 1 dB a second, or is below -90 dBFS at its end", true,
     [](const measure::LoopFigures& f, double, std::string& figure) {
         const double span = kLengths.tailSeconds - kLengths.windowSeconds;
         figure = "tail from " + dB(f.tailStartDb) + " to " + dB(f.tailEndDb) + " in " + std::to_string(span) + " s";
         return f.tailEndDb < -90.0 || f.decayDb() >= 1.0 * span;
     }},
    {"no sample beyond full scale on a loop peaking at -3 dBFS", true,
     [](const measure::LoopFigures& f, double, std::string& figure) {
         figure = "peak " + dB(f.peakDb) + ", " + std::to_string(f.beyondFullScale) + " samples beyond";
         return f.beyondFullScale == 0;
     }},
    {"loudness within 3 dB of the bank's median RMS", false,
     [](const measure::LoopFigures& f, double median, std::string& figure) {
         figure = "RMS " + dB(f.rmsDb) + " against a median of " + dB(median);
         return f.rmsDb >= median - 3.0 && f.rmsDb <= median + 3.0;
     }},
};

TEST(FactoryBank, EveryProgramKeepsTheBankRules) {
    const Bank& bank = measuredBank();
    for (const BankRule& rule : kBankRules) {
        for (int32_t n = 1; n < kNumFactoryPrograms; ++n) {
            if (keptAsWritten(n) && !rule.forKeptPrograms) continue;
            std::string figure;
            EXPECT_TRUE(rule.holds(bank.programs[n - 1], bank.medianRmsDb, figure))
                << n << " " << factoryProgram(n).name << ": " << rule.rule << "; " << figure;
        }
    }
}

}  // namespace
}  // namespace corvane
