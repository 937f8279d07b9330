// What an idle call of the open editor costs: with nothing to redraw, with
// one knob moved, with the readout and meters changing, and a redraw of the
// whole panel, over the real artwork; and the heap an open editor takes,
// the first one and each further one of the process.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "gui/Bitmap.h"
#include "vst/CorvaneEffect.h"
#include "panel/artwork/PanelArtwork.h"
#include "panel/artwork/PanelBitmaps.h"

namespace corvane {
namespace {

intptr_t VSTCALLBACK quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

struct OpenEditor {
    uint32_t clock = 1000;
    CorvaneEffect effect{quietHost, nullptr, sharedPanelBitmap, [this] { return clock; }};
    OpenEditor() {
        effect.orvoEditor().open(nullptr);
        effect.orvoEditor().idle();
    }
    OrvoEditor& editor() { return effect.orvoEditor(); }
};

void BM_IdleNothingChanged(benchmark::State& state) {
    OpenEditor e;
    for (auto _ : state) e.editor().idle();
}

void BM_IdleOneKnobMoved(benchmark::State& state) {
    OpenEditor e;
    int i = 0;
    for (auto _ : state) {
        e.effect.setParameter(kRvbAmt, static_cast<float>(++i % 100) / 100.0f);
        e.editor().idle();
    }
}

void BM_IdleReadoutAndMeters(benchmark::State& state) {
    OpenEditor e;
    std::vector<float> in(64), out(64);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data()};
    int i = 0;
    for (auto _ : state) {
        std::fill(in.begin(), in.end(), static_cast<float>(++i % 10) / 10.0f);
        e.effect.processReplacing(ins, outs, 64);
        e.effect.setParameter(kMainIn, static_cast<float>(i % 100) / 100.0f);
        e.clock += 10;
        e.editor().idle();
    }
}

void BM_WholePanelRedraw(benchmark::State& state) {
    OpenEditor e;
    for (auto _ : state) {
        e.editor().frame()->redraw(e.editor().rect());
        benchmark::DoNotOptimize(e.editor().frame()->takeDamage());
    }
}

// Bytes in use on the heap, in the arenas and in mapped blocks.
double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// Each editor decoding the artwork for itself, as a measure to compare with.
gui::BitmapRef ownCopy(int32_t id) {
    const BitmapBytes bytes = panelBitmapBytes(id);
    return gui::Bitmap::decode(bytes.data, bytes.size);
}

// The heap that opening editors takes, the effects already made: the
// first editor of the process, and each further one on average. Argument 0:
// the plug-in's shared artwork; 1: every editor with its own copy.
void BM_EditorMemory(benchmark::State& state) {
    constexpr int kFurther = 8;
    const BitmapLoader bitmaps = state.range(0) == 0 ? BitmapLoader(sharedPanelBitmap) : BitmapLoader(ownCopy);
    for (auto _ : state) {
        std::vector<std::unique_ptr<CorvaneEffect>> effects;
        for (int i = 0; i <= kFurther; ++i) effects.push_back(std::make_unique<CorvaneEffect>(quietHost, nullptr, bitmaps));
        const double start = heapInUse();
        effects[0]->orvoEditor().open(nullptr);
        effects[0]->orvoEditor().idle();
        const double first = heapInUse();
        for (int i = 1; i <= kFurther; ++i) {
            effects[i]->orvoEditor().open(nullptr);
            effects[i]->orvoEditor().idle();
        }
        const double further = heapInUse();
        state.counters["firstEditorBytes"] = benchmark::Counter(first - start, benchmark::Counter::kDefaults,
                                                                benchmark::Counter::kIs1024);
        state.counters["bytesPerFurtherEditor"] = benchmark::Counter(
            (further - first) / kFurther, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    }
}

BENCHMARK(BM_IdleNothingChanged);
BENCHMARK(BM_IdleOneKnobMoved);
BENCHMARK(BM_IdleReadoutAndMeters);
BENCHMARK(BM_WholePanelRedraw);
BENCHMARK(BM_EditorMemory)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
