// The filter's state as the host keeps it in its project: a version header
// of twelve UTF-16 characters, then a count and that many (index, value)
// pairs, little-endian. Saved: every one of the 52 values, as GetParam
// reads it; 444 bytes in all. Loaded: the pairs are applied only once the
// whole block has been read, so a stream that fails changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dx/kit/ComTypes.h"

namespace corvane::dx {

constexpr ULONG kVersionHeaderSize = 24;
constexpr ULONG kPersistSize = 4 + 52 * 8;  // the count and the pairs
constexpr ULONG kStateSize = kVersionHeaderSize + kPersistSize;

// What the state is written into and read from, in IStream's manner:
// write and read report how many bytes they moved.
class ByteSink {
public:
    virtual HRESULT write(const void* data, ULONG size, ULONG* written) = 0;

protected:
    ~ByteSink() = default;
};

class ByteSource {
public:
    virtual HRESULT read(void* data, ULONG size, ULONG* got) = 0;

protected:
    ~ByteSource() = default;
};

// A short write is E_FAIL; a failed one gives its own result.
HRESULT writeVersionHeader(ByteSink& sink);

// An optional '-' and decimal digits ended by zero, tab, line feed,
// carriage return or blank; anything else ends it as
// VFW_E_INVALID_FILE_FORMAT. A failed read gives its result, a short one
// E_FAIL.
HRESULT readVersionHeader(ByteSource& source);

// The count and the pairs; E_FAIL at the first failed or short write.
// Without parameters (null) every value is written as 0.
HRESULT persistSave(IMediaParams* params, ByteSink& sink);

// Reads the count and the pairs, then sets each value read (the last pair
// of an index wins; indices past 51 are skipped). E_FAIL, with nothing
// changed, when a field cannot be read whole.
HRESULT persistLoad(IMediaParams* params, ByteSource& source);

// The same over bytes in memory: a whole state, header included.
class MemorySink : public ByteSink {
public:
    HRESULT write(const void* data, ULONG size, ULONG* written) override;
    std::vector<uint8_t> bytes;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    HRESULT read(void* data, ULONG size, ULONG* got) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

std::vector<uint8_t> saveState(IMediaParams& params);
HRESULT loadState(IMediaParams& params, const uint8_t* data, size_t size);

}  // namespace corvane::dx
