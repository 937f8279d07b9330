// corvane-dx-render: the command line, the job's order and the files, with
// the filter it drives supplied by the caller (a DirectShow graph on
// Windows, the DirectX form of the effect in-process elsewhere).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/RenderOptions.h"
#include "dx/kit/ComTypes.h"

namespace corvane::render::dx {

// One AddEnvelope segment as typed: P=START_MS:END_MS:FROM:TO:CURVE.
struct EnvelopeSetting {
    std::string parameter;
    MP_ENVELOPE_SEGMENT segment{};
};

struct DxRenderOptions {
    std::string inputPath;
    std::string outputPath;
    std::string program;  // empty: none selected
    std::vector<ParameterSetting> settings;
    std::vector<EnvelopeSetting> envelopes;
    std::vector<int32_t> sampleFrames{1024};
    std::string stateIn;
    std::string stateOut;
    bool help = false;
};

bool parseDxRenderOptions(int argc, const char* const* argv, DxRenderOptions& options, std::string& error);
const char* dxRenderUsage();

// A media parameter by index (0..51) or exact name; -1 for neither.
int32_t findMediaParameter(const std::string& text);

// The filter as the tool drives it, through its COM interfaces.
class DxEffect {
public:
    virtual ~DxEffect() = default;

    virtual int32_t programCount() = 0;
    virtual std::string programName(int32_t index) = 0;
    virtual HRESULT selectProgram(int32_t index) = 0;
    virtual HRESULT loadState(const std::vector<uint8_t>& bytes) = 0;
    virtual HRESULT saveState(std::vector<uint8_t>& bytes) = 0;
    virtual HRESULT setParam(int32_t index, float value) = 0;
    virtual HRESULT addEnvelope(int32_t index, const std::vector<MP_ENVELOPE_SEGMENT>& segments) = 0;
    // Connects the filter to a stream of interleaved float frames, to come in
    // media samples of the given sizes in turn, as a host connects it before
    // it plays: from here on the media parameters know the stream's rate.
    virtual bool connect(const std::vector<float>& input, uint16_t channels, uint32_t sampleRate,
                         const std::vector<int32_t>& sampleFrames, std::string& error) = 0;
    // Plays the connected stream, once, and its end; output receives what
    // came out.
    virtual bool render(std::vector<float>& output, std::string& error) = 0;
};

using DxEffectFactory = std::function<std::unique_ptr<DxEffect>(std::string& error)>;

// Exit status: 0 done, 2 bad command line, input, state or filter (nothing
// written), 1 an output could not be written.
int runDxRender(int argc, const char* const* argv, const DxEffectFactory& makeEffect);

}  // namespace corvane::render::dx
