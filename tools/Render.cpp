#include "tools/Render.h"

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

int32_t RenderJob::largestBlock() const { return *std::max_element(blockPattern.begin(), blockPattern.end()); }

bool resolveParameter(const RenderEffect& effect, const std::string& text, int32_t& index, std::string& error) {
    return resolveNumberOrName(
        text, effect.numParameters(), [&](int32_t i) { return effect.parameterName(i); }, "parameter", index, error);
}

bool resolveProgram(const RenderEffect& effect, const std::string& text, int32_t& program, std::string& error) {
    return resolveNumberOrName(
        text, effect.numPrograms(), [&](int32_t i) { return effect.programName(i); }, "program", program, error);
}

bool renderFits(const RenderOptions& options, uint32_t inputRate, uint64_t inputFrames, std::string& error) {
    const double tail = std::round(options.tailSeconds * inputRate);
    if (tail <= 4294967295.0 && WavWriter::fitsInRiff(options.format, inputFrames + static_cast<uint64_t>(tail)))
        return true;
    error = "the output would be larger than a WAV file can be (4 GiB)";
    return false;
}

bool buildRenderJob(const RenderOptions& options, const RenderEffect& effect, uint32_t inputRate,
                    uint64_t inputFrames, RenderJob& job, std::string& error) {
    job = RenderJob{};
    if (!resolveProgram(effect, options.program, job.program, error)) return false;
    for (const ParameterSetting& setting : options.settings) {
        job.settings.emplace_back();
        if (!resolveSetting(effect, setting, 0, job.settings.back(), error)) return false;
    }

    if (!renderFits(options, inputRate, inputFrames, error)) return false;
    job.inputFrames = inputFrames;
    job.tailFrames = static_cast<uint64_t>(std::round(options.tailSeconds * inputRate));

    const auto withinRender = [&](const char* option, uint64_t frame) {
        if (frame < job.totalFrames()) return true;
        error = std::string(option) + " frame " + std::to_string(frame) + " is past the end of the render (" +
                std::to_string(job.totalFrames()) + " frames)";
        return false;
    };
    for (const TimedSetting& timed : options.changes) {
        if (!withinRender("--at", timed.frame)) return false;
        job.changes.emplace_back();
        if (!resolveSetting(effect, timed.setting, timed.frame, job.changes.back(), error)) return false;
    }
    for (const TimedControlChange& timed : options.controlChanges)
        if (!withinRender("--midi", timed.frame)) return false;
    job.controlChanges = options.controlChanges;
    std::stable_sort(job.changes.begin(), job.changes.end(),
                     [](const ParameterChange& a, const ParameterChange& b) { return a.frame < b.frame; });
    std::stable_sort(job.controlChanges.begin(), job.controlChanges.end(),
                     [](const TimedControlChange& a, const TimedControlChange& b) { return a.frame < b.frame; });

    job.effectRate = static_cast<float>(options.sampleRate.value_or(inputRate));
    job.latency = options.latency;
    job.tempoBpm = options.tempoBpm;
    job.positionQuarters = options.positionQuarters;
    job.blockPattern = options.blockPattern;
    job.adding = options.adding;
    return true;
}

void setUpEffect(RenderEffect& effect, const RenderJob& job) {
    effect.setProcessing(job.effectRate, job.largestBlock());
    effect.setProgram(job.program);
    for (const ParameterChange& setting : job.settings) effect.setParameter(setting.index, setting.value);
}

bool renderBlocks(RenderEffect& effect, const RenderJob& job, const StereoAudio& input, const BlockSink& sink,
                  const ProgressSink& progress) {
    effect.resume(job.latency, job.timeAt(0));

    const uint64_t total = job.totalFrames();
    const size_t scratch = static_cast<size_t>(std::max<uint64_t>(1, std::min<uint64_t>(job.largestBlock(), total)));
    std::vector<float> inLeft(scratch), inRight(scratch), outLeft(scratch), outRight(scratch);
    float* inputs[2] = {inLeft.data(), inRight.data()};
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
    auto nextControl = job.controlChanges.begin();
    std::vector<ControlChange> events;
    uint64_t position = 0;
    bool sinkTookAll = true;
    for (size_t slot = 0; sinkTookAll && position < total; ++slot) {
        const int32_t size = job.blockPattern[slot % job.blockPattern.size()];
        const uint64_t blockEnd = std::min<uint64_t>(position + static_cast<uint64_t>(size), total);
        // A change inside the block splits it; the pieces keep the block's slot in the pattern.
        do {
            for (; nextChange != job.changes.end() && nextChange->frame <= position; ++nextChange)
                effect.setParameter(nextChange->index, nextChange->value);
            events.clear();
            for (; nextControl != job.controlChanges.end() && nextControl->frame <= position; ++nextControl)
                events.push_back(nextControl->change);
            if (!events.empty()) effect.sendControlChanges(events);
            uint64_t pieceEnd = blockEnd;
            if (nextChange != job.changes.end()) pieceEnd = std::min(pieceEnd, nextChange->frame);
            if (nextControl != job.controlChanges.end()) pieceEnd = std::min(pieceEnd, nextControl->frame);
            sinkTookAll = processPiece(position, static_cast<int32_t>(pieceEnd - position));
            position = pieceEnd;
            if (progress) progress(position);
        } while (sinkTookAll && position < blockEnd);
    }
    effect.suspend();
    return sinkTookAll;
}

}  // namespace corvane::render
