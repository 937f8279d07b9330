// State through the component's and the controller's streams: what one
// instance saves another restores, and a stream that is not a state of
// this format changes nothing.
#include <cmath>
#include <limits>

#include "tests/vst3/LoadedVst3.h"
#include "params/Parameters.h"
#include "vst3/StateFormat.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

constexpr ParamID kProgramParam = kNumParams;

// Where two states first differ, as program and value; "" if they do not.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    constexpr size_t kRecord = kProgramNameSize + 4 * kNumParams;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (i < 8) return "header byte " + std::to_string(i);
        const size_t program = (i - 8) / kRecord, within = (i - 8) % kRecord;
        if (within < kProgramNameSize) return "name of program " + std::to_string(program);
        const size_t value = (within - kProgramNameSize) / 4, at = 8 + program * kRecord + kProgramNameSize + 4 * value;
        float x, y;
        std::memcpy(&x, &a[at], 4);
        std::memcpy(&y, &b[at], 4);
        return "program " + std::to_string(program) + " value " + std::to_string(value) + ": " + std::to_string(x) +
               " and " + std::to_string(y);
    }
    return "";
}

class State : public LoadedVst3 {
protected:
    // Program 20 with edits live, and program 5 edited and left.
    std::vector<uint8_t> editedState() {
        activate();
        EXPECT_EQ(controller->setParamNormalized(kProgramParam, 5 / 63.0), kResultOk);
        process({{kMainMix, 0.9}, {kFltCutoff, 0.25}});
        EXPECT_EQ(controller->setParamNormalized(kProgramParam, 20 / 63.0), kResultOk);
        process({{kDlyLFb, 0.6}, {kRvbAmt, 0.1}});
        EXPECT_EQ(component->setActive(0), kResultOk);
        return componentState();
    }

    void process(std::initializer_list<std::pair<ParamID, double>> changes) {
        Block block(32);
        for (const auto& [id, value] : changes) block.changes.add(id, 0, value);
        EXPECT_EQ(processor->process(block.data), kResultOk);
    }
};

TEST_F(State, SavedIsRestoredInAnotherInstance) {
    const std::vector<uint8_t> saved = editedState();
    ASSERT_EQ(saved.size(), kComponentStateSize);
    std::vector<double> shown;
    for (int32_t i = 0; i <= kNumParams; ++i) shown.push_back(controller->getParamNormalized(i));
    close();
    ASSERT_NO_FATAL_FAILURE(open());
    RecordingHandler handler;
    controller->setComponentHandler(&handler);

    MemoryStream stream(saved);
    ASSERT_EQ(component->setState(&stream), kResultOk);
    MemoryStream again(saved);
    ASSERT_EQ(controller->setComponentState(&again), kResultOk);
    // The engine derives some values in its blocks, as it did before saving.
    activate();
    process({});
    ASSERT_EQ(component->setActive(0), kResultOk);
    EXPECT_EQ(firstDifference(componentState(), saved), "");
    for (int32_t i = 0; i <= kNumParams; ++i) EXPECT_EQ(controller->getParamNormalized(i), shown[i]) << i;
    EXPECT_TRUE(handler.calls.empty());

    // The edits to the program left behind come back when it is selected.
    ASSERT_EQ(controller->setParamNormalized(kProgramParam, 5 / 63.0), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kMainMix), 0.9f);
    EXPECT_EQ(controller->getParamNormalized(kFltCutoff), 0.25f);
    controller->setComponentHandler(nullptr);
}

TEST_F(State, ControllerStateIsItsVersion) {
    MemoryStream stream;
    ASSERT_EQ(controller->getState(&stream), kResultOk);
    EXPECT_EQ(stream.bytes, encodeControllerState());
    stream.position = 0;
    EXPECT_EQ(controller->setState(&stream), kResultOk);
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0, 0}, std::vector<uint8_t>{2, 0, 0, 0},
          std::vector<uint8_t>{1, 0, 0, 0, 0}}) {
        MemoryStream badStream(bad);
        EXPECT_EQ(controller->setState(&badStream), kResultFalse) << bad.size() << " bytes";
    }
    EXPECT_EQ(controller->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(controller->getState(nullptr), kInvalidArgument);
}

struct BadStream {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
};

class BadStreams : public State, public ::testing::WithParamInterface<BadStream> {};

void putFloat(std::vector<uint8_t>& bytes, size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }

// Where value i of program p lies.
size_t valueAt(int32_t p, int32_t i) {
    return 8 + static_cast<size_t>(p) * (kProgramNameSize + 4 * kNumParams) + kProgramNameSize + 4u * i;
}

TEST_P(BadStreams, ChangeNothing) {
    std::vector<uint8_t> bytes = editedState();
    GetParam().spoil(bytes);
    close();
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<uint8_t> before = componentState();
    std::vector<double> shown;
    for (int32_t i = 0; i <= kNumParams; ++i) shown.push_back(controller->getParamNormalized(i));

    MemoryStream stream(bytes);
    EXPECT_EQ(component->setState(&stream), kResultFalse);
    MemoryStream again(bytes);
    EXPECT_EQ(controller->setComponentState(&again), kResultFalse);
    EXPECT_EQ(firstDifference(componentState(), before), "");
    for (int32_t i = 0; i <= kNumParams; ++i) EXPECT_EQ(controller->getParamNormalized(i), shown[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Component, BadStreams,
    ::testing::Values(BadStream{"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
                      BadStream{"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
                      BadStream{"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }},
                      BadStream{"twice as long", [](std::vector<uint8_t>& b) { b.insert(b.end(), b.begin(), b.end()); }},
                      BadStream{"other version", [](std::vector<uint8_t>& b) { b[0] = 2; }},
                      BadStream{"program 64", [](std::vector<uint8_t>& b) { b[4] = 64; }},
                      BadStream{"negative program", [](std::vector<uint8_t>& b) { b[7] = 0xFF; }},
                      BadStream{"name unterminated",
                                [](std::vector<uint8_t>& b) { std::memset(b.data() + 8, 'x', kProgramNameSize); }},
                      BadStream{"value nan",
                                [](std::vector<uint8_t>& b) {
                                    putFloat(b, valueAt(63, 49), std::numeric_limits<float>::quiet_NaN());
                                }},
                      BadStream{"value above one", [](std::vector<uint8_t>& b) { putFloat(b, valueAt(3, 7), 1.5f); }}),
    [](const ::testing::TestParamInfo<BadStream>& info) { return caseName(info.param.name); });

// A host stream that fails its reads or writes.
class FailingStream : public MemoryStream {
public:
    tresult VST3_API read(void*, int32_t, int32_t* n) override {
        if (n) *n = 0;
        return kInternalError;
    }
    tresult VST3_API write(void*, int32_t, int32_t* n) override {
        if (n) *n = 0;
        return kInternalError;
    }
};

TEST_F(State, StreamsThatFailOrAreMissingAreRefused) {
    FailingStream failing;
    EXPECT_EQ(component->setState(&failing), kResultFalse);
    EXPECT_EQ(component->getState(&failing), kResultFalse);
    EXPECT_EQ(controller->getState(&failing), kResultFalse);
    EXPECT_EQ(component->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(component->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(controller->setComponentState(nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace corvane::test
