// AM_MEDIA_TYPE ownership: copying, freeing, the task-memory form that
// enumerators hand out, and an owning value type.
#pragma once

#include <windows.h>
#include <dshow.h>

namespace corvane::dx::kit {

// Frees the format block and the pUnk of a type the caller owns.
void freeMediaType(AM_MEDIA_TYPE& type);
// E_OUTOFMEMORY leaves `to` without a format block.
HRESULT copyMediaType(AM_MEDIA_TYPE& to, const AM_MEDIA_TYPE& from);
// A copy in task memory, as IEnumMediaTypes::Next returns; null without memory.
AM_MEDIA_TYPE* createMediaType(const AM_MEDIA_TYPE& from);
void deleteMediaType(AM_MEDIA_TYPE* type);

class MediaType {
public:
    MediaType() = default;
    MediaType(const MediaType& other) { copyMediaType(type_, other.type_); }
    MediaType& operator=(const MediaType& other);
    ~MediaType() { freeMediaType(type_); }

    HRESULT set(const AM_MEDIA_TYPE& from);
    void clear();
    const AM_MEDIA_TYPE& get() const { return type_; }
    AM_MEDIA_TYPE& get() { return type_; }

private:
    AM_MEDIA_TYPE type_{};
};

}  // namespace corvane::dx::kit
