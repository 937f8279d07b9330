#include "tools/RenderApp.h"

#include <cstdio>
#include <string>

#include "tools/DemoPhrase.h"
#include "tools/DistinctFiles.h"
#include "tools/OutputFile.h"
#include "tools/Progress.h"
#include "tools/Render.h"
#include "tools/RenderOptions.h"
#include "tools/Wav.h"

namespace corvane::render {

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 1;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "corvane-render: %s\n", message.c_str());
    return status;
}

void listPrograms(const RenderEffect& effect) {
    for (int32_t i = 0; i < effect.numPrograms(); ++i) std::printf("%d\t%s\n", i, effect.programName(i).c_str());
}

void listParameters(const RenderEffect& effect) {
    for (int32_t i = 0; i < effect.numParameters(); ++i)
        std::printf("%d\t%s\t%.9g\t%s\t%s\n", i, effect.parameterName(i).c_str(), effect.getParameter(i),
                    effect.parameterDisplay(i).c_str(), effect.parameterLabel(i).c_str());
}

}  // namespace

int runRender(int argc, const char* const* argv, const std::string& defaultPlugin, const EffectLoader& load) {
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(argc, argv, options, error)) return fail(kExitBadInput, error);
    if (options.help) {
        std::fputs(renderUsage(), stdout);
        return 0;
    }
    if (!files::namesDistinctFiles({{"IN.wav", options.inputPath, false}, {"OUT.wav", options.outputPath, true}}, error))
        return fail(kExitBadInput, error);

    StereoAudio input;
    if (options.demo) {
        input = demoPhrase();
    } else if (!options.inputPath.empty()) {
        // An input too long for the output is refused before its samples are read.
        const LengthCheck fits = [&](uint32_t rate, uint64_t frames, std::string& reason) {
            return renderFits(options, rate, frames, reason);
        };
        if (!readWav(options.inputPath, input, error, fits))
            return fail(kExitBadInput, options.inputPath + ": " + error);
    }

    const std::unique_ptr<RenderEffect> effect =
        load(options.pluginPath.empty() ? defaultPlugin : options.pluginPath, error);
    if (!effect) return fail(kExitBadInput, error);
    RenderJob job;
    if (!buildRenderJob(options, *effect, input.sampleRate, input.frames(), job, error))
        return fail(kExitBadInput, error);
    setUpEffect(*effect, job);

    if (options.renders()) {
        files::OutputFile output;
        if (!output.create(options.outputPath, error)) return fail(kExitBadInput, options.outputPath + ": " + error);
        WavWriter writer;
        bool written = writer.begin(output.stream(), input.sampleRate, options.format, job.totalFrames());
        if (written) {
            ProgressBar progress(job.totalFrames());
            written = renderBlocks(
                *effect, job, input,
                [&](const float* left, const float* right, int32_t frames) {
                    return writer.write(left, right, frames);
                },
                [&](uint64_t framesDone) { progress.update(framesDone); });
        }
        if (!written || !writer.finish()) return fail(kExitWriteFailed, options.outputPath + ": write failed");
        if (!output.commit(error)) return fail(kExitWriteFailed, options.outputPath + ": " + error);
    }
    if (options.listPrograms) listPrograms(*effect);
    if (options.listParams) listParameters(*effect);
    return 0;
}

}  // namespace corvane::render
