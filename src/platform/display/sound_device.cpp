#include "platform/display/sound_device.h"

#include "platform/display/quiet_stderr.h"

#include "platform/rwa/rwa_mixer.h"
#include "platform/rwa/rwa_wav_sink.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace {

// A third of a second of stereo pairs: room for a few late frames.
constexpr std::uint32_t kRingPairs = 16384;
// The device starts taking samples once this many are there, so that a
// frame's jitter does not run it dry at once.
constexpr std::uint32_t kStartPairs = 3 * kRwaFrameSamples;

struct Ring {
    std::int16_t samples[2 * kRingPairs];
    std::atomic<std::uint64_t> written{0};  // pairs, by the game thread
    std::atomic<std::uint64_t> read{0};     // pairs, by the device thread
};

Ring g_ring;
SDL_AudioDeviceID g_device = 0;
bool g_started = false;
std::atomic<std::uint64_t> g_underruns{0};
std::atomic<std::uint64_t> g_dropped{0};

// The game thread: the mixer's frame into the ring, as much as fits.
void Feed(const std::int16_t* samples, int frames) {
    const std::uint64_t w = g_ring.written.load(std::memory_order_relaxed);
    const std::uint64_t r = g_ring.read.load(std::memory_order_acquire);
    const std::uint64_t room = kRingPairs - (w - r);
    const std::uint64_t n = static_cast<std::uint64_t>(frames) < room ? static_cast<std::uint64_t>(frames) : room;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>((w + i) % kRingPairs);
        g_ring.samples[2 * at] = samples[2 * i];
        g_ring.samples[2 * at + 1] = samples[2 * i + 1];
    }
    if (n < static_cast<std::uint64_t>(frames)) g_dropped.fetch_add(frames - n, std::memory_order_relaxed);
    g_ring.written.store(w + n, std::memory_order_release);
}

// The device thread: the ring's samples, silence where they run out.
void Pull(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const std::uint64_t want = static_cast<std::uint64_t>(bytes) / 4;
    const std::uint64_t r = g_ring.read.load(std::memory_order_relaxed);
    const std::uint64_t w = g_ring.written.load(std::memory_order_acquire);
    static bool flowing = false;
    std::uint64_t n = 0;
    if (flowing || w - r >= kStartPairs) {
        flowing = true;
        n = w - r < want ? w - r : want;
        if (n < want) g_underruns.fetch_add(1, std::memory_order_relaxed);
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>((r + i) % kRingPairs);
        out[2 * i] = g_ring.samples[2 * at];
        out[2 * i + 1] = g_ring.samples[2 * at + 1];
    }
    std::memset(out + 2 * n, 0, static_cast<std::size_t>((want - n) * 4));
    g_ring.read.store(r + n, std::memory_order_release);
}

}  // namespace

bool SoundDeviceOpen(std::string& error) {
    if (g_device) return true;
    // The libraries' own complaints would come before ours.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        return false;
    }
    g_started = true;
    SDL_AudioSpec want{};
    want.freq = kRwaMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Pull;
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_device) {
        error = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_started = false;
        return false;
    }
    RwaSinkSetLive(Feed);
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void SoundDeviceClose() {
    RwaSinkSetLive(nullptr);
    if (g_device) SDL_CloseAudioDevice(g_device);
    g_device = 0;
    if (g_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_started = false;
}

bool SoundDeviceIsOpen() { return g_device != 0; }
std::uint64_t SoundDeviceUnderruns() { return g_underruns.load(); }
std::uint64_t SoundDeviceDropped() { return g_dropped.load(); }
std::uint64_t SoundDevicePlayed() { return g_ring.read.load(); }
