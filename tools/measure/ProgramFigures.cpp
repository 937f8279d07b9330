#include "tools/measure/ProgramFigures.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "tools/measure/Analysis.h"
#include "params/Maths.h"
#include "tools/measure/Signals.h"

namespace corvane::measure {

namespace {

constexpr double kEchoFloorDb = -70.0;     // quieter than this counts as no echo
constexpr double kClickSeconds = 6.0;      // room for the longest echoes
constexpr double kBurstSeconds = 0.5, kBurstEchoSeconds = 4.5;
constexpr double kToneHz = 1000.0, kToneDb = -12.0, kToneSeconds = 2.0, kToneEchoSeconds = 4.0;

double msOf(int64_t frames) { return frames < 0 ? -1.0 : 1000.0 * static_cast<double>(frames) / kRate; }

BurstFigures measureBurst(const Renderer& render, int32_t program, double levelDb) {
    const StereoAudio input = noiseBurst(levelDb, kBurstSeconds, kBurstEchoSeconds);
    const StereoAudio output = render(program, input);
    const uint64_t burstEnd = framesOf(kBurstSeconds);
    BurstFigures figures;
    figures.echoGainDb = rmsDb(output, burstEnd, output.frames()) - levelDb;
    if (figures.echoGainDb < kEchoFloorDb + 10.0) return figures;  // no echo above the noise of the source
    figures.centroidHz = centroidHz(output, burstEnd, output.frames());
    const std::vector<float> source(input.left.begin(), input.left.begin() + static_cast<ptrdiff_t>(burstEnd));
    figures.lagMs = msOf(static_cast<int64_t>(strongestLag(source, output, framesOf(0.002))));
    return figures;
}

}  // namespace

LoopFigures measureLoop(const Renderer& render, int32_t program, const LoopLengths& lengths) {
    const StereoAudio output = render(program, drumLoop(lengths.loopSeconds, lengths.tailSeconds, kLoopPeakDb));
    const uint64_t loopEnd = framesOf(lengths.loopSeconds), end = output.frames(), window = framesOf(lengths.windowSeconds);
    LoopFigures figures;
    figures.rmsDb = rmsDb(output, 0, loopEnd);
    figures.loudness = integratedLoudness(output, 0, loopEnd);
    figures.centroidHz = centroidHz(output, 0, loopEnd);
    figures.peakDb = peakDb(output);
    figures.beyondFullScale = samplesBeyondFullScale(output);
    figures.tailStartDb = rmsDb(output, loopEnd, loopEnd + window);
    figures.tailEndDb = rmsDb(output, end - window, end);
    figures.loopCorrelation = sideCorrelation(output, 0, loopEnd);
    figures.correlation = sideCorrelation(output, loopEnd, end);
    return figures;
}

ProgramFigures measureProgram(const Renderer& render, int32_t program, const std::string& name,
                              const LoopLengths& lengths) {
    ProgramFigures figures;
    figures.name = name;
    figures.loop = measureLoop(render, program, lengths);

    const uint64_t afterDry = framesOf(0.001);
    const StereoAudio both = render(program, click(0.5f, 0.5f, kClickSeconds));
    figures.firstEchoMs[0] = msOf(firstStrongSample(both.left, afterDry, kEchoFloorDb));
    figures.firstEchoMs[1] = msOf(firstStrongSample(both.right, afterDry, kEchoFloorDb));
    const StereoAudio leftOnly = render(program, click(0.5f, 0.0f, kClickSeconds));
    figures.crossEchoMs = msOf(firstStrongSample(leftOnly.right, 0, kEchoFloorDb));

    for (int32_t b = 0; b < kBursts; ++b) figures.bursts[b] = measureBurst(render, program, kBurstDb[b]);

    const StereoAudio tone = render(program, sine(kToneHz, kToneDb, kToneSeconds, kToneEchoSeconds));
    const std::vector<double> hz =
        windowFrequencies(tone, framesOf(kToneSeconds), tone.frames(), framesOf(0.05), 20.0);
    if (!hz.empty()) {
        double sum = 0.0, low = 1e9, high = -1e9;
        for (double f : hz) {
            const double cents = 1200.0 * math::log(f / kToneHz) / math::log(2.0);
            sum += cents;
            low = std::min(low, cents);
            high = std::max(high, cents);
        }
        figures.pitchCents = sum / static_cast<double>(hz.size());
        figures.pitchSpreadCents = high - low;
    }
    return figures;
}

double medianRmsDb(const std::vector<ProgramFigures>& programs) {
    std::vector<double> levels;
    for (const ProgramFigures& p : programs) levels.push_back(p.loop.rmsDb);
    if (levels.empty()) return kSilentDb;
    std::sort(levels.begin(), levels.end());
    const size_t n = levels.size();
    return n % 2 ? levels[n / 2] : 0.5 * (levels[n / 2 - 1] + levels[n / 2]);
}

void writeTable(std::ostream& out, const std::vector<std::pair<int32_t, ProgramFigures>>& programs) {
    out << "| No. | Name | RMS dBFS | LUFS | Loop centroid Hz | Peak dBFS | Over | Tail dB | Decay dB | Tail L/R corr | Echo L, R ms"
           " | Loop L/R corr | L→R ms | Echo gain dB at -40, -20, -10 | Centroid Hz | Lag ms | Pitch cents (spread) |\n"
        << "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---|---|---|---|\n";
    const auto ms = [](double v) {
        std::ostringstream text;
        if (v < 0) text << "-";
        else text << std::fixed << std::setprecision(1) << v;
        return text.str();
    };
    const auto level = [](double db) {
        std::ostringstream text;
        if (db <= kSilentDb + 1) text << "silent";
        else text << std::fixed << std::setprecision(1) << db;
        return text.str();
    };
    out << std::fixed;
    for (const auto& [number, p] : programs) {
        const LoopFigures& l = p.loop;
        out << "| " << number << " | " << p.name << " | " << level(l.rmsDb) << " | " << level(l.loudness) << " | " << std::lround(l.centroidHz) << " | "
            << level(l.peakDb) << " | " << l.beyondFullScale << " | " << level(l.tailEndDb) << " | "
            << (l.tailEndDb <= kSilentDb + 1 ? std::string("to silence") : level(l.decayDb())) << " | "
            << std::setprecision(2) << l.correlation << " | " << ms(p.firstEchoMs[0]) << ", " << ms(p.firstEchoMs[1])
            << " | " << l.loopCorrelation << " | " << ms(p.crossEchoMs) << " | ";
        for (int32_t b = 0; b < kBursts; ++b) out << (b ? ", " : "") << level(p.bursts[b].echoGainDb);
        out << " | ";
        for (int32_t b = 0; b < kBursts; ++b)
            out << (b ? ", " : "") << (p.bursts[b].lagMs < 0 ? std::string("-") : std::to_string(std::lround(p.bursts[b].centroidHz)));
        out << " | ";
        for (int32_t b = 0; b < kBursts; ++b) out << (b ? ", " : "") << ms(p.bursts[b].lagMs);
        out << " | " << std::setprecision(0) << std::round(p.pitchCents) + 0.0 << " (" << p.pitchSpreadCents << ") |\n";
    }
}

}  // namespace corvane::measure
