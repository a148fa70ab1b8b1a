/*
 * Plays a movie held wholly in memory, frame by frame, and feeds its sound to the mixer.
 * MovieKitOpen loads and checks the file; the caller then repeats MovieKitWait, MovieKitDecode,
 * MovieKitCopyToBuffer and MovieKitNextFrame, since decoding does not move the frame index.
 * Decoding queues sound in one ring shared by all open movies, which MixSound drains while it is
 * registered as the external source. g_soundMutex guards that ring and nothing else: the
 * callbacks, forced rate, error text and open count are used without a lock.
 */
#include "platform/movie/movie_kit.h"

#include "platform/movie/movie_container.h"

#include "platform/disc/disc_root.h"
#include "platform/kernel/clock_source.h"
#include "platform/rwa/rwa_library.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

// One open movie. The frame views point into bytes, so it must not change after the open. picture
// keeps the last decoded pixels, which a repeat frame leaves as they are.
struct MovieKitMovie {
    std::vector<std::uint8_t> bytes;
    MovieHeader header;
    std::vector<std::uint32_t> picture;
    // Wraps to 0 after the last frame, while decodedFrames keeps counting, so a looping movie
    // stays on one time line.
    std::uint32_t frame = 0;
    bool decodedRepeat = false;
    bool paused = false;
    bool soundOn = true;
    std::uint32_t volume = 65536;
    std::uint32_t rateNumerator = 30000;
    std::uint32_t rateDenominator = 1001;
    std::uint64_t openedAt = 0;    // bus cycles
    std::uint64_t decodedFrames = 0;  // since the open: the due time of the next
    void* readAhead = nullptr;
};

namespace {

constexpr std::uint32_t kMinimumIopMemory = 7096;
constexpr std::size_t kSoundRing = 2 * kMovieSoundRate;  // one second of stereo pairs

// File scope: the kit is one per console, as its IOP module is.
std::mutex g_soundMutex;  // the mixer pulls from another thread when the sound device plays
// Left and right interleaved: pair k sits at 2k and 2k + 1. g_ringRead and g_ringCount count
// pairs, up to 96000 of them, which is two seconds at 48000 Hz.
float g_ring[2 * kSoundRing];
std::size_t g_ringRead = 0;
std::size_t g_ringCount = 0;
bool g_iopStarted = false;
MovieKitAlloc g_alloc = nullptr;
MovieKitFree g_free = nullptr;
std::uint32_t g_forcedNumerator = 0;
std::uint32_t g_forcedDenominator = 0;
std::string g_error;
int g_open = 0;

// Adds to accum instead of overwriting it, so what the mixer already put there stays. samples
// counts stereo pairs; when fewer are queued, the rest of accum is left untouched.
void MixSound(float* accum, int samples) {
    std::lock_guard<std::mutex> lock(g_soundMutex);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(samples), g_ringCount);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = (g_ringRead + i) % kSoundRing;
        accum[2 * i] += g_ring[2 * at];
        accum[2 * i + 1] += g_ring[2 * at + 1];
    }
    g_ringRead = (g_ringRead + n) % kSoundRing;
    g_ringCount -= n;
}

// Volume and the sound switch are applied here, at decode time, so changing them does not affect
// sound already queued. A sample of 1000 at volume 32768 is stored as 500.0, still on the 16-bit
// scale. Mono goes to both sides. Once the ring is full, the rest of the frame's sound is dropped
// and what waits is kept.
void QueueSound(const MovieKitMovie& m, const MovieFrameView& f) {
    if (!m.soundOn || m.header.channels == 0) return;
    const float gain = static_cast<float>(m.volume) / 65536.0f;
    std::lock_guard<std::mutex> lock(g_soundMutex);
    for (std::size_t i = 0; i < f.soundFrames && g_ringCount < kSoundRing; ++i) {
        float side[2];
        for (std::uint32_t c = 0; c < 2; ++c) {
            const std::size_t ch = m.header.channels == 2 ? c : 0;
            const std::uint8_t* p = f.soundBytes + 2 * (i * m.header.channels + ch);
            // The cast to 16 bits restores the sign: bytes 0xFF 0xFF combine to 65535 and become
            // -1.
            side[c] = static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) * gain;
        }
        const std::size_t at = (g_ringRead + g_ringCount) % kSoundRing;
        g_ring[2 * at] = side[0];
        g_ring[2 * at + 1] = side[1];
        ++g_ringCount;
    }
}

bool ReadFile(const std::string& hostPath, std::vector<std::uint8_t>* out) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Failed opens end here: the reason is kept for MovieKitLastError and the half-built movie, which
// may be null, is released. g_open is not lowered because it is raised only after the last check
// has passed.
MovieKitMovie* FailOpen(MovieKitMovie* m, const std::string& why) {
    g_error = why;
    if (m && m->readAhead && g_free) g_free(m->readAhead);
    delete m;
    return nullptr;
}

}  // namespace

std::uint32_t MovieKitIopMemoryNeeded(std::uint32_t flags) {
    // Flags of 0 give 4096, which is raised to 7096; flags of 5 have two bits set and give 4096 +
    // 8192 = 12288.
    const std::uint32_t need = 4096u + 4096u * static_cast<std::uint32_t>(std::popcount(flags));
    return std::max(need, kMinimumIopMemory);
}

bool MovieKitStartIop(int, int, std::uint32_t iopBlock, std::uint32_t) {
    if (iopBlock == 0) return false;
    g_iopStarted = true;
    RwaSetExternalSource(MixSound);
    return true;
}

void MovieKitStopIop() {
    if (!g_iopStarted) return;
    g_iopStarted = false;
    RwaSetExternalSource(nullptr);
    std::lock_guard<std::mutex> lock(g_soundMutex);
    // Emptying the count is enough, since the write position is worked out from g_ringRead and
    // g_ringCount. Left-over sound would otherwise play at the next start.
    g_ringCount = 0;
}

bool MovieKitIopStarted() { return g_iopStarted; }
void MovieKitSetHardwareVolumes(int, int, int, int, int) {}
void MovieKitSelectIopSound() {}

void MovieKitSetMemoryCallbacks(MovieKitAlloc alloc, MovieKitFree release) {
    g_alloc = alloc;
    g_free = release;
}

void MovieKitForceFrameRate(std::uint32_t numerator, std::uint32_t denominator) {
    g_forcedNumerator = numerator;
    g_forcedDenominator = denominator;
}

MovieKitMovie* MovieKitOpen(const char* path, std::uint32_t) {
    const std::optional<std::string> host = path ? DiscResolve(path) : std::nullopt;
    if (!host) return FailOpen(nullptr, std::string("no movie file ") + (path ? path : ""));
    auto* m = new MovieKitMovie;
    if (!ReadFile(*host, &m->bytes)) return FailOpen(m, "cannot read " + *host);
    std::string why;
    if (!MovieReadHeader(m->bytes.data(), m->bytes.size(), &m->header, &why)) return FailOpen(m, why);
    // Every frame is checked now, so a broken one cannot stop the movie halfway.
    for (std::uint32_t i = 0; i < m->header.frameCount; ++i) {
        MovieFrameView f;
        if (!MovieReadFrame(m->bytes.data(), m->bytes.size(), m->header, i, &f, &why))
            return FailOpen(m, "frame " + std::to_string(i) + ": " + why);
        if (f.kind == kMovieFramePicture &&
            (f.pictureBytes % 6 != 0 || f.pictureBytes / 6 > std::size_t{m->header.width} * m->header.height))
            return FailOpen(m, "frame " + std::to_string(i) + ": runs that do not fit the picture");
    }
    if (g_alloc) {
        m->readAhead = g_alloc(kMovieKitReadAheadBytes);
        if (!m->readAhead) return FailOpen(m, "no read-ahead memory");
    }
    // Both numbers must be non-zero, because MovieKitWait divides by the numerator. The forced
    // rate is cleared once used; an open that failed earlier returns before this, so the rate
    // stays for the next attempt.
    if (g_forcedNumerator && g_forcedDenominator) {
        m->rateNumerator = g_forcedNumerator;
        m->rateDenominator = g_forcedDenominator;
    }
    g_forcedNumerator = g_forcedDenominator = 0;
    m->picture.assign(std::size_t{m->header.width} * m->header.height, 0);
    // The clock is read after loading and checking, so the time those took does not make the first
    // frames late.
    m->openedAt = ClockSourceNow();
    ++g_open;
    g_error.clear();
    return m;
}

const char* MovieKitLastError() { return g_error.c_str(); }

void MovieKitClose(MovieKitMovie* movie) {
    if (!movie) return;
    if (movie->readAhead && g_free) g_free(movie->readAhead);
    delete movie;
    --g_open;
}

void MovieKitGetSummary(const MovieKitMovie* movie, MovieKitSummary* summary) {
    if (!movie || !summary) return;
    summary->width = movie->header.width;
    summary->height = movie->header.height;
    summary->frameCount = movie->header.frameCount;
    summary->frameRateNumerator = movie->rateNumerator;
    summary->frameRateDenominator = movie->rateDenominator;
    summary->soundTracks = movie->header.channels ? 1 : 0;
}

// The due time comes from the count of frames since the open, not from adding up rounded steps, so
// no error builds up. Before the first decode it is 0 and the frame is due at once; after 30
// decodes at 30000 / 1001 it is 1.001 seconds of bus cycles. A null or paused movie reports that
// it must wait.
bool MovieKitWait(const MovieKitMovie* movie) {
    if (!movie || movie->paused) return true;
    // Frame k is due k x denominator / numerator seconds after the open.
    const std::uint64_t due = movie->decodedFrames * kBusClockHz * movie->rateDenominator / movie->rateNumerator;
    return ClockSourceNow() - movie->openedAt < due;
}

void MovieKitDecode(MovieKitMovie* movie) {
    if (!movie) return;
    MovieFrameView f;
    if (!MovieReadFrame(movie->bytes.data(), movie->bytes.size(), movie->header, movie->frame, &f, nullptr)) return;
    movie->decodedRepeat = f.kind == kMovieFrameRepeat;
    if (!movie->decodedRepeat &&
        !MovieDecodeRuns(f.picture, f.pictureBytes, movie->picture.data(), movie->picture.size()))
        movie->decodedRepeat = true;  // a picture whose runs do not cover it keeps the one before
    // Repeats and pictures that failed to expand count too: each fills its frame's time and still
    // queues its sound.
    ++movie->decodedFrames;
    QueueSound(*movie, f);
}

int MovieKitCopyToBuffer(MovieKitMovie* movie, void* dest, std::uint32_t pitch, std::uint32_t height,
                         std::uint32_t x, std::uint32_t y, std::uint32_t) {
    if (!movie || !dest || movie->decodedRepeat) return 1;
    const std::uint32_t w = movie->header.width;
    // A row must hold x + w pixels of 4 bytes: a picture 640 wide at x = 16 needs a pitch of at
    // least 2624.
    if (pitch < 4u * (x + w)) return 1;
    // The height > y test keeps the unsigned subtraction from wrapping. A height of 448 with y =
    // 400 leaves 48 rows; y at or past the height copies none and still returns 0.
    const std::uint32_t rows = std::min(movie->header.height, height > y ? height - y : 0);
    auto* out = static_cast<std::uint8_t*>(dest);
    for (std::uint32_t r = 0; r < rows; ++r)
        std::memcpy(out + std::size_t{pitch} * (y + r) + 4u * x, movie->picture.data() + std::size_t{w} * r, 4u * w);
    return 0;
}

void MovieKitNextFrame(MovieKitMovie* movie) {
    if (!movie) return;
    // Only the index moves; the decoded picture and its repeat mark stay until the next
    // MovieKitDecode.
    movie->frame = movie->frame + 1 == movie->header.frameCount ? 0 : movie->frame + 1;
}

void MovieKitPause(MovieKitMovie* movie, bool pause) {
    if (movie) movie->paused = pause;
}
void MovieKitSetSoundOnOff(MovieKitMovie* movie, bool on) {
    if (movie) movie->soundOn = on;
}
void MovieKitSetTrackVolume(MovieKitMovie* movie, int track, std::uint32_t volume) {
    if (movie && track == 0) movie->volume = volume;
}
std::uint32_t MovieKitCurrentFrame(const MovieKitMovie* movie) { return movie ? movie->frame : 0; }

int MovieKitOpenMovies() { return g_open; }

std::size_t MovieKitQueuedSound() {
    std::lock_guard<std::mutex> lock(g_soundMutex);
    return g_ringCount;
}

void MovieKitReset() {
    MovieKitStopIop();
    g_alloc = nullptr;
    g_free = nullptr;
    g_forcedNumerator = g_forcedDenominator = 0;
    g_error.clear();
}
