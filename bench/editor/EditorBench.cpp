// What an idle call of the open editor costs: with nothing to redraw, with
// one knob moved, with the readout and meters changing, and a redraw of the
// whole panel, over the real artwork.
#include <benchmark/benchmark.h>

#include "Bitmap.h"
#include "CorvaneEffect.h"
#include "EditorArtwork.h"

namespace corvane {
namespace {

intptr_t VSTCALLBACK quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

gui::BitmapRef artwork(int32_t id) {
    const BitmapBytes bytes = editorBitmap(id);
    return gui::Bitmap::decode(bytes.data, bytes.size);
}

struct OpenEditor {
    uint32_t clock = 1000;
    CorvaneEffect effect{quietHost, nullptr, artwork, [this] { return clock; }};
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

BENCHMARK(BM_IdleNothingChanged);
BENCHMARK(BM_IdleOneKnobMoved);
BENCHMARK(BM_IdleReadoutAndMeters);
BENCHMARK(BM_WholePanelRedraw);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
