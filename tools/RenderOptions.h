// The command line of corvane-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/RenderEffect.h"
#include "tools/Wav.h"

namespace corvane::render {

// A parameter change as typed: the parameter by index or exact name.
struct ParameterSetting {
    std::string parameter;
    float value = 0.0f;
};

// A parameter change applied before the frame it names.
struct TimedSetting {
    uint64_t frame = 0;
    ParameterSetting setting;
};

// A control change sent before the frame it names.
struct TimedControlChange {
    uint64_t frame = 0;
    ControlChange change;
};

struct RenderOptions {
    std::string pluginPath;  // empty for the library beside the tool
    std::string inputPath;   // empty with --demo
    std::string outputPath;  // empty when only listing parameters
    bool demo = false;
    std::optional<double> sampleRate;
    std::vector<int32_t> blockPattern{512};
    int32_t latency = 1024;
    std::optional<double> tempoBpm;
    std::optional<double> positionQuarters;
    std::string program = "0";
    std::vector<ParameterSetting> settings;
    std::vector<TimedSetting> changes;
    std::vector<TimedControlChange> controlChanges;
    bool adding = false;
    double tailSeconds = 0.0;
    SampleFormat format = SampleFormat::Float32;
    bool listPrograms = false;
    bool listParams = false;
    bool help = false;

    bool renders() const { return !outputPath.empty(); }
};

// P=V, with V a number within float range; false with a reason in error.
bool parseSetting(const std::string& text, ParameterSetting& setting, std::string& error);
// FRAME:CC=N, the frame 0 or more, controller and value 0..127.
bool parseControlChange(const std::string& text, TimedControlChange& change, std::string& error);
// A,B,... of whole numbers 0 and above, at least one of them above 0.
bool parseBlockPattern(const std::string& text, std::vector<int32_t>& pattern);

// False with a one-line reason in error for a malformed command line.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

const char* renderUsage();

}  // namespace corvane::render
