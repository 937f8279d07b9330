// The host side of VST 3 for tools and tests: a module loaded with its
// platform's entry calls, and the objects a host hands a component (byte
// streams, parameter changes, a component handler that records, a view's
// frame with a run loop turned by hand).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vst3/kit/Vst3Audio.h"
#include "vst3/kit/Vst3View.h"

namespace corvane::vst3host {

using namespace vst3;

class Module {
public:
    // path: a bundle directory (the module for this platform inside it) or
    // the module file. Null with a one-line reason.
    static std::unique_ptr<Module> load(const std::string& path, std::string& error);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    IPluginFactory* factory() const { return factory_; }
    const std::string& file() const { return file_; }

    // The module file of this platform's build in a bundle.
    static std::string fileInBundle(const std::string& bundle);

private:
    Module() = default;
    void* handle_ = nullptr;
    IPluginFactory* factory_ = nullptr;
    std::string file_;
};

// `I` of `object`, with a reference the caller releases; null if it has none.
template <typename I>
I* queryAs(FUnknown* object) {
    void* found = nullptr;
    if (!object || object->queryInterface(I::iid.data(), &found) != kResultOk) return nullptr;
    return static_cast<I*>(found);
}

// Objects the host owns and keeps for as long as the effect may use them:
// the counts are kept but never free anything.
template <typename I>
class HostObject : public I {
public:
    tresult VST3_API queryInterface(const TUID iid, void** object) override {
        if (!object) return kInvalidArgument;
        if (FUnknown::iid.equals(iid) || I::iid.equals(iid)) {
            *object = static_cast<I*>(this);
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t VST3_API addRef() override { return ++references; }
    uint32_t VST3_API release() override { return --references; }
    uint32_t references = 1;
};

class MemoryStream : public HostObject<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}

    tresult VST3_API read(void* buffer, int32_t size, int32_t* bytesRead) override;
    tresult VST3_API write(void* buffer, int32_t size, int32_t* bytesWritten) override;
    tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) override;
    tresult VST3_API tell(int64_t* position) override;

    std::vector<uint8_t> bytes;
    size_t position = 0;
};

class ValueQueue : public HostObject<IParamValueQueue> {
public:
    explicit ValueQueue(ParamID id) : id(id) {}
    ParamID VST3_API getParameterId() override { return id; }
    int32_t VST3_API getPointCount() override { return static_cast<int32_t>(points.size()); }
    tresult VST3_API getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) override;
    tresult VST3_API addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) override;

    struct Point {
        int32_t offset;
        ParamValue value;
    };
    ParamID id;
    std::vector<Point> points;
};

class ParameterChangeList : public HostObject<IParameterChanges> {
public:
    int32_t VST3_API getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    IParamValueQueue* VST3_API getParameterData(int32_t index) override;
    IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32_t& index) override;

    // A point for id at offset, in the queue of id.
    void add(ParamID id, int32_t offset, ParamValue value);
    // As a host's audio thread keeps them: the queues go back to the spares.
    void clear();
    // Room for count queues of points each, so that the plug-in's writes
    // into the list allocate nothing, as in a host.
    void reserve(size_t count, size_t points);

    std::vector<std::unique_ptr<ValueQueue>> queues;

private:
    std::vector<std::unique_ptr<ValueQueue>> spares_;
};

// Every call, in order.
class RecordingHandler : public HostObject<IComponentHandler> {
public:
    struct Call {
        enum Kind { Begin, Perform, End, Restart } kind;
        ParamID id;
        ParamValue value;  // Perform's value, Restart's flags
        bool operator==(const Call& o) const { return kind == o.kind && id == o.id && value == o.value; }
    };
    tresult VST3_API beginEdit(ParamID id) override;
    tresult VST3_API performEdit(ParamID id, ParamValue value) override;
    tresult VST3_API endEdit(ParamID id) override;
    tresult VST3_API restartComponent(int32_t flags) override;

    std::vector<Call> calls;
};

// A view's frame, which on Linux is also the run loop the view asks of it:
// turn() plays the loop, calling the event handler when its descriptor has
// something to read, then the timer.
class HostFrame : public HostObject<IPlugFrame>, public IRunLoop {
public:
    tresult VST3_API queryInterface(const TUID iid, void** object) override;
    uint32_t VST3_API addRef() override { return HostObject<IPlugFrame>::addRef(); }
    uint32_t VST3_API release() override { return HostObject<IPlugFrame>::release(); }

    tresult VST3_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }

    tresult VST3_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) override;
    tresult VST3_API unregisterEventHandler(IEventHandler* handler) override;
    tresult VST3_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override;
    tresult VST3_API unregisterTimer(ITimerHandler* handler) override;

    void turn();

    // Faults a host may have: no run loop, or one that refuses timers.
    bool hasRunLoop = true;
    bool acceptsTimers = true;
    IEventHandler* events = nullptr;
    FileDescriptor descriptor = -1;
    ITimerHandler* timer = nullptr;
    TimerInterval interval = 0;
    int32_t ticks = 0;
};

// A UTF-16 field as text; characters past ASCII become '?'.
std::string narrow(const char16* text, size_t size);

}  // namespace corvane::vst3host
