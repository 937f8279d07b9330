// The page's controls are the panel's: each in the panel's rectangle with
// the panel's film strip, but for what the page's form records.
#include <gtest/gtest.h>

#include <set>

#include "dx/page/PageLayout.h"
#include "panel/PanelForm.h"

namespace corvane::dx::test {
namespace {

TEST(PageLayout, EveryPanelControlButTheRearPanelOnceWithThePanelsArtwork) {
    std::set<int32_t> tags, ids;
    for (const PageControl& c : pageControls()) {
        EXPECT_TRUE(tags.insert(c.tag).second) << c.tag;
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        const PanelControl& panel = panelControl(c.tag);
        EXPECT_EQ(c.bitmapId, panel.bitmapId) << c.id;
        const bool moved = c.tag == kFltCutoff || c.tag == kModLfoOffset;
        if (moved) continue;
        EXPECT_EQ(c.x, panel.rect.left) << c.id;
        EXPECT_EQ(c.y, panel.rect.top) << c.id;
        EXPECT_EQ(c.width, panel.rect.width()) << c.id;
        EXPECT_EQ(c.height, panel.rect.height()) << c.id;
    }
    EXPECT_EQ(tags.size(), static_cast<size_t>(kPanelControlCount - 1));
    EXPECT_EQ(rowOfTag(kTagRearPanel), -1);
}

TEST(PageLayout, TheDialogsOwnPlacesAndRestoreValues) {
    struct Case {
        int32_t tag, x, y, width, height;
    };
    for (const Case& c : {Case{kFltCutoff, 439, 29, 36, 36}, Case{kModLfoOffset, 439, 93, 37, 37}}) {
        const PageControl& page = pageControls()[rowOfTag(c.tag)];
        EXPECT_EQ(page.x, c.x) << c.tag;
        EXPECT_EQ(page.y, c.y) << c.tag;
        EXPECT_EQ(page.width, c.width) << c.tag;
        EXPECT_EQ(page.height, c.height) << c.tag;
    }
    EXPECT_EQ(pageControls()[rowOfTag(kRvbDamp)].defaultValue, 0.1f);
    EXPECT_EQ(pageControls()[rowOfTag(kRvbAmt)].defaultValue, kParameters[kRvbAmt].defaultValue);
    EXPECT_EQ(pageControls()[rowOfTag(kModEnvSpeed)].defaultValue, kParameters[kModEnvSpeed].defaultValue);
}

}  // namespace
}  // namespace corvane::dx::test
