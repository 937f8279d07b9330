#include "dx/StateStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace corvane::dx {

namespace {

constexpr int32_t kStateVersion = 0;
constexpr uint32_t kSavedValues = 52;

HRESULT writeWhole(ByteSink& sink, const void* data, ULONG size) {
    ULONG written = 0;
    const HRESULT hr = sink.write(data, size, &written);
    if (FAILED(hr)) return hr;
    return written == size ? S_OK : E_FAIL;
}

HRESULT readWhole(ByteSource& source, void* data, ULONG size) {
    ULONG got = 0;
    const HRESULT hr = source.read(data, size, &got);
    if (FAILED(hr)) return hr;
    return got == size ? S_OK : E_FAIL;
}

HRESULT writeWord(ByteSink& sink, uint32_t word) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    return writeWhole(sink, bytes, 4) == S_OK ? S_OK : E_FAIL;
}

HRESULT readWord(ByteSource& source, uint32_t& word) {
    uint8_t bytes[4];
    if (readWhole(source, bytes, 4) != S_OK) return E_FAIL;
    word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return S_OK;
}

uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float bitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

bool endsHeader(uint16_t unit) { return unit == 0 || unit == '\t' || unit == '\n' || unit == '\r' || unit == ' '; }

}  // namespace

HRESULT writeVersionHeader(ByteSink& sink) {
    // The version as eleven digits and a blank, in UTF-16.
    uint8_t header[kVersionHeaderSize];
    uint32_t version = kStateVersion;
    for (int32_t i = 10; i >= 0; --i) {
        header[2 * i] = static_cast<uint8_t>('0' + version % 10);
        header[2 * i + 1] = 0;
        version /= 10;
    }
    header[22] = ' ';
    header[23] = 0;
    return writeWhole(sink, header, kVersionHeaderSize);
}

HRESULT readVersionHeader(ByteSource& source) {
    for (bool first = true;; first = false) {
        uint8_t bytes[2];
        const HRESULT hr = readWhole(source, bytes, 2);
        if (hr != S_OK) return hr;
        const uint16_t unit = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        if (unit >= '0' && unit <= '9') continue;
        if (first && unit == '-') continue;
        return endsHeader(unit) ? S_OK : VFW_E_INVALID_FILE_FORMAT;
    }
}

HRESULT persistSave(IMediaParams* params, ByteSink& sink) {
    if (writeWord(sink, kSavedValues) != S_OK) return E_FAIL;
    for (uint32_t i = 0; i < kSavedValues; ++i) {
        MP_DATA value = 0.0f;
        if (params != nullptr) params->GetParam(i, &value);
        if (writeWord(sink, i) != S_OK || writeWord(sink, floatBits(value)) != S_OK) return E_FAIL;
    }
    return S_OK;
}

HRESULT persistLoad(IMediaParams* params, ByteSource& source) {
    uint32_t count = 0;
    if (readWord(source, count) != S_OK) return E_FAIL;
    std::array<float, kSavedValues> values{};
    std::array<bool, kSavedValues> read{};
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t index = 0, bits = 0;
        if (readWord(source, index) != S_OK || readWord(source, bits) != S_OK) return E_FAIL;
        if (index >= kSavedValues) continue;
        values[index] = bitsFloat(bits);
        read[index] = true;
    }
    if (params == nullptr) return S_OK;
    for (uint32_t i = 0; i < kSavedValues; ++i)
        if (read[i]) params->SetParam(i, values[i]);
    return S_OK;
}

HRESULT MemorySink::write(const void* data, ULONG size, ULONG* written) {
    const auto* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
    *written = size;
    return S_OK;
}

HRESULT MemorySource::read(void* data, ULONG size, ULONG* got) {
    const size_t n = std::min<size_t>(size, size_ - position_);
    if (n > 0) std::memcpy(data, data_ + position_, n);
    position_ += n;
    *got = static_cast<ULONG>(n);
    return n == size ? S_OK : S_FALSE;
}

std::vector<uint8_t> saveState(IMediaParams& params) {
    MemorySink sink;
    writeVersionHeader(sink);
    persistSave(&params, sink);
    return sink.bytes;
}

HRESULT loadState(IMediaParams& params, const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    const HRESULT hr = readVersionHeader(source);
    if (hr != S_OK) return hr;
    return persistLoad(&params, source);
}

}  // namespace corvane::dx
