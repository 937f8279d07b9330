#include "lv2/CorvanePlugin.h"

#include <cmath>
#include <cstring>

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include "core/MidiControl.h"
#include "engine/Lanes.h"
#include "lv2/Identity.h"

namespace corvane::lv2 {

namespace {

constexpr float kMeterReadingsPerSecond = 30.0f;

bool isOn(const CorvaneCore& core, int32_t index) { return core.getParameter(index) == 1.0f; }

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Nonzero when any of the values, stride floats apart, has other bits than
// seen. Branch-free, so that it runs in vectors (the compiler keeps a
// version for values side by side); in the wide lanes with half the loads.
uint32_t differences(const float* values, ptrdiff_t stride, const uint32_t* seen) {
    uint32_t differ = 0;
    for (int32_t i = 0; i < kNumParams; ++i) differ |= bitsOf(values[i * stride]) ^ seen[i];
    return differ;
}

[[gnu::flatten, CORVANE_WIDE_LANES]] uint32_t wideDifferences(const float* values, ptrdiff_t stride,
                                                               const uint32_t* seen) {
    return differences(values, stride, seen);
}

}  // namespace

CorvanePlugin::CorvanePlugin(double sampleRate, const LV2_Feature* const* features)
    : wideLanes_(hasWideLanes()), sampleRate_(static_cast<float>(sampleRate)) {
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, LV2_URID__map) == 0 && (*f)->data)
            map_ = static_cast<const LV2_URID_Map*>((*f)->data);
    if (map_) {
        const auto map = [this](const char* uri) { return map_->map(map_->handle, uri); };
        uris_.atomBlank = map(LV2_ATOM__Blank);
        uris_.atomObject = map(LV2_ATOM__Object);
        uris_.atomBeatTime = map(LV2_ATOM__beatTime);
        uris_.atomSequence = map(LV2_ATOM__Sequence);
        uris_.atomFloat = map(LV2_ATOM__Float);
        uris_.atomDouble = map(LV2_ATOM__Double);
        uris_.atomInt = map(LV2_ATOM__Int);
        uris_.atomLong = map(LV2_ATOM__Long);
        uris_.midiEvent = map(LV2_MIDI__MidiEvent);
        uris_.timePosition = map(LV2_TIME__Position);
        uris_.timeBeatsPerMinute = map(LV2_TIME__beatsPerMinute);
        uris_.timeSpeed = map(LV2_TIME__speed);
        uris_.timeBar = map(LV2_TIME__bar);
        uris_.timeBarBeat = map(LV2_TIME__barBeat);
        uris_.timeBeat = map(LV2_TIME__beat);
        uris_.timeBeatsPerBar = map(LV2_TIME__beatsPerBar);
        uris_.timeBeatUnit = map(LV2_TIME__beatUnit);
        uris_.program = map(kProgramUri);
        uris_.formatVersion = map(kFormatVersionUri);
    }
    const ProgramBank bank;
    for (int32_t i = 0; i < kNumParams; ++i) {
        defaults_[i] = portValue(i, bank.program(0).values[i]);
        controls_[i] = &defaults_[i];
    }
    core_.start();
    // The buffers for this rate now, so that no later resume allocates; a
    // rate the engine does not run at fails here rather than sounding wrong.
    ready_ = resumeEngine();
    if (ready_) meterPeriod_ = static_cast<int64_t>(sampleRate_ / kMeterReadingsPerSecond);
    suspendEngine();
}

void CorvanePlugin::connect(uint32_t port, void* data) {
    switch (port) {
        case kAudioInLeft:
        case kAudioInRight: audioIn_[port - kAudioInLeft] = static_cast<const float*>(data); break;
        case kAudioOutLeft:
        case kAudioOutRight: audioOut_[port - kAudioOutLeft] = static_cast<float*>(data); break;
        case kEventsIn: events_ = static_cast<const LV2_Atom_Sequence*>(data); break;
        case kMeterLeft:
        case kMeterRight: meters_[port - kMeterLeft] = static_cast<float*>(data); break;
        default:
            // A port the host leaves unconnected holds its default.
            if (port >= kFirstParameterPort && port < kMeterLeft) {
                const uint32_t index = port - kFirstParameterPort;
                const float* value = data ? static_cast<const float*>(data) : &defaults_[index];
                // Hosts may connect every port before each run.
                if (value != controls_[index]) controlLayoutDue_ = true;
                controls_[index] = value;
            }
            break;
    }
}

// The engine resumes at the first run, once the ports' values are in, as a
// VST host sets a program before it resumes the effect.
void CorvanePlugin::activate() { resumeDue_ = true; }

void CorvanePlugin::deactivate() { suspendEngine(); }

bool CorvanePlugin::resumeEngine() {
    HostTime time;
    time.hasTempo = hasTempo_;
    time.tempoBpm = tempoBpm_;
    core_.resume(sampleRate_, CorvaneCore::kUnknownLatency, time);
    return core_.buffersReady() && core_.sampleRate() == sampleRate_;
}

void CorvanePlugin::suspendEngine() { core_.suspend(); }

void CorvanePlugin::renderEngine(uint32_t offset, uint32_t frames) {
    if (frames == 0) return;
    const float* inputs[2] = {audioIn_[0] + offset, audioIn_[1] + offset};
    float* outputs[2] = {audioOut_[0] + offset, audioOut_[1] + offset};
    HostTime time;
    time.hasTempo = hasTempo_;
    time.tempoBpm = tempoBpm_;
    time.hasPosition = hasPosition_;
    time.positionQuarters = positionQuarters_;
    core_.processReplacing(inputs, outputs, static_cast<int32_t>(frames), time);
    if (hasPosition_ && hasTempo_)
        positionQuarters_ += static_cast<double>(frames) * tempoBpm_ * speed_ / (60.0 * sampleRate_);
}

void CorvanePlugin::run(uint32_t frames) {
    if (controlLayoutDue_) findControlBlock();
    // The common run, where nothing changed, only compares each port's bits.
    if (controlsMoved() != 0 || resumeDue_ || controllerMoved_) takeControls();
    if (!audioIn_[0] || !audioIn_[1] || !audioOut_[0] || !audioOut_[1]) return;
    if (resumeDue_) {
        resumeEngine();
        resumeDue_ = false;
    }
    if (hasEvents())
        renderWithEvents(frames);
    else
        renderEngine(0, frames);
    // The meters about as often as an editor reads its own, with the peak
    // since the last time: a reading of the core's peaks costs as much as a
    // short block.
    meterCountdown_ -= static_cast<int64_t>(frames);
    if (meterCountdown_ <= 0) {
        meterCountdown_ = meterPeriod_;
        float peaks[2];
        core_.takeInputPeaks(PeakReader::Host, peaks[0], peaks[1]);
        for (int32_t c = 0; c < 2; ++c)
            if (meters_[c]) *meters_[c] = peaks[c];
    }
}

void CorvanePlugin::takeControl(int32_t index) {
    if (!due_[index]) return;
    const float port = *controls_[index];
    if (!std::isfinite(port)) return;
    const float value = parameterValue(index, port);
    // The trigger restarts the LFO when it is set, not when it falls back.
    if (index != kModLfoInit || value == 1.0f) core_.setParameter(index, value);
    due_[index] = false;
}

void CorvanePlugin::findControlBlock() {
    const auto address = [this](int32_t i) { return reinterpret_cast<uintptr_t>(controls_[i]); };
    const uintptr_t step = address(1) - address(0);
    bool even = step % sizeof(float) == 0;
    for (int32_t i = 2; i < kNumParams; ++i) even = even && address(i) - address(i - 1) == step;
    controlStride_ = static_cast<ptrdiff_t>(step) / static_cast<ptrdiff_t>(sizeof(float));
    controlBlock_ = even ? controls_[0] : nullptr;
    controlLayoutDue_ = false;
}

uint32_t CorvanePlugin::controlsMoved() const {
    if (controlBlock_)
        return wideLanes_ ? wideDifferences(controlBlock_, controlStride_, seen_)
                          : differences(controlBlock_, controlStride_, seen_);
    uint32_t differ = 0;
#pragma GCC unroll 50
    for (int32_t i = 0; i < kNumParams; ++i) differ |= bitsOf(*controls_[i]) ^ seen_[i];
    return differ;
}

// In the bank's order: everything up to the line modes, then for each line
// the values its mode uses, the LFO's mode and its note values in note mode,
// then the rest. A value the mode does not use waits for it.
void CorvanePlugin::takeControls() {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const uint32_t bits = bitsOf(*controls_[i]);
        // After an activation every value is taken again, as a program sets them.
        if (bits != seen_[i] || resumeDue_) due_[i] = true;
        seen_[i] = bits;
    }
    controllerMoved_ = false;

    // A mode that changes, from its port or a controller, takes again the
    // values its new mode uses.
    constexpr int32_t kModes[3] = {kDlyLMode, kDlyRMode, kModLfoMode};
    const auto takeMode = [&](int32_t m, std::initializer_list<int32_t> forTime,
                              std::initializer_list<int32_t> forNote) {
        takeControl(kModes[m]);
        const float mode = core_.getParameter(kModes[m]);
        if (mode == modes_[m]) return;
        modes_[m] = mode;
        for (int32_t i : mode == 1.0f ? forNote : forTime) due_[i] = true;
    };
    for (int32_t i = kMainIn; i < kDlyLMode; ++i) takeControl(i);
    takeMode(0, {kDlyLRange, kDlyLTime}, {kDlyLNum, kDlyLDen});
    takeMode(1, {kDlyRRange, kDlyRTime}, {kDlyRNum, kDlyRDen});
    const auto takeLine = [&](int32_t mode, int32_t num, int32_t den, int32_t range, int32_t time) {
        const bool note = isOn(core_, mode);
        takeControl(note ? num : range);
        takeControl(note ? den : time);
    };
    takeLine(kDlyLMode, kDlyLNum, kDlyLDen, kDlyLRange, kDlyLTime);
    takeLine(kDlyRMode, kDlyRNum, kDlyRDen, kDlyRRange, kDlyRTime);
    takeMode(2, {kModLfoRate}, {kModLfoNum, kModLfoDen});
    if (isOn(core_, kModLfoMode)) {
        takeControl(kModLfoNum);
        takeControl(kModLfoDen);
    } else {
        takeControl(kModLfoRate);
    }
    for (int32_t i = kRvbMode; i <= kDlyLink; ++i) takeControl(i);
}

// Without a map the events cannot be read; nor can a sequence that is not
// one. An empty sequence, as most runs bring, holds only its body's header.
bool CorvanePlugin::hasEvents() const {
    return events_ && events_->atom.size > sizeof(LV2_Atom_Sequence_Body) && map_ &&
           events_->atom.type == uris_.atomSequence;
}

void CorvanePlugin::renderWithEvents(uint32_t frames) {
    uint32_t done = 0;
    // Events stamped in beats are taken where the block starts.
    const bool inFrames = events_->body.unit != uris_.atomBeatTime;
    LV2_ATOM_SEQUENCE_FOREACH(events_, event) {
        const int64_t at = inFrames ? event->time.frames : 0;
        const uint32_t until = at <= done ? done : at >= frames ? frames : static_cast<uint32_t>(at);
        renderEngine(done, until - done);
        done = until;
        const LV2_Atom& body = event->body;
        if ((body.type == uris_.atomObject || body.type == uris_.atomBlank) &&
            body.size >= sizeof(LV2_Atom_Object_Body)) {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&body);
            if (object->body.otype == uris_.timePosition) takePosition(object);
        } else if (body.type == uris_.midiEvent) {
            takeMidi(static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&body)), body.size);
        }
    }
    renderEngine(done, frames - done);
}

void CorvanePlugin::takePosition(const LV2_Atom_Object* position) {
    const auto number = [this](const LV2_Atom& atom, double& x) {
        const void* body = LV2_ATOM_BODY_CONST(&atom);
        if (atom.type == uris_.atomFloat && atom.size >= sizeof(float)) {
            x = *static_cast<const float*>(body);
        } else if (atom.type == uris_.atomDouble && atom.size >= sizeof(double)) {
            x = *static_cast<const double*>(body);
        } else if (atom.type == uris_.atomInt && atom.size >= sizeof(int32_t)) {
            x = *static_cast<const int32_t*>(body);
        } else if (atom.type == uris_.atomLong && atom.size >= sizeof(int64_t)) {
            x = static_cast<double>(*static_cast<const int64_t*>(body));
        } else {
            return false;
        }
        return std::isfinite(x);
    };
    double bpm = 0.0, speed = 0.0, beat = 0.0, bar = 0.0, barBeat = 0.0, beatsPerBar = 0.0, beatUnit = 4.0;
    bool hasBpm = false, hasSpeed = false, hasBeat = false, hasBar = false, hasBarBeat = false, hasPerBar = false;
    LV2_ATOM_OBJECT_FOREACH(position, property) {
        const LV2_URID key = property->key;
        if (key == 0) continue;
        if (key == uris_.timeBeatsPerMinute) hasBpm = number(property->value, bpm);
        else if (key == uris_.timeSpeed) hasSpeed = number(property->value, speed);
        else if (key == uris_.timeBeat) hasBeat = number(property->value, beat);
        else if (key == uris_.timeBar) hasBar = number(property->value, bar);
        else if (key == uris_.timeBarBeat) hasBarBeat = number(property->value, barBeat);
        else if (key == uris_.timeBeatsPerBar) hasPerBar = number(property->value, beatsPerBar);
        else if (key == uris_.timeBeatUnit && !(number(property->value, beatUnit) && beatUnit > 0.0)) beatUnit = 4.0;
    }
    // Taken even while the transport stands.
    if (hasBpm && bpm > 0.0) {
        hasTempo_ = true;
        tempoBpm_ = static_cast<float>(bpm);
    }
    if (hasSpeed) speed_ = speed;
    const double quarterPerBeat = 4.0 / beatUnit;
    if (hasBeat) {
        hasPosition_ = true;
        positionQuarters_ = beat * quarterPerBeat;
    } else if (hasBar && hasBarBeat && hasPerBar) {
        hasPosition_ = true;
        positionQuarters_ = (bar * beatsPerBar + barBeat) * quarterPerBeat;
    }
}

void CorvanePlugin::takeMidi(const uint8_t* message, uint32_t size) {
    if (size < 3 || (message[0] & 0xF0) != kControlChangeStatus) return;
    if (message[1] >= kMidiDataLimit || message[2] >= kMidiDataLimit) return;
    applyController(message[1], message[2]);
}

void CorvanePlugin::applyController(int32_t controller, int32_t n) {
    const ControllerWrites writes = controllerWrites(controller, n, core_.linked());
    for (int32_t w = 0; w < writes.count; ++w) core_.setParameter(writes.index[w], writes.value[w]);
    if (writes.count > 0) controllerMoved_ = true;
}

LV2_State_Status CorvanePlugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!map_) return LV2_STATE_ERR_NO_FEATURE;
    const int32_t program = program_.load(std::memory_order_relaxed);
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    const LV2_State_Status status =
        store(handle, uris_.formatVersion, &kFormatVersion, sizeof kFormatVersion, uris_.atomInt, flags);
    if (status != LV2_STATE_SUCCESS) return status;
    return store(handle, uris_.program, &program, sizeof program, uris_.atomInt, flags);
}

LV2_State_Status CorvanePlugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!map_) return LV2_STATE_ERR_NO_FEATURE;
    const auto integer = [&](LV2_URID key, int32_t& x) {
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const void* value = retrieve(handle, key, &size, &type, &flags);
        if (!value) return LV2_STATE_ERR_NO_PROPERTY;
        if (type != uris_.atomInt || size != sizeof(int32_t)) return LV2_STATE_ERR_BAD_TYPE;
        std::memcpy(&x, value, sizeof x);
        return LV2_STATE_SUCCESS;
    };
    // A state of another layout is not taken at all.
    int32_t version = 0;
    if (const LV2_State_Status status = integer(uris_.formatVersion, version); status != LV2_STATE_SUCCESS)
        return status;
    if (version != kFormatVersion) return LV2_STATE_ERR_UNKNOWN;
    int32_t program = 0;
    if (const LV2_State_Status status = integer(uris_.program, program); status != LV2_STATE_SUCCESS)
        return status;
    if (program < 0 || program >= kNumPrograms) return LV2_STATE_ERR_UNKNOWN;
    program_.store(program, std::memory_order_relaxed);
    return LV2_STATE_SUCCESS;
}

}  // namespace corvane::lv2
