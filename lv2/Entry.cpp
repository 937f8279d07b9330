// The library's entry for LV2 hosts: lv2_descriptor, the one symbol it
// exports (exports.map).
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include "lv2/CorvanePlugin.h"
#include "lv2/Identity.h"

namespace {

using corvane::lv2::CorvanePlugin;

CorvanePlugin* plugin(LV2_Handle handle) { return static_cast<CorvanePlugin*>(handle); }

// Host thread; nullptr when the plug-in cannot run at this rate or memory
// ran out. Exceptions never cross into the host.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    try {
        auto* p = new (std::nothrow) CorvanePlugin(rate, features);
        if (p && !p->ready()) {
            delete p;
            p = nullptr;
        }
        return p;
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { plugin(handle)->connect(port, data); }
void activate(LV2_Handle handle) { plugin(handle)->activate(); }
void run(LV2_Handle handle, uint32_t frames) { plugin(handle)->run(frames); }
void deactivate(LV2_Handle handle) { plugin(handle)->deactivate(); }
void cleanup(LV2_Handle handle) { delete plugin(handle); }

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
    return plugin(handle)->save(store, state);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
    return plugin(handle)->restore(retrieve, state);
}

const LV2_State_Interface kStateInterface = {save, restore};

const void* extensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptor = {corvane::lv2::kPluginUri, instantiate, connectPort, activate, run,
                                    deactivate,                cleanup,     extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
