#include "dx/kit/Pins.h"

#include <cwchar>
#include <new>
#include <vector>

#include "dx/kit/Enumerators.h"

namespace corvane::dx::kit {
namespace {

bool matchesPartial(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE* partial) {
    if (!partial) return true;
    const auto fits = [](const GUID& wanted, const GUID& offered) {
        return IsEqualGUID(wanted, GUID_NULL) || IsEqualGUID(wanted, offered);
    };
    return fits(partial->majortype, type.majortype) && fits(partial->subtype, type.subtype) &&
           fits(partial->formattype, type.formattype);
}

bool isComplete(const AM_MEDIA_TYPE* type) {
    return type && !IsEqualGUID(type->majortype, GUID_NULL) && !IsEqualGUID(type->subtype, GUID_NULL) &&
           !IsEqualGUID(type->formattype, GUID_NULL);
}

}  // namespace

Pin::Pin(BaseFilter& filter, const wchar_t* name, PIN_DIRECTION direction)
    : filter_(filter), name_(name), direction_(direction) {}

Pin::~Pin() {
    if (connected_) connected_->Release();
}

HRESULT STDMETHODCALLTYPE Pin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
        *out = static_cast<IPin*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

bool Pin::isConnected() {
    AutoLock hold(infoLock_);
    return connected_ != nullptr;
}

IPin* Pin::connectedPin() {
    AutoLock hold(infoLock_);
    if (connected_) connected_->AddRef();
    return connected_;
}

HRESULT Pin::setMediaType(const AM_MEDIA_TYPE* type) {
    AutoLock hold(infoLock_);
    return type_.set(*type);
}

HRESULT Pin::getMediaType(int position, AM_MEDIA_TYPE*) {
    return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

void Pin::clearConnection() {
    IPin* old = nullptr;
    {
        AutoLock hold(infoLock_);
        old = connected_;
        connected_ = nullptr;
        type_.clear();
    }
    if (old) old->Release();
}

HRESULT Pin::tryConnection(IPin* receivePin, const AM_MEDIA_TYPE& type) {
    const HRESULT checked = checkMediaType(&type);
    if (checked != S_OK) return FAILED(checked) ? checked : VFW_E_TYPE_NOT_ACCEPTED;
    {
        AutoLock hold(infoLock_);
        connected_ = receivePin;
        connected_->AddRef();
    }
    HRESULT hr = setMediaType(&type);
    if (SUCCEEDED(hr)) hr = receivePin->ReceiveConnection(this, &type);
    if (SUCCEEDED(hr)) hr = completeConnect(receivePin);
    if (SUCCEEDED(hr)) return S_OK;
    receivePin->Disconnect();
    breakConnect();
    clearConnection();
    return hr;
}

HRESULT Pin::tryTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types) {
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    AM_MEDIA_TYPE* type = nullptr;
    ULONG fetched = 0;
    while (types->Next(1, &type, &fetched) == S_OK && fetched == 1) {
        const HRESULT hr = matchesPartial(*type, partial) ? tryConnection(receivePin, *type) : VFW_E_NO_ACCEPTABLE_TYPES;
        deleteMediaType(type);
        if (SUCCEEDED(hr)) return S_OK;
        last = hr;
    }
    return last;
}

HRESULT STDMETHODCALLTYPE Pin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    if (!receivePin) return E_POINTER;
    AutoLock hold(filter_.filterLock());
    if (isConnected()) return VFW_E_ALREADY_CONNECTED;
    if (!filter_.stopped()) return VFW_E_NOT_STOPPED;
    PIN_DIRECTION theirs;
    if (FAILED(receivePin->QueryDirection(&theirs)) || theirs == direction_) return VFW_E_INVALID_DIRECTION;
    if (isComplete(type)) return tryConnection(receivePin, *type);

    HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
    // The receiver's preferences first, then our own.
    for (IPin* source : {receivePin, static_cast<IPin*>(this)}) {
        IEnumMediaTypes* types = nullptr;
        if (FAILED(source->EnumMediaTypes(&types)) || !types) continue;
        const HRESULT tried = tryTypes(receivePin, type, types);
        types->Release();
        if (SUCCEEDED(tried)) return S_OK;
        if (tried != VFW_E_NO_ACCEPTABLE_TYPES) hr = tried;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE Pin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (!connector || !type) return E_POINTER;
    AutoLock hold(filter_.filterLock());
    if (isConnected()) return VFW_E_ALREADY_CONNECTED;
    if (!filter_.stopped()) return VFW_E_NOT_STOPPED;
    PIN_DIRECTION theirs;
    if (FAILED(connector->QueryDirection(&theirs)) || theirs == direction_) return VFW_E_INVALID_DIRECTION;
    const HRESULT checked = checkMediaType(type);
    if (checked != S_OK) return FAILED(checked) ? checked : VFW_E_TYPE_NOT_ACCEPTED;
    {
        AutoLock info(infoLock_);
        connected_ = connector;
        connected_->AddRef();
    }
    HRESULT hr = setMediaType(type);
    if (SUCCEEDED(hr)) hr = completeConnect(connector);
    if (SUCCEEDED(hr)) return S_OK;
    breakConnect();
    clearConnection();
    return hr;
}

HRESULT STDMETHODCALLTYPE Pin::Disconnect() {
    AutoLock hold(filter_.filterLock());
    if (!filter_.stopped()) return VFW_E_NOT_STOPPED;
    if (!isConnected()) return S_FALSE;
    breakConnect();
    clearConnection();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Pin::ConnectedTo(IPin** pin) {
    if (!pin) return E_POINTER;
    *pin = connectedPin();
    return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT STDMETHODCALLTYPE Pin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    AutoLock hold(infoLock_);
    if (!connected_) {
        *type = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    return copyMediaType(*type, type_.get());
}

HRESULT STDMETHODCALLTYPE Pin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    info->pFilter = static_cast<IBaseFilter*>(&filter_);
    info->pFilter->AddRef();
    info->dir = direction_;
    const size_t capacity = sizeof(info->achName) / sizeof(info->achName[0]);
    wcsncpy(info->achName, name_.c_str(), capacity - 1);
    info->achName[capacity - 1] = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Pin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction) return E_POINTER;
    *direction = direction_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Pin::QueryId(LPWSTR* id) {
    if (!id) return E_POINTER;
    const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id) return E_OUTOFMEMORY;
    CopyMemory(*id, name_.c_str(), bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Pin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    return checkMediaType(type) == S_OK ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE Pin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types) return E_POINTER;
    std::vector<MediaType> list;
    for (int position = 0;; ++position) {
        MediaType type;
        if (getMediaType(position, &type.get()) != S_OK) break;
        list.push_back(type);
    }
    *types = new (std::nothrow) MediaTypeEnum(std::move(list));
    return *types ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE Pin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Pin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }

InputPin::InputPin(BaseFilter& filter, const wchar_t* name) : Pin(filter, name, PINDIR_INPUT) {}

InputPin::~InputPin() {
    if (allocator_) allocator_->Release();
}

HRESULT STDMETHODCALLTYPE InputPin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IMemInputPin)) {
        *out = static_cast<IMemInputPin*>(this);
        AddRef();
        return S_OK;
    }
    return Pin::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE InputPin::BeginFlush() {
    flushing_ = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE InputPin::EndFlush() {
    flushing_ = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE InputPin::GetAllocator(IMemAllocator** allocator) {
    if (!allocator) return E_POINTER;
    AutoLock hold(filter().filterLock());
    if (!allocator_) {
        const HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                            reinterpret_cast<void**>(&allocator_));
        if (FAILED(hr)) return hr;
    }
    *allocator = allocator_;
    allocator_->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE InputPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
    if (!allocator) return E_POINTER;
    AutoLock hold(filter().filterLock());
    allocator->AddRef();
    if (allocator_) allocator_->Release();
    allocator_ = allocator;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE InputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE InputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
    if (!samples || !processed) return E_POINTER;
    *processed = 0;
    HRESULT hr = S_OK;
    while (*processed < count) {
        hr = Receive(samples[*processed]);
        if (hr != S_OK) break;
        ++*processed;
    }
    return hr;
}

void InputPin::breakConnect() {
    if (allocator_) allocator_->Release();
    allocator_ = nullptr;
}

IMemAllocator* InputPin::allocator() {
    if (allocator_) allocator_->AddRef();
    return allocator_;
}

OutputPin::OutputPin(BaseFilter& filter, const wchar_t* name) : Pin(filter, name, PINDIR_OUTPUT) {}

OutputPin::~OutputPin() { breakConnect(); }

HRESULT OutputPin::decideAllocator(IMemInputPin* input) {
    ALLOCATOR_PROPERTIES wanted{};
    input->GetAllocatorRequirements(&wanted);
    IMemAllocator* allocator = nullptr;
    HRESULT hr = input->GetAllocator(&allocator);
    if (SUCCEEDED(hr)) {
        hr = decideBufferSize(allocator, wanted);
        if (SUCCEEDED(hr)) hr = input->NotifyAllocator(allocator, FALSE);
        if (SUCCEEDED(hr)) {
            allocator_ = allocator;
            return S_OK;
        }
        allocator->Release();
        allocator = nullptr;
    }
    hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                          reinterpret_cast<void**>(&allocator));
    if (FAILED(hr)) return hr;
    hr = decideBufferSize(allocator, wanted);
    if (SUCCEEDED(hr)) hr = input->NotifyAllocator(allocator, FALSE);
    if (FAILED(hr)) {
        allocator->Release();
        return hr;
    }
    allocator_ = allocator;
    return S_OK;
}

HRESULT OutputPin::completeConnect(IPin* receivePin) {
    IMemInputPin* input = nullptr;
    HRESULT hr = receivePin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
    if (FAILED(hr)) return VFW_E_NO_TRANSPORT;
    hr = decideAllocator(input);
    if (FAILED(hr)) {
        input->Release();
        return hr;
    }
    input_ = input;
    return S_OK;
}

void OutputPin::breakConnect() {
    if (allocator_) allocator_->Release();
    if (input_) input_->Release();
    allocator_ = nullptr;
    input_ = nullptr;
}

HRESULT OutputPin::active() { return allocator_ ? allocator_->Commit() : S_OK; }

HRESULT OutputPin::inactive() { return allocator_ ? allocator_->Decommit() : S_OK; }

HRESULT OutputPin::getDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) {
    if (!allocator_) return E_NOINTERFACE;
    return allocator_->GetBuffer(sample, start, stop, flags);
}

HRESULT OutputPin::deliver(IMediaSample* sample) {
    if (!input_) return VFW_E_NOT_CONNECTED;
    return input_->Receive(sample);
}

template <class Call>
HRESULT OutputPin::toConnectedPin(Call call) {
    IPin* pin = connectedPin();
    if (!pin) return VFW_E_NOT_CONNECTED;
    const HRESULT hr = call(pin);
    pin->Release();
    return hr;
}

HRESULT OutputPin::deliverEndOfStream() {
    return toConnectedPin([](IPin* pin) { return pin->EndOfStream(); });
}

HRESULT OutputPin::deliverBeginFlush() {
    return toConnectedPin([](IPin* pin) { return pin->BeginFlush(); });
}

HRESULT OutputPin::deliverEndFlush() {
    return toConnectedPin([](IPin* pin) { return pin->EndFlush(); });
}

HRESULT OutputPin::deliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return toConnectedPin([&](IPin* pin) { return pin->NewSegment(start, stop, rate); });
}

}  // namespace corvane::dx::kit
