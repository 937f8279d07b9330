#include "params/Programs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ParamsCaseNames.h"

namespace corvane {
namespace {

// A store that keeps values as the effect does and records every write.
class RecordingStore : public ParameterStore {
public:
    RecordingStore() {
        for (int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
    }
    void setParameter(int32_t index, float value) override {
        writes.push_back(index);
        values[index] = storedValue(index, value);
    }
    float getParameter(int32_t index) const override { return values[index]; }

    std::array<float, kNumParams> values;
    std::vector<int32_t> writes;
};

constexpr float kInitValues[kNumParams] = {0.5f, 0.5f, 0.5f, 0, 0,    0, 1, 0, 0, 0, 0.5f, 0.5f, 0,
                                           1,    0.5f, 0,    1, 0,    0.5f, 0.5f, 0, 0, 0, 0, 0, 0.35f,
                                           0,    0,    0,    0, 0,    0, 1, 1, 0, 0, 0, 0.4f, 0.4f, 0,
                                           0,    0,    0.5f, 0, 0,    0, 0, 1, 0, 1};

TEST(OrvoProgram, NewRecordHoldsInitValues) {
    const OrvoProgram program;
    EXPECT_STREQ(program.name, "Init");
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(program.values[i], kInitValues[i]) << i;
}

TEST(OrvoProgram, NamesAreCutAt23Characters) {
    OrvoProgram program;
    program.setName("A name well beyond twenty-three characters");
    EXPECT_STREQ(program.name, "A name well beyond twen");
}

TEST(FactoryPrograms, NamesInBankOrder) {
    const char* const names[kNumFactoryPrograms] = {
        "Default", "1 4 Feedback", "1 4 Feedback LP", "1 4 Feedback->C", "1 4 Single", "1 4 Single LP",
        "1 4-1 8 Feedback->R", "1 6-1 12 Feedback", "1 4-1 8 X-talk", "1 8 Feedback", "1 8 Feedback BP",
        "1 8 Single", "3 16 Feedback ", "3 16 Feedback HP", "3 16 Single", "3 16-1 8 X-talk",
        "1 8-1 12 Feedback", "1 12 Feedback", "1 4 Bounce", "1 8 Bounce", "Synesthesia", "Doubler Rough",
        "Doubler Stereo", "Doubler Verb", "Mental Illness", "Flanger Light", "Spitsbergen", "Splasher",
        "Takeawalk", "Satori", "Gasherbrum Four", "Seti", "Hollow", "Sarawak", "South Pole", "Deja Vu",
        "Panner", "Shimoni Caves", "Hissteria", "Nanobot", "Dub Hit", "Claustrophoby", "Warm Slapback",
        "Wow Tape", "Loose And Lazy", "Dropper", "Transmitter", "Inertia", "Dylatation", "Rain Forest",
        "Helium", "Angry Birds", "Drum Filter", "Drunken Tape", "Haunted Playground", "Overload", "Psyched",
        "Pink Is Dotty", "Zephyralodeon", "Into The Sunset", "Piano Case"};
    for (int32_t n = 0; n < kNumFactoryPrograms; ++n) EXPECT_STREQ(factoryProgram(n).name, names[n]) << n;
}

struct GivenProgram {
    int32_t number;
    std::array<float, kNumParams> values;
};

class GivenFactoryProgram : public ::testing::TestWithParam<GivenProgram> {};

TEST_P(GivenFactoryProgram, HoldsItsValues) {
    const OrvoProgram program = factoryProgram(GetParam().number);
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_FLOAT_EQ(program.values[i], GetParam().values[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, GivenFactoryProgram,
    ::testing::Values(
        GivenProgram{1, {0.50625f, 0.5f, 0.31625f, 0.24f, 0.24f, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 1, 0.5f, 0, 1,
                         0, 0.5f, 0.5f, 0, 0, 0.5f, 0, 0, 0.35f, 1, 1, 0, 0, 3.0f / 13, 3.0f / 13, 0.5f, 0.5f,
                         0, 0, 0, 0.5f, 0.5f, 0, 0, 0.1f, 0.5f, 0, 0, 0, 0, 0, 0, 1}},
        GivenProgram{20, {0.51125f, 0.5f, 0.665f, 0.347917f, 0.347917f, 0.50875f, 0.49125f, 0, 0, 0,
                          0.188722f, 0.125417f, 0, 0.197083f, 0.525833f, 0, 0.5575f, 0.167917f, 0.5f,
                          0.782917f, 0, 0, 0.42625f, 0, 0.5f, 0.575f, 0, 0, 0.25f, 0.25f, 7.0f / 13,
                          7.0f / 13, 0, 0, 1, 0, 0, 0.046f, 0.046f, 0, 1, 0.41875f, 0.530833f, 0, 1, 0, 1, 1,
                          1, 1}},
        GivenProgram{36, {0.5f, 0.5f, 0.508f, 0, 0, 0, 1, 0, 0, 0.75f, 0.26f, 0.1385f, 0, 0.14f, 0.521f, 0,
                          0.6385f, 0.634429f, 0.5f, 0.8505f, 0, 0, 0.801f, 0.324444f, 1, 0.35f, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0.053f, 0.053f, 0, 0, 0.189f, 0.536f, 0, 0, 0, 1, 1, 0, 1}}),
    [](const auto& info) { return test::programCaseName(info.param.number); });

TEST(FactoryPrograms, ValuesLieOnTheParameterSteps) {
    for (int32_t n = 0; n < kNumFactoryPrograms; ++n) {
        const OrvoProgram program = factoryProgram(n);
        for (int32_t i = 0; i < kNumParams; ++i) {
            const float v = program.values[i];
            EXPECT_GE(v, 0.0f) << program.name << " " << kParameters[i].name;
            EXPECT_LE(v, 1.0f) << program.name << " " << kParameters[i].name;
            // Stepped values are written to six digits (0.324444 for 292/900).
            if (kParameters[i].kind != ParamKind::Continuous) {
                EXPECT_NEAR(appliedValue(i, v), v, 1e-6) << program.name << " " << kParameters[i].name;
            }
        }
    }
}

TEST(ProgramBank, BuiltWithDefaultFactoryAndInitRecords) {
    const ProgramBank bank;
    char text[kProgramNameSize] = "untouched";
    EXPECT_EQ(bank.current(), 0);
    ASSERT_TRUE(bank.nameIndexed(0, text));
    EXPECT_STREQ(text, "Default");
    ASSERT_TRUE(bank.nameIndexed(61, text));
    EXPECT_STREQ(text, "Init 62");
    ASSERT_TRUE(bank.nameIndexed(63, text));
    EXPECT_STREQ(text, "Init 64");
    std::strcpy(text, "untouched");
    EXPECT_FALSE(bank.nameIndexed(64, text));
    EXPECT_FALSE(bank.nameIndexed(-1, text));
    EXPECT_STREQ(text, "untouched");
}

TEST(ProgramBank, RenamingToInitShowsTheNumber) {
    ProgramBank bank;
    RecordingStore store;
    bank.select(5, store);
    bank.renameCurrent("Init");
    char text[kProgramNameSize];
    bank.currentName(text);
    EXPECT_STREQ(text, "Init 6");
    bank.renameCurrent("Twenty-four characters!!");
    bank.currentName(text);
    EXPECT_STREQ(text, "Twenty-four characters!");
}

std::vector<int32_t> range(int32_t first, int32_t last) {
    std::vector<int32_t> indices;
    for (int32_t i = first; i <= last; ++i) indices.push_back(i);
    return indices;
}

std::vector<int32_t> join(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ProgramBank, SelectWritesTimeModeLinesAsRangeThenTime) {
    ProgramBank bank;
    RecordingStore store;
    bank.select(21, store);  // both lines in time mode, LFO in Hz
    EXPECT_EQ(store.writes, join({range(0, 27), {kDlyLRange, kDlyLTime, kDlyRRange, kDlyRTime, kModLfoMode},
                                  range(39, 49)}));
}

TEST(ProgramBank, SelectWritesNoteModeLinesAsNumeratorThenDenominator) {
    ProgramBank bank;
    RecordingStore store;
    bank.select(20, store);  // time-mode lines, LFO in note mode
    EXPECT_EQ(store.writes, join({range(0, 27), {kDlyLRange, kDlyLTime, kDlyRRange, kDlyRTime},
                                  {kModLfoMode, kModLfoNum, kModLfoDen}, range(39, 49)}));
    store.writes.clear();
    bank.select(1, store);  // both lines in note mode
    EXPECT_EQ(store.writes,
              join({range(0, 27), {kDlyLNum, kDlyLDen, kDlyRNum, kDlyRDen, kModLfoMode}, range(39, 49)}));
}

TEST(ProgramBank, SelectKeepsLiveEditsOfTheProgramLeft) {
    ProgramBank bank;
    RecordingStore store;
    bank.select(1, store);
    store.setParameter(kMainMix, 0.9f);
    bank.select(2, store);
    EXPECT_FLOAT_EQ(store.getParameter(kMainMix), factoryProgram(2).values[kMainMix]);
    bank.select(1, store);
    EXPECT_FLOAT_EQ(store.getParameter(kMainMix), 0.9f);
}

TEST(ProgramBank, TimeModeLineKeepsItsNoteValue) {
    ProgramBank bank;
    RecordingStore store;
    store.setParameter(kDlyLNum, 0.75f);
    store.setParameter(kDlyLDen, 0.5f);
    bank.select(21, store);
    EXPECT_FLOAT_EQ(store.getParameter(kDlyLNum), 0.75f);
    EXPECT_FLOAT_EQ(store.getParameter(kDlyLDen), 0.5f);
}

TEST(ProgramBank, CopyTakesTheRecordWithoutUnstoredEdits) {
    ProgramBank bank;
    RecordingStore store;
    bank.select(3, store);
    store.setParameter(kMainMix, 0.9f);
    ASSERT_TRUE(bank.copyCurrentTo(62));
    EXPECT_STREQ(bank.program(62).name, "1 4 Feedback->C");
    EXPECT_EQ(bank.program(62).values, factoryProgram(3).values);
    EXPECT_FALSE(bank.copyCurrentTo(64));
    EXPECT_FALSE(bank.copyCurrentTo(-1));
}

TEST(ProgramBank, ReplaceSetsOneRecordAndWritesNothing) {
    ProgramBank bank;
    RecordingStore store;
    OrvoProgram record = factoryProgram(7);
    record.setName("Mine");
    record.values[kMainMix] = 0.125f;
    ASSERT_TRUE(bank.replace(62, record));
    EXPECT_TRUE(store.writes.empty());
    EXPECT_STREQ(bank.program(62).name, "Mine");
    EXPECT_EQ(bank.program(62).values, record.values);
    EXPECT_EQ(bank.program(63).values, OrvoProgram().values);
    EXPECT_FALSE(bank.replace(64, record));
    EXPECT_FALSE(bank.replace(-1, record));
}

TEST(ProgramBank, OutOfRangeSelectChangesNothing) {
    ProgramBank bank;
    RecordingStore store;
    bank.select(64, store);
    bank.select(-1, store);
    EXPECT_EQ(bank.current(), 0);
    EXPECT_TRUE(store.writes.empty());
}

}  // namespace
}  // namespace corvane
