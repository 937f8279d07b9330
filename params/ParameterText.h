// The name, unit label and value text the host shows for each parameter.
// Texts are zero-terminated; a display text needs a buffer of 13 bytes.
#pragma once

#include <cstdint>

namespace corvane {

// What a display text needs besides the parameter's stored value.
struct DisplayContext {
    float sampleRate = 44100.0f;
    float delayTimeMs[2] = {2000.0f, 2000.0f};  // the times the lines use now
};

// Indices outside 0..49 leave the text untouched.
void parameterName(int32_t index, char* text);

// Indices above 49 get an empty text, negative ones leave the text untouched.
void parameterLabel(int32_t index, char* text);

// The number a parameter's text shows, before formatting: gains (not dB)
// for Main In, Main Out, the feedbacks and Drv Gain, the LFO rate in Hz,
// the cutoff in Hz, the resonance, the manual clock factor, the envelope
// speed and the delay times in ms, the tempo in BPM, the reverb's damping
// and amount in percent. 0 for the other parameters.
float parameterQuantity(int32_t index, float stored, const DisplayContext& context);

// stored is the value the parameter keeps (getParameter). Indices outside
// 0..49, and values some parameters have no text for, leave the text untouched.
void parameterDisplay(int32_t index, float stored, const DisplayContext& context, char* text);

}  // namespace corvane
