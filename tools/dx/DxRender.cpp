#include "tools/dx/DxRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "tools/DistinctFiles.h"
#include "tools/NumberText.h"
#include "tools/OutputFile.h"
#include "params/Parameters.h"
#include "tools/Wav.h"

namespace corvane::render::dx {
namespace {

using files::OutputFile;

constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 1;
constexpr int32_t kMediaParameters = 52;
constexpr double kUnitsPerMs = 10000.0;  // REFERENCE_TIME is in 100 ns

constexpr const char* kUsage =
    "usage: corvane-dx-render [options] IN.wav OUT.wav\n"
    "Renders a WAV file through CorvaneDX, the DirectX form of the Corvane delay,\n"
    "streamed as 32-bit float at the input's rate; the output is float with the\n"
    "input's channel count. No two of IN.wav, OUT.wav and the state files may be\n"
    "one file.\n"
    "  --program N|NAME       program selected through the program list, by number\n"
    "                         (0..60) or exact name, with or without its \"[NN] \"\n"
    "  --set P=V              media parameter P (index 0..51 or exact name) set to V\n"
    "                         in its own units (stepped parameters as step numbers);\n"
    "                         repeatable, in order\n"
    "  --envelope P=START_MS:END_MS:FROM:TO:CURVE\n"
    "                         one envelope segment for P, CURVE one of jump, linear,\n"
    "                         square, invsquare, sine; repeatable\n"
    "  --sample-frames A,B,.. frames per media sample, used in turn (default 1024;\n"
    "                         0 is allowed, at least one must be above 0)\n"
    "  --state-in FILE        a saved state loaded before the settings\n"
    "  --state-out FILE       the state saved after the render (444 bytes)\n"
    "  --help                 print this text\n"
    "The job runs in this order: the filter connected to the input's format (as a\n"
    "host connects it before it plays, so envelope times fall on the frames of the\n"
    "input's rate), program, state-in, the settings, the envelopes, the stream,\n"
    "the end of the stream, state-out.\n"
    "Exit status: 0 done, 2 bad command line, input, state or filter, 1 an output\n"
    "could not be written.\n";

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "corvane-dx-render: %s\n", message.c_str());
    return status;
}

bool parseCurve(const std::string& name, MP_CURVE_TYPE& curve) {
    static const struct {
        const char* name;
        MP_CURVE_TYPE curve;
    } kCurves[] = {{"jump", MP_CURVE_JUMP},
                   {"linear", MP_CURVE_LINEAR},
                   {"square", MP_CURVE_SQUARE},
                   {"invsquare", MP_CURVE_INVSQUARE},
                   {"sine", MP_CURVE_SINE}};
    for (const auto& entry : kCurves) {
        if (name == entry.name) {
            curve = entry.curve;
            return true;
        }
    }
    return false;
}

bool parseEnvelope(const std::string& text, EnvelopeSetting& envelope, std::string& error) {
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) {
        error = "'" + text + "' is not P=START_MS:END_MS:FROM:TO:CURVE";
        return false;
    }
    std::vector<std::string> fields;
    for (size_t start = equals + 1;;) {
        const size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    double numbers[4] = {};
    bool numeric = fields.size() == 5;
    for (int i = 0; numeric && i < 4; ++i)
        numeric = parseReal(fields[static_cast<size_t>(i)].c_str(), numbers[i]) &&
                  std::fabs(numbers[i]) <= (i < 2 ? 1e12 : std::numeric_limits<float>::max());
    if (!numeric) {
        error = "'" + text + "' is not P=START_MS:END_MS:FROM:TO:CURVE";
        return false;
    }
    if (numbers[1] < numbers[0]) {
        error = "'" + text + "' ends before it starts";
        return false;
    }
    MP_CURVE_TYPE curve = MP_CURVE_JUMP;
    if (!parseCurve(fields[4], curve)) {
        error = "'" + fields[4] + "' is not a curve (jump, linear, square, invsquare, sine)";
        return false;
    }
    envelope.parameter = text.substr(0, equals);
    envelope.segment.rtStart = static_cast<REFERENCE_TIME>(std::llround(numbers[0] * kUnitsPerMs));
    envelope.segment.rtEnd = static_cast<REFERENCE_TIME>(std::llround(numbers[1] * kUnitsPerMs));
    envelope.segment.valStart = static_cast<float>(numbers[2]);
    envelope.segment.valEnd = static_cast<float>(numbers[3]);
    envelope.segment.iCurve = curve;
    envelope.segment.flags = 0;
    return true;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool writeWhole(const std::string& path, const void* data, size_t size, std::string& error) {
    OutputFile output;
    if (!output.create(path, error)) return false;
    if (size != 0 && std::fwrite(data, 1, size, output.stream()) != size) {
        error = "cannot write";
        return false;
    }
    return output.commit(error);
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// A program by number or by the exact name the list gives, or that name
// without its "[NN] " prefix; -1 for none.
int32_t findProgram(DxEffect& effect, const std::string& text) {
    const int32_t count = effect.programCount();
    int64_t number = 0;
    if (parseWhole(text.c_str(), 0, count - 1, number)) return static_cast<int32_t>(number);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = effect.programName(i);
        const size_t bracket = name.find("] ");
        if (name == text || (bracket != std::string::npos && name.substr(bracket + 2) == text)) return i;
    }
    return -1;
}

}  // namespace

const char* dxRenderUsage() { return kUsage; }

int32_t findMediaParameter(const std::string& text) {
    int64_t index = 0;
    if (parseWhole(text.c_str(), 0, kMediaParameters - 1, index)) return static_cast<int32_t>(index);
    return findParam(text.c_str());
}

bool parseDxRenderOptions(int argc, const char* const* argv, DxRenderOptions& options, std::string& error) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            options.help = true;
            return true;
        }
        static const char* const kWithValue[] = {"--program", "--set", "--envelope", "--sample-frames", "--state-in",
                                                 "--state-out"};
        bool takesValue = false;
        for (const char* name : kWithValue) takesValue = takesValue || arg == name;
        if (!takesValue) {
            if (arg.size() > 1 && arg[0] == '-') {
                error = "unknown option " + arg;
                return false;
            }
            files.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--program") {
            options.program = value;
        } else if (arg == "--set") {
            ParameterSetting setting;
            if (!parseSetting(value, setting, error)) return false;
            options.settings.push_back(setting);
        } else if (arg == "--envelope") {
            EnvelopeSetting envelope;
            if (!parseEnvelope(value, envelope, error)) return false;
            options.envelopes.push_back(envelope);
        } else if (arg == "--sample-frames") {
            if (!parseBlockPattern(value, options.sampleFrames)) {
                error = "'" + value + "' is not a list of frame counts with one above 0";
                return false;
            }
        } else if (arg == "--state-in") {
            options.stateIn = value;
        } else {
            options.stateOut = value;
        }
    }
    if (files.size() != 2) {
        error = "needs IN.wav and OUT.wav (see --help)";
        return false;
    }
    options.inputPath = files[0];
    options.outputPath = files[1];
    for (const auto& setting : options.settings)
        if (findMediaParameter(setting.parameter) < 0) {
            error = "no parameter '" + setting.parameter + "'";
            return false;
        }
    for (const auto& envelope : options.envelopes)
        if (findMediaParameter(envelope.parameter) < 0) {
            error = "no parameter '" + envelope.parameter + "'";
            return false;
        }
    return true;
}

int runDxRender(int argc, const char* const* argv, const DxEffectFactory& makeEffect) {
    DxRenderOptions options;
    std::string error;
    if (!parseDxRenderOptions(argc, argv, options, error)) return fail(kExitBadInput, error);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!files::namesDistinctFiles({{"IN.wav", options.inputPath, false},
                                    {"OUT.wav", options.outputPath, true},
                                    {"--state-in", options.stateIn, false},
                                    {"--state-out", options.stateOut, true}},
                                   error))
        return fail(kExitBadInput, error);
    StereoAudio audio;
    if (!readWav(options.inputPath, audio, error)) return fail(kExitBadInput, options.inputPath + ": " + error);
    std::vector<uint8_t> stateIn;
    if (!options.stateIn.empty() && !readFile(options.stateIn, stateIn))
        return fail(kExitBadInput, options.stateIn + ": cannot read");

    std::unique_ptr<DxEffect> effect = makeEffect(error);
    if (!effect) return fail(kExitBadInput, error);
    // Connected first, as a host does: segment starts are placed on the
    // sample grid of the rate the filter knows when they arrive.
    const uint16_t channels = audio.channels == 1 ? 1 : 2;
    std::vector<float> input(audio.frames() * channels);
    for (uint64_t i = 0; i < audio.frames(); ++i) {
        input[i * channels] = audio.left[i];
        if (channels == 2) input[i * 2 + 1] = audio.right[i];
    }
    if (!effect->connect(input, channels, audio.sampleRate, options.sampleFrames, error))
        return fail(kExitBadInput, error);
    if (!options.program.empty()) {
        const int32_t program = findProgram(*effect, options.program);
        if (program < 0) return fail(kExitBadInput, "no program '" + options.program + "'");
        effect->selectProgram(program);
    }
    if (!options.stateIn.empty()) {
        const HRESULT hr = effect->loadState(stateIn);
        if (FAILED(hr)) return fail(kExitBadInput, options.stateIn + ": not a CorvaneDX state (" + hex(hr) + ")");
    }
    for (const auto& setting : options.settings) {
        const HRESULT hr = effect->setParam(findMediaParameter(setting.parameter), setting.value);
        if (FAILED(hr)) return fail(kExitBadInput, "--set " + setting.parameter + " refused (" + hex(hr) + ")");
    }
    // A parameter's segments go in one call: each call drops the segments
    // that lie before the earliest of its own.
    std::vector<std::pair<int32_t, std::vector<MP_ENVELOPE_SEGMENT>>> envelopes;
    for (const auto& envelope : options.envelopes) {
        const int32_t index = findMediaParameter(envelope.parameter);
        auto it = std::find_if(envelopes.begin(), envelopes.end(), [&](const auto& e) { return e.first == index; });
        if (it == envelopes.end()) it = envelopes.insert(envelopes.end(), {index, {}});
        it->second.push_back(envelope.segment);
    }
    for (const auto& [index, segments] : envelopes) {
        const HRESULT hr = effect->addEnvelope(index, segments);
        if (FAILED(hr)) return fail(kExitBadInput, "--envelope " + std::to_string(index) + " refused (" + hex(hr) + ")");
    }

    std::vector<float> output;
    if (!effect->render(output, error)) return fail(kExitBadInput, error);
    std::vector<uint8_t> stateOut;
    if (!options.stateOut.empty()) {
        const HRESULT hr = effect->saveState(stateOut);
        if (FAILED(hr)) return fail(kExitBadInput, "the state could not be saved (" + hex(hr) + ")");
    }

    const uint64_t frames = output.size() / channels;
    std::vector<float> left(frames), right(frames);
    for (uint64_t i = 0; i < frames; ++i) {
        left[i] = output[i * channels];
        right[i] = output[i * channels + channels - 1];
    }
    OutputFile wav;
    if (!wav.create(options.outputPath, error)) return fail(kExitWriteFailed, options.outputPath + ": " + error);
    WavWriter writer;
    if (!writer.begin(wav.stream(), audio.sampleRate, SampleFormat::Float32, frames, channels) ||
        !writer.write(left.data(), right.data(), static_cast<int32_t>(frames)) || !writer.finish())
        return fail(kExitWriteFailed, options.outputPath + ": cannot write");
    if (!wav.commit(error)) return fail(kExitWriteFailed, options.outputPath + ": " + error);
    if (!options.stateOut.empty() && !writeWhole(options.stateOut, stateOut.data(), stateOut.size(), error))
        return fail(kExitWriteFailed, options.stateOut + ": " + error);
    return 0;
}

}  // namespace corvane::render::dx
