// The Corvane LV2 plug-in: the core behind the ports of the LV2 form. It
// keeps only what is LV2's: the port buffers, the values last taken from
// them, the host's time from the event port and the state's two facts.
//
// Threads: the constructor, activate, deactivate and the state calls come
// from the host's thread for instantiation (never while run works); run
// comes from the audio thread and allocates, locks and calls out nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "core/CorvaneCore.h"
#include "lv2/Ports.h"

namespace corvane::lv2 {

class CorvanePlugin {
public:
    // False from ready() when the engine could not get its buffers at this
    // rate; the host is then told that instantiation failed.
    CorvanePlugin(double sampleRate, const LV2_Feature* const* features);
    bool ready() const { return ready_; }

    void connect(uint32_t port, void* data);
    void activate();
    void run(uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // The bank program the values last came from, as a state gives it.
    int32_t program() const { return program_.load(std::memory_order_relaxed); }
    const CorvaneCore& core() const { return core_; }

private:
    struct Uris {
        LV2_URID atomBlank = 0, atomObject = 0, atomBeatTime = 0, atomSequence = 0;
        LV2_URID atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0;
        LV2_URID midiEvent = 0, timePosition = 0, timeBeatsPerMinute = 0, timeSpeed = 0;
        LV2_URID timeBar = 0, timeBarBeat = 0, timeBeat = 0, timeBeatsPerBar = 0, timeBeatUnit = 0;
        LV2_URID program = 0, formatVersion = 0;
    };

    // The engine's processing, in this one place. resumeEngine: false when
    // the engine has no buffers or runs at another rate than the host's.
    bool resumeEngine();
    void suspendEngine();
    void renderEngine(uint32_t offset, uint32_t frames);

    // Whether the host keeps the control ports' values at even steps in port
    // order: side by side, as Ardour does, or in records of one size, as
    // jalv does. One pass over them in vectors then compares them all, and
    // the pointers need not be read. Found again at the first run after a
    // control port moved.
    void findControlBlock();
    // Nonzero when a control port's bits differ from those of the last run.
    uint32_t controlsMoved() const;
    // Takes the control ports' new values in the order a program is set.
    void takeControls();
    void takeControl(int32_t index);
    // Whether the event port holds any event this plug-in can read.
    bool hasEvents() const;
    // Renders up to each event and takes it.
    void renderWithEvents(uint32_t frames);
    void takePosition(const LV2_Atom_Object* position);
    void takeMidi(const uint8_t* message, uint32_t size);
    void applyController(int32_t controller, int32_t value);

    CorvaneCore core_;

    // What every run reads lies together on five cache lines, which the
    // engine's work since the last run may have pushed out of the cache.
    // seen_: the bits of each port's value at the last run.
    alignas(64) uint32_t seen_[kNumParams] = {};
    const float* controlBlock_ = nullptr;  // controls_[0] when the values lie at even steps
    ptrdiff_t controlStride_ = 1;          // floats from one value to the next
    const float* audioIn_[2] = {nullptr, nullptr};
    float* audioOut_[2] = {nullptr, nullptr};
    const LV2_Atom_Sequence* events_ = nullptr;
    bool wideLanes_ = false;  // whether the processor has the engine's wide lanes
    bool controlLayoutDue_ = true;
    // controllerMoved_ when a controller set a parameter since the last run,
    // which may have been a mode.
    bool controllerMoved_ = false;
    bool resumeDue_ = true;
    // The host's time: the tempo is kept from one run to the next, the
    // position advances with it while the transport rolls.
    bool hasTempo_ = false;
    bool hasPosition_ = false;
    float tempoBpm_ = 0.0f;
    double positionQuarters_ = 0.0;
    // Frames until the meter ports are written again.
    int64_t meterCountdown_ = 0;

    double speed_ = 0.0;
    int64_t meterPeriod_ = 1;
    float sampleRate_ = 0.0f;
    bool ready_ = false;
    const LV2_URID_Map* map_ = nullptr;
    Uris uris_;

    const float* controls_[kNumParams] = {};
    float defaults_[kNumParams] = {};
    float* meters_[2] = {nullptr, nullptr};

    // Which ports have a value the engine has still to take (a line's note
    // values wait while it is in time mode, its range and time while in note
    // mode), and the modes as the engine last had them, set from a port or a
    // controller.
    bool due_[kNumParams] = {};
    float modes_[3] = {-1.0f, -1.0f, -1.0f};

    std::atomic<int32_t> program_{0};
};

}  // namespace corvane::lv2
