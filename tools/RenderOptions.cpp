#include "tools/RenderOptions.h"

#include "tools/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace corvane::render {

namespace {

constexpr const char* kUsage =
    "usage: corvane-render [options] IN.wav OUT.wav\n"
    "       corvane-render [options] --demo OUT.wav\n"
    "       corvane-render [options] --list-programs | --list-params\n"
    "Renders a WAV file through the Corvane delay, loaded as a VST 2 plug-in; the\n"
    "output is stereo at the input's sample rate. IN.wav - reads standard input,\n"
    "OUT.wav - writes standard output; the two must be different files.\n"
    "  --plugin PATH      the plug-in library (default: the one beside this tool)\n"
    "  --demo             a built-in demo phrase (44100 Hz) as input\n"
    "  --rate HZ          sample rate told to the effect, up to 536870911 (default:\n"
    "                     the input's); the audio is not resampled, so echo times\n"
    "                     scale\n"
    "  --block N          frames per processing call, 1..1048576 (default 512)\n"
    "  --blocks A,B,...   a repeating pattern of block sizes instead (0 is allowed)\n"
    "  --latency N        output latency the host reports, in samples (default 1024)\n"
    "  --tempo BPM        host tempo supplied with every block (default: none)\n"
    "  --ppq Q            host song position at the first frame in quarter notes,\n"
    "                     advancing with the tempo; needs --tempo (default: none)\n"
    "  --program N|NAME   program selected first, by number or exact name (default 0)\n"
    "  --set P=V          parameter P (index or exact name) set to the normalised\n"
    "                     value V before processing starts; repeatable, in order\n"
    "  --at FRAME:P=V     parameter change applied before that output frame; the\n"
    "                     block is split there; repeatable\n"
    "  --midi FRAME:CC=N  MIDI control change CC to value N (both 0..127) sent\n"
    "                     before that output frame; the block is split there;\n"
    "                     repeatable\n"
    "  --add              call the adding process instead of the replacing one, on\n"
    "                     outputs that start at zero\n"
    "  --tail SEC         seconds of silence rendered after the input (default 0)\n"
    "  --format F         output sample format: f32, s16 or s24 (default f32)\n"
    "  --list-programs    print number and name of every program\n"
    "  --list-params      print index, name, stored value, display text and label\n"
    "                     of every parameter after the options are applied (after\n"
    "                     the render, if any)\n"
    "  --help             print this text\n"
    "Exit status: 0 done, 2 bad command line, input or plug-in, 1 output could not\n"
    "be written.\n";

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
// The effect and the host each hold a few buffers of the largest block.
constexpr int64_t kMaxBlock = 1048576;
constexpr int64_t kMaxMidiData = 127;

}  // namespace

bool parseSetting(const std::string& text, ParameterSetting& setting, std::string& error) {
    const size_t equals = text.rfind('=');
    double value = 0.0;
    if (equals == std::string::npos || equals == 0) {
        error = "'" + text + "' is not P=V";
        return false;
    }
    const std::string valueText = text.substr(equals + 1);
    if (!parseReal(valueText.c_str(), value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        error = "'" + valueText + "' is not a number (in '" + text + "')";
        return false;
    }
    setting.parameter = text.substr(0, equals);
    setting.value = static_cast<float>(value);
    return true;
}

bool parseBlockPattern(const std::string& text, std::vector<int32_t>& pattern) {
    pattern.clear();
    bool anyFrames = false;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int64_t size = 0;
        if (!parseWhole(item.c_str(), 0, kMaxBlock, size)) return false;
        pattern.push_back(static_cast<int32_t>(size));
        anyFrames = anyFrames || size > 0;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return anyFrames;
}


const char* renderUsage() { return kUsage; }

bool parseControlChange(const std::string& text, TimedControlChange& change, std::string& error) {
    const size_t colon = text.find(':');
    const size_t equals = text.find('=', colon == std::string::npos ? 0 : colon);
    int64_t frame = 0;
    if (colon == std::string::npos || equals == std::string::npos ||
        !parseWhole(text.substr(0, colon).c_str(), 0, std::numeric_limits<int64_t>::max(), frame)) {
        error = "'" + text + "' is not FRAME:CC=N with a frame of 0 or more";
        return false;
    }
    const std::string controllerText = text.substr(colon + 1, equals - colon - 1);
    const std::string numberText = text.substr(equals + 1);
    int64_t controller = 0, number = 0;
    if (!parseWhole(controllerText.c_str(), 0, kMaxMidiData, controller)) {
        error = "'" + controllerText + "' is not a controller number (0..127)";
        return false;
    }
    if (!parseWhole(numberText.c_str(), 0, kMaxMidiData, number)) {
        error = "'" + numberText + "' is not a controller value (0..127)";
        return false;
    }
    change = {static_cast<uint64_t>(frame), {static_cast<int32_t>(controller), static_cast<int32_t>(number)}};
    return true;
}

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "--demo") { options.demo = true; continue; }
        if (arg == "--add") { options.adding = true; continue; }
        if (arg == "--list-params") { options.listParams = true; continue; }
        if (arg == "--list-programs") { options.listPrograms = true; continue; }

        static const char* const kWithValue[] = {"--plugin", "--rate", "--block", "--blocks", "--latency",
                                                 "--tempo", "--ppq", "--program", "--set", "--at",
                                                 "--midi", "--tail", "--format"};
        bool known = false;
        for (const char* name : kWithValue) known = known || arg == name;
        if (!known) {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        const auto bad = [&](const char* expected) {
            error = arg + ": '" + value + "' is not " + expected;
            return false;
        };
        int64_t whole = 0;
        double real = 0.0;
        if (arg == "--plugin") {
            if (value.empty()) return bad("a plug-in library");
            options.pluginPath = value;
        } else if (arg == "--rate") {
            // The rates an input file may carry.
            if (!parseReal(value.c_str(), real) || real <= 0.0 || real > kMaxSampleRate)
                return bad(("a sample rate above 0 and up to " + std::to_string(kMaxSampleRate)).c_str());
            options.sampleRate = real;
        } else if (arg == "--block") {
            if (!parseWhole(value.c_str(), 1, kMaxBlock, whole)) return bad("a block size of 1 to 1048576 frames");
            options.blockPattern = {static_cast<int32_t>(whole)};
        } else if (arg == "--blocks") {
            if (!parseBlockPattern(value, options.blockPattern))
                return bad("a list of block sizes (0 to 1048576, at least one above 0)");
        } else if (arg == "--latency") {
            if (!parseWhole(value.c_str(), 0, kMaxInt32, whole)) return bad("a latency of 0 or more samples");
            options.latency = static_cast<int32_t>(whole);
        } else if (arg == "--tempo") {
            if (!parseReal(value.c_str(), real) || real <= 0.0) return bad("a tempo above 0");
            options.tempoBpm = real;
        } else if (arg == "--ppq") {
            if (!parseReal(value.c_str(), real)) return bad("a number of quarter notes");
            options.positionQuarters = real;
        } else if (arg == "--program") {
            if (value.empty()) return bad("a program number or name");
            options.program = value;
        } else if (arg == "--set") {
            ParameterSetting setting;
            if (!parseSetting(value, setting, error)) {
                error = "--set: " + error;
                return false;
            }
            options.settings.push_back(setting);
        } else if (arg == "--at") {
            const size_t colon = value.find(':');
            TimedSetting change;
            if (colon == std::string::npos ||
                !parseWhole(value.substr(0, colon).c_str(), 0, std::numeric_limits<int64_t>::max(), whole))
                return bad("FRAME:P=V with a frame of 0 or more");
            change.frame = static_cast<uint64_t>(whole);
            if (!parseSetting(value.substr(colon + 1), change.setting, error)) {
                error = "--at: " + error;
                return false;
            }
            options.changes.push_back(change);
        } else if (arg == "--midi") {
            TimedControlChange change;
            if (!parseControlChange(value, change, error)) {
                error = "--midi: " + error;
                return false;
            }
            options.controlChanges.push_back(change);
        } else if (arg == "--tail") {
            if (!parseReal(value.c_str(), real) || real < 0.0) return bad("a number of seconds of 0 or more");
            options.tailSeconds = real;
        } else if (arg == "--format") {
            if (value == "f32") options.format = SampleFormat::Float32;
            else if (value == "s16") options.format = SampleFormat::Int16;
            else if (value == "s24") options.format = SampleFormat::Int24;
            else return bad("an output format (f32, s16 or s24)");
        }
    }

    if (options.positionQuarters && !options.tempoBpm) {
        error = "--ppq needs --tempo: the song position advances with the tempo";
        return false;
    }
    const size_t wanted = options.demo ? 1 : 2;
    if (files.empty() && (options.listParams || options.listPrograms) && !options.demo) {
        const char* timed = !options.changes.empty() ? "--at" : !options.controlChanges.empty() ? "--midi" : nullptr;
        if (timed) {
            error = std::string(timed) + " needs a render (IN.wav OUT.wav or --demo OUT.wav)";
            return false;
        }
        return true;
    }
    if (files.size() != wanted) {
        error = options.demo ? "--demo takes one file, OUT.wav (see --help)"
                             : "expected IN.wav and OUT.wav (see --help)";
        return false;
    }
    if (!options.demo) options.inputPath = files[0];
    options.outputPath = files.back();
    if (options.outputPath == "-" && (options.listParams || options.listPrograms)) {
        error = std::string(options.listParams ? "--list-params" : "--list-programs") +
                " cannot share standard output with the rendered file (-)";
        return false;
    }
    return true;
}

}  // namespace corvane::render
