// The state stream the host keeps in its project, and the program list.
#include <cmath>
#include <cstring>
#include <string>

#include "dx/DxPrograms.h"
#include "tests/dx/MediaParamsFixture.h"
#include "dx/StateStream.h"

namespace corvane::dx::test {
namespace {

void putWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}
void putPair(std::vector<uint8_t>& bytes, uint32_t index, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putWord(bytes, index);
    putWord(bytes, bits);
}
std::vector<uint8_t> header(const std::u16string& text = u"00000000000 ") {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | bytes[offset + i];
    return word;
}
float floatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    const uint32_t bits = wordAt(bytes, offset);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

class PersistenceTest : public MediaParamsTest {
protected:
    HRESULT load(const std::vector<uint8_t>& bytes) { return loadState(*params, bytes.data(), bytes.size()); }
    std::vector<float> all() {
        std::vector<float> values;
        for (DWORD i = 0; i < kNumMediaParams; ++i) values.push_back(get(i));
        return values;
    }
};

TEST_F(PersistenceTest, SavedStateIs444BytesWithAZeroVersionHeader) {
    EXPECT_EQ(kStateSize, 444u);
    params->SetParam(kMainMix, 0.8f);
    params->SetParam(kMeterLeft, 0.25f);
    const std::vector<uint8_t> bytes = saveState(*params);
    ASSERT_EQ(bytes.size(), 444u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24), header());
    EXPECT_EQ(wordAt(bytes, 24), 52u);
    for (uint32_t i = 0; i < 52; ++i) {
        EXPECT_EQ(wordAt(bytes, 28 + 8 * i), i);
        EXPECT_EQ(floatAt(bytes, 32 + 8 * i), get(i)) << i;
    }
    EXPECT_EQ(floatAt(bytes, 32 + 8 * kMainMix), 0.8f);
    EXPECT_EQ(floatAt(bytes, 32 + 8 * kMeterLeft), 0.25f);
}

TEST_F(PersistenceTest, SavedStateLoadsIntoANewObject) {
    params->SetParam(kDlyLFb, 0.6f);
    params->SetParam(kFltType, 2);
    params->SetParam(kMeterRight, 0.5f);
    params->SetParam(kDlyLink, 0);
    const std::vector<uint8_t> bytes = saveState(*params);
    Params other;
    EXPECT_EQ(loadState(*other.params, bytes.data(), bytes.size()), S_OK);
    for (DWORD i = 0; i < kNumMediaParams; ++i) EXPECT_EQ(other.get(i), get(i)) << i;
}

TEST_F(PersistenceTest, LinkedSaveCarriesTheLeftValuesForTheRightLine) {
    params->SetParam(kDlyLink, 1);
    params->SetParam(kDlyLTime, 0.3f);
    params->SetParam(kDlyRTime, 0.7f);
    const std::vector<uint8_t> bytes = saveState(*params);
    EXPECT_FLOAT_EQ(floatAt(bytes, 32 + 8 * kDlyRTime), 0.3f);
    Params other;
    ASSERT_EQ(loadState(*other.params, bytes.data(), bytes.size()), S_OK);
    other.params->SetParam(kDlyLink, 0);
    EXPECT_FLOAT_EQ(other.get(kDlyRTime), 0.3f);
}

TEST_F(PersistenceTest, CountsOtherThan52) {
    std::vector<uint8_t> none = header();
    putWord(none, 0);
    const std::vector<float> before = all();
    EXPECT_EQ(load(none), S_OK);
    EXPECT_EQ(all(), before);

    std::vector<uint8_t> sixty = header();
    putWord(sixty, 60);
    for (uint32_t i = 0; i < 60; ++i) putPair(sixty, i, 0.125f);
    EXPECT_EQ(load(sixty), S_OK);
    EXPECT_EQ(get(kMainIn), 0.125f);
    EXPECT_EQ(get(kMeterRight), 0.125f);
    EXPECT_EQ(get(kFltType), 0.0f);  // a whole step number: 0.125 rounds to 0
    EXPECT_EQ(get(kDlyLFbInv), 0.0f);

    std::vector<uint8_t> twice = header();
    putWord(twice, 2);
    putPair(twice, kMainMix, 0.2f);
    putPair(twice, kMainMix, 0.9f);
    EXPECT_EQ(load(twice), S_OK);
    EXPECT_EQ(get(kMainMix), 0.9f);  // the later pair wins
}

TEST_F(PersistenceTest, StreamThatFailsToLoadChangesNothing) {
    Params saved;
    for (DWORD i = 0; i < kNumParams; ++i) saved.params->SetParam(i, 1.0f);
    const std::vector<uint8_t> full = saveState(*saved.params);
    const std::vector<float> before = all();

    struct Case {
        std::vector<uint8_t> bytes;
        HRESULT expected;
    };
    std::vector<uint8_t> misheaded = header(u"00000000000x");
    misheaded.insert(misheaded.end(), full.begin() + 24, full.end());
    const Case cases[] = {
        {std::vector<uint8_t>(full.begin(), full.begin() + 100), E_FAIL},  // nine pairs and a half
        {std::vector<uint8_t>(full.begin(), full.begin() + 26), E_FAIL},   // no whole count
        {std::vector<uint8_t>(full.begin(), full.begin() + 10), E_FAIL},   // inside the header
        {{}, E_FAIL},
        {misheaded, VFW_E_INVALID_FILE_FORMAT},
        {header(u"12a"), VFW_E_INVALID_FILE_FORMAT},
        {header(u"--1 "), VFW_E_INVALID_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.bytes), c.expected) << c.bytes.size();
        EXPECT_EQ(all(), before) << c.bytes.size();
    }
}

TEST_F(PersistenceTest, HeadersEndAtAnyBlankOrZero) {
    const std::u16string texts[] = {u"0 ", u"-12\t", u"7\n", u"\r", std::u16string(u"42\0", 3), u"000000000000000000009 "};
    for (const std::u16string& text : texts) {
        std::vector<uint8_t> bytes = header(text);
        putWord(bytes, 1);
        putPair(bytes, kMainOut, 0.75f);
        EXPECT_EQ(load(bytes), S_OK) << bytes.size();
        EXPECT_EQ(get(kMainOut), 0.75f);
        params->SetParam(kMainOut, 0.5f);
    }
}

// Fails the write that would pass a given byte count.
class FailingSink : public ByteSink {
public:
    FailingSink(size_t limit, HRESULT failure) : limit_(limit), failure_(failure) {}
    HRESULT write(const void*, ULONG size, ULONG* written) override {
        if (total_ + size > limit_) {
            *written = 0;
            return failure_;
        }
        total_ += size;
        *written = size;
        return S_OK;
    }

private:
    size_t limit_, total_ = 0;
    HRESULT failure_;
};

TEST_F(PersistenceTest, FailedWritesAreReported) {
    const HRESULT kFull = static_cast<HRESULT>(0x80030070u);  // a disk-full error
    FailingSink early(10, kFull);
    EXPECT_EQ(writeVersionHeader(early), kFull);
    FailingSink later(200, kFull);
    EXPECT_EQ(persistSave(params, later), E_FAIL);
    FailingSink shortWrite(200, S_FALSE);
    EXPECT_EQ(persistSave(params, shortWrite), E_FAIL);
    FailingSink enough(420, kFull);
    EXPECT_EQ(persistSave(params, enough), S_OK);
}

std::string nameOf(int32_t number, int32_t characters = 64) {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), static_cast<WCHAR>('#'));
    EXPECT_EQ(programName(number, buffer, characters), S_OK);
    std::string name;
    for (int32_t i = 0; i < characters && buffer[i] != 0; ++i) name += static_cast<char>(buffer[i]);
    return name;
}

TEST(DxProgramList, ListsTheFactoryProgramsByNumberedName) {
    int32_t count = 0;
    ASSERT_EQ(programCount(&count), S_OK);
    EXPECT_EQ(count, 61);
    EXPECT_EQ(programCount(nullptr), E_POINTER);
    EXPECT_EQ(nameOf(0), "[00] Default");
    EXPECT_EQ(nameOf(1), "[01] 1 4 Feedback");
    EXPECT_EQ(nameOf(12), "[12] 3 16 Feedback");  // without the factory name's trailing blank
    EXPECT_EQ(nameOf(60), "[60] Piano Case");
    EXPECT_EQ(nameOf(36, 5), "[36]");  // cut to the buffer, terminated
    WCHAR buffer[8];
    EXPECT_EQ(programName(61, buffer, 8), E_INVALIDARG);
    EXPECT_EQ(programName(-1, buffer, 8), E_INVALIDARG);
    EXPECT_EQ(programName(3, nullptr, 8), E_POINTER);
}

struct ProgramValue {
    int32_t program;
    int32_t index;
    float published;
};

TEST(DxProgramList, SteppedValuesBecomeStepNumbers) {
    const ProgramValue cases[] = {
        {1, kDlyLDen, 3},     {1, kDlyLRange, 1},     {1, kDlyLTime, 0.5f}, {1, kMainIn, 0.50625f},
        {1, kDlyLMode, 1},    {20, kDlyLNum, 1},      {20, kDlyRDen, 7},    {20, kFltMode, 1},
        {20, kRvbType, 1},    {20, kModLfoMode, 1},   {36, kModLfoWave, 3}, {36, kFltMode, 2},
        {36, kModEnvSpeed, 0.324444f}, {36, kFltCutoff, 0.6385f}, {36, kDlyLRange, 0}, {0, kDlyLRange, 2},
    };
    for (const ProgramValue& c : cases) EXPECT_FLOAT_EQ(dxProgram(c.program).values[c.index], c.published)
        << c.program << " " << c.index;
}

TEST(DxProgramList, EveryValueIsOneTheParameterCanTake) {
    for (int32_t n = 0; n < kNumFactoryPrograms; ++n) {
        for (int32_t i = 0; i < kNumParams; ++i) {
            const MP_PARAMINFO& info = paramInfo(i);
            const float v = dxProgram(n).values[i];
            EXPECT_TRUE(v >= info.mpdMinValue && v <= info.mpdMaxValue) << n << " " << i << " " << v;
            if (info.mpType != MPT_FLOAT) {
                EXPECT_EQ(v, std::floor(v)) << n << " " << i;
            }
        }
    }
}

TEST_F(PersistenceTest, SelectingProgramZeroRestoresTheStartState) {
    const std::vector<float> start = all();
    ASSERT_EQ(selectProgram(*params, 20), S_OK);
    EXPECT_EQ(get(kDlyLDen), 7.0f);
    params->SetParam(kMeterLeft, 0.4f);
    ASSERT_EQ(selectProgram(*params, 0), S_OK);
    std::vector<float> now = all();
    EXPECT_EQ(now[kMeterLeft], 0.4f);  // the meters are not touched
    now[kMeterLeft] = 0.0f;
    EXPECT_EQ(now, start);
    EXPECT_EQ(selectProgram(*params, -1), E_INVALIDARG);
    EXPECT_EQ(selectProgram(*params, 61), E_INVALIDARG);
}

TEST_F(PersistenceTest, SelectedValuesHoldUntilTheEnvelopeTakesOver) {
    add(kMainMix, {segment(1, 2, 0, 1)});
    at(1.2);
    ASSERT_EQ(selectProgram(*params, 1), S_OK);
    EXPECT_EQ(get(kMainMix), dxProgram(1).values[kMainMix]);
    at(1.5);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.5f);
}

}  // namespace
}  // namespace corvane::dx::test
