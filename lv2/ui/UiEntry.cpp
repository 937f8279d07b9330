// The UI library's entry for hosts: lv2ui_descriptor, with the panel as an
// X11 UI in the host's parent window, driven by the host's idle calls.
#include <cstring>
#include <new>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2/ui/CorvaneUi.h"
#include "lv2/Identity.h"
#include "panel/artwork/PanelBitmaps.h"
#include "gui/x11/X11Window.h"

namespace {

using corvane::lv2::CorvaneUi;

struct Features {
    void* parent = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
};

Features featuresOf(const LV2_Feature* const* features) {
    Features found;
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const char* uri = (*f)->URI;
        if (!uri) continue;
        if (std::strcmp(uri, LV2_UI__parent) == 0) found.parent = (*f)->data;
        else if (std::strcmp(uri, LV2_UI__touch) == 0) found.touch = static_cast<const LV2UI_Touch*>((*f)->data);
        else if (std::strcmp(uri, LV2_UI__resize) == 0) found.resize = static_cast<const LV2UI_Resize*>((*f)->data);
        else if (std::strcmp(uri, LV2_URID__map) == 0) found.map = static_cast<const LV2_URID_Map*>((*f)->data);
        else if (std::strcmp(uri, LV2_OPTIONS__options) == 0)
            found.options = static_cast<const LV2_Options_Option*>((*f)->data);
    }
    return found;
}

// The host's sample rate among its options, 0 when it gives none.
float sampleRateOf(const Features& features) {
    if (!features.map || !features.map->map || !features.options) return 0.0f;
    const LV2_URID key = features.map->map(features.map->handle, LV2_PARAMETERS__sampleRate);
    const LV2_URID floatType = features.map->map(features.map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = features.options; o->key != 0 || o->value; ++o)
        if (o->key == key && o->type == floatType && o->size == sizeof(float) && o->value)
            return *static_cast<const float*>(o->value);
    return 0.0f;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (!pluginUri || std::strcmp(pluginUri, corvane::lv2::kPluginUri) != 0 || !write || !widget) return nullptr;
    const Features found = featuresOf(features);
    if (!found.parent) return nullptr;
    auto* ui = new (std::nothrow)
        CorvaneUi({write, controller, found.touch}, sampleRateOf(found), corvane::sharedPanelBitmap);
    if (!ui) return nullptr;
    if (!ui->open(found.parent, &corvane::gui::openX11Window)) {
        delete ui;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(corvane::gui::x11WindowId(*ui->window())));
    if (found.resize && found.resize->ui_resize) {
        const corvane::gui::Rect& r = ui->editor().rect();
        found.resize->ui_resize(found.resize->handle, r.width(), r.height());
    }
    return ui;
}

void cleanup(LV2UI_Handle handle) { delete static_cast<CorvaneUi*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    static_cast<CorvaneUi*>(handle)->portEvent(port, bufferSize, format, buffer);
}

int idle(LV2UI_Handle handle) { return static_cast<CorvaneUi*>(handle)->idle(); }

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {corvane::lv2::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
