// The LV2 form's ports: where each one sits, how a generic host should show
// it, and how a control port's value in the units a user reads becomes the
// parameter's stored value and back. The Turtle writer and the plug-in both
// read this one description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "params/Parameters.h"

namespace corvane::lv2 {

// Port indices: audio, the event input, one control port per parameter in
// table order, then the two input meters.
constexpr uint32_t kAudioInLeft = 0;
constexpr uint32_t kAudioInRight = 1;
constexpr uint32_t kAudioOutLeft = 2;
constexpr uint32_t kAudioOutRight = 3;
constexpr uint32_t kEventsIn = 4;
constexpr uint32_t kFirstParameterPort = 5;
constexpr uint32_t kMeterLeft = kFirstParameterPort + kNumParams;
constexpr uint32_t kMeterRight = kMeterLeft + 1;
constexpr uint32_t kNumPorts = kMeterRight + 1;

constexpr uint32_t parameterPort(int32_t index) { return kFirstParameterPort + static_cast<uint32_t>(index); }

enum class Unit { None, Decibel, Percent, Hertz, Milliseconds, Bpm, Degree, Ratio };

// What kind of control a port is.
enum class Shape {
    Continuous,
    Toggle,   // off 0, on 1
    Trigger,  // on restarts something, then the host sets it back to 0
    Enabled,  // the host's bypass switch: 1 processes, 0 bypasses
    Choice,   // one of the scale points
    Integer,  // whole numbers between the ends
};

struct ScalePoint {
    float value;
    std::string label;
};

struct ControlPort {
    std::string symbol;  // never changes once released: sessions and presets refer to it
    std::string name;
    Shape shape = Shape::Continuous;
    Unit unit = Unit::None;
    float minimum = 0.0f, maximum = 1.0f;
    bool logarithmic = false;
    bool automatable = true;
    int32_t steps = 0;  // values a host should offer between the ends, 0 for any
    std::vector<ScalePoint> points;
};

ControlPort controlPort(int32_t index);

// The parameter value a port value stands for: limited to the port's range
// first, NaN for a value that is not finite (which changes nothing).
float parameterValue(int32_t index, float portValue);

// The port value that stands for a parameter value: the float nearest to the
// quantity it means for which parameterValue gives back a value the
// parameter keeps the same (the very value for the ones kept as given).
// Values the port cannot tell apart, such as cutoffs above 16 kHz, give the
// port value of the one that stands for them.
float portValue(int32_t index, float value);

// Whether a parameter keeps a and b the same: the same stored value and
// the same value the engine works with.
bool keptAlike(int32_t index, float a, float b);

}  // namespace corvane::lv2
