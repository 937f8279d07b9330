// The interface layer's binary facts: identifiers in the byte order each
// platform's hosts compare, and the structures at the offsets hosts built
// with the published headers read them from (64-bit).
#include <gtest/gtest.h>

#include <cstddef>

#include "vst3/kit/Vst3Audio.h"

namespace corvane::test {
namespace {

using namespace vst3;

TEST(Kit, IdentifiersTakeEachPlatformsByteOrder) {
    // IBStream, C3BF6EA2-3099-4752-9B6B-F9901EE33E9B: as a COM GUID, and as
    // the words are written.
    const Uid com = Uid::comOrder(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    const uint8_t comBytes[16] = {0xA2, 0x6E, 0xBF, 0xC3, 0x99, 0x30, 0x52, 0x47,
                                  0x9B, 0x6B, 0xF9, 0x90, 0x1E, 0xE3, 0x3E, 0x9B};
    EXPECT_TRUE(com.equals(comBytes));
    const Uid words = Uid::wordOrder(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    const uint8_t wordBytes[16] = {0xC3, 0xBF, 0x6E, 0xA2, 0x30, 0x99, 0x47, 0x52,
                                   0x9B, 0x6B, 0xF9, 0x90, 0x1E, 0xE3, 0x3E, 0x9B};
    EXPECT_TRUE(words.equals(wordBytes));
    EXPECT_TRUE(IBStream::iid.equals(wordBytes));
    EXPECT_FALSE(IBStream::iid.equals(nullptr));
}

static_assert(sizeof(void*) != 8 || offsetof(vst3::ParameterInfo, stepCount) == 772);
static_assert(sizeof(void*) != 8 || offsetof(vst3::ParameterInfo, defaultNormalizedValue) == 776);
static_assert(sizeof(void*) != 8 || sizeof(vst3::ParameterInfo) == 792);
static_assert(sizeof(void*) != 8 || offsetof(BusInfo, name) == 12);
static_assert(sizeof(void*) != 8 || offsetof(BusInfo, flags) == 272);
static_assert(sizeof(void*) != 8 || offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(sizeof(void*) != 8 || offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(void*) != 8 || offsetof(ProcessData, inputs) == 24);
static_assert(sizeof(void*) != 8 || offsetof(ProcessData, inputEvents) == 56);
static_assert(sizeof(void*) != 8 || offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(void*) != 8 || offsetof(ProcessContext, sampleRate) == 8);
static_assert(sizeof(void*) != 8 || offsetof(ProcessContext, tempo) == 72);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PFactoryInfo) == 452);

}  // namespace
}  // namespace corvane::test
