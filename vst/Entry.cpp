// The library's entry for hosts: VSTPluginMain, also exported as main.
#include <new>

#include "CorvaneEffect.h"

// Host thread: creates one effect for the host. The version is asked before
// the effect exists, so no effect record goes with it. Exported by name
// through Corvane.def on Windows and exports.map elsewhere.
extern "C" vst::AEffect* VSTCALLBACK VSTPluginMain(vst::HostCallback host) {
    if (!host || host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* effect = new (std::nothrow) corvane::CorvaneEffect(host);
    return effect ? effect->getAeffect() : nullptr;
}
