#include "tools/dx/GraphEffect.h"

#include <cstring>
#include <memory>

#include <windows.h>
#include <dshow.h>

#include "hosts/dx/GraphFilters.h"

namespace corvane::render::dx {
namespace {

// {DE3C7405-C195-11D6-9691-C8E297C92840}
constexpr CLSID kCorvaneDX = {0xDE3C7405, 0xC195, 0x11D6, {0x96, 0x91, 0xC8, 0xE2, 0x97, 0xC9, 0x28, 0x40}};

template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { reset(); }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    Interface* get() const { return p_; }
    Interface* operator->() const { return p_; }
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};

std::wstring besideProgram(const wchar_t* fileName) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1)) + fileName;
}

class GraphEffect final : public DxEffect {
public:
    ~GraphEffect() override {
        graph_.reset();
        programs_.reset();
        params_.reset();
        persist_.reset();
        filter_.reset();
        if (library_) FreeLibrary(library_);
        CoUninitialize();
    }

    bool open(std::string& error) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const std::wstring path = besideProgram(L"CorvaneDX.dll");
        library_ = LoadLibraryW(path.c_str());
        if (!library_) {
            error = "cannot load CorvaneDX.dll beside the program";
            return false;
        }
        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(library_, "DllGetClassObject")));
        ComPtr<IClassFactory> factory;
        HRESULT hr = getClassObject ? getClassObject(kCorvaneDX, IID_IClassFactory, factory.out()) : E_NOINTERFACE;
        if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IBaseFilter, filter_.out());
        if (SUCCEEDED(hr)) hr = filter_->QueryInterface(corvane::dx::kIidMediaParams, params_.out());
        if (SUCCEEDED(hr)) hr = filter_->QueryInterface(corvane::dx::kIidProgramList, programs_.out());
        if (SUCCEEDED(hr)) hr = filter_->QueryInterface(IID_IPersistStream, persist_.out());
        if (FAILED(hr)) error = "CorvaneDX.dll gives no filter (" + hexResult(hr) + ")";
        return SUCCEEDED(hr);
    }

    int32_t programCount() override {
        int32_t count = 0;
        programs_->GetProgramCount(&count);
        return count;
    }

    std::string programName(int32_t index) override {
        WCHAR name[64] = {};
        if (FAILED(programs_->GetProgramName(index, name, 64))) return {};
        char text[128] = {};
        WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr);
        return text;
    }

    HRESULT selectProgram(int32_t index) override { return programs_->SelectProgram(index); }

    HRESULT loadState(const std::vector<uint8_t>& bytes) override {
        ComPtr<IStream> stream;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.out()));
        if (FAILED(hr)) return hr;
        ULONG written = 0;
        if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        return persist_->Load(stream.get());
    }

    HRESULT saveState(std::vector<uint8_t>& bytes) override {
        ComPtr<IStream> stream;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.out()));
        if (SUCCEEDED(hr)) hr = persist_->Save(stream.get(), TRUE);
        HGLOBAL memory = nullptr;
        if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream.get(), &memory);
        if (FAILED(hr)) return hr;
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        const auto* data = static_cast<const uint8_t*>(GlobalLock(memory));
        bytes.assign(data, data + stat.cbSize.QuadPart);
        GlobalUnlock(memory);
        return S_OK;
    }

    HRESULT setParam(int32_t index, float value) override {
        return params_->SetParam(static_cast<DWORD>(index), value);
    }

    HRESULT addEnvelope(int32_t index, const std::vector<MP_ENVELOPE_SEGMENT>& segments) override {
        std::vector<MP_ENVELOPE_SEGMENT> copy = segments;
        return params_->AddEnvelope(static_cast<DWORD>(index), static_cast<DWORD>(copy.size()), copy.data());
    }

    // The filter stores the input pin's format, and with it the media
    // parameters' rate, as the graph connects it.
    bool connect(const std::vector<float>& input, uint16_t channels, uint32_t sampleRate,
                 const std::vector<int32_t>& sampleFrames, std::string& error) override {
        graph_ = std::make_unique<RenderGraph>(filter_.get(), input, floatFormat(sampleRate, channels), sampleFrames);
        return graph_->build(error);
    }

    bool render(std::vector<float>& output, std::string& error) override {
        RenderGraph& graph = *graph_;
        HRESULT hr = graph.control()->Run();
        if (FAILED(hr)) {
            error = "the graph does not run (" + hexResult(hr) + ")";
            return false;
        }
        long code = 0;
        hr = graph.events()->WaitForCompletion(INFINITE, &code);
        graph.control()->Stop();
        if (FAILED(hr) || FAILED(graph.source().streamResult())) {
            error = "the stream did not complete (" + hexResult(FAILED(hr) ? hr : graph.source().streamResult()) + ")";
            return false;
        }
        if (graph.sink().endsOfStream() != 1) {
            error = "the sink saw " + std::to_string(graph.sink().endsOfStream()) + " ends of stream";
            return false;
        }
        output = graph.sink().samples();
        return true;
    }

private:
    HMODULE library_ = nullptr;
    ComPtr<IBaseFilter> filter_;
    ComPtr<IMediaParams> params_;
    ComPtr<IProgramList> programs_;
    ComPtr<IPersistStream> persist_;
    std::unique_ptr<RenderGraph> graph_;
};

}  // namespace

std::unique_ptr<DxEffect> loadGraphEffect(std::string& error) {
    auto effect = std::make_unique<GraphEffect>();
    if (!effect->open(error)) return nullptr;
    return effect;
}

}  // namespace corvane::render::dx
