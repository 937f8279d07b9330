// The enumerators a filter hands out: its pins, and a pin's media types.
// Each holds its own copy of what it lists, so it stays valid on its own.
#pragma once

#include <vector>

#include <windows.h>
#include <dshow.h>

#include "kit/MediaType.h"
#include "kit/Module.h"

namespace corvane::dx::kit {

class PinEnum final : public IEnumPins, private ServerObject {
public:
    // Each pin gets a reference for the enumerator's lifetime.
    explicit PinEnum(std::vector<IPin*> pins, size_t position = 0);
    ~PinEnum();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** out) override;

private:
    LONG references_ = 1;
    std::vector<IPin*> pins_;
    size_t position_;
};

class MediaTypeEnum final : public IEnumMediaTypes, private ServerObject {
public:
    explicit MediaTypeEnum(std::vector<MediaType> types, size_t position = 0)
        : types_(std::move(types)), position_(position) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** out) override;

private:
    LONG references_ = 1;
    std::vector<MediaType> types_;
    size_t position_;
};

}  // namespace corvane::dx::kit
