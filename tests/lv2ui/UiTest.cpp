// The LV2 UI's translation between the panel and the plug-in's ports: what a
// gesture writes to which port, and how the host's port values and meter
// values move the panel. The panel is open without a window; mouse events
// go to its frame, and the clock is the test's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lv2/ui/CorvaneUi.h"
#include "panel/artwork/PanelBitmaps.h"
#include "panel/PanelLayout.h"
#include "lv2/Ports.h"

namespace corvane::lv2 {
namespace {

struct PortWrite {
    uint32_t port;
    uint32_t size;
    uint32_t protocol;
    float value;
};

struct Touch {
    uint32_t port;
    bool grabbed;
    bool operator==(const Touch& o) const { return port == o.port && grabbed == o.grabbed; }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : ui(UiHost{&UiFixture::write, this, &touchFeature}, 48000.0f, sharedPanelBitmap, [this] { return clock; }) {
        ui.open(nullptr, nullptr);
        idle();
    }

    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
        float value = 0.0f;
        if (size == sizeof value) value = *static_cast<const float*>(buffer);
        static_cast<UiFixture*>(controller)->writes.push_back({port, size, protocol, value});
    }
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
        static_cast<UiFixture*>(handle)->touches.push_back({port, grabbed});
    }

    void idle() {
        clock += 50;
        ui.idle();
    }
    void hostSends(uint32_t port, float value) {
        ui.portEvent(port, sizeof value, 0, &value);
        idle();
    }
    gui::Frame& frame() { return *ui.editor().frame(); }
    gui::Control& control(int32_t tag) { return *ui.editor().control(tag); }
    gui::Point centre(int32_t tag) {
        const gui::Rect& r = control(tag).rect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The parameter value the plug-in takes from the last write to index's port.
    float lastWritten(int32_t index) const {
        for (auto w = writes.rbegin(); w != writes.rend(); ++w)
            if (w->port == parameterPort(index)) return parameterValue(index, w->value);
        return NAN;
    }
    std::vector<uint32_t> portsWritten() const {
        std::vector<uint32_t> ports;
        for (const PortWrite& w : writes) ports.push_back(w.port);
        return ports;
    }

    uint32_t clock = 100000;
    std::vector<PortWrite> writes;
    std::vector<Touch> touches;
    LV2UI_Touch touchFeature{this, &UiFixture::touch};
    CorvaneUi ui;
};

// A drag is one edit gesture on its port, and every value it sets reaches
// the port as a float the plug-in reads back as that very value.
TEST_F(UiFixture, DragWritesItsPortInsideOneGesture) {
    hostSends(parameterPort(kMainIn), portValue(kMainIn, 0.5f));
    writes.clear();
    gui::Point p = centre(kMainIn);
    frame().mouseDown(p, gui::kLButton);
    frame().mouseMoved({p.x, p.y - 10}, gui::kLButton);
    frame().mouseUp({p.x, p.y - 10}, 0);

    const uint32_t port = parameterPort(kMainIn);
    EXPECT_EQ(touches, (std::vector<Touch>{{port, true}, {port, false}}));
    ASSERT_FALSE(writes.empty());
    for (const PortWrite& w : writes) {
        EXPECT_EQ(w.port, port);
        EXPECT_EQ(w.size, sizeof(float));
        EXPECT_EQ(w.protocol, 0u);
    }
    // Ten pixels up in one motion move the knob by 0.033, as in the editor.
    EXPECT_NEAR(lastWritten(kMainIn), 0.533f, 1e-6f);
    EXPECT_EQ(control(kMainIn).value(), lastWritten(kMainIn));
}

// With the link on, a left control sets its right partner too, and both
// ports hear of it; with it off, only the one.
TEST_F(UiFixture, LinkedFeedbackWritesBothLines) {
    hostSends(parameterPort(kDlyLink), 1.0f);
    writes.clear();
    gui::Point p = centre(kDlyLFb);
    frame().mouseDown(p, gui::kLButton);
    frame().mouseMoved({p.x, p.y - 10}, gui::kLButton);
    frame().mouseUp({p.x, p.y - 10}, 0);
    EXPECT_EQ(lastWritten(kDlyRFb), lastWritten(kDlyLFb));
    EXPECT_FALSE(std::isnan(lastWritten(kDlyRFb)));

    hostSends(parameterPort(kDlyLink), 0.0f);
    writes.clear();
    frame().mouseDown(p, gui::kLButton);
    frame().mouseMoved({p.x, p.y - 10}, gui::kLButton);
    frame().mouseUp({p.x, p.y - 10}, 0);
    for (uint32_t port : portsWritten()) EXPECT_EQ(port, parameterPort(kDlyLFb));
}

// A switch is written as the value the plug-in keeps: a stepped parameter
// quantised, a switch 0 or 1, never the control's in-between value.
TEST_F(UiFixture, ClickedSwitchWritesTheKeptValue) {
    hostSends(parameterPort(kRvbOn), 0.0f);
    writes.clear();
    const gui::Point p = centre(kRvbOn);
    frame().mouseDown(p, gui::kLButton);
    frame().mouseUp(p, 0);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().port, parameterPort(kRvbOn));
    EXPECT_EQ(writes.back().value, 1.0f);
}

// Port values in the units a host shows, and where the controls go.
struct PortEventCase {
    const char* name;
    int32_t index;
    float portValue;
    float controlValue;
};

class PortEventMovesControl : public UiFixture, public ::testing::WithParamInterface<PortEventCase> {};

TEST_P(PortEventMovesControl, ToTheParameterValue) {
    const PortEventCase& c = GetParam();
    hostSends(parameterPort(c.index), c.portValue);
    EXPECT_NEAR(control(c.index).value(), c.controlValue, 1e-6f);
    // Nothing is written back for a change the host made.
    EXPECT_TRUE(writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PortEventMovesControl,
    ::testing::Values(PortEventCase{"mixAllWet", kMainMix, 100.0f, 1.0f},
                      PortEventCase{"mixQuarter", kMainMix, 25.0f, 0.25f},
                      PortEventCase{"panFullLeft", kDlyLFbPan, -100.0f, 0.0f},
                      PortEventCase{"mixAboveRangeIsLimited", kMainMix, 250.0f, 1.0f},
                      PortEventCase{"reverbOn", kRvbOn, 1.0f, 1.0f},
                      PortEventCase{"filterOff", kFltOn, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<PortEventCase>& info) { return std::string(info.param.name); });

// What a host may send that is no float value of a control port changes
// nothing.
struct BadEventCase {
    const char* name;
    uint32_t port;
    uint32_t size;
    uint32_t format;
    float value;
};

class BadPortEventIgnored : public UiFixture, public ::testing::WithParamInterface<BadEventCase> {};

TEST_P(BadPortEventIgnored, PanelUnchanged) {
    const BadEventCase& c = GetParam();
    hostSends(parameterPort(kMainMix), 50.0f);
    const float before = control(kMainMix).value();
    ui.portEvent(c.port, c.size, c.format, &c.value);
    ui.portEvent(c.port, sizeof(float), 0, nullptr);
    idle();
    EXPECT_EQ(control(kMainMix).value(), before);
    EXPECT_TRUE(writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Events, BadPortEventIgnored,
    ::testing::Values(BadEventCase{"notANumber", parameterPort(kMainMix), sizeof(float), 0, NAN},
                      BadEventCase{"infinite", parameterPort(kMainMix), sizeof(float), 0, INFINITY},
                      BadEventCase{"otherProtocol", parameterPort(kMainMix), sizeof(float), 7, 100.0f},
                      BadEventCase{"wrongSize", parameterPort(kMainMix), 2, 0, 100.0f},
                      BadEventCase{"audioPort", kAudioInLeft, sizeof(float), 0, 100.0f},
                      BadEventCase{"pastTheLastPort", kNumPorts, sizeof(float), 0, 100.0f}),
    [](const ::testing::TestParamInfo<BadEventCase>& info) { return std::string(info.param.name); });

// The meter ports' values light the meters as the editor's input peaks do:
// a peak of 0.5 is 6 dB down on the 24 dB scale.
TEST_F(UiFixture, MeterPortsLightTheMeters) {
    hostSends(kMeterLeft, 0.5f);
    EXPECT_NEAR(control(kTagLeftMeter).value(), 1.0f + 20.0f * std::log10(0.5f) / 24.0f, 1e-4f);
    EXPECT_EQ(control(kTagRightMeter).value(), 0.0f);
    // The largest value between two reads counts, not the last one.
    float high = 0.5f, low = 0.01f;
    ui.portEvent(kMeterRight, sizeof high, 0, &high);
    ui.portEvent(kMeterRight, sizeof low, 0, &low);
    idle();
    EXPECT_NEAR(control(kTagRightMeter).value(), 1.0f + 20.0f * std::log10(0.5f) / 24.0f, 1e-4f);
}

// A host without the touch feature still hears the values.
TEST(UiWithoutTouch, DragStillWrites) {
    std::vector<float> values;
    const auto write = [](LV2UI_Controller c, uint32_t, uint32_t, uint32_t, const void* b) {
        static_cast<std::vector<float>*>(c)->push_back(*static_cast<const float*>(b));
    };
    CorvaneUi ui(UiHost{write, &values, nullptr}, 0.0f, sharedPanelBitmap);
    ASSERT_TRUE(ui.open(nullptr, nullptr));
    const gui::Rect& r = ui.editor().control(kMainIn)->rect();
    const gui::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ui.editor().frame()->mouseDown(p, gui::kLButton);
    ui.editor().frame()->mouseMoved({p.x, p.y - 10}, gui::kLButton);
    ui.editor().frame()->mouseUp({p.x, p.y - 10}, 0);
    EXPECT_FALSE(values.empty());
}

}  // namespace
}  // namespace corvane::lv2
