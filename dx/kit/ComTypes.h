// The COM types the filter, its media parameters and the programs use. On
// Windows they come from the system headers; elsewhere the same types and
// interfaces are declared here with the same sizes and slot order, so that
// everything above this layer builds and is tested on any platform.
//
// IMediaParams is declared here on every platform: mingw-w64's medparam.h
// puts AddEnvelope and FlushEnvelope before GetParam and SetParam, while
// hosts call them in the order GetParam, SetParam, AddEnvelope,
// FlushEnvelope, SetTimeFormat. That header is kept out (its guard is set).
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32

#include <windows.h>
#include <objbase.h>
#include <unknwn.h>
#include <strmif.h>
#include <vfwmsgs.h>
#define __medparam_h__

#else

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using LONGLONG = int64_t;
using HRESULT = int32_t;
using WCHAR = char16_t;  // UTF-16 code unit, as on Windows
using REFERENCE_TIME = LONGLONG;  // 100-nanosecond units

#define STDMETHODCALLTYPE

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(REFGUID a, REFGUID b) { return !(a == b); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
constexpr HRESULT VFW_S_NO_STOP_TIME = 0x00040270;
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022Au);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022Fu);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025Fu);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

// Task memory, handed to callers that free it with CoTaskMemFree.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

#endif

// DirectX media parameters.
using MP_DATA = float;
using MP_CAPS = DWORD;
using MP_FLAGS = DWORD;
using MP_TIMEDATA = DWORD;

enum MP_TYPE : int32_t { MPT_INT = 0, MPT_FLOAT = 1, MPT_BOOL = 2, MPT_ENUM = 3, MPT_MAX = 4 };

enum MP_CURVE_TYPE : int32_t {
    MP_CURVE_JUMP = 0x1,
    MP_CURVE_LINEAR = 0x2,
    MP_CURVE_SQUARE = 0x4,
    MP_CURVE_INVSQUARE = 0x8,
    MP_CURVE_SINE = 0x10
};

constexpr MP_CAPS MP_CAPS_CURVE_JUMP = MP_CURVE_JUMP;
constexpr MP_CAPS MP_CAPS_CURVE_LINEAR = MP_CURVE_LINEAR;
constexpr MP_CAPS MP_CAPS_CURVE_SQUARE = MP_CURVE_SQUARE;
constexpr MP_CAPS MP_CAPS_CURVE_INVSQUARE = MP_CURVE_INVSQUARE;
constexpr MP_CAPS MP_CAPS_CURVE_SINE = MP_CURVE_SINE;

struct MP_PARAMINFO {
    MP_TYPE mpType;
    MP_CAPS mopCaps;
    MP_DATA mpdMinValue;
    MP_DATA mpdMaxValue;
    MP_DATA mpdNeutralValue;
    WCHAR szUnitText[32];
    WCHAR szLabel[32];
};

struct MP_ENVELOPE_SEGMENT {
    REFERENCE_TIME rtStart;
    REFERENCE_TIME rtEnd;
    MP_DATA valStart;
    MP_DATA valEnd;
    MP_CURVE_TYPE iCurve;
    MP_FLAGS flags;
};

static_assert(sizeof(MP_PARAMINFO) == 148, "the record hosts copy");
static_assert(sizeof(MP_ENVELOPE_SEGMENT) == 32, "the segment hosts send");
static_assert(sizeof(GUID) == 16 && sizeof(WCHAR) == 2 && sizeof(BOOL) == 4, "COM sizes");

struct IMediaParams : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParam(DWORD index, MP_DATA* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetParam(DWORD index, MP_DATA value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddEnvelope(DWORD index, DWORD count, MP_ENVELOPE_SEGMENT* segments) = 0;
    virtual HRESULT STDMETHODCALLTYPE FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTimeFormat(GUID format, MP_TIMEDATA data) = 0;
};

struct IMediaParamInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParamCount(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParamInfo(DWORD index, MP_PARAMINFO* info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParamText(DWORD index, WCHAR** text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumTimeFormats(DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSupportedTimeFormat(DWORD index, GUID* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentTimeFormat(GUID* format, MP_TIMEDATA* data) = 0;
};

// Interfaces the DirectX plug-in host defines; only their identities and
// slots are fixed, the method names are ours.

// Answered by the filter: the factory programs.
struct IProgramList : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProgramCount(int32_t* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProgramName(int32_t index, WCHAR* buffer, int32_t characters) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectProgram(int32_t index) = 0;
};

// Called by an editor while the user drags a control, so that the host
// records the movement as automation.
struct IParamCaptureCallback : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE BeginCapture(DWORD count, DWORD* indices) = 0;
    virtual HRESULT STDMETHODCALLTYPE ValuesChanged(DWORD count, DWORD* indices, MP_DATA* values) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndCapture(DWORD count, DWORD* indices) = 0;
};

// The host hands the media-parameter object its own capture callback.
struct IParamCaptureRegistration : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetCaptureCallback(IParamCaptureCallback* callback) = 0;
};

// Asked of media samples: the buffer stands for silence not written yet.
struct ISampleSilenceMark : IUnknown {
    virtual BOOL STDMETHODCALLTYPE GetSilenceMark() = 0;
    virtual void STDMETHODCALLTYPE SetSilenceMark(BOOL silent) = 0;
};

namespace corvane::dx {

constexpr IID kIidUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIidMediaParams{0x6D6CBB61, 0xA223, 0x44AA, {0x84, 0x2F, 0xA2, 0xF0, 0x67, 0x50, 0xBE, 0x6E}};
constexpr IID kIidMediaParamInfo{0x6D6CBB60, 0xA223, 0x44AA, {0x84, 0x2F, 0xA2, 0xF0, 0x67, 0x50, 0xBE, 0x6D}};
constexpr IID kIidProgramList{0x36A22460, 0x0CC9, 0x11D0, {0x85, 0x74, 0x00, 0xA0, 0xC9, 0x05, 0x39, 0x12}};
constexpr IID kIidParamCaptureRegistration{
    0xF5011136, 0xC416, 0x48B9, {0x8C, 0x35, 0xE7, 0xC5, 0xF9, 0xAA, 0x6F, 0xDF}};
constexpr IID kIidParamCaptureCallback{0xB8E0480A, 0xE08D, 0x4A5D, {0x92, 0x28, 0x24, 0x80, 0x17, 0x03, 0x23, 0x68}};
constexpr IID kIidSampleSilenceMark{0x447DA113, 0x4AC8, 0x4833, {0x84, 0x9A, 0x2B, 0xA2, 0x85, 0xE1, 0xE5, 0x2B}};

// The one time format of the media parameters: 100-nanosecond units.
constexpr GUID kGuidTimeReference{0x93AD712B, 0xDAA0, 0x4FFE, {0xBC, 0x81, 0xB0, 0xCE, 0x50, 0x0F, 0xCD, 0xD9}};

constexpr DWORD kAllParams = 0xFFFFFFFF;  // AddEnvelope and FlushEnvelope: every automatable parameter

}  // namespace corvane::dx
