#include "hosts/vst/PluginHost.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace corvane::vst {

namespace {

// The host an effect calls back before it has a record the host knows.
thread_local HostedEffect* creating = nullptr;

#if defined(_WIN32)
void* openLibrary(const std::string& path) { return reinterpret_cast<void*>(LoadLibraryA(path.c_str())); }
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string loadError() {
    const DWORD code = GetLastError();
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string reason = text;
    // System messages end in a line break; the caller wants one line.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return "error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason);
}
#else
void* openLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
std::string loadError() {
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}
#endif

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
    void* handle = openLibrary(path);
    if (!handle) {
        error = "cannot load " + path + ": " + loadError();
        return nullptr;
    }
    void* entry = findSymbol(handle, "VSTPluginMain");
    if (!entry) entry = findSymbol(handle, "main");
    if (!entry) {
        closeLibrary(handle);
        error = path + " has no VST entry point";
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, reinterpret_cast<EntryProc>(entry)));
}

PluginLibrary::~PluginLibrary() { closeLibrary(handle_); }

std::unique_ptr<HostedEffect> HostedEffect::create(const PluginLibrary& library, const Settings& settings,
                                                   std::string& error) {
    std::unique_ptr<HostedEffect> host(new HostedEffect(settings));
    creating = host.get();
    AEffect* effect = library.entry()(&HostedEffect::callback);
    creating = nullptr;
    if (!effect) {
        error = "the entry point gave no effect";
        return nullptr;
    }
    if (effect->magic != kEffectMagic) {
        error = "the entry point gave a record that is not a VST 2 effect";
        return nullptr;
    }
    effect->resvd1 = reinterpret_cast<intptr_t>(host.get());
    host->effect_ = effect;
    return host;
}

HostedEffect::~HostedEffect() {
    if (!effect_) return;
    if (resumed_) suspend();
    dispatch(effClose);
}

intptr_t VSTCALLBACK HostedEffect::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                            void* ptr, float opt) {
    HostedEffect* host = effect && effect->resvd1 ? reinterpret_cast<HostedEffect*>(effect->resvd1) : creating;
    if (!host) return opcode == audioMasterVersion ? 2400 : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t HostedEffect::answer(int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
    switch (opcode) {
        case audioMasterAutomate:
            automation_.push_back({index, opt});
            if (inBlock_) ++automationFromBlocks_;
            return 0;
        case audioMasterNeedIdle: ++idleRequests_; return 1;
        case audioMasterBeginEdit:
        case audioMasterEndEdit: edits_.push_back({opcode, index}); return 1;
        case audioMasterVersion: return settings_.hostVersion;
        case audioMasterWantMidi: wantsMidi_ = true; return 1;
        case audioMasterGetTime: {
            ++timeRequests_;
            if (!tempo_ && !position_) return 0;
            timeInfo_ = VstTimeInfo{};
            timeInfo_.samplePos = samplePosition_;
            timeInfo_.sampleRate = sampleRate_;
            timeInfo_.timeSigNumerator = 4;
            timeInfo_.timeSigDenominator = 4;
            timeInfo_.flags = kVstTransportPlaying;
            if (tempo_) {
                timeInfo_.tempo = *tempo_;
                timeInfo_.flags |= kVstTempoValid;
            }
            if (position_) {
                timeInfo_.ppqPos = *position_;
                timeInfo_.flags |= kVstPpqPosValid;
            }
            return reinterpret_cast<intptr_t>(&timeInfo_);
        }
        case audioMasterGetSampleRate: return static_cast<intptr_t>(sampleRate_);
        case audioMasterGetBlockSize: return blockSize_;
        case audioMasterGetOutputLatency: return settings_.outputLatency;
        case audioMasterCanDo:
            return ptr && settings_.capabilities.count(static_cast<const char*>(ptr)) ? 1 : 0;
        case audioMasterUpdateDisplay: ++displayUpdates_; return 1;
        case audioMasterGetProductString:
            if (!ptr || settings_.productString.empty()) return 0;
            std::snprintf(static_cast<char*>(ptr), kMaxProductLength, "%s", settings_.productString.c_str());
            return 1;
        default: return 0;
    }
}

intptr_t HostedEffect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void HostedEffect::open() { dispatch(effOpen); }

void HostedEffect::setSampleRate(float rate) {
    sampleRate_ = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void HostedEffect::setBlockSize(int32_t frames) {
    blockSize_ = frames;
    dispatch(effSetBlockSize, 0, frames);
}

void HostedEffect::resume() {
    dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
}

void HostedEffect::suspend() {
    dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

void HostedEffect::setParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }

float HostedEffect::getParameter(int32_t index) { return effect_->getParameter(effect_, index); }

std::string HostedEffect::text(int32_t opcode, int32_t index, std::size_t size) {
    // Hosts hand out generous buffers; the tail shows any overrun.
    std::vector<char> buffer(size + 64, '\0');
    dispatch(opcode, index, 0, buffer.data());
    return std::string(buffer.data());
}

std::string HostedEffect::parameterName(int32_t index) { return text(effGetParamName, index, 64); }
std::string HostedEffect::parameterLabel(int32_t index) { return text(effGetParamLabel, index, 64); }
std::string HostedEffect::parameterDisplay(int32_t index) { return text(effGetParamDisplay, index, 64); }

void HostedEffect::setProgram(int32_t program) { dispatch(effSetProgram, 0, program); }

int32_t HostedEffect::program() { return static_cast<int32_t>(dispatch(effGetProgram)); }

std::string HostedEffect::programName() { return text(effGetProgramName, 0, 64); }

void HostedEffect::setProgramName(const std::string& name) {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    dispatch(effSetProgramName, 0, 0, buffer.data());
}

std::optional<std::string> HostedEffect::programNameIndexed(int32_t program) {
    std::vector<char> buffer(128, '\0');
    if (!dispatch(effGetProgramNameIndexed, program, -1, buffer.data())) return std::nullopt;
    return std::string(buffer.data());
}

std::string HostedEffect::effectName() { return text(effGetEffectName, 0, kMaxEffectNameLength); }
std::string HostedEffect::vendorString() { return text(effGetVendorString, 0, kMaxVendorLength); }
std::string HostedEffect::productString() { return text(effGetProductString, 0, kMaxProductLength); }

intptr_t HostedEffect::canDo(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return dispatch(effCanDo, 0, 0, buffer.data());
}

void HostedEffect::sendMidi(const std::vector<std::array<uint8_t, 3>>& messages) {
    std::vector<VstMidiEvent> midi(messages.size());
    // VstEvents is declared with two pointers; room for all is made behind it.
    std::vector<unsigned char> list(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
    auto* events = reinterpret_cast<VstEvents*>(list.data());
    events->numEvents = static_cast<int32_t>(messages.size());
    VstEvent** slots = events->events;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        midi[i] = VstMidiEvent{};
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        for (int b = 0; b < 3; ++b) midi[i].midiData[b] = static_cast<char>(messages[i][b]);
        slots[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    sendEvents(events);
}

void HostedEffect::sendEvents(VstEvents* events) { dispatch(effProcessEvents, 0, 0, events); }

void HostedEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
    inBlock_ = true;
    effect_->processReplacing(effect_, inputs, outputs, frames);
    inBlock_ = false;
    samplePosition_ += frames;
}

void HostedEffect::process(float** inputs, float** outputs, int32_t frames) {
    inBlock_ = true;
    effect_->process(effect_, inputs, outputs, frames);
    inBlock_ = false;
    samplePosition_ += frames;
}

}  // namespace corvane::vst
