// A library whose entry point hands out a record that is not a VST 2 effect.
#include "kit/VstAbi.h"

extern "C" vst::AEffect* VSTCALLBACK VSTPluginMain(vst::HostCallback) {
    static vst::AEffect record{};
    return &record;
}
