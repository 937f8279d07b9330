#include "panel/artwork/DibCheck.h"
#include "panel/PanelLayout.h"

#include <gtest/gtest.h>


namespace corvane {
namespace {

TEST(EditorArtwork, EveryBitmapOfTheTableIsADibOfItsSize) {
    for (const PanelBitmap& bitmap : kPanelBitmaps) {
        EXPECT_EQ(checkDib(panelBitmapBytes(bitmap.id), bitmap.width, bitmap.height, bitsPerPixel(bitmap.format)), "")
            << bitmap.id;
    }
}

// The check itself tells a truncated or resized bitmap from a whole one.
TEST(EditorArtwork, TheDibCheckFindsWhatIsWrong) {
    const BitmapBytes whole = panelBitmapBytes(149);  // 3 x 4, 4 bits
    ASSERT_EQ(checkDib(whole, 3, 4, 4), "");
    EXPECT_NE(checkDib({whole.data, whole.size - 1}, 3, 4, 4), "");
    EXPECT_NE(checkDib(whole, 3, 2, 4), "");
    EXPECT_NE(checkDib(whole, 3, 4, 8), "");
    EXPECT_NE(checkDib({nullptr, 0}, 3, 4, 4), "");
}

TEST(EditorArtwork, UnknownIdsGiveNothing) {
    for (int32_t id : {0, -1, 50, 103, 152, 172, 65536 + 133}) {
        const BitmapBytes bytes = panelBitmapBytes(id);
        EXPECT_EQ(bytes.data, nullptr) << id;
        EXPECT_EQ(bytes.size, 0u) << id;
    }
}

}  // namespace
}  // namespace corvane
