// The choices that set engines of the effect apart.
#pragma once

namespace corvane {

// Where engines differ in behaviour; the defaults suit parameters written
// one at a time.
struct EngineOptions {
    // The LFO's sine wave with the other polarity.
    bool sineInverted = false;
    // A sign switch acts from the next block's first sample: no fade of the
    // feedback over a block, no wait for the output's zero crossing.
    bool signsSwitchAtOnce = false;
    // Delay times follow the values as they stand: a free time is the
    // range's share without steps of 1/1000, a range does not rescale the
    // time, a note value is used as it is (at most 5 s) and writes neither
    // range nor time, and a line glides only when its delay in samples
    // changes.
    bool timesFollowValues = false;
};

}  // namespace corvane
