#include "hosts/vst3/Vst3Host.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>
#endif

namespace corvane::vst3host {

namespace {

#if defined(_WIN32)
void* openLibrary(const std::string& file) { return reinterpret_cast<void*>(LoadLibraryA(file.c_str())); }
void* symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string lastError() { return "error " + std::to_string(GetLastError()); }
bool isDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
#else
void* openLibrary(const std::string& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* symbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
std::string lastError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}
bool isDirectory(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}
#endif

}  // namespace

std::string Module::fileInBundle(const std::string& bundle) {
    return bundle + "/" CORVANE_VST3_MODULE_IN_BUNDLE;
}

std::unique_ptr<Module> Module::load(const std::string& path, std::string& error) {
    std::unique_ptr<Module> module(new Module);
    module->file_ = isDirectory(path) ? fileInBundle(path) : path;
    module->handle_ = openLibrary(module->file_);
    if (!module->handle_) {
        error = "cannot load " + module->file_ + ": " + lastError();
        return nullptr;
    }
#if defined(_WIN32)
    using InitProc = bool (*)();
    if (auto init = reinterpret_cast<InitProc>(symbol(module->handle_, "InitDll")); init && !init()) {
        error = module->file_ + ": InitDll failed";
        return nullptr;
    }
#else
    using EntryProc = bool (*)(void*);
    auto entry = reinterpret_cast<EntryProc>(symbol(module->handle_, "ModuleEntry"));
    if (!entry || !entry(module->handle_)) {
        error = module->file_ + (entry ? ": ModuleEntry failed" : ": no ModuleEntry");
        return nullptr;
    }
#endif
    auto getFactory = reinterpret_cast<GetFactoryProc>(symbol(module->handle_, "GetPluginFactory"));
    module->factory_ = getFactory ? getFactory() : nullptr;
    if (!module->factory_) {
        error = module->file_ + (getFactory ? ": no factory" : ": no GetPluginFactory");
        return nullptr;
    }
    return module;
}

Module::~Module() {
    if (!handle_) return;
    if (factory_) factory_->release();
#if defined(_WIN32)
    using ExitProc = bool (*)();
    if (auto exit = reinterpret_cast<ExitProc>(symbol(handle_, "ExitDll"))) exit();
#else
    using ExitProc = bool (*)();
    // ModuleEntry succeeded, so ModuleExit is owed.
    if (factory_ || symbol(handle_, "ModuleEntry"))
        if (auto exit = reinterpret_cast<ExitProc>(symbol(handle_, "ModuleExit"))) exit();
#endif
    closeLibrary(handle_);
}

tresult MemoryStream::read(void* buffer, int32_t size, int32_t* bytesRead) {
    if (!buffer || size < 0) return kInvalidArgument;
    const size_t n = std::min(static_cast<size_t>(size), bytes.size() - std::min(position, bytes.size()));
    if (n) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (bytesRead) *bytesRead = static_cast<int32_t>(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t size, int32_t* bytesWritten) {
    if (!buffer || size < 0) return kInvalidArgument;
    if (bytes.size() < position + static_cast<size_t>(size)) bytes.resize(position + static_cast<size_t>(size));
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(size));
    position += static_cast<size_t>(size);
    if (bytesWritten) *bytesWritten = size;
    return kResultOk;
}

tresult MemoryStream::seek(int64_t to, int32_t mode, int64_t* result) {
    const int64_t base = mode == kSeekSet ? 0 : mode == kSeekCur ? static_cast<int64_t>(position)
                                                                  : static_cast<int64_t>(bytes.size());
    if (mode < kSeekSet || mode > kSeekEnd || base + to < 0) return kInvalidArgument;
    position = static_cast<size_t>(base + to);
    if (result) *result = static_cast<int64_t>(position);
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* to) {
    if (!to) return kInvalidArgument;
    *to = static_cast<int64_t>(position);
    return kResultOk;
}

tresult ValueQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult ValueQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) {
    index = getPointCount();
    points.push_back({sampleOffset, value});
    return kResultOk;
}

IParamValueQueue* ParameterChangeList::getParameterData(int32_t index) {
    return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t>(index)].get() : nullptr;
}

IParamValueQueue* ParameterChangeList::addParameterData(const ParamID& id, int32_t& index) {
    for (size_t q = 0; q < queues.size(); ++q) {
        if (queues[q]->id == id) {
            index = static_cast<int32_t>(q);
            return queues[q].get();
        }
    }
    index = getParameterCount();
    if (spares_.empty()) {
        queues.push_back(std::make_unique<ValueQueue>(id));
    } else {
        queues.push_back(std::move(spares_.back()));
        spares_.pop_back();
        queues.back()->id = id;
    }
    return queues.back().get();
}

void ParameterChangeList::clear() {
    for (auto& queue : queues) {
        queue->points.clear();
        spares_.push_back(std::move(queue));
    }
    queues.clear();
}

void ParameterChangeList::reserve(size_t count, size_t points) {
    queues.reserve(count);
    spares_.reserve(count);
    while (spares_.size() < count) {
        spares_.push_back(std::make_unique<ValueQueue>(0));
        spares_.back()->points.reserve(points);
    }
}

void ParameterChangeList::add(ParamID id, int32_t offset, ParamValue value) {
    int32_t index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    queue->addPoint(offset, value, index);
}

tresult HostFrame::queryInterface(const TUID iid, void** object) {
    if (object && hasRunLoop && IRunLoop::iid.equals(iid)) {
        *object = static_cast<IRunLoop*>(this);
        addRef();
        return kResultOk;
    }
    return HostObject<IPlugFrame>::queryInterface(iid, object);
}

tresult HostFrame::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    events = handler;
    descriptor = fd;
    return kResultOk;
}

tresult HostFrame::unregisterEventHandler(IEventHandler* handler) {
    if (!handler || handler != events) return kInvalidArgument;
    events = nullptr;
    descriptor = -1;
    return kResultOk;
}

tresult HostFrame::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!acceptsTimers || !handler) return kResultFalse;
    timer = handler;
    interval = milliseconds;
    return kResultOk;
}

tresult HostFrame::unregisterTimer(ITimerHandler* handler) {
    if (!handler || handler != timer) return kInvalidArgument;
    timer = nullptr;
    return kResultOk;
}

void HostFrame::turn() {
#if !defined(_WIN32)
    if (events && descriptor >= 0) {
        pollfd p{descriptor, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) events->onFDIsSet(descriptor);
    }
#endif
    if (timer) {
        timer->onTimer();
        ++ticks;
    }
}

tresult RecordingHandler::beginEdit(ParamID id) {
    calls.push_back({Call::Begin, id, 0.0});
    return kResultOk;
}

tresult RecordingHandler::performEdit(ParamID id, ParamValue value) {
    calls.push_back({Call::Perform, id, value});
    return kResultOk;
}

tresult RecordingHandler::endEdit(ParamID id) {
    calls.push_back({Call::End, id, 0.0});
    return kResultOk;
}

tresult RecordingHandler::restartComponent(int32_t flags) {
    calls.push_back({Call::Restart, 0, static_cast<ParamValue>(flags)});
    return kResultOk;
}

std::string narrow(const char16* text, size_t size) {
    std::string out;
    for (size_t i = 0; i < size && text[i]; ++i) out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

}  // namespace corvane::vst3host
