#include "tools/dx/NativeEffect.h"

#include <algorithm>
#include <utility>

#include "dx/DxPrograms.h"
#include "dx/DxRunner.h"
#include "dx/MediaParams.h"
#include "dx/SampleRuns.h"
#include "dx/StateStream.h"

namespace corvane::render::dx {
namespace {

using namespace corvane::dx;

class NativeEffect final : public DxEffect {
public:
    NativeEffect() : params_(new MediaParams(nullptr)) { params_->NonDelegatingAddRef(); }
    ~NativeEffect() override { params_->NonDelegatingRelease(); }

    int32_t programCount() override {
        int32_t count = 0;
        corvane::dx::programCount(&count);
        return count;
    }
    std::string programName(int32_t index) override { return dxProgram(index).name; }
    HRESULT selectProgram(int32_t index) override { return corvane::dx::selectProgram(*params_, index); }
    HRESULT loadState(const std::vector<uint8_t>& bytes) override {
        return corvane::dx::loadState(*params_, bytes.data(), bytes.size());
    }
    HRESULT saveState(std::vector<uint8_t>& bytes) override {
        bytes = corvane::dx::saveState(*params_);
        return S_OK;
    }
    HRESULT setParam(int32_t index, float value) override { return params_->SetParam(static_cast<DWORD>(index), value); }
    HRESULT addEnvelope(int32_t index, const std::vector<MP_ENVELOPE_SEGMENT>& segments) override {
        std::vector<MP_ENVELOPE_SEGMENT> copy = segments;
        return params_->AddEnvelope(static_cast<DWORD>(index), static_cast<DWORD>(copy.size()), copy.data());
    }

    // The input pin's format reaches the media parameters when it connects.
    bool connect(const std::vector<float>& input, uint16_t channels, uint32_t sampleRate,
                 const std::vector<int32_t>& sampleFrames, std::string&) override {
        params_->setSampleRate(static_cast<int32_t>(sampleRate));
        stream_ = input;
        channels_ = channels;
        sampleRate_ = sampleRate;
        sampleFrames_ = sampleFrames;
        return true;
    }

    // The filter's streaming path: the stream starts at position 0, each
    // media sample is cut at the change points and rendered in place.
    bool render(std::vector<float>& output, std::string&) override {
        DxRunner runner(*params_);
        runner.allocate(static_cast<int32_t>(sampleRate_));
        SampleRuns runs(*params_);
        output = std::move(stream_);
        const int64_t totalFrames = static_cast<int64_t>(output.size() / channels_);
        int64_t position = 0;
        for (size_t turn = 0; position < totalFrames; turn = (turn + 1) % sampleFrames_.size()) {
            const auto frames = static_cast<int32_t>(std::min<int64_t>(sampleFrames_[turn], totalFrames - position));
            float* sample = output.data() + position * channels_;
            runs.cut(position, frames, [&](int32_t offset, int32_t count) {
                runner.render(sample + static_cast<int64_t>(offset) * channels_, count, channels_, false);
                return S_OK;
            });
            position += frames;
        }
        return true;
    }

private:
    MediaParams* params_;
    std::vector<float> stream_;
    uint16_t channels_ = 2;
    uint32_t sampleRate_ = 44100;
    std::vector<int32_t> sampleFrames_;
};

}  // namespace

std::unique_ptr<DxEffect> makeNativeEffect(std::string&) { return std::make_unique<NativeEffect>(); }

}  // namespace corvane::render::dx
