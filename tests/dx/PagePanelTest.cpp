// The page's panel worked with the mouse, as a window would deliver it:
// what the filter's media parameters and the host's capture callback get.
#include <gtest/gtest.h>

#include <string>

#include "tests/dx/MediaParamsFixture.h"
#include "dx/page/PagePanel.h"
#include "tests/dx/RecordingHost.h"

namespace corvane::dx::test {
namespace {

class PagePanelTest : public ::testing::Test, public Params {
protected:
    PagePanelTest() {
        params->SetCaptureCallback(&host);
        params->SetParam(kDlyLink, 0.0f);
        panel.setObjects(params, params);
        panel.tick();
        host.take();
    }
    // The centre of the control with this tag.
    gui::Point centre(int32_t tag) {
        const PageControl& c = pageControls()[rowOfTag(tag)];
        return {c.x + c.width / 2, c.y + c.height / 2};
    }
    void click(gui::Point at, int32_t buttons = gui::kLButton) {
        panel.frame()->mouseDown(at, buttons);
        panel.frame()->mouseUp(at, 0);
    }

    // The media parameters outlive the host's callback they hold: let it go first.
    ~PagePanelTest() override { params->SetCaptureCallback(nullptr); }

    RecordingHost host;
    PagePanel panel;
};

TEST_F(PagePanelTest, ButtonsAndSwitchesSendWithTheirBracket) {
    click(centre(kDlyLFbInv));
    EXPECT_EQ(host.take(), "b7 v7=1 e7");
    const PageControl& type = pageControls()[rowOfTag(kFltType)];
    click({type.x + type.width - 2, type.y + 5});  // the right position of three
    EXPECT_EQ(host.take(), "b15 v15=2 e15");
    click(centre(kTagWaveSquare));
    EXPECT_EQ(host.take(), "b9 v9=1 e9");
    EXPECT_EQ(get(kModLfoWave), 1.0f);
}

TEST_F(PagePanelTest, KnobDragIsAcceleratedAndBracketed) {
    // Ten pixels up count as 20 to the right, 20^1.4 = 66 after acceleration:
    // 33 thousandths of the travel.
    const gui::Point at = centre(kMainMix);
    panel.frame()->mouseDown(at, gui::kLButton);
    panel.frame()->mouseMoved({at.x, at.y - 10}, gui::kLButton);
    panel.frame()->mouseUp({at.x, at.y - 10}, 0);
    EXPECT_EQ(host.take(), "b2 v2=0.533 e2");
    EXPECT_FLOAT_EQ(get(kMainMix), 0.533f);
}

TEST_F(PagePanelTest, TempoStripDragStartsFromTheFiltersTempo) {
    params->SetParam(kTempo, 0.35f);
    const gui::Point at = centre(kTempo);
    panel.frame()->mouseDown(at, gui::kLButton);
    panel.frame()->mouseMoved({at.x + 2, at.y}, gui::kLButton);  // 2^1.4 / 2 = 1 thousandth
    panel.frame()->mouseUp({at.x + 2, at.y}, 0);
    EXPECT_EQ(host.take(), "b25 v25=0.351 e25");
}

TEST_F(PagePanelTest, KickClickCodesComeFromTheModifiers) {
    struct Case {
        int32_t buttons;
        const char* sent;
    };
    const Case cases[] = {
        {gui::kLButton, "b38 v38=0.501 e38"},
        {gui::kLButton | gui::kShift, "b38 v38=0.511 e38"},
        {gui::kLButton | gui::kControl, "b38 v38=0.611 e38"},
    };
    params->SetParam(kDlyRTime, 0.5f);
    for (const Case& c : cases) {
        click(centre(kTagRightDelayRightStep), c.buttons);
        EXPECT_EQ(host.take(), c.sent) << c.buttons;
    }
}

TEST_F(PagePanelTest, ControlsShowTheFilterAfterATick) {
    params->SetParam(kMainIn, 0.25f);
    params->SetParam(kDlyLRange, 2.0f);
    params->SetParam(kMeterLeft, 0.5f);
    panel.tick();
    EXPECT_EQ(panel.control(rowOfTag(kMainIn)).value(), 0.25f);
    EXPECT_EQ(panel.control(rowOfTag(kDlyLRange)).value(), 1.0f);
    EXPECT_FLOAT_EQ(panel.control(rowOfId(kIdLeftMeter)).value(), 17.0f / 20.0f);
}

}  // namespace
}  // namespace corvane::dx::test
