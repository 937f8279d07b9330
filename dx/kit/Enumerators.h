// The enumerators a filter hands out: its pins, and a pin's media types.
// Each holds its own copy of what it lists, so it stays valid on its own.
#pragma once

#include <new>
#include <vector>

#include <windows.h>
#include <dshow.h>

#include "dx/kit/MediaType.h"
#include "dx/kit/Module.h"

namespace corvane::dx::kit {

// A counted pin reference, as the pin enumerator keeps it.
class PinRef {
public:
    explicit PinRef(IPin* pin) : pin_(pin) { pin_->AddRef(); }
    PinRef(const PinRef& other) : PinRef(other.pin_) {}
    PinRef& operator=(const PinRef&) = delete;
    ~PinRef() { pin_->Release(); }
    IPin* get() const { return pin_; }

private:
    IPin* pin_;
};

// Hands one listed item to the caller: false when it cannot be copied.
inline bool handOut(const PinRef& pin, IPin*& out) {
    out = pin.get();
    out->AddRef();
    return true;
}
inline bool handOut(const MediaType& type, AM_MEDIA_TYPE*& out) {
    out = createMediaType(type.get());
    return out != nullptr;
}

// IEnumPins or IEnumMediaTypes over a fixed list.
template <class Interface, class Item, class Handed, const IID& kIid>
class ListEnum final : public SimpleObject<Interface, kIid> {
public:
    explicit ListEnum(std::vector<Item> items, size_t position = 0) : items_(std::move(items)), position_(position) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Handed* items, ULONG* fetched) override {
        if (!items) return E_POINTER;
        if (!fetched && count != 1) return E_INVALIDARG;
        ULONG given = 0;
        while (given < count && position_ < items_.size() && handOut(items_[position_], items[given])) {
            ++given;
            ++position_;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const size_t left = items_.size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) ListEnum(items_, position_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<Item> items_;
    size_t position_;
};

using PinEnum = ListEnum<IEnumPins, PinRef, IPin*, IID_IEnumPins>;
using MediaTypeEnum = ListEnum<IEnumMediaTypes, MediaType, AM_MEDIA_TYPE*, IID_IEnumMediaTypes>;

}  // namespace corvane::dx::kit
