// The kit's controls driven by synthetic mouse events on a frame with no
// window: values, notifications, gestures, the frames they draw and what the
// frame redraws.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gui/Controls.h"
#include "tests/gui/DibBytes.h"
#include "gui/Editor.h"

namespace corvane::gui {
namespace {

constexpr uint32_t kBackground = 0x00334455;

struct Recorder : ControlListener, Editor {
    void valueChanged(Control& control) override { changes.emplace_back(control.tag(), control.value()); }
    void beginEdit(int32_t tag) override { gestures.emplace_back('b', tag); }
    void endEdit(int32_t tag) override { gestures.emplace_back('e', tag); }
    std::vector<std::pair<int32_t, float>> changes;
    std::vector<std::pair<char, int32_t>> gestures;
};

class Kit : public ::testing::Test {
protected:
    Kit() : frame({0, 0, 200, 100}, &recorder) {
        const auto bg = test::makeDib(200, 100, 24, {}, [](int32_t, int32_t) { return kBackground; });
        frame.setBackground(Bitmap::decode(bg.data(), bg.size()));
    }
    static BitmapRef strip(int32_t width, int32_t frameHeight, int32_t frames) {
        const auto bytes = test::makeStrip(width, frameHeight, frames);
        return Bitmap::decode(bytes.data(), bytes.size());
    }
    void click(Point p, int32_t buttons = kLButton) {
        frame.mouseDown(p, buttons);
        frame.mouseUp(p, buttons & ~(kLButton | kMButton | kRButton));
    }
    // The frame of a strip shown at the control's top left corner.
    int32_t shownFrame(const Control& c) {
        frame.idle();
        const uint32_t p = frame.pixels().at(c.rect().left, c.rect().top);
        return static_cast<int32_t>((p - 0x10u) / 0x100u);
    }

    Recorder recorder;
    Frame frame;
};

TEST_F(Kit, FilmStripFramesFollowTheValue) {
    auto* knob = frame.add(std::make_unique<AnimKnob>(Rect{10, 10, 30, 30}, &recorder, 1, 101, strip(20, 20, 101)));
    auto* movie = frame.add(std::make_unique<MovieBitmap>(Rect{40, 10, 47, 20}, &recorder, 2, 21, strip(7, 10, 21)));
    auto* sw = frame.add(std::make_unique<HorizontalSwitch>(Rect{60, 10, 90, 23}, &recorder, 3, 3, strip(30, 13, 3)));
    struct Case {
        Control* control;
        float value;
        int32_t frame;
    };
    const Case cases[] = {
        {knob, 0.0f, 0},     {knob, 0.5f, 50},    {knob, 0.999f, 99}, {knob, 1.0f, 100}, {knob, 1.7f, 100},
        {movie, 0.749f, 15}, {movie, 0.024f, 0},  {movie, 0.025f, 1}, {movie, 1.0f, 20}, {sw, 0.5f, 1},
        {sw, 1.0f, 2},
    };
    for (const Case& c : cases) {
        c.control->setValue(c.value);
        EXPECT_EQ(shownFrame(*c.control), c.frame) << "tag " << c.control->tag() << " value " << c.value;
    }
}

TEST_F(Kit, IdleRedrawsOnlyWhatChanged) {
    auto* a = frame.add(std::make_unique<MovieBitmap>(Rect{10, 10, 17, 20}, &recorder, 1, 2, strip(7, 10, 2)));
    frame.add(std::make_unique<MovieBitmap>(Rect{50, 10, 57, 20}, &recorder, 2, 2, strip(7, 10, 2)));
    frame.idle();
    frame.takeDamage();
    frame.idle();
    EXPECT_TRUE(frame.takeDamage().empty());
    a->setValue(1.0f);
    frame.idle();
    const auto damage = frame.takeDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], a->rect());
    // Outside every control the background shows.
    EXPECT_EQ(frame.pixels().at(30, 15), kBackground);
}

TEST_F(Kit, OverlappingDirtyViewsAreBothDrawnWhole) {
    // Two thin strips that share a column, both changed in one idle.
    auto* a = frame.add(std::make_unique<MovieBitmap>(Rect{10, 10, 13, 14}, &recorder, 1, 2, strip(3, 4, 2)));
    auto* b = frame.add(std::make_unique<MovieBitmap>(Rect{12, 5, 15, 21}, &recorder, 2, 2, strip(3, 16, 2)));
    frame.idle();
    a->setValue(1.0f);
    b->setValue(1.0f);
    EXPECT_EQ(shownFrame(*b), 1);
    EXPECT_EQ(frame.pixels().at(14, 20), test::stripColour(1));
    EXPECT_EQ(frame.pixels().at(10, 10), test::stripColour(1));
}

TEST_F(Kit, ControlClickRestoresTheDefaultAndWheelSteps) {
    auto* knob = frame.add(std::make_unique<AnimKnob>(Rect{10, 10, 30, 30}, &recorder, 7, 101, nullptr));
    auto* sw = frame.add(std::make_unique<HorizontalSwitch>(Rect{60, 10, 90, 23}, &recorder, 8, 3, nullptr));
    knob->setDefaultValue(0.25f);
    knob->setValue(0.9f);
    click({20, 20}, kLButton | kControl);
    EXPECT_FLOAT_EQ(knob->value(), 0.25f);
    sw->setDefaultValue(0.5f);
    click({85, 15}, kLButton | kControl);
    EXPECT_FLOAT_EQ(sw->value(), 0.5f);

    struct Wheel {
        float distance;
        int32_t buttons;
        float expected;
    };
    knob->setValue(0.5f);
    for (const Wheel& w : {Wheel{1.0f, 0, 0.6f}, Wheel{-2.0f, 0, 0.4f}, Wheel{1.0f, kShift, 0.41f},
                           Wheel{-9.0f, 0, 0.0f}}) {
        frame.wheel({20, 20}, w.distance, w.buttons);
        EXPECT_NEAR(knob->value(), w.expected, 1e-6f);
    }
}

TEST_F(Kit, SwitchPositionsAcrossTheControl) {
    auto* sw = frame.add(std::make_unique<HorizontalSwitch>(Rect{60, 10, 90, 23}, &recorder, 3, 3, nullptr));
    const std::pair<int32_t, float> cases[] = {{60, 0.0f}, {69, 0.0f}, {70, 0.5f}, {79, 0.5f}, {80, 1.0f}, {89, 1.0f}};
    for (auto [x, expected] : cases) {
        click({x, 15});
        EXPECT_FLOAT_EQ(sw->value(), expected) << x;
    }
    // Dragging across moves with the mouse, one gesture throughout.
    recorder.gestures.clear();
    frame.mouseDown({61, 15}, kLButton);
    frame.mouseMoved({150, 15}, kLButton);
    EXPECT_FLOAT_EQ(sw->value(), 1.0f);
    frame.mouseUp({150, 15}, 0);
    EXPECT_EQ(recorder.gestures, (std::vector<std::pair<char, int32_t>>{{'b', 3}, {'e', 3}}));
}

TEST_F(Kit, ButtonsToggleAndKickButtonsNotifyPressAndRelease) {
    auto* onOff = frame.add(std::make_unique<OnOffButton>(Rect{10, 40, 30, 60}, &recorder, 4, nullptr));
    auto* kick = frame.add(std::make_unique<KickButton>(Rect{40, 40, 60, 60}, &recorder, 5, nullptr));
    click({15, 45});
    click({15, 45});
    click({15, 45}, kRButton);  // only the left button toggles
    EXPECT_EQ(onOff->value(), 0.0f);
    frame.mouseDown({45, 45}, kLButton);
    frame.mouseMoved({100, 45}, kLButton);  // leaves the button: released look
    frame.mouseMoved({46, 46}, kLButton);   // back inside
    frame.mouseUp({46, 46}, 0);
    EXPECT_EQ(kick->value(), 0.0f);
    const std::vector<std::pair<int32_t, float>> expected{{4, 1.0f}, {4, 0.0f}, {5, 1.0f},
                                                          {5, 0.0f}, {5, 1.0f}, {5, 0.0f}};
    EXPECT_EQ(recorder.changes, expected);
}

TEST_F(Kit, LaterViewsLieOnTopAndGetClicksFirst) {
    auto* below = frame.add(std::make_unique<OnOffButton>(Rect{10, 10, 50, 50}, &recorder, 1, nullptr));
    auto* above = frame.add(std::make_unique<OnOffButton>(Rect{20, 20, 30, 30}, &recorder, 2, nullptr));
    click({25, 25});
    click({12, 12});
    EXPECT_EQ(above->value(), 1.0f);
    EXPECT_EQ(below->value(), 1.0f);
    EXPECT_EQ(recorder.changes.front().first, 2);
}

TEST_F(Kit, SplashShowsOverEverythingUntilTheNextClick) {
    const auto back = test::makeDib(200, 100, 24, {}, [](int32_t, int32_t) { return 0x00ABCDEFu; });
    auto* button = frame.add(std::make_unique<OnOffButton>(Rect{10, 10, 50, 50}, &recorder, 1, nullptr));
    auto* splash = frame.add(std::make_unique<SplashScreen>(Rect{100, 60, 140, 80}, &recorder, 77,
                                                            Bitmap::decode(back.data(), back.size()),
                                                            Rect{0, 0, 200, 100}));
    frame.idle();
    click({110, 70});
    EXPECT_TRUE(splash->showing());
    frame.idle();
    EXPECT_EQ(frame.pixels().at(20, 20), 0x00ABCDEFu);
    click({20, 20});  // on the button below: hides the splash only
    EXPECT_FALSE(splash->showing());
    EXPECT_EQ(button->value(), 0.0f);
    frame.idle();
    EXPECT_EQ(frame.pixels().at(60, 60), kBackground);
    EXPECT_EQ(recorder.changes, (std::vector<std::pair<int32_t, float>>{{77, 1.0f}, {77, 0.0f}}));
}

TEST_F(Kit, CircularKnobFollowsTheAngleAndStopsAtTheEnds) {
    auto* knob = frame.add(std::make_unique<AnimKnob>(Rect{0, 0, 40, 40}, &recorder, 9, 101, nullptr));
    // Centre at (20, 20): lower left is the start, the top the middle, lower
    // right the end of travel.
    struct Case {
        Point p;
        float value;
    };
    for (const Case& c : {Case{{6, 34}, 0.0f}, Case{{20, 0}, 0.5f}, Case{{0, 20}, 1.0f / 6}, Case{{34, 34}, 1.0f}})
        EXPECT_NEAR(knob->valueFromPoint(c.p), c.value, 1e-3f) << c.p.x << "," << c.p.y;

    frame.mouseDown({20, 0}, kLButton);
    frame.mouseMoved({39, 10}, kLButton);
    frame.mouseMoved({34, 34}, kLButton);
    EXPECT_FLOAT_EQ(knob->value(), 1.0f);
    // On past the end, round the bottom to the start side: stays at the end.
    frame.mouseMoved({10, 38}, kLButton);
    frame.mouseMoved({6, 34}, kLButton);
    EXPECT_FLOAT_EQ(knob->value(), 1.0f);
    frame.mouseUp({6, 34}, 0);
}

}  // namespace
}  // namespace corvane::gui
