/*
 * Plays sub-streams out of container files through a fixed table of stream slots. Callers only
 * record requests on a slot (connect, command, disconnect); RwaStreamsService later acts on them,
 * taking a stream through its statuses one step at a time. Opening reads the whole file and
 * decodes the chosen sub-stream into memory, so mixing never touches the disc. RwaStreamsMix,
 * hooked into the mixer when a stream is created, adds the playing streams to each frame and
 * signals a finished one through pending, which the next service turns into a status.
 */
#include "platform/rwa/rwa_stream.h"

#include "platform/disc/disc_root.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_mixer.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint32_t kContainerChunk = 0x080A;
constexpr std::uint32_t kMaxSubStreams = 64;
constexpr std::int32_t kMaxRate = 192000;

RwaStream g_streams[kRwaMaxStreams];

// A file that cannot be opened leaves the stream's fail state set and gives false. An empty file
// counts as read, and RwaReadStreamContainer then refuses it as shorter than 16 bytes.
bool ReadDiscFile(const char* path, std::vector<std::uint8_t>* out) {
    std::optional<std::string> host = DiscResolve(path);
    if (!host) return false;
    std::ifstream in(*host, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

RwaFileReader g_reader = ReadDiscFile;

// Reads a little-endian word byte by byte, so neither alignment nor the host's byte order matters.
std::uint32_t Word(const std::uint8_t* at) {
    return at[0] | (static_cast<std::uint32_t>(at[1]) << 8) | (static_cast<std::uint32_t>(at[2]) << 16) |
           (static_cast<std::uint32_t>(at[3]) << 24);
}

bool Open(RwaStream& s) {
    std::vector<std::uint8_t> bytes;
    if (!g_reader(s.path, &bytes)) return false;
    s.samples.clear();
    s.cursor = 0.0;
    return RwaReadStreamContainer(bytes.data(), bytes.size(), s.subStream, &s.rate, &s.channels, &s.samples);
}

void Set(RwaStream& s, int status) { s.status = s.readerStatus = s.mediaStatus = status; }

}  // namespace

// Layout: a 16-byte header (chunk id, size less 12, a word not checked here, entry count), then
// for each entry a 20-byte header and its 16-bit samples. One mono entry of 4 frames makes 16 + 20
// + 8 = 44 bytes, with 32 in the size word. The outputs may already be written when a later entry
// makes the result false.
bool RwaReadStreamContainer(const std::uint8_t* data, std::size_t size, const char* name, std::int32_t* rate,
                            std::int32_t* channels, std::vector<std::int16_t>* samples) {
    if (!data || size < 16 || Word(data) != kContainerChunk || Word(data + 4) != size - 12) return false;
    std::uint32_t count = Word(data + 12);
    if (count > kMaxSubStreams) return false;
    std::size_t at = 16;
    bool found = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        // at never passes size, so this subtraction cannot wrap.
        if (size - at < 20) return false;
        char entryName[9] = {};
        std::memcpy(entryName, data + at, 8);
        std::uint32_t r = Word(data + at + 8), c = Word(data + at + 12), frames = Word(data + at + 16);
        if (r == 0 || r > static_cast<std::uint32_t>(kMaxRate) || (c != 1 && c != 2)) return false;
        at += 20;
        // Computed in 64 bits because a large frame count times 4 would wrap in 32 and slip past
        // the size check.
        std::uint64_t bytes = static_cast<std::uint64_t>(frames) * c * 2;
        if (bytes > size - at) return false;
        // The first match wins, but the walk goes on so that the remaining entries are checked
        // too.
        if (!found && name && std::strncmp(entryName, name, 8) == 0) {
            found = true;
            *rate = static_cast<std::int32_t>(r);
            *channels = static_cast<std::int32_t>(c);
            samples->resize(static_cast<std::size_t>(frames) * c);
            for (std::size_t k = 0; k < samples->size(); ++k) {
                (*samples)[k] = static_cast<std::int16_t>(data[at + 2 * k] | (data[at + 2 * k + 1] << 8));
            }
        }
        at += static_cast<std::size_t>(bytes);
    }
    if (at != size) return false;
    return found;
}

// Takes the first free slot, or returns null when all are in use. Setting the hook again for each
// stream changes nothing, as the mixer holds just one.
RwaStream* RwaStreamCreate(RwaOutput*) {
    for (RwaStream& s : g_streams) {
        if (s.inUse) continue;
        s = RwaStream{};
        s.inUse = true;
        RwaMixerSetStreamHook(RwaStreamsMix);
        return &s;
    }
    return nullptr;
}

void RwaStreamDestroy(RwaStream* stream) {
    if (stream) *stream = RwaStream{};
}

// Only notes the request; the file is opened by the service. If play is commanded straight after
// connecting, the first service shows opening, the second opens the file and shows stopped, and
// the third starts playing, because the first two return to the loop before the command is
// cleared.
void RwaStreamConnectMedia(RwaStream* stream, const RwaStreamMedia* media) {
    if (!stream || !media || !media->path) return;
    std::snprintf(stream->path, sizeof stream->path, "%s", media->path);
    stream->loop = media->words[7] != 0;
    stream->wantMedia = true;
    stream->wantDisconnect = false;
    RwaPostReply();
}

void RwaStreamSelectSubStream(RwaStream* stream, const char* name) {
    if (stream && name) std::snprintf(stream->subStream, sizeof stream->subStream, "%s", name);
}

void RwaStreamCommand(RwaStream* stream, int command) {
    if (!stream) return;
    // There is one command slot: a second command before the next service replaces the first.
    stream->command = command;
    RwaPostReply();
}

void RwaStreamDisconnect(RwaStream* stream) {
    if (!stream) return;
    stream->wantDisconnect = true;
    RwaPostReply();
}

void RwaStreamSetLoop(RwaStream* stream, bool loop) {
    if (stream) stream->loop = loop;
}

void RwaStreamSetPitch(RwaStream* stream, float pitch) {
    if (stream) stream->pitch = pitch;
}

// -1 is a wildcard on either side: from -1 and to 0 sets the left gain of every source and leaves
// the right gains alone.
void RwaStreamSetRoute(RwaStream* stream, int from, int to, float gain) {
    if (!stream) return;
    if (!std::isfinite(gain)) gain = 0.0f;
    for (int j = 0; j < kRwaStreamSources; ++j) {
        if (from != -1 && from != j) continue;
        for (int o = 0; o < 2; ++o) {
            if (to == -1 || to == o) stream->route[j][o] = gain;
        }
    }
}

// A stereo pair counts as one source, of kind 2.
int RwaStreamSourceChannels(const RwaStream* stream) { return stream && stream->channels > 0 ? 1 : 0; }
int RwaStreamSourceKind(const RwaStream* stream, int source) {
    if (!stream || source != 0 || stream->channels <= 0) return 0;
    return stream->channels == 2 ? 2 : 1;
}

void RwaStreamStall(RwaStream* stream, int services) {
    if (stream) stream->stalledServices = services > 0 ? services : 0;
}

void RwaStreamsService() {
    for (RwaStream& s : g_streams) {
        if (!s.inUse) continue;
        // A stall of 3 makes the next three services pass the stream by; one that is playing still
        // sounds meanwhile.
        if (s.stalledServices > 0) {
            --s.stalledServices;
            continue;
        }
        if (s.wantDisconnect) {
            s.wantDisconnect = false;
            s.wantMedia = false;
            s.command = 0;
            s.samples.clear();
            Set(s, eRwaStreamNoMedia);
            continue;
        }
        if (s.wantMedia) {  // opening now, open (or no media) at the next service
            s.wantMedia = false;
            Set(s, eRwaStreamOpening);
            s.pending = -1;
            continue;
        }
        if (s.pending == -1) {
            s.pending = 0;
            Set(s, Open(s) ? eRwaStreamStopped : eRwaStreamNoMedia);
            continue;
        }
        // Applied before the command is looked at, so a stream that ran out can be stopped and
        // started again within one service.
        if (s.pending) {
            Set(s, s.pending);
            s.pending = 0;
        }
        if (s.command == kRwaStreamPlay && s.status == eRwaStreamStopped) {
            Set(s, eRwaStreamPlaying);
        } else if (s.command == kRwaStreamStop && s.status == eRwaStreamPlaying) {
            Set(s, eRwaStreamStopping);
            s.pending = eRwaStreamStopped;
            s.cursor = 0.0;
        }
        // Dropped even if it did not fit the status, such as play on a stream already playing.
        s.command = 0;
    }
}

void RwaStreamsMix(float* accum, int samples) {
    for (RwaStream& s : g_streams) {
        // A stream that has ended keeps the playing status until the next service; pending keeps
        // it silent until then.
        if (!s.inUse || s.status != eRwaStreamPlaying || s.samples.empty() || s.pending) continue;
        // Source frames per output sample: 32000 Hz at pitch 1.5 gives 48000 / 48000 = 1.0.
        const double step = static_cast<double>(s.rate) * s.pitch / kRwaMixRate;
        if (!(step > 0.0) || !std::isfinite(step)) continue;
        const std::size_t frames = s.samples.size() / static_cast<std::size_t>(s.channels);
        for (int i = 0; i < samples; ++i) {
            if (s.cursor >= static_cast<double>(frames)) {
                if (!s.loop) {
                    s.pending = eRwaStreamStopped;  // ends at the next service
                    s.cursor = 0.0;
                    break;
                }
                s.cursor = std::fmod(s.cursor, static_cast<double>(frames));
            }
            auto at = static_cast<std::size_t>(s.cursor);
            double frac = s.cursor - static_cast<double>(at);
            std::size_t next = at + 1 < frames ? at + 1 : (s.loop ? 0 : at);
            // Two places are enough, since the container reader refuses any channel count but 1 or
            // 2.
            float v[2];
            for (int c = 0; c < s.channels; ++c) {
                v[c] = static_cast<float>(s.samples[at * s.channels + c] * (1.0 - frac) +
                                          s.samples[next * s.channels + c] * frac);
            }
            if (s.channels == 1) {
                accum[2 * i] += v[0] * s.route[0][0];
                accum[2 * i + 1] += v[0] * s.route[0][1];
            } else {  // a stereo pair: sides 0 and 1 to either output
                accum[2 * i] += v[0] * s.route[0][0] + v[1] * s.route[1][0];
                accum[2 * i + 1] += v[0] * s.route[0][1] + v[1] * s.route[1][1];
            }
            s.cursor += step;
        }
    }
}

// Null brings back the disc reader, so g_reader can be called without a check.
void RwaSetFileReader(RwaFileReader reader) { g_reader = reader ? reader : ReadDiscFile; }

void RwaStreamsReset() {
    for (RwaStream& s : g_streams) s = RwaStream{};
}
