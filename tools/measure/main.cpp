// measure-programs: renders the factory programs through the plug-in, the
// way a host drives it, and prints their figures as a Markdown table.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "tools/PluginEffect.h"
#include "tools/measure/ProgramFigures.h"
#include "tools/Render.h"
#include "tools/measure/Signals.h"

namespace {

using namespace corvane;

constexpr int32_t kFirstFactory = 1, kLastFactory = 60;

const char* kUsage =
    "usage: measure-programs [--plugin PATH] [FIRST[-LAST]]\n"
    "Prints a Markdown table of the figures of factory programs FIRST..LAST (1-60, all by default).\n";

// A whole number of at most two digits from text, up to end.
bool parseNumber(const char* text, const char* end, int32_t& number) {
    if (text == end || end - text > 2) return false;
    number = 0;
    for (; text != end; ++text) {
        if (*text < '0' || *text > '9') return false;
        number = number * 10 + (*text - '0');
    }
    return true;
}

bool parseRange(const std::string& text, int32_t& first, int32_t& last) {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    const char* dash = std::find(begin, end, '-');
    if (!parseNumber(begin, dash, first)) return false;
    last = first;
    if (dash != end && !parseNumber(dash + 1, end, last)) return false;
    return first >= kFirstFactory && last <= kLastFactory && first <= last;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pluginPath = render::pluginBesideProgram();
    int32_t first = kFirstFactory, last = kLastFactory;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--plugin" && i + 1 < argc) {
            pluginPath = argv[++i];
        } else if (!parseRange(arg, first, last)) {
            std::fprintf(stderr, "measure-programs: bad argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    std::string error;
    std::unique_ptr<render::RenderEffect> effect = render::loadPluginEffect(pluginPath, error);
    if (!effect) {
        std::fprintf(stderr, "measure-programs: %s\n", error.c_str());
        return 1;
    }

    const measure::Renderer renderer = [&](int32_t program, const render::StereoAudio& input) {
        render::RenderJob job;
        job.program = program;
        job.tempoBpm = 120.0;
        job.inputFrames = input.frames();
        render::setUpEffect(*effect, job);
        render::StereoAudio output;
        output.sampleRate = input.sampleRate;
        render::renderBlocks(*effect, job, input, [&](const float* left, const float* right, int32_t frames) {
            output.left.insert(output.left.end(), left, left + frames);
            output.right.insert(output.right.end(), right, right + frames);
            return true;
        });
        return output;
    };

    std::vector<std::pair<int32_t, measure::ProgramFigures>> rows;
    std::vector<measure::ProgramFigures> figures;
    for (int32_t n = first; n <= last; ++n) {
        std::fprintf(stderr, "\r%d/%d %-23s", n, last, effect->programName(n).c_str());
        rows.emplace_back(n, measure::measureProgram(renderer, n, effect->programName(n)));
        figures.push_back(rows.back().second);
    }
    std::fputs("\n", stderr);
    measure::writeTable(std::cout, rows);
    std::cout << "\nMedian RMS on the loop: " << std::fixed << std::setprecision(1) << measure::medianRmsDb(figures)
              << " dBFS.\n";
    return std::cout.good() ? 0 : 1;
}
