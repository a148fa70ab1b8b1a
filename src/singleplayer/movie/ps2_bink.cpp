/*
 * Plays a movie through the movie kit, from its name on disc to pixels in display memory. Open
 * quiets the game's sound, starts the IOP side, opens the file and sees to a decode buffer;
 * NextFrame then decodes when a frame is due, Blit sends the picture to the GS, and Close undoes
 * Open. The IOP block, the read-ahead window and the GS packet are shared by the players, while
 * the movie, its buffers and the lock flag belong to one object.
 */
#include "singleplayer/movie/ps2_bink.h"

#include "singleplayer/pause/audio_pause.h"

#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/framework_clock.h"
#include "platform/gs/gs_gif.h"
#include "platform/gs/libgraph.h"
#include "platform/iop/iop.h"
#include "platform/kernel/kernel.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_camera.h"
#include "platform/rwa/rwa_library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The GS counts buffer width in units of 64 pixels, so 512 gives 8.
constexpr int kGsBufferWidth = PS2Bink::kScreenWidth / 64;
// A GIF tag's loop count has 15 bits, so one image tag covers at most this many quadwords.
constexpr int kMaxImageQwords = 32767;
constexpr std::uint32_t kFormat32 = 3;

// File scope: the kit's IOP module and the read-ahead window are one per
// program, shared by every movie player.
std::uint32_t g_iopBlock = 0;
bool g_iopStarted = false;
std::uintptr_t g_windowStart = 0;
std::int64_t g_windowSize = -1;
std::uintptr_t g_windowNext = 0;
// Start of the newest block handed out, the one block that WindowFree can take back.
std::uintptr_t g_windowLast = 0;
const char* g_devicePrefix = "cdrom0:";
// The GS packet of a frame: built in place each time, grown only for a
// larger frame.
std::vector<GsQword> g_packet;

// The range test relies on the order of the state enum: everything from Prime to Disconnecting is
// left alone, as are idle streams.
bool StreamNeedsStop(const AudioStream& s) {
    return s.stream && !(s.IsIdle() || (s.state >= AudioStream::kStatePrime && s.state <= AudioStream::kStateDisconnecting));
}

bool StreamAtRest(const AudioStream& s) {
    return s.IsIdle() || s.state == AudioStream::kStatePausedRest || s.state == AudioStream::kStatePrimed;
}

// Sends the command and sleeps until the driver wakes this thread.
void DriverCommandAndWait(int command) {
    RwaIopCommand(command, static_cast<std::uint32_t>(GetThreadId()));
    SleepThread();
}

}  // namespace

// Constructing a player also drops the program-wide read-ahead window, so SetReadAheadWindow has
// to be called after the construction, and again if another player is made before Open.
PS2Bink::PS2Bink() {
    valid = 1;
    frameCount = 0;
    g_windowStart = 0;
    g_windowSize = -1;
    g_windowNext = 0;
    g_windowLast = 0;
}

PS2Bink::~PS2Bink() {
    // The lock is tested as well as open, because an Open that found no IOP memory returns with
    // the sound still locked.
    if (open || audioLocked) Close();
}

std::size_t PS2Bink::FrameBufferBytes(std::uint32_t width, std::uint32_t height) {
    const std::size_t bytes = std::size_t{width} * height * 4;
    // Rounds up to the next multiple of 128: a 100 x 3 frame needs 1200 bytes and gets 1280.
    return (bytes + 127) / 128 * 128;
}

PS2Bink::Placement PS2Bink::PlaceOnScreen(std::uint32_t width, std::uint32_t height) {
    Placement p;
    // A 320 x 240 frame lands at left 96, top 104 and is shown whole; a 640 x 480 frame starts at
    // 0, 0 and keeps its upper left 512 x 448 pixels.
    p.left = std::max(0, (kScreenWidth - static_cast<int>(width)) / 2);
    p.top = std::max(0, (kScreenHeight - static_cast<int>(height)) / 2);
    // What lies past the screen's right edge or bottom is cut.
    p.columns = std::min<int>(static_cast<int>(width), kScreenWidth - p.left);
    p.rows = std::min<int>(static_cast<int>(height), kScreenHeight - p.top);
    return p;
}

std::uint32_t PS2Bink::IopBlock() { return g_iopBlock; }
std::uintptr_t PS2Bink::WindowNext() { return g_windowNext; }

void PS2Bink::SetFrameBuffer(void* buffer) {
    if (buffer) {
        // Frees a buffer that Open allocated before its pointer is lost; a buffer of the caller's
        // is not freed here.
        if (frameBuffer && !externalBuffer) MemFree(frameBuffer);
        frameBuffer = buffer;
        externalBuffer = 1;
    } else {
        externalBuffer = 0;
    }
}

void PS2Bink::SetReadAheadWindow(std::uintptr_t start, std::int64_t size) {
    g_windowStart = start;
    // Setting the window also rewinds it, so the space of blocks handed out earlier is given out
    // again.
    g_windowNext = start;
    g_windowSize = size;
}

void* PS2Bink::WindowAlloc(std::size_t size) {
    if (g_windowStart == 0 || g_windowNext == 0) return nullptr;
    const std::int64_t used = static_cast<std::int64_t>(g_windowNext - g_windowStart);
    // The first test keeps a huge size from turning negative in the cast and passing the second.
    // With a window of 1000 bytes and 900 used, 100 bytes still fit and 101 do not.
    if (size > static_cast<std::size_t>(INT64_MAX) || used + static_cast<std::int64_t>(size) > g_windowSize)
        return nullptr;
    g_windowLast = g_windowNext;
    g_windowNext += size;
    return reinterpret_cast<void*>(g_windowLast);
}

void PS2Bink::WindowFree(void* block) {
    // One step of undo: only the newest block goes back, and the one before it cannot follow.
    // Other blocks keep their space until the window is set again.
    if (block && reinterpret_cast<std::uintptr_t>(block) == g_windowLast) g_windowNext = g_windowLast;
}

void PS2Bink::ReleaseLock() {
    // The flag makes the unlock happen once, so Close may call this after a failed Open has
    // already released the lock.
    if (!audioLocked) return;
    _ToggleAudio(0);
    audioLocked = 0;
}

int PS2Bink::Open(const char* name, int lockAudio) {
    if (!name || !name[0]) return 0;
    // Recorded before anything can fail, so that the failure paths release the lock exactly when
    // this call took it.
    audioLocked = lockAudio;
    if (lockAudio) _ToggleAudio(1);
    const std::uint32_t need = MovieKitIopMemoryNeeded(kKitIopFlags);
    // A block still held from an earlier Open is used again; Close gives it back.
    if (!g_iopBlock) g_iopBlock = sceSifAllocIopHeap(need);
    if (!g_iopBlock) {
        HostLog("movie: no IOP memory for the movie's sound; skipped\n");
        // The lock stays until Close.
        return 0;
    }
    HostLog("Allocated %d bytes of IOP memory for bink movie player\n", static_cast<int>(need));
    g_iopStarted = MovieKitStartIop(1, 6, g_iopBlock, kKitIopFlags);
    if (!g_iopStarted) {
        HostLog("movie: the movie kit's sound did not start; skipped\n");
        ReleaseLock();
        return 0;
    }
    MovieKitSetHardwareVolumes(1, 0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF);
    MovieKitSelectIopSound();
    char upper[kPathSize];
    std::size_t n = 0;
    // Stops one short of the array to leave room for the terminator. The cast is needed because
    // toupper is undefined for negative char values.
    for (; name[n] && n + 1 < sizeof upper; ++n) upper[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n])));
    upper[n] = '\0';
    const int written = std::snprintf(path, sizeof path, "%s\\%s;1", g_devicePrefix, upper);
    // "movie.bik" becomes "cdrom0:\MOVIE.BIK;1". Prefix, backslash and ";1" take 10 characters, so
    // the longest name that fits the 128 bytes with its terminator has 117. A nonzero name[n]
    // means the copy above was cut short.
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof path || name[n]) {
        HostLog("movie: the name %.32s... is too long for a path; skipped\n", name);
        path[0] = '\0';
        ReleaseLock();
        return 0;
    }
    // Set on each Open, before the kit opens the movie, so that the choice made for an earlier
    // movie does not carry over.
    if (g_windowStart != 0) MovieKitSetMemoryCallbacks(WindowAlloc, WindowFree);
    else MovieKitSetMemoryCallbacks(nullptr, nullptr);
    // Asks for 30000/1001, about 29.97 frames a second, whatever rate the file itself names.
    MovieKitForceFrameRate(30000, 1001);
    movie = MovieKitOpen(path, kKitOpenFlags);
    if (!movie) {
        HostLog("movie: %s does not open (%s); skipped\n", path, MovieKitLastError());
        ReleaseLock();
        return 0;
    }
    MovieKitGetSummary(movie, &summary);
    for (std::uint32_t t = 0; t < summary.soundTracks; ++t) MovieKitSetTrackVolume(movie, static_cast<int>(t), kTrackVolume);
    // The frame size is known only from the summary, so the buffer cannot be allocated before the
    // movie is open.
    if (!externalBuffer) {
        frameBuffer = MemAlloc(FrameBufferBytes(summary.width, summary.height));
        if (!frameBuffer) {
            HostLog("movie: no memory for a %ux%u frame; skipped\n", summary.width, summary.height);
            MovieKitClose(movie);
            movie = nullptr;
            ReleaseLock();
            return 0;
        }
    } else if (summary.width > kScreenWidth || summary.height > kScreenHeight) {
        // A supplied buffer holds one screen; a larger frame would run past it.
        oversizeBuffer_ = MemAlloc(FrameBufferBytes(summary.width, summary.height));
        if (!oversizeBuffer_) {
            HostLog("movie: no memory for a %ux%u frame; skipped\n", summary.width, summary.height);
            MovieKitClose(movie);
            movie = nullptr;
            ReleaseLock();
            return 0;
        }
    }
    frameCount = 0;
    RpSkyFlushDmaQueue();
    RpSkyFlushDmaQueue();
    playing = 1;
    // Close takes the movie down only when this is set, which is why the failure paths above have
    // to close the movie themselves.
    open = 1;
    return 1;
}

int PS2Bink::NextFrame(int loop) {
    if (!open || !movie) return 1;
    // Not due yet: nothing is decoded or counted, and the caller tries again later.
    if (MovieKitWait(movie)) return 2;
    MovieKitDecode(movie);
    // frameCount holds the frames already stepped past. In a movie of 100 frames the first 100 due
    // calls return 0, and the 101st finds the count at 100 and ends or, when looping, starts
    // counting from 0 again.
    if (frameCount == static_cast<std::int32_t>(summary.frameCount)) {
        if (!loop) {
            playing = 0;
            return 1;
        }
        frameCount = 0;
    }
    MovieKitNextFrame(movie);
    ++frameCount;
    return 0;
}

void PS2Bink::Blit(RwCamera* camera, int) {
    if (!open || !movie || !DecodeTarget()) return;
    // The GIF channel may still be reading g_packet from the last Blit; the packet is rewritten
    // below and may even move when it grows, so that transfer has to finish first.
    sceDmaSync(sceDmaGetChan(SCE_DMA_GIF), 0, 0);
    const std::uint32_t pitch = summary.width * 4;
    // Copied before the buffers are flipped, so a copy that fails leaves the picture on screen as
    // it is.
    if (MovieKitCopyToBuffer(movie, DecodeTarget(), pitch, summary.height, 0, 0, kFormat32) != 0) return;
    if (camera) RwCameraShowRaster(camera, nullptr, 0);
    // Read after the flip above. The second buffer starts at block 3584, which is 917504 bytes,
    // exactly one screen of 512 x 448 pixels at 4 bytes each.
    const int base = (GsCurrentBuffer() & 1) ? kHiddenBufferBase : 0;
    const Placement at = PlaceOnScreen(summary.width, summary.height);
    if (at.columns <= 0 || at.rows <= 0) return;
    // The image is a stream of pixels, four a quadword, row after row of
    // the part that fits the screen.
    const std::size_t rowPixels = static_cast<std::size_t>(at.columns);
    const std::size_t pixelCount = rowPixels * static_cast<std::size_t>(at.rows);
    const std::size_t total = (pixelCount + 3) / 4;
    // A full screen is 229376 pixels or 57344 quadwords, so it takes two image tags, of 32767 and
    // 24577 quadwords. With the 5 quadwords of setup the packet is 57351 long.
    const std::size_t chunks = (total + kMaxImageQwords - 1) / kMaxImageQwords;
    g_packet.resize(5 + chunks + total);
    std::size_t q = 0;
    // Announces the four address-and-data register writes that follow; the end mark is left off
    // because the image comes after them.
    g_packet[q++] = GsGifTag(4, false, 0, 1, 0xE);
    g_packet[q++] = GsAd(GS_BITBLTBUF, static_cast<std::uint64_t>(base) << 32 |
                                           static_cast<std::uint64_t>(kGsBufferWidth) << 48);
    g_packet[q++] = GsAd(GS_TRXPOS, static_cast<std::uint64_t>(at.left) << 32 | static_cast<std::uint64_t>(at.top) << 48);
    g_packet[q++] = GsAd(GS_TRXREG, static_cast<std::uint64_t>(at.columns) | static_cast<std::uint64_t>(at.rows) << 32);
    // Direction 0 is host to local memory. Writing this register starts the transfer, so the
    // buffer, position and size have to be set before it.
    g_packet[q++] = GsAd(GS_TRXDIR, 0);
    const auto* pixels = static_cast<const std::uint32_t*>(DecodeTarget());
    std::size_t sent = 0;
    std::size_t row = 0, col = 0, taken = 0;
    while (sent < total) {
        const std::size_t n = std::min<std::size_t>(total - sent, kMaxImageQwords);
        // Only the last chunk carries the end mark, so the GS sees a single continuous image.
        g_packet[q++] = GsGifTag(static_cast<int>(n), sent + n == total, 2, 0, 0);
        for (std::size_t k = 0; k < n; ++k) {
            std::uint32_t w[4];
            for (int i = 0; i < 4; ++i, ++taken) {
                // Rows are stepped by the full frame width although only rowPixels are taken,
                // which skips the part cut off at the right. Past the last pixel, zeros fill up
                // the final quadword and nothing is read from the buffer.
                w[i] = taken < pixelCount ? pixels[row * summary.width + col] : 0;
                if (++col == rowPixels) {
                    col = 0;
                    ++row;
                }
            }
            g_packet[q].lo = static_cast<std::uint64_t>(w[1]) << 32 | w[0];
            g_packet[q].hi = static_cast<std::uint64_t>(w[3]) << 32 | w[2];
            ++q;
        }
        sent += n;
    }
    sceDmaSendN(sceDmaGetChan(SCE_DMA_GIF), g_packet.data(), static_cast<int>(q));
}

// Also works after a failed Open and when called twice: the movie, the sound module, the IOP block
// and the lock are each guarded by their own flag or handle.
int PS2Bink::Close() {
    if (open) {
        MovieKitPause(movie, true);
        MovieKitSetTrackVolume(movie, 0, 0);
        MovieKitSetSoundOnOff(movie, false);
        MovieKitClose(movie);
        movie = nullptr;
        if (!externalBuffer && frameBuffer) MemFree(frameBuffer);
        if (!externalBuffer) frameBuffer = nullptr;
        if (oversizeBuffer_) MemFree(oversizeBuffer_);
        oversizeBuffer_ = nullptr;
        playing = 0;
        open = 0;
        RpSkyFlushDmaQueue();
        RpSkyFlushDmaQueue();
    }
    if (g_iopStarted) MovieKitStopIop();
    g_iopStarted = false;
    if (g_iopBlock) sceSifFreeIopHeap(g_iopBlock);
    g_iopBlock = 0;
    ReleaseLock();
    valid = 0;
    return 1;
}

void PS2Bink::_ToggleAudio(int lock) {
    if (lock) {
        for (int c = 0; c < kAudioStreamCount; ++c) {
            AudioStream& s = *AudioStream::Get(c);
            // This only asks for the stop; the stream updates in the loop below carry it out.
            if (StreamNeedsStop(s)) s.state = AudioStream::kStatePauseStop;
        }
        const std::uint32_t start = ReadClock();
        for (unsigned steps = 0;; ++steps) {
            bool rest = true;
            for (int c = 0; c < kAudioStreamCount; ++c) rest = rest && StreamAtRest(*AudioStream::Get(c));
            if (rest) break;
            // Bounded by the clock and by the number of steps, so the loop ends even if the clock
            // stands still.
            if (ReadClock() - start >= kAudioStreamWaitMs || steps * kAudioWaitStepMs >= kAudioStreamWaitMs) {
                HostLog("movie: sound streams not at rest after 10 s; going on\n");
                break;
            }
            RwaService();
            AudioStreamsUpdate();
            AudioPollFileSystem();
        }
        HostLog("<<00))==PS2Bink::_ToggleAudio LOCK!\n");
        // The voices are lent before the library is suspended and reclaimed after it is resumed,
        // so both driver commands run while it is active.
        RwaVoiceGroupReserve(kRwaMovieVoiceGroup, kRwaMovieGroupVoices);
        DriverCommandAndWait(kRwaCommandLendVoices);
        RwaSuspend();
    } else {
        HostLog("<<00))==PS2Bink::_ToggleAudio UN-LOCK!\n");
        // No stream state is written on unlocking; streams that the lock stopped are not restarted
        // here.
        RwaResume();
        RwaVoiceGroupRelease(kRwaMovieVoiceGroup);
        DriverCommandAndWait(kRwaCommandReclaimVoices);
    }
}
