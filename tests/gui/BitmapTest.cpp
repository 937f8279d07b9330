// Decoding the bitmap forms an editor's resources use, and refusing bytes
// that do not hold a whole picture.
#include <gtest/gtest.h>

#include "gui/Bitmap.h"
#include "tests/gui/DibBytes.h"

namespace corvane::gui {
namespace {

using test::makeDib;

struct DecodeCase {
    const char* name;
    int bits;
    bool topDown;
};

class DibDecode : public ::testing::TestWithParam<DecodeCase> {};

// Odd widths so that rows carry padding; every pixel distinct enough to
// show a row or a nibble out of place.
TEST_P(DibDecode, PixelsLandWhereTheyWereDrawn) {
    const DecodeCase& c = GetParam();
    const int32_t width = 5, height = 3;
    std::vector<uint32_t> palette;
    if (c.bits != 24)
        for (uint32_t i = 0; i < 16; ++i) palette.push_back(0x010203u * i + 0x100000u);
    auto index = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 5 * y) % 16); };
    auto expected = [&](int32_t x, int32_t y) {
        return c.bits == 24 ? 0x00ABCD00u + static_cast<uint32_t>(x) * 0x10000u + static_cast<uint32_t>(y)
                            : palette[index(x, y)];
    };
    const auto bytes = makeDib(width, height, c.bits, palette,
                               [&](int32_t x, int32_t y) { return c.bits == 24 ? expected(x, y) : index(x, y); },
                               c.topDown);
    const auto bitmap = Bitmap::decode(bytes.data(), bytes.size());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width(), width);
    ASSERT_EQ(bitmap->height(), height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) EXPECT_EQ(bitmap->pixels().at(x, y), expected(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Forms, DibDecode,
                         ::testing::Values(DecodeCase{"palette8", 8, false}, DecodeCase{"palette4", 4, false},
                                           DecodeCase{"rgb24", 24, false}, DecodeCase{"rgb24TopDown", 24, true},
                                           DecodeCase{"palette8TopDown", 8, true}),
                         [](const auto& info) { return info.param.name; });

TEST(DibDecode, RefusesBytesThatDoNotHoldAPicture) {
    const auto good = makeDib(4, 4, 8, {0, 0xFFFFFF}, [](int32_t x, int32_t) { return x & 1u; });
    ASSERT_NE(Bitmap::decode(good.data(), good.size()), nullptr);

    struct Broken {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Broken> cases;
    cases.push_back({"ends a byte early", {good.begin(), good.end() - 1}});
    cases.push_back({"header only", {good.begin(), good.begin() + 40}});
    auto edit = [&](const char* what, size_t at, uint32_t v) {
        auto b = good;
        test::putU32(b, at, v);
        cases.push_back({what, b});
    };
    edit("compressed", 16, 1);
    edit("16 bits", 14, 16);
    edit("zero width", 4, 0);
    edit("palette larger than 8 bits allow", 32, 257);
    edit("header larger than the bytes", 0, 1u << 30);
    edit("height of 2^31", 8, 0x80000000u);
    edit("huge width", 4, 0x7FFFFFFFu);
    for (const auto& c : cases) EXPECT_EQ(Bitmap::decode(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    EXPECT_EQ(Bitmap::decode(nullptr, 100), nullptr);
}

}  // namespace
}  // namespace corvane::gui
