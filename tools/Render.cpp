#include "Render.h"

#include <algorithm>
#include <cmath>

namespace corvane::render {

namespace {

bool isIndex(const std::string& text) {
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// A number below count, or the exact name of one of the count items.
bool resolveNumberOrName(const std::string& text, int32_t count, const std::function<std::string(int32_t)>& nameOf,
                         const std::string& kind, int32_t& found, std::string& error) {
    if (isIndex(text)) {
        found = std::stoi(text);
        if (found < count) return true;
        error = "no " + kind + " " + text + " (0.." + std::to_string(count - 1) + ")";
        return false;
    }
    for (found = 0; found < count; ++found)
        if (nameOf(found) == text) return true;
    error = "unknown " + kind + " name '" + text + "'";
    return false;
}

bool resolveSetting(const RenderEffect& effect, const ParameterSetting& setting, uint64_t frame,
                    ParameterChange& change, std::string& error) {
    change.frame = frame;
    change.value = setting.value;
    return resolveParameter(effect, setting.parameter, change.index, error);
}

}  // namespace

BlockTime RenderJob::timeAt(uint64_t frame) const {
    BlockTime time;
    if (tempoBpm) {
        time.hasTempo = true;
        time.tempoBpm = *tempoBpm;
    }
    if (positionQuarters && tempoBpm) {
        time.hasPosition = true;
        time.positionQuarters =
            *positionQuarters + static_cast<double>(frame) * *tempoBpm / (60.0 * static_cast<double>(effectRate));
    }
    return time;
}

bool resolveParameter(const RenderEffect& effect, const std::string& text, int32_t& index, std::string& error) {
    return resolveNumberOrName(
        text, effect.numParameters(), [&](int32_t i) { return effect.parameterName(i); }, "parameter", index, error);
}

bool resolveProgram(const RenderEffect& effect, const std::string& text, int32_t& program, std::string& error) {
    return resolveNumberOrName(
        text, effect.numPrograms(), [&](int32_t i) { return effect.programName(i); }, "program", program, error);
}

bool buildRenderJob(const RenderOptions& options, const RenderEffect& effect, uint32_t inputRate,
                    uint64_t inputFrames, RenderJob& job, std::string& error) {
    job = RenderJob{};
    if (!resolveProgram(effect, options.program, job.program, error)) return false;
    for (const ParameterSetting& setting : options.settings) {
        job.settings.emplace_back();
        if (!resolveSetting(effect, setting, 0, job.settings.back(), error)) return false;
    }

    job.inputFrames = inputFrames;
    const double tail = std::round(options.tailSeconds * inputRate);
    if (!(tail <= 4294967295.0) || !WavWriter::fitsInRiff(options.format, inputFrames + static_cast<uint64_t>(tail))) {
        error = "the output would be larger than a WAV file can be (4 GiB)";
        return false;
    }
    job.tailFrames = static_cast<uint64_t>(tail);

    for (const TimedSetting& timed : options.changes) {
        if (timed.frame >= job.totalFrames()) {
            error = "--at frame " + std::to_string(timed.frame) + " is past the end of the render (" +
                    std::to_string(job.totalFrames()) + " frames)";
            return false;
        }
        job.changes.emplace_back();
        if (!resolveSetting(effect, timed.setting, timed.frame, job.changes.back(), error)) return false;
    }
    std::stable_sort(job.changes.begin(), job.changes.end(),
                     [](const ParameterChange& a, const ParameterChange& b) { return a.frame < b.frame; });

    job.effectRate = static_cast<float>(options.sampleRate.value_or(inputRate));
    job.latency = options.latency;
    job.tempoBpm = options.tempoBpm;
    job.positionQuarters = options.positionQuarters;
    job.blockPattern = options.blockPattern;
    job.adding = options.adding;
    return true;
}

void applyStartingState(RenderEffect& effect, const RenderJob& job) {
    effect.applyProgram(job.program);
    for (const ParameterChange& setting : job.settings) effect.setParameter(setting.index, setting.value);
}

bool renderBlocks(RenderEffect& effect, const RenderJob& job, const StereoAudio& input, const BlockSink& sink,
                  const ProgressSink& progress) {
    effect.resume(job.effectRate, job.latency, job.timeAt(0));

    const uint64_t total = job.totalFrames();
    const int32_t largestBlock = *std::max_element(job.blockPattern.begin(), job.blockPattern.end());
    const size_t scratch = static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(largestBlock, total)));
    std::vector<float> inLeft(scratch), inRight(scratch), outLeft(scratch), outRight(scratch);
    const float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};

    const auto processPiece = [&](uint64_t start, int32_t frames) {
        const uint64_t fromInput = start < job.inputFrames ? std::min<uint64_t>(frames, job.inputFrames - start) : 0;
        if (fromInput > 0) {
            std::copy_n(input.left.begin() + static_cast<ptrdiff_t>(start), fromInput, inLeft.begin());
            std::copy_n(input.right.begin() + static_cast<ptrdiff_t>(start), fromInput, inRight.begin());
        }
        std::fill(inLeft.begin() + static_cast<ptrdiff_t>(fromInput), inLeft.begin() + frames, 0.0f);
        std::fill(inRight.begin() + static_cast<ptrdiff_t>(fromInput), inRight.begin() + frames, 0.0f);
        const BlockTime time = job.timeAt(start);
        if (job.adding) {
            std::fill_n(outLeft.begin(), frames, 0.0f);
            std::fill_n(outRight.begin(), frames, 0.0f);
            effect.processAdding(inputs, outputs, frames, time);
        } else {
            effect.processReplacing(inputs, outputs, frames, time);
        }
        return frames == 0 || sink(outLeft.data(), outRight.data(), frames);
    };

    auto nextChange = job.changes.begin();
    uint64_t position = 0;
    for (size_t slot = 0; position < total; ++slot) {
        const int32_t size = job.blockPattern[slot % job.blockPattern.size()];
        const uint64_t blockEnd = std::min<uint64_t>(position + static_cast<uint64_t>(size), total);
        // A change inside the block splits it; the pieces keep the block's slot in the pattern.
        do {
            for (; nextChange != job.changes.end() && nextChange->frame <= position; ++nextChange)
                effect.setParameter(nextChange->index, nextChange->value);
            const uint64_t pieceEnd =
                nextChange != job.changes.end() ? std::min(blockEnd, nextChange->frame) : blockEnd;
            if (!processPiece(position, static_cast<int32_t>(pieceEnd - position))) return false;
            position = pieceEnd;
            if (progress) progress(position);
        } while (position < blockEnd);
    }
    return true;
}

}  // namespace corvane::render
