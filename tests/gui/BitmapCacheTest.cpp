// Bitmaps decoded once and shared while anyone holds them: the same object
// for every user, decoded anew only after the last one let go, nothing kept
// for an id without a bitmap, and one bitmap for threads that ask at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gui/BitmapCache.h"

namespace corvane::gui {
namespace {

std::atomic<int> decodes{0};

// Ids 1..9 have a bitmap of id x 1 pixels; others none.
BitmapRef countingDecoder(int32_t id) {
    ++decodes;
    if (id < 1 || id > 9) return nullptr;
    return std::make_shared<const Bitmap>(Pixels(id, 1));
}

class SharedBitmaps : public ::testing::Test {
protected:
    SharedBitmaps() { decodes = 0; }
    BitmapCache cache{&countingDecoder};
};

TEST_F(SharedBitmaps, UsersShareOneBitmapWhileAnyHoldsIt) {
    BitmapRef first = cache.get(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 3);
    const BitmapRef second = cache.get(3);
    EXPECT_EQ(second, first);
    EXPECT_NE(cache.get(4), first);
    EXPECT_EQ(decodes, 2);

    first.reset();
    EXPECT_EQ(cache.get(3), second);  // still held by the second user
    EXPECT_EQ(decodes, 2);
}

TEST_F(SharedBitmaps, ReleasedBitmapIsFreedAndDecodedAgain) {
    std::weak_ptr<const Bitmap> watched = cache.get(5);
    EXPECT_TRUE(watched.expired()) << "the cache itself must not keep a bitmap alive";
    const BitmapRef again = cache.get(5);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(decodes, 2);
}

TEST_F(SharedBitmaps, IdWithoutBitmapGivesNull) {
    EXPECT_EQ(cache.get(0), nullptr);
    EXPECT_EQ(cache.get(0), nullptr);
    EXPECT_EQ(cache.get(2)->width(), 2);
}

TEST_F(SharedBitmaps, ThreadsAskingAtOnceGetTheSameBitmap) {
    constexpr int kThreads = 8;
    std::vector<BitmapRef> got(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go) {
            }
            got[t] = cache.get(7);
        });
    go = true;
    for (std::thread& t : threads) t.join();
    for (const BitmapRef& b : got) EXPECT_EQ(b, got[0]);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->width(), 7);
}

}  // namespace
}  // namespace corvane::gui
