// What a program does to the measuring inputs, as figures to voice a bank by.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/Wav.h"

namespace corvane::measure {

using render::StereoAudio;

// Renders input (silence included) through a program at 120 BPM from a
// cleared state and gives back as many frames.
using Renderer = std::function<StereoAudio(int32_t program, const StereoAudio& input)>;

constexpr double kLoopPeakDb = -3.0;  // the drum loop peaks a few dB below full scale
constexpr double kBurstDb[] = {-40.0, -20.0, -10.0};
constexpr int32_t kBursts = 3;

// The drum loop and the silence after it.
struct LoopFigures {
    double rmsDb = 0;        // over the loop
    double loudness = 0;     // integrated, LUFS, over the loop
    double centroidHz = 0;   // spectral centroid over the loop
    double peakDb = 0;       // over everything
    uint64_t beyondFullScale = 0;
    double tailStartDb = 0;  // RMS of the first seconds after the loop
    double tailEndDb = 0;    // RMS of the last seconds of the silence
    double decayDb() const { return tailStartDb - tailEndDb; }
    double loopCorrelation = 0;  // of the sides over the loop, dry signal included
    double correlation = 0;      // of the sides over the silence: the echoes alone
};

struct LoopLengths {
    double loopSeconds = 8.0;
    double tailSeconds = 30.0;
    double windowSeconds = 3.0;  // of the start and end of the tail
};

LoopFigures measureLoop(const Renderer& render, int32_t program, const LoopLengths& lengths);

// A noise burst and its echoes.
struct BurstFigures {
    double echoGainDb = 0;  // echo level after the burst less the burst's level
    double centroidHz = 0;  // of the echoes
    double lagMs = -1;      // of the strongest echo; -1 when there is no echo
};

struct ProgramFigures {
    std::string name;
    LoopFigures loop;
    double firstEchoMs[2] = {-1, -1};  // each side, from a click on both; -1 for none
    double crossEchoMs = -1;           // right side, from a click on the left only
    BurstFigures bursts[kBursts];
    double pitchCents = 0;             // mean pitch of a 1 kHz tone's echoes
    double pitchSpreadCents = 0;       // their highest less their lowest
};

ProgramFigures measureProgram(const Renderer& render, int32_t program, const std::string& name,
                              const LoopLengths& lengths = {});

// The median loop RMS of the programs.
double medianRmsDb(const std::vector<ProgramFigures>& programs);

// A Markdown table, one row per program.
void writeTable(std::ostream& out, const std::vector<std::pair<int32_t, ProgramFigures>>& programs);

}  // namespace corvane::measure
