#include "dx/DxPrograms.h"

#include <cstdio>
#include <cstring>

#include "dx/ParamInfo.h"

namespace corvane::dx {

namespace {

bool isDxProgram(int32_t number) { return number >= 0 && number < kNumFactoryPrograms; }

DxProgram fromFactory(int32_t number) {
    const OrvoProgram program = factoryProgram(number);
    DxProgram record{};
    size_t length = std::strlen(program.name);
    while (length > 0 && program.name[length - 1] == ' ') --length;  // hosts list names without trailing blanks
    std::snprintf(record.name, sizeof record.name, "[%02d] %.*s", static_cast<int>(number), static_cast<int>(length),
                  program.name);
    for (int32_t i = 0; i < kNumParams; ++i) record.values[i] = publishedValue(i, program.values[i]);
    return record;
}

const std::array<DxProgram, kNumFactoryPrograms>& table() {
    static const std::array<DxProgram, kNumFactoryPrograms> programs = [] {
        std::array<DxProgram, kNumFactoryPrograms> all{};
        for (int32_t n = 0; n < kNumFactoryPrograms; ++n) all[n] = fromFactory(n);
        return all;
    }();
    return programs;
}

}  // namespace

const DxProgram& dxProgram(int32_t number) { return table()[number]; }

HRESULT programCount(int32_t* count) {
    if (count == nullptr) return E_POINTER;
    *count = kNumFactoryPrograms;
    return S_OK;
}

HRESULT programName(int32_t number, WCHAR* buffer, int32_t characters) {
    if (!isDxProgram(number)) return E_INVALIDARG;
    if (characters <= 0) return S_OK;
    if (buffer == nullptr) return E_POINTER;
    const char* name = dxProgram(number).name;
    int32_t i = 0;
    for (; i < characters - 1 && name[i] != '\0'; ++i) buffer[i] = static_cast<WCHAR>(static_cast<unsigned char>(name[i]));
    buffer[i] = 0;
    return S_OK;
}

HRESULT selectProgram(IMediaParams& params, int32_t number) {
    if (!isDxProgram(number)) return E_INVALIDARG;
    const DxProgram& program = dxProgram(number);
    for (int32_t i = 0; i < kNumParams; ++i) params.SetParam(static_cast<DWORD>(i), program.values[i]);
    return S_OK;
}

}  // namespace corvane::dx
