#include "panel/PanelLayout.h"
#include "params/Parameters.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace corvane {
namespace {

struct BitmapFigures {
    std::vector<int32_t> ids;
    int32_t width;
    int32_t frames;
    int32_t frameHeight;
    BitmapFormat format;
};

// The artwork as the panel's design fixes it: ids, widths, frames of what height.
const BitmapFigures kDesignedBitmaps[] = {
    {{133}, 875, 1, 155, BitmapFormat::Rgb24},
    {{171}, 875, 1, 155, BitmapFormat::Palette8},
    {{104, 105, 116, 119}, 37, 101, 36, BitmapFormat::Palette8},
    {{108, 110, 115, 117, 118, 120}, 36, 101, 36, BitmapFormat::Palette8},
    {{109, 112, 113}, 36, 101, 37, BitmapFormat::Palette8},
    {{114}, 37, 101, 37, BitmapFormat::Palette8},
    {{127}, 25, 2, 22, BitmapFormat::Palette8},
    {{128, 129, 130, 131, 132}, 24, 2, 20, BitmapFormat::Palette8},
    {{134}, 27, 2, 13, BitmapFormat::Palette8},
    {{137}, 22, 2, 12, BitmapFormat::Palette8},
    {{138}, 23, 2, 12, BitmapFormat::Palette8},
    {{139}, 30, 3, 13, BitmapFormat::Palette8},
    {{140}, 31, 3, 11, BitmapFormat::Palette8},
    {{149}, 3, 2, 2, BitmapFormat::Palette4},
    {{150}, 13, 11, 16, BitmapFormat::Palette8},
    {{151}, 13, 13, 16, BitmapFormat::Palette8},
    {{153}, 3, 2, 8, BitmapFormat::Palette4},
    {{154}, 20, 2, 19, BitmapFormat::Palette8},
    {{155, 156, 157, 160, 161}, 19, 2, 19, BitmapFormat::Palette8},
    {{162}, 14, 2, 10, BitmapFormat::Palette8},
    {{163}, 14, 2, 11, BitmapFormat::Palette8},
    {{164, 165, 166}, 14, 2, 12, BitmapFormat::Palette8},
    {{167}, 7, 21, 45, BitmapFormat::Palette8},
};

TEST(EditorBitmaps, SizesFramesAndFormatsAreTheDesignedOnes) {
    std::set<int32_t> seen;
    for (const BitmapFigures& figures : kDesignedBitmaps) {
        for (int32_t id : figures.ids) {
            const PanelBitmap* bitmap = findPanelBitmap(id);
            ASSERT_NE(bitmap, nullptr) << id;
            EXPECT_EQ(bitmap->width, figures.width) << id;
            EXPECT_EQ(bitmap->frames, figures.frames) << id;
            EXPECT_EQ(bitmap->height, figures.frames * figures.frameHeight) << id;
            EXPECT_EQ(bitmap->format, figures.format) << id;
            seen.insert(id);
        }
    }
    // The section labels: two frames, 6 to 8 wide, 50 to 80 high.
    for (int32_t id = 141; id <= 148; ++id) {
        const PanelBitmap* bitmap = findPanelBitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        EXPECT_EQ(bitmap->kind, BitmapKind::SectionLabel) << id;
        EXPECT_EQ(bitmap->frames, 2) << id;
        EXPECT_GE(bitmap->width, 6) << id;
        EXPECT_LE(bitmap->width, 8) << id;
        EXPECT_GE(bitmap->height, 50) << id;
        EXPECT_LE(bitmap->height, 80) << id;
        EXPECT_EQ(bitmap->height % 2, 0) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 51u);
    std::set<int32_t> listed;
    for (const PanelBitmap& bitmap : kPanelBitmaps) listed.insert(bitmap.id);
    EXPECT_EQ(listed, seen);
    EXPECT_EQ(findPanelBitmap(152), nullptr);
}

TEST(EditorBitmaps, TheWindowIsTheBackgroundsSize) {
    const PanelBitmap* background = findPanelBitmap(art::kFrontPanel);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 875);
    EXPECT_EQ(background->height, 155);
    EXPECT_EQ(kPanelWidth, 875);
    EXPECT_EQ(kPanelHeight, 155);
}

TEST(EditorControls, EachRectangleIsOneFrameOfItsBitmapInsideTheWindow) {
    for (const PanelControl& control : kPanelControls) {
        const ControlRect& r = control.rect;
        EXPECT_GE(r.left, 0) << control.tag;
        EXPECT_GE(r.top, 0) << control.tag;
        EXPECT_LE(r.right, kPanelWidth) << control.tag;
        EXPECT_LE(r.bottom, kPanelHeight) << control.tag;
        EXPECT_GT(r.width(), 0) << control.tag;
        EXPECT_GT(r.height(), 0) << control.tag;
        if (control.kind == ControlKind::DragField) {
            EXPECT_EQ(control.bitmapId, art::kNone) << control.tag;
            continue;
        }
        const PanelBitmap* bitmap = findPanelBitmap(control.bitmapId);
        ASSERT_NE(bitmap, nullptr) << control.tag;
        EXPECT_EQ(control.frames, bitmap->frames) << control.tag;
        if (control.kind == ControlKind::SplashScreen) {
            // A click area; the picture covers the whole window.
            EXPECT_EQ(bitmap->width, kRearPanelDisplay.width());
            EXPECT_EQ(bitmap->height, kRearPanelDisplay.height());
            continue;
        }
        EXPECT_EQ(r.width(), bitmap->width) << control.tag;
        EXPECT_EQ(r.height(), bitmap->frameHeight()) << control.tag;
    }
}

TEST(EditorControls, TagsAreUniqueParametersOrEditorOnly) {
    std::set<int32_t> tags;
    for (const PanelControl& control : kPanelControls) {
        EXPECT_TRUE(tags.insert(control.tag).second) << "tag " << control.tag << " twice";
        EXPECT_TRUE(isParam(control.tag) || (control.tag >= kFirstPanelOnlyTag && control.tag <= kLastPanelOnlyTag))
            << control.tag;
    }
    for (int32_t tag = kFirstPanelOnlyTag; tag <= kLastPanelOnlyTag; ++tag) EXPECT_EQ(tags.count(tag), 1u) << tag;
    EXPECT_EQ(tags.count(50), 0u);
    EXPECT_EQ(findPanelControl(50), -1);
}

// A control can only show what its parameter can take: switches sit on
// buttons or two-position slides, three-step parameters on three-position
// slides, continuous and finely stepped ones on knobs or drag fields.
TEST(EditorControls, EachParameterControlFitsItsParameter) {
    for (const PanelControl& control : kPanelControls) {
        if (!isParam(control.tag)) continue;
        const ParameterInfo& info = kParameters[control.tag];
        switch (control.kind) {
            case ControlKind::DragKnob:
            case ControlKind::DragField:
                EXPECT_TRUE(info.kind == ParamKind::Continuous || info.steps > 100) << info.name;
                break;
            case ControlKind::OnOffButton:
                EXPECT_EQ(info.kind, ParamKind::Switch) << info.name;
                break;
            case ControlKind::HorizontalSwitch:
                EXPECT_EQ(info.steps, control.frames) << info.name;
                break;
            default:
                ADD_FAILURE() << info.name << " sits on a control that cannot edit it";
        }
    }
}

// The panel letters each switch position, left to right.
TEST(EditorControls, SwitchCaptionsNameEveryPosition) {
    for (const PanelControl& control : kPanelControls) {
        if (control.kind != ControlKind::HorizontalSwitch) continue;
        ASSERT_NE(control.caption, nullptr) << control.tag;
        int32_t names = 1;
        for (const char* c = control.caption; *c; ++c) names += *c == '|';
        EXPECT_EQ(names, control.frames) << control.caption;
    }
}

}  // namespace
}  // namespace corvane
