// Pins: the connection protocol shared by both directions, the input pin
// with IMemInputPin, and the output pin with its allocator and delivery.
//
// Queries a graph makes while data flows (ConnectedTo, ConnectionMediaType,
// QueryPinInfo, QueryDirection, QueryId) take only the pin's own short
// lock, never the filter lock: a renderer may hold a sample in pause while
// the streaming thread holds the filter lock, and such a query taking it
// would then wait for ever.
#pragma once

#include <string>

#include <windows.h>
#include <dshow.h>

#include "dx/kit/BaseFilter.h"
#include "dx/kit/CriticalSection.h"
#include "dx/kit/MediaType.h"

namespace corvane::dx::kit {

class Pin : public IPin {
public:
    Pin(BaseFilter& filter, const wchar_t* name, PIN_DIRECTION direction);
    virtual ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    // A pin lives and dies with its filter and shares its reference count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return filter_.controllingUnknown()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return filter_.controllingUnknown()->Release(); }

    HRESULT STDMETHODCALLTYPE Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // The pin's own rules.
    virtual HRESULT checkMediaType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT setMediaType(const AM_MEDIA_TYPE* type);
    // Types offered in Connect and by EnumMediaTypes; VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT getMediaType(int position, AM_MEDIA_TYPE* type);
    virtual HRESULT completeConnect(IPin* /*receivePin*/) { return S_OK; }
    virtual void breakConnect() {}
    // Filter state changes: Stopped -> Paused, and back to Stopped.
    virtual HRESULT active() { return S_OK; }
    virtual HRESULT inactive() { return S_OK; }

    const std::wstring& name() const { return name_; }
    BaseFilter& filter() const { return filter_; }
    bool isConnected();
    // The connected pin with a reference, or null.
    IPin* connectedPin();
    // The format block of the connected type, as copied at connection.
    const MediaType& mediaType() const { return type_; }

protected:
    HRESULT tryConnection(IPin* receivePin, const AM_MEDIA_TYPE& type);
    HRESULT tryTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);

private:
    void clearConnection();

    BaseFilter& filter_;
    const std::wstring name_;
    const PIN_DIRECTION direction_;
    CriticalSection infoLock_;
    IPin* connected_ = nullptr;
    MediaType type_;
};

class InputPin : public Pin, public IMemInputPin {
public:
    InputPin(BaseFilter& filter, const wchar_t* name);
    ~InputPin() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return Pin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return Pin::Release(); }

    HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;

    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override;
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_OK; }

    void breakConnect() override;
    // The allocator agreed with the upstream pin, with a reference, or null.
    IMemAllocator* allocator();
    bool flushing() const { return flushing_; }

private:
    IMemAllocator* allocator_ = nullptr;
    volatile bool flushing_ = false;
};

class OutputPin : public Pin {
public:
    OutputPin(BaseFilter& filter, const wchar_t* name);
    ~OutputPin() override;

    HRESULT STDMETHODCALLTYPE EndOfStream() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE BeginFlush() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE EndFlush() override { return E_UNEXPECTED; }

    HRESULT completeConnect(IPin* receivePin) override;
    void breakConnect() override;
    HRESULT active() override;
    HRESULT inactive() override;

    // Sizes the buffers of the allocator the downstream pin offered.
    virtual HRESULT decideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& properties) = 0;

    HRESULT getDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
    HRESULT deliver(IMediaSample* sample);
    HRESULT deliverEndOfStream();
    HRESULT deliverBeginFlush();
    HRESULT deliverEndFlush();
    HRESULT deliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

private:
    HRESULT decideAllocator(IMemInputPin* input);
    template <class Call>
    HRESULT toConnectedPin(Call call);

    IMemInputPin* input_ = nullptr;
    IMemAllocator* allocator_ = nullptr;
};

}  // namespace corvane::dx::kit
