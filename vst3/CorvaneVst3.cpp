#include "vst3/CorvaneVst3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/MidiControl.h"
#include "params/ParameterText.h"
#include "vst3/CorvaneView.h"
#include "vst3/StateFormat.h"

namespace corvane {

using namespace vst3;

namespace {

// The host's value for a parameter, as the engine takes it; false for one
// that is not a number.
bool takeValue(ParamValue value, float& taken) {
    if (!std::isfinite(value)) return false;
    taken = static_cast<float>(std::clamp(value, 0.0, 1.0));
    return true;
}

int32_t stepCountOf(const corvane::ParameterInfo& p) {
    if (p.divisor > 0) return p.divisor;
    return p.kind == ParamKind::Switch || p.kind == ParamKind::Trigger ? 1 : 0;
}

int32_t programOf(ParamValue value) {
    return static_cast<int32_t>(std::lround(value * (kNumPrograms - 1)));
}

constexpr int32_t kLastMidiData = kMidiDataLimit - 1;

// The controller whose hidden parameter is `id`, -1 for other ids.
int32_t controllerOf(ParamID id) {
    if (id < CorvaneVst3::kFirstControllerParam || id - CorvaneVst3::kFirstControllerParam >= kMidiDataLimit)
        return -1;
    const auto controller = static_cast<int32_t>(id - CorvaneVst3::kFirstControllerParam);
    return parameterOfController(controller) >= 0 ? controller : -1;
}

// The table's controllers in ascending order; the k-th is listed after the
// program change.
int32_t listedController(int32_t k) {
    for (int32_t controller = 0; controller < kMidiDataLimit; ++controller)
        if (parameterOfController(controller) >= 0 && k-- == 0) return controller;
    return -1;
}

// The controller value a host's normalised value stands for: it sends n / 127.
int32_t controllerNumberOf(float value) {
    return std::clamp(static_cast<int32_t>(std::lround(value * kLastMidiData)), 0, kLastMidiData);
}

bool isEventInput(MediaType type, BusDirection direction, int32_t index) {
    return type == kEvent && direction == kInput && index == 0;
}

bool isAudioBus(MediaType type, BusDirection direction, int32_t index) {
    return type == kAudio && index == 0 && (direction == kInput || direction == kOutput);
}

// The whole stream, or false when it holds more than `size` bytes or the
// host's reads fail.
bool readStream(IBStream* stream, size_t size, std::vector<uint8_t>& bytes) {
    bytes.assign(size + 1, 0);
    size_t got = 0;
    while (got < bytes.size()) {
        int32_t read = 0;
        const tresult result =
            stream->read(bytes.data() + got, static_cast<int32_t>(bytes.size() - got), &read);
        if (result != kResultOk || read <= 0) break;
        got += static_cast<size_t>(read);
    }
    if (got > size) return false;
    bytes.resize(got);
    return true;
}

tresult writeStream(IBStream* stream, std::vector<uint8_t> bytes) {
    int32_t written = 0;
    const tresult result = stream->write(bytes.data(), static_cast<int32_t>(bytes.size()), &written);
    return result == kResultOk && written == static_cast<int32_t>(bytes.size()) ? kResultOk : kResultFalse;
}

// A parameter queue's next point, read ahead. Left uninitialised until
// used: a block sets up only the cursors of its queues.
struct QueueCursor {
    IParamValueQueue* queue;
    int32_t index;
    int32_t points;
    int32_t offset;
    ParamValue value;
    int32_t param;

    // Reads point `index`, its offset clamped into 0..frames; false past the last.
    bool load(int32_t frames) {
        while (index < points) {
            if (queue->getPoint(index, offset, value) == kResultOk) {
                offset = std::clamp(offset, 0, frames);
                return true;
            }
            ++index;
        }
        return false;
    }
};

// More queues than parameters are none of ours.
constexpr int32_t kMostQueues = CorvaneVst3::kParameterCount;

HostTime hostTimeAt(const ProcessContext* context, int32_t offset, double sampleRate) {
    HostTime time;
    if (!context) return time;
    if ((context->state & ProcessContext::kTempoValid) && std::isfinite(context->tempo)) {
        time.hasTempo = true;
        time.tempoBpm = static_cast<float>(context->tempo);
    }
    if ((context->state & ProcessContext::kProjectTimeMusicValid) && std::isfinite(context->projectTimeMusic)) {
        time.hasPosition = true;
        time.positionQuarters = context->projectTimeMusic;
        if (time.hasTempo && offset > 0)
            time.positionQuarters += static_cast<double>(offset) * context->tempo / (60.0 * sampleRate);
    }
    return time;
}

}  // namespace

CorvaneVst3::CorvaneVst3(gui::WindowFactory windows, BitmapLoader bitmaps, gui::TickSource ticks)
    : windows_(windows), orvoEditor_(*this, std::move(bitmaps), std::move(ticks)) {
    core_.start();
    for (int32_t i = 0; i < kNumParams; ++i) {
        known_[i] = core_.getParameter(i);
        shown_[i].store(known_[i], std::memory_order_relaxed);
    }
}

CorvaneVst3::~CorvaneVst3() {
    if (handler_) handler_->release();
}

// The core resumed at the host's rate, and the figures the display texts need.
void CorvaneVst3::resumeEngine(const HostTime& time) {
    core_.resume(static_cast<float>(sampleRate_), CorvaneCore::kUnknownLatency, time);
}

DisplayContext CorvaneVst3::displayContext() const {
    DisplayContext context;
    context.sampleRate = core_.sampleRate();
    context.delayTimeMs[0] = core_.delayTimeMs(0);
    context.delayTimeMs[1] = core_.delayTimeMs(1);
    return context;
}

tresult CorvaneVst3::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (FUnknown::iid.equals(iid) || IPluginBase::iid.equals(iid) || IComponent::iid.equals(iid)) {
        *object = static_cast<IComponent*>(this);
    } else if (IAudioProcessor::iid.equals(iid)) {
        *object = static_cast<IAudioProcessor*>(this);
    } else if (IEditController::iid.equals(iid)) {
        *object = static_cast<IEditController*>(this);
    } else if (IUnitInfo::iid.equals(iid)) {
        *object = static_cast<IUnitInfo*>(this);
    } else if (IMidiMapping::iid.equals(iid)) {
        *object = static_cast<IMidiMapping*>(this);
    } else {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t CorvaneVst3::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t CorvaneVst3::release() {
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult CorvaneVst3::initialize(FUnknown*) { return kResultOk; }

tresult CorvaneVst3::terminate() {
    setComponentHandler(nullptr);
    return kResultOk;
}

// The controller is this object; there is no class of its own.
tresult CorvaneVst3::getControllerClassId(TUID) { return kNotImplemented; }

tresult CorvaneVst3::setIoMode(int32_t) { return kNotImplemented; }

int32_t CorvaneVst3::getBusCount(MediaType type, BusDirection direction) {
    return isAudioBus(type, direction, 0) || isEventInput(type, direction, 0) ? 1 : 0;
}

tresult CorvaneVst3::getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& bus) {
    if (isEventInput(type, direction, index)) {
        bus.mediaType = kEvent;
        bus.direction = kInput;
        bus.channelCount = kMidiChannels;
        copyText(bus.name, "MIDI In", 128);
    } else if (isAudioBus(type, direction, index)) {
        bus.mediaType = kAudio;
        bus.direction = direction;
        bus.channelCount = 2;
        copyText(bus.name, direction == kInput ? "Stereo In" : "Stereo Out", 128);
    } else {
        return kInvalidArgument;
    }
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult CorvaneVst3::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult CorvaneVst3::activateBus(MediaType type, BusDirection direction, int32_t index, TBool) {
    return isAudioBus(type, direction, index) || isEventInput(type, direction, index) ? kResultOk
                                                                                      : kInvalidArgument;
}

tresult CorvaneVst3::setActive(TBool state) {
    if (state) {
        resumeEngine({});
        tempoAtResume_ = true;
        valuesSetElsewhere_.store(true, std::memory_order_release);
    } else {
        core_.suspend();
    }
    active_ = state != 0;
    return kResultOk;
}

tresult CorvaneVst3::setEffectState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    std::vector<uint8_t> bytes;
    SavedState state;
    if (!readStream(stream, kComponentStateSize, bytes) || !decodeComponentState(bytes, state)) return kResultFalse;
    // Selecting keeps the live values in the program left, so the records
    // go in while another program is current, and that one's again after.
    const int32_t other = (state.program + 1) % kNumPrograms;
    ProgramBank& bank = core_.bank();
    core_.setProgram(other);
    for (int32_t n = 0; n < kNumPrograms; ++n) bank.replace(n, state.programs[n]);
    core_.setProgram(state.program);
    bank.replace(other, state.programs[other]);
    // Selecting leaves some values as the program before had them (a line's
    // note value while it runs free); those come from the state too.
    const OrvoProgram& live = state.programs[state.program];
    for (int32_t i = 0; i < kNumParams; ++i)
        if (core_.getParameter(i) != live.values[i]) core_.setParameter(i, live.values[i]);
    showEngineValues();
    return kResultOk;
}

tresult CorvaneVst3::getEffectState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    const ProgramBank& bank = core_.bank();
    SavedState state;
    state.program = bank.current();
    for (int32_t n = 0; n < kNumPrograms; ++n) state.programs[n] = bank.program(n);
    for (int32_t i = 0; i < kNumParams; ++i) state.programs[state.program].values[i] = core_.getParameter(i);
    return writeStream(stream, encodeComponentState(state));
}

tresult CorvaneVst3::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                        int32_t numOuts) {
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;
    return numIns == 1 && numOuts == 1 && inputs[0] == kStereo && outputs[0] == kStereo ? kResultTrue
                                                                                         : kResultFalse;
}

tresult CorvaneVst3::getBusArrangement(BusDirection direction, int32_t index, SpeakerArrangement& arrangement) {
    if (index != 0 || (direction != kInput && direction != kOutput)) return kInvalidArgument;
    arrangement = kStereo;
    return kResultOk;
}

tresult CorvaneVst3::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult CorvaneVst3::setupProcessing(ProcessSetup& setup) {
    if (active_) return kResultFalse;
    if (setup.symbolicSampleSize != kSample32) return kResultFalse;
    if (setup.maxSamplesPerBlock < 1 || !(setup.sampleRate >= kLowestRate && setup.sampleRate <= kHighestRate))
        return kInvalidArgument;
    sampleRate_ = setup.sampleRate;
    return kResultOk;
}

tresult CorvaneVst3::setProcessing(TBool) { return active_ ? kResultOk : kNotInitialized; }

// Echoes and reverb run on while the feedback holds them.
uint32_t CorvaneVst3::getTailSamples() { return 0xFFFFFFFFu; }

tresult CorvaneVst3::process(ProcessData& data) {
    if (data.symbolicSampleSize != kSample32 || data.numSamples < 0) return kInvalidArgument;
    if (!active_) return kNotInitialized;
    const int32_t frames = data.numSamples;
    float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    if (frames > 0) {
        if (data.numInputs < 1 || data.numOutputs < 1 || !data.inputs || !data.outputs) return kInvalidArgument;
        const AudioBusBuffers& in = data.inputs[0];
        const AudioBusBuffers& out = data.outputs[0];
        if (in.numChannels != 2 || out.numChannels != 2 || !in.channelBuffers32 || !out.channelBuffers32 ||
            !in.channelBuffers32[0] || !in.channelBuffers32[1] || !out.channelBuffers32[0] ||
            !out.channelBuffers32[1])
            return kInvalidArgument;
        inputs = in.channelBuffers32;
        outputs = out.channelBuffers32;
    }

    // The host's tempo is known only now. The engine starts as it does when
    // a VST 2 host gives the tempo at resume: at this rate and latency
    // resuming again allocates nothing and clears what is already clear.
    if (tempoAtResume_) {
        tempoAtResume_ = false;
        const HostTime time = hostTimeAt(data.processContext, 0, sampleRate_);
        if (time.hasTempo) resumeEngine(time);
    }

    QueueCursor cursors[kMostQueues];
    int32_t queues = 0;
    if (IParameterChanges* changes = data.inputParameterChanges) {
        const int32_t count = std::min(changes->getParameterCount(), kMostQueues);
        for (int32_t q = 0; q < count; ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            if (!queue) continue;
            // Programs change on the user-interface thread, through the controller.
            const ParamID id = queue->getParameterId();
            int32_t param = -1;
            if (id < static_cast<ParamID>(kNumParams)) {
                param = static_cast<int32_t>(id);
            } else if (const int32_t controller = controllerOf(id); controller >= 0) {
                param = kNumParams + controller;
            } else {
                continue;
            }
            QueueCursor& c = cursors[queues];
            c = QueueCursor{queue, 0, queue->getPointCount(), 0, 0.0, param};
            if (c.load(frames)) ++queues;
        }
    }

    // A change applies before the frame at its offset: the block is rendered
    // in pieces between the offsets.
    bool applied = false;
    int32_t position = 0;
    for (;;) {
        int32_t next = frames;
        for (int32_t q = 0; q < queues; ++q) {
            QueueCursor& c = cursors[q];
            bool more = c.index < c.points;
            while (more && c.offset <= position) {
                float value;
                if (takeValue(c.value, value)) {
                    applied = true;
                    if (c.param < kNumParams) {
                        core_.setParameter(c.param, value);
                        known_[c.param] = core_.getParameter(c.param);
                        if (!dragged_.test(c.param)) show(c.param, known_[c.param]);
                    } else {
                        applyController(c.param - kNumParams, controllerNumberOf(value));
                    }
                }
                ++c.index;
                more = c.load(frames);
            }
            if (more) next = std::min(next, c.offset);
        }
        if (position >= frames) break;
        const float* pieceIn[2] = {inputs[0] + position, inputs[1] + position};
        float* pieceOut[2] = {outputs[0] + position, outputs[1] + position};
        core_.processReplacing(pieceIn, pieceOut, next - position, hostTimeAt(data.processContext, position, sampleRate_));
        position = next;
    }
    if (frames > 0) data.outputs[0].silenceFlags = 0;
    // The engine sets values itself only as changes, programs, state or a
    // new host tempo make it; other blocks need no search.
    const HostTime time = hostTimeAt(data.processContext, 0, sampleRate_);
    const float tempo = time.hasTempo ? time.tempoBpm : -1.0f;
    const bool elsewhere = valuesSetElsewhere_.exchange(false, std::memory_order_acquire);
    if (applied || elsewhere || tempo != reportedTempo_) {
        reportedTempo_ = tempo;
        reportEngineWrites(data.outputParameterChanges);
    }
    return kResultOk;
}

// A control change sets the table's parameters as the host had not: they go
// back to it with the block's output changes.
void CorvaneVst3::applyController(int32_t controller, int32_t n) {
    const ControllerWrites writes = controllerWrites(controller, n, core_.linked());
    for (int32_t w = 0; w < writes.count; ++w) core_.setParameter(writes.index[w], writes.value[w]);
}

// What the engine set itself since the last block goes back to the host as
// output changes, and into the values the controller shows.
void CorvaneVst3::reportEngineWrites(IParameterChanges* out) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const float value = core_.getParameter(i);
        if (value == known_[i]) continue;
        known_[i] = value;
        show(i, value);
        if (!out) continue;
        int32_t slot = 0;
        if (IParamValueQueue* queue = out->addParameterData(static_cast<ParamID>(i), slot)) {
            int32_t point = 0;
            queue->addPoint(0, value, point);
        }
    }
}

// After a program or state the host itself set: the host learns the values
// from the next block's output changes. Asking it to restart from within
// its own call is not safe (Ardour 7 locks up when a program is loaded).
void CorvaneVst3::showEngineValues() {
    for (int32_t i = 0; i < kNumParams; ++i) show(i, core_.getParameter(i));
    valuesSetElsewhere_.store(true, std::memory_order_release);
}

void CorvaneVst3::selectProgram(int32_t number) {
    if (number == core_.bank().current()) return;
    core_.setProgram(number);
    showEngineValues();
}

tresult CorvaneVst3::setComponentState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    std::vector<uint8_t> bytes;
    SavedState state;
    if (!readStream(stream, kComponentStateSize, bytes) || !decodeComponentState(bytes, state)) return kResultFalse;
    const OrvoProgram& live = state.programs[state.program];
    for (int32_t i = 0; i < kNumParams; ++i) show(i, live.values[i]);
    return kResultOk;
}

tresult CorvaneVst3::setControllerState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    std::vector<uint8_t> bytes;
    return readStream(stream, kControllerStateSize, bytes) && isControllerState(bytes) ? kResultOk : kResultFalse;
}

tresult CorvaneVst3::getControllerState(IBStream* stream) {
    if (!stream) return kInvalidArgument;
    return writeStream(stream, encodeControllerState());
}

tresult CorvaneVst3::getParameterInfo(int32_t index, vst3::ParameterInfo& info) {
    if (index < 0 || index >= kParameterCount) return kInvalidArgument;
    info.id = static_cast<ParamID>(index);
    info.unitId = kRootUnitId;
    if (index > static_cast<int32_t>(kProgramParam)) {
        // Hidden and not automated: hosts write them from MIDI alone.
        const int32_t controller = listedController(index - kNumParams - 1);
        char text[32];
        std::snprintf(text, sizeof text, "MIDI CC %d", static_cast<int>(controller));
        info.id = kFirstControllerParam + static_cast<ParamID>(controller);
        copyText(info.title, text, 128);
        std::snprintf(text, sizeof text, "CC %d", static_cast<int>(controller));
        copyText(info.shortTitle, text, 128);
        copyText(info.units, "", 128);
        info.stepCount = kLastMidiData;
        info.defaultNormalizedValue = 0.0;
        info.flags = vst3::ParameterInfo::kIsHidden;
        return kResultOk;
    }
    if (index == static_cast<int32_t>(kProgramParam)) {
        copyText(info.title, "Program", 128);
        copyText(info.shortTitle, "Program", 128);
        copyText(info.units, "", 128);
        info.stepCount = kNumPrograms - 1;
        info.defaultNormalizedValue = 0.0;
        info.flags = vst3::ParameterInfo::kIsList | vst3::ParameterInfo::kIsProgramChange;
        return kResultOk;
    }
    const corvane::ParameterInfo& p = kParameters[index];
    char text[32] = "";
    parameterName(index, text);
    copyText(info.title, text, 128);
    copyText(info.shortTitle, text, 128);
    text[0] = '\0';
    parameterLabel(index, text);
    copyText(info.units, text, 128);
    info.stepCount = stepCountOf(p);
    info.defaultNormalizedValue = p.defaultValue;
    info.flags = (p.automatable ? vst3::ParameterInfo::kCanAutomate : 0) |
                 (p.choices ? vst3::ParameterInfo::kIsList : 0) |
                 (index == kMainBypass ? vst3::ParameterInfo::kIsBypass : 0);
    return kResultOk;
}

tresult CorvaneVst3::getParamStringByValue(ParamID id, ParamValue value, String128 text) {
    float v;
    if (!text || !isKnownParam(id) || !takeValue(value, v)) return kInvalidArgument;
    char display[32] = "";
    if (controllerOf(id) >= 0) {
        std::snprintf(display, sizeof display, "%d", static_cast<int>(controllerNumberOf(v)));
    } else if (id == kProgramParam) {
        core_.bank().nameIndexed(programOf(v), display);
    } else {
        const auto index = static_cast<int32_t>(id);
        parameterDisplay(index, storedValue(index, v), displayContext(), display);
    }
    copyText(text, display, 128);
    return kResultOk;
}

tresult CorvaneVst3::getParamValueByString(ParamID id, char16* text, ParamValue& value) {
    if (!text || !isKnownParam(id)) return kInvalidArgument;
    if (controllerOf(id) >= 0) return kResultFalse;
    char ascii[128];
    int32_t n = 0;
    for (; n < 127 && text[n]; ++n) ascii[n] = text[n] < 128 ? static_cast<char>(text[n]) : '?';
    ascii[n] = '\0';
    char name[32];
    if (id == kProgramParam) {
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            if (core_.bank().nameIndexed(p, name) && std::strcmp(name, ascii) == 0) {
                value = static_cast<double>(p) / (kNumPrograms - 1);
                return kResultOk;
            }
        }
        return kResultFalse;
    }
    const auto index = static_cast<int32_t>(id);
    const corvane::ParameterInfo& p = kParameters[index];
    for (int32_t step = 0; p.choices && step < p.steps; ++step) {
        const char* choice = choiceName(index, step);
        if (choice && std::strcmp(choice, ascii) == 0) {
            value = static_cast<double>(step) / std::max(1, p.divisor);
            return kResultOk;
        }
    }
    return kResultFalse;
}

ParamValue CorvaneVst3::getParamNormalized(ParamID id) {
    if (id == kProgramParam) return static_cast<double>(core_.bank().current()) / (kNumPrograms - 1);
    if (id >= static_cast<ParamID>(kNumParams)) return 0.0;
    return shown_[id].load(std::memory_order_relaxed);
}

tresult CorvaneVst3::setParamNormalized(ParamID id, ParamValue value) {
    float v;
    if (!isKnownParam(id) || !takeValue(value, v)) return kInvalidArgument;
    if (id == kProgramParam) {
        selectProgram(programOf(v));
    } else if (id < static_cast<ParamID>(kNumParams)) {
        show(static_cast<int32_t>(id), v);
    }
    // A controller's parameter holds nothing: the values it set come back
    // as the table's parameters.
    return kResultOk;
}

bool CorvaneVst3::isKnownParam(ParamID id) { return id <= kProgramParam || controllerOf(id) >= 0; }

tresult CorvaneVst3::getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber controller,
                                                 ParamID& id) {
    if (busIndex != 0 || channel < 0 || channel >= kMidiChannels || controller < 0 || controller > kLastMidiData ||
        parameterOfController(controller) < 0)
        return kResultFalse;
    id = kFirstControllerParam + static_cast<ParamID>(controller);
    return kResultTrue;
}

tresult CorvaneVst3::setComponentHandler(IComponentHandler* handler) {
    if (handler == handler_) return kResultOk;
    if (handler) handler->addRef();
    if (handler_) handler_->release();
    handler_ = handler;
    return kResultOk;
}

void CorvaneVst3::beginEdit(int32_t index) {
    if (!isParam(index)) return;
    dragged_.set(index);
    if (handler_) handler_->beginEdit(static_cast<ParamID>(index));
}

void CorvaneVst3::performEdit(int32_t index, float value) {
    float v;
    if (!isParam(index) || !takeValue(value, v)) return;
    show(index, v);
    if (handler_) handler_->performEdit(static_cast<ParamID>(index), v);
}

void CorvaneVst3::endEdit(int32_t index) {
    if (!isParam(index)) return;
    dragged_.clear(index);
    if (handler_) handler_->endEdit(static_cast<ParamID>(index));
}

// The host hears every edit inside a gesture: one the panel makes outside
// its drags (the touch before a drag, a stepper, a linked partner) gets a
// gesture of its own.
void CorvaneVst3::setParameterAutomated(int32_t index, float value) {
    if (!isParam(index)) return;
    if (dragged_.test(index)) {
        performEdit(index, value);
        return;
    }
    beginEdit(index);
    performEdit(index, value);
    endEdit(index);
}

// What the host is not told of (the channel link) goes to the engine at
// once; the host hears it among the next block's output changes.
void CorvaneVst3::setParameterQuietly(int32_t index, float value) {
    float v;
    if (!isParam(index) || !takeValue(value, v)) return;
    core_.setParameter(index, v);
    show(index, core_.getParameter(index));
    valuesSetElsewhere_.store(true, std::memory_order_release);
}

IPlugView* CorvaneVst3::createView(const char* name) {
    if (!windows_ || !name || std::strcmp(name, "editor") != 0) return nullptr;
    return new (std::nothrow) CorvaneView(*this);
}

tresult CorvaneVst3::getUnitInfo(int32_t unitIndex, UnitInfo& info) {
    if (unitIndex != 0) return kInvalidArgument;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyText(info.name, "Corvane", 128);
    info.programListId = kProgramList;
    return kResultOk;
}

tresult CorvaneVst3::getProgramListInfo(int32_t listIndex, ProgramListInfo& info) {
    if (listIndex != 0) return kInvalidArgument;
    info.id = kProgramList;
    copyText(info.name, "Programs", 128);
    info.programCount = kNumPrograms;
    return kResultOk;
}

tresult CorvaneVst3::getProgramName(ProgramListID listId, int32_t programIndex, String128 name) {
    char text[kProgramNameSize + 8] = "";
    if (listId != kProgramList || !name || !core_.bank().nameIndexed(programIndex, text)) return kInvalidArgument;
    copyText(name, text, 128);
    return kResultOk;
}

tresult CorvaneVst3::selectUnit(UnitID unitId) { return unitId == kRootUnitId ? kResultOk : kInvalidArgument; }

tresult CorvaneVst3::getUnitByBus(MediaType type, BusDirection direction, int32_t busIndex, int32_t,
                                  UnitID& unitId) {
    if (!isAudioBus(type, direction, busIndex) && !isEventInput(type, direction, busIndex)) return kInvalidArgument;
    unitId = kRootUnitId;
    return kResultOk;
}

}  // namespace corvane
