// The module's entry points: the plug-in factory with Corvane's one class,
// and the load and unload calls each platform's hosts make.
#include <new>

#include "vst3/CorvaneVst3.h"
#include "vst3/Identity.h"
#include "panel/artwork/PanelBitmaps.h"
#if defined(CORVANE_X11_EDITOR)
#include "gui/x11/X11Window.h"
#elif defined(CORVANE_WIN32_EDITOR)
#include "gui/win32/Win32Window.h"
#endif

namespace {

// The panel's window in the host's, where the platform has a window layer.
#if defined(CORVANE_X11_EDITOR)
constexpr corvane::gui::WindowFactory kPanelWindows = &corvane::gui::openX11Window;
#elif defined(CORVANE_WIN32_EDITOR)
constexpr corvane::gui::WindowFactory kPanelWindows = &corvane::gui::openWin32Window;
#else
constexpr corvane::gui::WindowFactory kPanelWindows = nullptr;
#endif

using namespace corvane::vst3;
using namespace corvane;

class Factory : public IPluginFactory3 {
public:
    tresult VST3_API queryInterface(const TUID iid, void** object) override {
        if (!object) return kInvalidArgument;
        if (FUnknown::iid.equals(iid) || IPluginFactory::iid.equals(iid) || IPluginFactory2::iid.equals(iid) ||
            IPluginFactory3::iid.equals(iid)) {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // One factory lives as long as the module.
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        copyText(info->vendor, vst3id::kVendor, sizeof info->vendor);
        copyText(info->url, vst3id::kUrl, sizeof info->url);
        copyText(info->email, "", sizeof info->email);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32_t VST3_API countClasses() override { return 1; }
    tresult VST3_API getClassInfo(int32_t index, PClassInfo* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        std::memcpy(info->cid, vst3id::kClassId.bytes, sizeof info->cid);
        info->cardinality = kManyInstances;
        copyText(info->category, kVstAudioEffectClass, sizeof info->category);
        copyText(info->name, vst3id::kName, sizeof info->name);
        return kResultOk;
    }
    tresult VST3_API getClassInfo2(int32_t index, PClassInfo2* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        std::memcpy(info->cid, vst3id::kClassId.bytes, sizeof info->cid);
        info->cardinality = kManyInstances;
        copyText(info->category, kVstAudioEffectClass, sizeof info->category);
        copyText(info->name, vst3id::kName, sizeof info->name);
        info->classFlags = 0;
        copyText(info->subCategories, vst3id::kSubCategories, sizeof info->subCategories);
        copyText(info->vendor, vst3id::kVendor, sizeof info->vendor);
        copyText(info->version, vst3id::kVersion, sizeof info->version);
        copyText(info->sdkVersion, vst3id::kSdkVersion, sizeof info->sdkVersion);
        return kResultOk;
    }
    tresult VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) override {
        if (index != 0 || !info) return kInvalidArgument;
        std::memcpy(info->cid, vst3id::kClassId.bytes, sizeof info->cid);
        info->cardinality = kManyInstances;
        copyText(info->category, kVstAudioEffectClass, sizeof info->category);
        copyText(info->name, vst3id::kName, 64);
        info->classFlags = 0;
        copyText(info->subCategories, vst3id::kSubCategories, sizeof info->subCategories);
        copyText(info->vendor, vst3id::kVendor, 64);
        copyText(info->version, vst3id::kVersion, 64);
        copyText(info->sdkVersion, vst3id::kSdkVersion, 64);
        return kResultOk;
    }
    tresult VST3_API setHostContext(FUnknown*) override { return kResultOk; }

    tresult VST3_API createInstance(const char* cid, const char* iid, void** object) override {
        if (!cid || !iid || !object) return kInvalidArgument;
        *object = nullptr;
        if (!vst3id::kClassId.equals(cid)) return kNoInterface;
        auto* effect = new (std::nothrow) CorvaneVst3(kPanelWindows, sharedPanelBitmap);
        if (!effect) return kOutOfMemory;
        const tresult result = effect->queryInterface(iid, object);
        effect->release();
        return result;
    }
};

Factory factory;

}  // namespace

// Exported by name through Corvane.def on Windows and exports.map elsewhere.
#define CORVANE_EXPORT extern "C"

CORVANE_EXPORT IPluginFactory* VST3_API GetPluginFactory() { return &factory; }

// Nothing to set up or tear down per load: every instance owns its state.
#if defined(_WIN32)
CORVANE_EXPORT bool InitDll() { return true; }
CORVANE_EXPORT bool ExitDll() { return true; }
#else
CORVANE_EXPORT bool ModuleEntry(void*) { return true; }
CORVANE_EXPORT bool ModuleExit() { return true; }
#endif
