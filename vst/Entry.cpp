// The library's entry for hosts: VSTPluginMain, also exported as main.
#include <new>

#include "vst/CorvaneEffect.h"
#include "panel/artwork/PanelBitmaps.h"
#if defined(CORVANE_X11_EDITOR)
#include "gui/x11/X11Window.h"
#elif defined(CORVANE_WIN32_EDITOR)
#include "gui/win32/Win32Window.h"
#endif

namespace {

// The editor's window in the host's, where the platform has a window layer.
#if defined(CORVANE_X11_EDITOR)
constexpr corvane::gui::WindowFactory kEditorWindows = &corvane::gui::openX11Window;
#elif defined(CORVANE_WIN32_EDITOR)
constexpr corvane::gui::WindowFactory kEditorWindows = &corvane::gui::openWin32Window;
#else
constexpr corvane::gui::WindowFactory kEditorWindows = nullptr;
#endif

}  // namespace

// Host thread: creates one effect for the host. The version is asked before
// the effect exists, so no effect record goes with it. Exported by name
// through Corvane.def on Windows and exports.map elsewhere.
extern "C" corvane::vst::AEffect* VSTCALLBACK VSTPluginMain(corvane::vst::HostCallback host) {
    if (!host || host(nullptr, corvane::vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* effect = new (std::nothrow) corvane::CorvaneEffect(host, kEditorWindows, corvane::sharedPanelBitmap);
    return effect ? effect->getAeffect() : nullptr;
}
