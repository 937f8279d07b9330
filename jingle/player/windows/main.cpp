// jingle for Windows: a program without a visible window that plays the
// music in its resources in an endless loop. Started again, it finds the
// running instance by its hidden window, tells it to stop, and both end.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "jingle/player/windows/CrtFunctions.h"
#include "jingle/player/LoopQueue.h"
#include "jingle/player/WaveImage.h"

namespace {

constexpr char kWindowName[] = "QUILLON-SOUND";
constexpr int kMusicResource = 1000;
constexpr char kMusicResourceType[] = "RC_RTDATA";
constexpr DWORD kStopGraceMilliseconds = 500;

// Shared by the window thread and the playback thread.
struct Playback {
    std::atomic<HWAVEOUT> device{nullptr};
    HANDLE bufferDone = nullptr;  // auto-reset; set by the device, and by a stop
    WAVEHDR headers[2];
    corvane::jingle::LoopQueue loop;
};

Playback playback;

void CALLBACK waveOutCallback(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (message == WOM_DONE) SetEvent(playback.bufferDone);
}

WAVEHDR& header(corvane::jingle::Buffer buffer) { return playback.headers[buffer == corvane::jingle::Buffer::a ? 0 : 1]; }

// The music's samples and format, read from the image as a memory file.
bool readWave(corvane::jingle::Bytes image, WAVEFORMATEX& format, std::vector<char>& samples) {
    MMIOINFO memory;
    std::memset(&memory, 0, sizeof memory);
    memory.fccIOProc = FOURCC_MEM;
    memory.pchBuffer = reinterpret_cast<HPSTR>(const_cast<uint8_t*>(image.data));
    memory.cchBuffer = static_cast<LONG>(image.size);
    const HMMIO file = mmioOpenA(nullptr, &memory, 0);
    if (!file) return false;
    MMCKINFO riff, chunk;
    std::memset(&riff, 0, sizeof riff);
    std::memset(&chunk, 0, sizeof chunk);
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    bool read = mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    read = read && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
    if (read) {
        // A longer format chunk carries extensions that are not needed here.
        std::memset(&format, 0, sizeof format);
        const LONG formatSize = static_cast<LONG>(chunk.cksize < sizeof format ? chunk.cksize : sizeof format);
        read = mmioRead(file, reinterpret_cast<HPSTR>(&format), formatSize) == formatSize &&
               mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
    }
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    read = read && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
    if (read) {
        samples.resize(chunk.cksize);
        const LONG got = mmioRead(file, samples.data(), static_cast<LONG>(samples.size()));
        read = got > 0;
        if (read) samples.resize(static_cast<size_t>(got));
    }
    mmioClose(file, 0);
    return read;
}

void playLoop(const WAVEFORMATEX& format, std::vector<char>& bufferA, std::vector<char>& bufferB) {
    HWAVEOUT device;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(waveOutCallback), 0,
                    CALLBACK_FUNCTION | WAVE_ALLOWSYNC) != MMSYSERR_NOERROR)
        return;
    playback.device = device;
    std::memset(playback.headers, 0, sizeof playback.headers);
    header(corvane::jingle::Buffer::a).lpData = bufferA.data();
    header(corvane::jingle::Buffer::b).lpData = bufferB.data();
    for (WAVEHDR& each : playback.headers) each.dwBufferLength = static_cast<DWORD>(bufferA.size());
    corvane::jingle::playLoop(
        playback.loop,
        [device](corvane::jingle::Buffer buffer) {
            WAVEHDR& queued = header(buffer);
            return waveOutPrepareHeader(device, &queued, sizeof queued) == MMSYSERR_NOERROR &&
                   waveOutWrite(device, &queued, sizeof queued) == MMSYSERR_NOERROR;
        },
        [] { WaitForSingleObject(playback.bufferDone, INFINITE); });
    // After a device failure buffers may still be queued; they cannot be
    // unprepared while they are.
    waveOutReset(device);
    for (WAVEHDR& each : playback.headers) waveOutUnprepareHeader(device, &each, sizeof each);
    playback.device = nullptr;
    waveOutClose(device);
}

DWORD WINAPI playbackThread(LPVOID resourceId) {
    const HRSRC found = FindResourceA(nullptr, static_cast<LPCSTR>(resourceId), kMusicResourceType);
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* resource = loaded ? LockResource(loaded) : nullptr;
    // The decoder computes its tables with the bound functions.
    if (!resource || !corvane::jingle::crtFunctionsBound()) return 0;
    // The image lives as long as the program.
    static std::vector<uint8_t> converted;
    corvane::jingle::Bytes image;
    if (!corvane::jingle::waveImage({static_cast<const uint8_t*>(resource), SizeofResource(nullptr, found)}, converted, image))
        return 0;
    WAVEFORMATEX format;
    std::vector<char> bufferA;
    if (!readWave(image, format, bufferA)) return 0;
    std::vector<char> bufferB(bufferA.size());
    std::memcpy(bufferB.data(), bufferA.data(), bufferA.size());
    playLoop(format, bufferA, bufferB);
    return 0;
}

void startPlayback(int resourceId) {
    playback.bufferDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, playbackThread, MAKEINTRESOURCEA(resourceId), 0, nullptr);
    if (thread) CloseHandle(thread);
}

// A stop while the music is still being converted finds no device; the
// thread then ends with the process.
void stopPlayback() {
    const HWAVEOUT device = playback.device;
    if (!device) return;
    playback.loop.stop();
    waveOutReset(device);
    SetEvent(playback.bufferDone);
    Sleep(kStopGraceMilliseconds);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        startPlayback(kMusicResource);
        return 0;
    case WM_DESTROY:
        stopPlayback();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int run(HINSTANCE instance) {
    if (const HWND running = FindWindowA(kWindowName, kWindowName)) {
        SendMessageA(running, WM_DESTROY, 0, 0);
        return 0;
    }
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowName;
    // Without the window no later start could stop this one.
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kWindowName, kWindowName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr))
        return 0;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    run(instance);
    return 0;
}
