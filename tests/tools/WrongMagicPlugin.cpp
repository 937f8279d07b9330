// A library whose entry point hands out a record that is not a VST 2 effect.
#include "vst/kit/VstAbi.h"

extern "C" corvane::vst::AEffect* VSTCALLBACK VSTPluginMain(corvane::vst::HostCallback) {
    static corvane::vst::AEffect record{};
    return &record;
}
