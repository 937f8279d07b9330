// Tempo-derived values reach the host while the editor is open: at the
// editor's idle calls, never from the block, also in Ardour, which hears
// them from the block only while the editor is closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vst/CorvaneEffect.h"

namespace corvane {
namespace {

struct Told {
    int32_t index;
    float value;
    bool fromBlock;
    bool operator==(const Told& o) const { return index == o.index && value == o.value && fromBlock == o.fromBlock; }
};

// The recording host of the effect alive at the time.
struct Recorder {
    std::string product;
    vst::VstTimeInfo time{};
    bool inBlock = false;
    std::vector<Told> told;
};
Recorder* recorder = nullptr;

intptr_t VSTCALLBACK recordingHost(vst::AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
    switch (opcode) {
        case vst::audioMasterVersion: return 2400;
        case vst::audioMasterGetTime: return reinterpret_cast<intptr_t>(&recorder->time);
        case vst::audioMasterGetProductString:
            std::snprintf(static_cast<char*>(ptr), vst::kMaxProductLength, "%s", recorder->product.c_str());
            return 1;
        case vst::audioMasterAutomate: recorder->told.push_back({index, opt, recorder->inBlock}); return 0;
        default: return 0;
    }
}

// A window that shows nothing: the editor runs as under a host.
class QuietWindow : public gui::Window {
public:
    void handleEvents() override {}
    void present() override {}
};

std::unique_ptr<gui::Window> quietWindows(void*, gui::Frame&) { return std::make_unique<QuietWindow>(); }

struct EditorHost {
    const char* name;
    const char* product;
};

class ReportsWithTheEditor : public ::testing::TestWithParam<EditorHost> {
protected:
    ReportsWithTheEditor() {
        recorder = &host;
        host.product = GetParam().product;
        host.time.tempo = 120.0;
        host.time.flags = vst::kVstTempoValid;
    }
    ~ReportsWithTheEditor() override { recorder = nullptr; }

    intptr_t dispatch(int32_t opcode, void* ptr = nullptr) {
        vst::AEffect* record = effect.getAeffect();
        return record->dispatcher(record, opcode, 0, 0, ptr, 0.0f);
    }
    void block(double bpm) {
        host.time.tempo = bpm;
        float silence[2][64] = {};
        float* io[2] = {silence[0], silence[1]};
        host.inBlock = true;
        effect.processReplacing(io, io, 64);
        host.inBlock = false;
    }
    std::vector<Told> takeTold() {
        std::vector<Told> calls = host.told;
        host.told.clear();
        return calls;
    }
    std::vector<Told> current(std::vector<int32_t> indices, bool fromBlock) {
        std::vector<Told> calls;
        for (int32_t i : indices) calls.push_back({i, effect.getParameter(i), fromBlock});
        return calls;
    }

    Recorder host;
    CorvaneEffect effect{recordingHost, quietWindows};
};

TEST_P(ReportsWithTheEditor, AtTheEditorsIdle) {
    effect.setProgram(1);  // quarter notes on both lines
    effect.resume();
    int parent = 0;
    ASSERT_EQ(dispatch(vst::effEditOpen, &parent), 1);
    dispatch(vst::effEditIdle);
    takeTold();

    block(90.0);
    block(90.0);
    EXPECT_TRUE(host.told.empty());
    dispatch(vst::effEditIdle);
    EXPECT_EQ(takeTold(), current({kTempo, kDlyLTime, kDlyRTime}, false));
    EXPECT_FLOAT_EQ(effect.getParameter(kTempo), 0.2f);
    dispatch(vst::effEditIdle);
    EXPECT_TRUE(takeTold().empty());

    // Closed, Ardour hears the next tempo from its block; other hosts at
    // the idle call they were asked for.
    dispatch(vst::effEditClose);
    block(150.0);
    const bool ardour = std::string(GetParam().product) == "Ardour";
    if (!ardour) {
        EXPECT_TRUE(host.told.empty());
        EXPECT_EQ(dispatch(vst::effIdle), 1);
    }
    EXPECT_EQ(takeTold(), current({kTempo, kDlyLTime, kDlyRTime}, ardour));
    EXPECT_FLOAT_EQ(effect.getParameter(kTempo), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ReportsWithTheEditor,
                         ::testing::Values(EditorHost{"SomeHost", "SomeHost"}, EditorHost{"Ardour", "Ardour"}),
                         [](const ::testing::TestParamInfo<EditorHost>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
