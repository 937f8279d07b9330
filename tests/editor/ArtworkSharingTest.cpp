// The plug-in's artwork is decoded once for all its editors: a second
// editor shows the very bitmaps the first one holds, and none stays in
// memory once the last editor has closed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vst/CorvaneEffect.h"
#include "panel/artwork/PanelBitmaps.h"

namespace corvane {
namespace {

intptr_t VSTCALLBACK quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

// The loader as the plug-in has it, noting what it gave.
std::vector<gui::BitmapRef> given;
gui::BitmapRef notingLoader(int32_t id) {
    gui::BitmapRef bitmap = sharedPanelBitmap(id);
    given.push_back(bitmap);
    return bitmap;
}

TEST(SharedArtwork, EditorsShareTheDecodedBitmapsWhileOpen) {
    CorvaneEffect first(quietHost, nullptr, notingLoader);
    CorvaneEffect second(quietHost, nullptr, notingLoader);
    given.clear();
    first.orvoEditor().open(nullptr);
    std::vector<gui::BitmapRef> ofFirst = given;
    given.clear();
    second.orvoEditor().open(nullptr);
    ASSERT_EQ(ofFirst.size(), kPanelBitmaps.size());
    ASSERT_EQ(given, ofFirst);
    for (const gui::BitmapRef& b : ofFirst) ASSERT_NE(b, nullptr);

    std::vector<std::weak_ptr<const gui::Bitmap>> watched(ofFirst.begin(), ofFirst.end());
    given.clear();
    ofFirst.clear();
    first.orvoEditor().close();
    for (const auto& w : watched) EXPECT_FALSE(w.expired()) << "the second editor still shows them";
    second.orvoEditor().close();
    for (const auto& w : watched) EXPECT_TRUE(w.expired());
}

}  // namespace
}  // namespace corvane
