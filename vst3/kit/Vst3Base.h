// The binary ground of the VST 3 module interface: result codes, 16-byte
// identifiers, the reference-counted base interface, byte streams and the
// plug-in factory. Written from the published interface definitions; each
// interface is an abstract class whose virtual functions stand in the order
// of the vtable a host expects.
#pragma once

#include <cstdint>
#include <cstring>

// Interface methods use the platform's COM convention: __stdcall on 32-bit
// Windows, the default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace corvane::vst3 {

using tresult = int32_t;
using char16 = char16_t;
using TBool = uint8_t;

// On Windows the codes are the COM HRESULTs; elsewhere small integers.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
constexpr tresult kResultTrue = kResultOk;

// An interface or class identifier as the 16 bytes hosts compare.
struct Uid {
    uint8_t bytes[16];

    // From the four 32-bit words identifiers are written as, laid out as
    // this platform's hosts compare them.
    static constexpr Uid fromWords(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
#if defined(_WIN32)
        return comOrder(w1, w2, w3, w4);
#else
        return wordOrder(w1, w2, w3, w4);
#endif
    }
    // Windows: a COM GUID, the first word and the halves of the second
    // little-endian, the rest in order.
    static constexpr Uid comOrder(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
        return {{byte(w1, 0), byte(w1, 1), byte(w1, 2), byte(w1, 3), byte(w2, 2), byte(w2, 3), byte(w2, 0),
                 byte(w2, 1), byte(w3, 3), byte(w3, 2), byte(w3, 1), byte(w3, 0), byte(w4, 3), byte(w4, 2),
                 byte(w4, 1), byte(w4, 0)}};
    }
    // Elsewhere: the words' bytes most significant first.
    static constexpr Uid wordOrder(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
        return {{byte(w1, 3), byte(w1, 2), byte(w1, 1), byte(w1, 0), byte(w2, 3), byte(w2, 2), byte(w2, 1),
                 byte(w2, 0), byte(w3, 3), byte(w3, 2), byte(w3, 1), byte(w3, 0), byte(w4, 3), byte(w4, 2),
                 byte(w4, 1), byte(w4, 0)}};
    }

    // The 16 bytes at `id`, which may be null (never equal).
    bool equals(const void* id) const { return id && std::memcmp(bytes, id, sizeof bytes) == 0; }
    const char* data() const { return reinterpret_cast<const char*>(bytes); }

private:
    // Byte n of w, counted from the least significant.
    static constexpr uint8_t byte(uint32_t w, int n) { return static_cast<uint8_t>(w >> (8 * n)); }
};

// The identifier parameters of queryInterface and createInstance: 16 bytes.
using TUID = char[16];

class FUnknown {
public:
    virtual tresult VST3_API queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t VST3_API addRef() = 0;
    virtual uint32_t VST3_API release() = 0;

    static constexpr Uid iid = Uid::fromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// A stream of bytes the host owns: component and controller state.
class IBStream : public FUnknown {
public:
    enum SeekMode : int32_t { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

    // bytesRead and bytesWritten may be null.
    virtual tresult VST3_API read(void* buffer, int32_t size, int32_t* bytesRead) = 0;
    virtual tresult VST3_API write(void* buffer, int32_t size, int32_t* bytesWritten) = 0;
    virtual tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult VST3_API tell(int64_t* position) = 0;

    static constexpr Uid iid = Uid::fromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

// What the host creates first and last: initialize with the host's context
// object, terminate before the last release.
class IPluginBase : public FUnknown {
public:
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;

    static constexpr Uid iid = Uid::fromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

struct PFactoryInfo {
    enum Flags : int32_t { kNoFlags = 0, kClassesDiscardable = 1 << 0, kComponentNonDiscardable = 1 << 3,
                           kUnicode = 1 << 4 };
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    uint8_t cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    uint8_t cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    uint8_t cid[16];
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult VST3_API createInstance(const char* cid, const char* iid, void** object) = 0;

    static constexpr Uid iid = Uid::fromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult VST3_API getClassInfo2(int32_t index, PClassInfo2* info) = 0;

    static constexpr Uid iid = Uid::fromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;

    static constexpr Uid iid = Uid::fromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// The module's exported entry: the factory, with one reference for the caller.
using GetFactoryProc = IPluginFactory*(VST3_API*)();

}  // namespace corvane::vst3
