// The media-parameter object as hosts and the editor reach it: the
// published table, conversions, the linked reading, texts, the capture
// protocol and the COM identity.
#include <cstring>
#include <string>

#include "tests/dx/MediaParamsFixture.h"

namespace corvane::dx::test {
namespace {

// The table hosts read: kind ('f' float, 'b' bool, 'i' integer), largest
// value and start value of each of the 50 parameters.
constexpr char kKinds[] = "fffffffbbiffbffiffffbbffifbbiiiiiibiiffbbffbbbbbbb";
constexpr float kMax[kNumParams] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 2,  1,  1, 1, 1, 1, 1, 1, 1, 2,
                                    1, 1, 1, 4, 4, 13, 13, 2, 2, 1, 4, 13, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr float kNeutral[kNumParams] = {0.5f, 0.5f, 0.5f, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 1, 0.5f, 0, 1,
                                        0,    0.5f, 0.5f, 0, 0, 0, 0, 0, 0.35f, 0, 0, 0, 0, 0, 0, 2, 2,
                                        0,    0,    0,    0.4f, 0.4f, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 1};

std::u16string text(const WCHAR* t) { return std::u16string(reinterpret_cast<const char16_t*>(t)); }

TEST_F(MediaParamsTest, PublishedTableMatchesTheParameters) {
    DWORD count = 0;
    ASSERT_EQ(params->GetParamCount(&count), S_OK);
    EXPECT_EQ(count, 50u);
    for (DWORD i = 0; i < kNumParams; ++i) {
        MP_PARAMINFO info;
        ASSERT_EQ(params->GetParamInfo(i, &info), S_OK);
        const MP_TYPE kind = kKinds[i] == 'f' ? MPT_FLOAT : kKinds[i] == 'b' ? MPT_BOOL : MPT_INT;
        EXPECT_EQ(info.mpType, kind) << i;
        EXPECT_EQ(info.mopCaps, 0xFu) << i;
        EXPECT_EQ(info.mpdMinValue, 0.0f) << i;
        EXPECT_EQ(info.mpdMaxValue, kMax[i]) << i;
        EXPECT_EQ(info.mpdNeutralValue, kNeutral[i]) << i;
        EXPECT_EQ(get(i), kNeutral[i]) << i;  // a new object starts at the neutral values
        std::u16string name(kParameters[i].name, kParameters[i].name + std::strlen(kParameters[i].name));
        EXPECT_EQ(text(info.szLabel), name) << i;
        EXPECT_EQ(text(info.szUnitText), i == kTempo ? u"BPM" : u"") << i;
    }
}

TEST_F(MediaParamsTest, MeterSlotsAreHiddenButReadAndWritten) {
    MP_PARAMINFO info;
    WCHAR* t = nullptr;
    EXPECT_EQ(params->GetParamInfo(kMeterLeft, &info), E_INVALIDARG);
    EXPECT_EQ(params->GetParamText(kMeterLeft, &t), E_INVALIDARG);
    EXPECT_EQ(get(kMeterRight), 0.0f);
    EXPECT_EQ(params->SetParam(kMeterRight, 0.8f), S_OK);
    EXPECT_EQ(get(kMeterRight), 0.8f);
    float values[kNumMediaParams];
    params->currentValues(values);
    EXPECT_EQ(values[kMeterRight], 0.8f);
}

// What a run hands to the engine: step numbers as their share of the steps,
// everything else as published, and the meters apart.
TEST_F(MediaParamsTest, RunValuesAreNormalised) {
    float normalised[kNumParams];
    float meters[2] = {-1.0f, -1.0f};
    params->runValues(normalised, meters);
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(normalised[i], kParameters[i].defaultValue) << i;
    EXPECT_EQ(meters[0], 0.0f);
    EXPECT_EQ(meters[1], 0.0f);

    const struct {
        int32_t index;
        float published, normalised;
    } cases[] = {{kFltType, 2, 1.0f},
                 {kModLfoWave, 3, 0.75f},
                 {kDlyLDen, 13, 1.0f},
                 {kDlyRRange, 1, 0.5f},
                 {kDlyLTime, 0.4567f, 0.4567f},
                 {kModEnvSpeed, 0.25f, 0.25f},
                 {kFltOn, 1, 1.0f},
                 {kMainMix, 0.3f, 0.3f}};
    for (const auto& c : cases) ASSERT_EQ(params->SetParam(c.index, c.published), S_OK);
    ASSERT_EQ(params->SetParam(kMeterRight, 0.6f), S_OK);
    params->runValues(normalised, meters);
    for (const auto& c : cases) EXPECT_EQ(normalised[c.index], c.normalised) << kParameters[c.index].name;
    EXPECT_EQ(meters[1], 0.6f);
}

TEST_F(MediaParamsTest, RefusesIndicesAndNullPointers) {
    MP_DATA value;
    MP_PARAMINFO info;
    MP_ENVELOPE_SEGMENT s = segment(0, 1, 0, 1);
    EXPECT_EQ(params->GetParam(52, &value), E_INVALIDARG);
    EXPECT_EQ(params->GetParam(0, nullptr), E_POINTER);
    EXPECT_EQ(params->SetParam(52, 0.5f), E_INVALIDARG);
    EXPECT_EQ(params->GetParamCount(nullptr), E_POINTER);
    EXPECT_EQ(params->GetParamInfo(0, nullptr), E_POINTER);
    EXPECT_EQ(params->GetParamInfo(50, &info), E_INVALIDARG);
    EXPECT_EQ(params->GetParamText(0, nullptr), E_POINTER);
    EXPECT_EQ(params->AddEnvelope(kMeterLeft, 1, &s), E_INVALIDARG);
    EXPECT_EQ(params->AddEnvelope(0, 1, nullptr), E_POINTER);
    EXPECT_EQ(params->AddEnvelope(0, 0, nullptr), S_OK);
    EXPECT_EQ(params->FlushEnvelope(kMeterLeft, 0, 1), E_INVALIDARG);
    EXPECT_EQ(params->FlushEnvelope(0, 2, 1), E_INVALIDARG);
}

struct Written {
    DWORD index;
    float value;
    float stored;
};

TEST_F(MediaParamsTest, SetParamConvertsToTheParametersKind) {
    const Written cases[] = {
        {kModLfoWave, 2.4f, 2.0f}, {kModLfoWave, 2.5f, 3.0f}, {kDlyLDen, 12.6f, 13.0f},  // whole step numbers
        {kDlyLFbInv, 0.49f, 0.0f}, {kDlyLFbInv, 0.5f, 1.0f},  {kRvbType, 0.7f, 1.0f},    // switches
        {kMainMix, 0.7f, 0.7f},    {kMainIn, 1.5f, 1.5f},     {kDlyLTime, 0.1234f, 0.1234f},  // not clamped
        {kModLfoWave, 7.0f, 7.0f},
    };
    for (const Written& c : cases) {
        ASSERT_EQ(params->SetParam(c.index, c.value), S_OK);
        EXPECT_EQ(get(c.index), c.stored) << c.index << " " << c.value;
    }
}

struct LinkedCase {
    float link;
    DWORD asked;
    float expected;
};

TEST_F(MediaParamsTest, LinkedDelaysReadTheLeftValues) {
    params->SetParam(kDlyLFb, 0.7f);
    params->SetParam(kDlyRFb, 0.2f);
    params->SetParam(kDlyLFbPan, 0.25f);
    params->SetParam(kDlyRFbPan, 0.9f);
    params->SetParam(kDlyLTime, 0.3f);
    params->SetParam(kDlyRTime, 0.6f);
    const LinkedCase cases[] = {
        {1, kDlyRFb, 0.7f},    {0, kDlyRFb, 0.2f},    {1, kDlyRFbPan, 0.75f}, {0, kDlyRFbPan, 0.9f},
        {1, kDlyRTime, 0.3f},  {0, kDlyRTime, 0.6f},  {1, kDlyLFb, 0.7f},     {1, kDlyLFbPan, 0.25f},
    };
    for (const LinkedCase& c : cases) {
        params->SetParam(kDlyLink, c.link);
        EXPECT_FLOAT_EQ(get(c.asked), c.expected) << c.link << " " << c.asked;
    }
    float values[kNumMediaParams];
    params->SetParam(kDlyLink, 1);
    params->currentValues(values);
    EXPECT_EQ(values[kDlyRFb], 0.2f);  // the engine reads each line's own value
}

TEST_F(MediaParamsTest, ParamTextIsLabelUnitAndAClosingZero) {
    struct Case {
        DWORD index;
        std::u16string expected;
    };
    const Case cases[] = {{kTempo, std::u16string(u"Tempo\0BPM\0", 10)},
                          {kMainIn, std::u16string(u"Main In\0\0", 9)},
                          {kModLfoOffset, std::u16string(u"Mod LfoOffset\0\0", 15)}};
    for (const Case& c : cases) {
        WCHAR* t = nullptr;
        ASSERT_EQ(params->GetParamText(c.index, &t), S_OK);
        const std::u16string got(reinterpret_cast<const char16_t*>(t), c.expected.size() + 1);
        EXPECT_EQ(got, c.expected + u'\0') << c.index;
        CoTaskMemFree(t);
    }
}

TEST_F(MediaParamsTest, TimeIsKeptIn100NanosecondUnitsOnly) {
    constexpr GUID kOther{0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    GUID format{};
    DWORD count = 0;
    MP_TIMEDATA data = 77;
    EXPECT_EQ(params->SetTimeFormat(kGuidTimeReference, 0), S_OK);
    EXPECT_EQ(params->SetTimeFormat(kOther, 0), E_INVALIDARG);
    EXPECT_EQ(params->GetNumTimeFormats(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(params->GetSupportedTimeFormat(1, &format), E_INVALIDARG);
    EXPECT_EQ(params->GetSupportedTimeFormat(0, nullptr), E_POINTER);
    EXPECT_EQ(params->GetSupportedTimeFormat(0, &format), S_OK);
    EXPECT_TRUE(format == kGuidTimeReference);
    format = kOther;
    EXPECT_EQ(params->GetCurrentTimeFormat(&format, &data), S_OK);
    EXPECT_TRUE(format == kGuidTimeReference);
    EXPECT_EQ(data, 77u);
    EXPECT_EQ(params->GetCurrentTimeFormat(nullptr, &data), E_POINTER);
}

// Hosts call through the interface's slots in the platform's order.
TEST_F(MediaParamsTest, HostsReachTheMethodsByTheirSlots) {
    IMediaParams* iface = params;
    void** slots = *reinterpret_cast<void***>(iface);
    using SetSlot = HRESULT(STDMETHODCALLTYPE*)(IMediaParams*, DWORD, MP_DATA);
    using GetSlot = HRESULT(STDMETHODCALLTYPE*)(IMediaParams*, DWORD, MP_DATA*);
    ASSERT_EQ(reinterpret_cast<SetSlot>(slots[4])(iface, kMainMix, 0.25f), S_OK);
    MP_DATA value = 0;
    ASSERT_EQ(reinterpret_cast<GetSlot>(slots[3])(iface, kMainMix, &value), S_OK);
    EXPECT_EQ(value, 0.25f);

    IMediaParamInfo* info = params;
    using CountSlot = HRESULT(STDMETHODCALLTYPE*)(IMediaParamInfo*, DWORD*);
    DWORD count = 0;
    ASSERT_EQ(reinterpret_cast<CountSlot>((*reinterpret_cast<void***>(info))[3])(info, &count), S_OK);
    EXPECT_EQ(count, 50u);
}

// A controlling unknown that records what reaches it.
class RecordingOuter : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        asked = iid;
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
    IID asked{};
    ULONG count = 1;
};

TEST(MediaParamsIdentity, AsPartOfTheFilterEveryCallGoesToTheFilter) {
    RecordingOuter filter;
    auto* params = new MediaParams(&filter);
    params->NonDelegatingAddRef();
    IMediaParams* automation = nullptr;
    ASSERT_EQ(params->NonDelegatingQueryInterface(kIidMediaParams, reinterpret_cast<void**>(&automation)), S_OK);
    EXPECT_EQ(filter.count, 2u);  // the reference handed out is the filter's

    constexpr IID kIidBaseFilter{0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
    void* object = nullptr;
    EXPECT_EQ(automation->QueryInterface(kIidBaseFilter, &object), E_NOINTERFACE);
    EXPECT_TRUE(filter.asked == kIidBaseFilter);
    automation->Release();
    EXPECT_EQ(filter.count, 1u);
    params->NonDelegatingRelease();
}

TEST(MediaParamsIdentity, StandingAloneItAnswersItsFourInterfaces) {
    auto* params = new MediaParams(nullptr);
    params->NonDelegatingAddRef();
    for (const IID& iid : {kIidMediaParams, kIidMediaParamInfo, kIidParamCaptureRegistration, kIidParamCaptureCallback}) {
        IUnknown* iface = nullptr;
        ASSERT_EQ(params->NonDelegatingQueryInterface(iid, reinterpret_cast<void**>(&iface)), S_OK);
        IUnknown* identity = nullptr;
        ASSERT_EQ(iface->QueryInterface(kIidUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, params->innerUnknown());
        identity->Release();
        iface->Release();
    }
    EXPECT_EQ(params->NonDelegatingRelease(), 0u);
}

// The host's side of the capture protocol.
class HostCallback : public IParamCaptureCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
    HRESULT STDMETHODCALLTYPE BeginCapture(DWORD n, DWORD* indices) override { return note('b', n, indices); }
    HRESULT STDMETHODCALLTYPE ValuesChanged(DWORD n, DWORD* indices, MP_DATA*) override {
        return note('v', n, indices);
    }
    HRESULT STDMETHODCALLTYPE EndCapture(DWORD n, DWORD* indices) override { return note('e', n, indices); }

    HRESULT note(char what, DWORD n, DWORD* indices) {
        calls += what;
        for (DWORD i = 0; i < n; ++i) calls += std::to_string(indices[i]);
        return S_FALSE;
    }
    ULONG count = 1;
    std::string calls;
};

TEST_F(MediaParamsTest, CaptureWinsOverTheSegmentsUntilItEnds) {
    add(kDlyLTime, {segment(0, 1, 0, 1)});
    DWORD index = kDlyLTime;
    MP_DATA value = 0.3f;
    ASSERT_EQ(params->BeginCapture(1, &index), S_OK);
    ASSERT_EQ(params->ValuesChanged(1, &index, &value), S_OK);
    at(0.5);
    float values[kNumMediaParams];
    params->currentValues(values);
    EXPECT_EQ(values[kDlyLTime], 0.3f);
    ASSERT_EQ(params->EndCapture(1, &index), S_OK);
    at(0.6);  // the segments lead again
    EXPECT_FLOAT_EQ(get(kDlyLTime), 0.6f);
}

TEST_F(MediaParamsTest, CaptureBeginningWhileSegmentsLeadKeepsTheirValue) {
    add(kMainMix, {segment(0, 1, 0, 1)});
    at(0.3);
    DWORD index = kMainMix;
    params->BeginCapture(1, &index);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.3f);  // not the start value 0.5 the envelope held before
    at(0.8);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.3f);
    params->EndCapture(1, &index);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.8f);
}

TEST_F(MediaParamsTest, CaptureCallsReachTheRegisteredHost) {
    HostCallback host;
    DWORD indices[] = {kMainIn, kMainMix, 60};
    MP_DATA values[] = {0.25f, 0.75f, 0.5f};
    EXPECT_EQ(params->BeginCapture(3, indices), S_OK);  // no host yet: applied, nothing passed on
    ASSERT_EQ(params->SetCaptureCallback(&host), S_OK);
    EXPECT_EQ(host.count, 2u);

    EXPECT_EQ(params->BeginCapture(3, indices), S_FALSE);  // index 60 is passed on, not applied
    EXPECT_EQ(params->ValuesChanged(2, indices, values), S_FALSE);
    EXPECT_EQ(params->ValuesChanged(3, indices, values), E_INVALIDARG);  // stops at 60, host not called
    EXPECT_EQ(params->EndCapture(2, indices), S_FALSE);
    EXPECT_EQ(host.calls, "b0260v02e02");
    EXPECT_EQ(get(kMainIn), 0.25f);
    EXPECT_EQ(get(kMainMix), 0.75f);
    EXPECT_EQ(params->BeginCapture(1, nullptr), E_POINTER);

    HostCallback next;
    ASSERT_EQ(params->SetCaptureCallback(&next), S_OK);
    EXPECT_EQ(host.count, 1u);
    EXPECT_EQ(next.count, 2u);
    ASSERT_EQ(params->SetCaptureCallback(nullptr), S_OK);
    EXPECT_EQ(next.count, 1u);
}

TEST(MediaParamsIdentity, DestructionReleasesTheHostsCallback) {
    HostCallback host;
    auto* params = new MediaParams(nullptr);
    params->NonDelegatingAddRef();
    params->SetCaptureCallback(&host);
    params->NonDelegatingRelease();
    EXPECT_EQ(host.count, 1u);
}

}  // namespace
}  // namespace corvane::dx::test
