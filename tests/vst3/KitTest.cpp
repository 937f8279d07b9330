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

TEST(Kit, MidiMappingIsThePublishedInterface) {
    // DF0FF9F7-49B7-4669-B63A-B7327ADBF5E5, as each platform's hosts compare it.
    const uint8_t wordBytes[16] = {0xDF, 0x0F, 0xF9, 0xF7, 0x49, 0xB7, 0x46, 0x69,
                                   0xB6, 0x3A, 0xB7, 0x32, 0x7A, 0xDB, 0xF5, 0xE5};
    const uint8_t comBytes[16] = {0xF7, 0xF9, 0x0F, 0xDF, 0xB7, 0x49, 0x69, 0x46,
                                  0xB6, 0x3A, 0xB7, 0x32, 0x7A, 0xDB, 0xF5, 0xE5};
#if defined(_WIN32)
    EXPECT_TRUE(IMidiMapping::iid.equals(comBytes));
#else
    EXPECT_TRUE(IMidiMapping::iid.equals(wordBytes));
#endif
    EXPECT_TRUE(Uid::comOrder(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5).equals(comBytes));
}

// A host calls getMidiControllerAssignment through the fourth slot of the
// vtable, after FUnknown's three, with a 32-bit bus, 16-bit channel and
// controller, and the id by reference.
TEST(Kit, MidiMappingsOneMethodFollowsFUnknowns) {
    struct Mapping final : IMidiMapping {
        tresult VST3_API queryInterface(const TUID, void**) override { return kNoInterface; }
        uint32_t VST3_API addRef() override { return 1; }
        uint32_t VST3_API release() override { return 1; }
        tresult VST3_API getMidiControllerAssignment(int32_t bus, int16_t channel, CtrlNumber cc,
                                                     ParamID& id) override {
            id = static_cast<ParamID>(bus * 1000000 + channel * 1000 + cc);
            return kResultTrue;
        }
    } mapping;
    using Slot = tresult(VST3_API*)(void*, int32_t, int16_t, int16_t, ParamID*);
    void** vtable = *reinterpret_cast<void***>(&mapping);
    ParamID id = 0;
    EXPECT_EQ(reinterpret_cast<Slot>(vtable[3])(&mapping, 2, 15, 106, &id), kResultTrue);
    EXPECT_EQ(id, 2015106u);
    static_assert(sizeof(CtrlNumber) == 2);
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
