#pragma once
// Streams: a stream object plays one named sub-stream of a container file
// (.rws, our own format: docs/formats.md). Commands and media changes take
// effect at the next service call, as replies of the driver would; the
// status changes only there.

#include <cstddef>
#include <cstdint>
#include <vector>

struct RwaOutput;

enum RwaStreamStatus {
    eRwaStreamOpening = 2,
    eRwaStreamStopped = 3,
    eRwaStreamPlaying = 6,
    eRwaStreamStarved = 7,
    eRwaStreamStopping = 8,
    eRwaStreamNoMedia = 9,
};
constexpr int kRwaStreamStop = 1;
constexpr int kRwaStreamPlay = 2;
constexpr int kRwaStreamSources = 3;
constexpr int kRwaMaxStreams = 8;

// path, then 1, 0, 0, 0, 0, 4, 2 and the loop flag.
struct RwaStreamMedia {
    const char* path = nullptr;
    std::int32_t words[8] = {1, 0, 0, 0, 0, 4, 2, 0};
};

struct RwaStream {
    int status = eRwaStreamNoMedia;
    int readerStatus = eRwaStreamNoMedia;
    int mediaStatus = eRwaStreamNoMedia;
    int pending = 0;  // the status the next service sets (0: none, -1: the open)
    int command = 0;
    bool wantMedia = false;
    bool wantDisconnect = false;
    char path[256] = "";
    char subStream[8] = "";
    bool loop = false;
    float pitch = 1.0f;
    // The sub-stream once opened.
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::vector<std::int16_t> samples;
    double cursor = 0.0;
    // Route gains to outputs 0 and 1: of the mono source (row 0), or of a
    // stereo source's sides 0 and 1.
    float route[kRwaStreamSources][2] = {};
    bool inUse = false;
    // Services still to pass before the driver answers the stream again.
    int stalledServices = 0;
};

RwaStream* RwaStreamCreate(RwaOutput* output);
void RwaStreamDestroy(RwaStream* stream);
void RwaStreamConnectMedia(RwaStream* stream, const RwaStreamMedia* media);
void RwaStreamSelectSubStream(RwaStream* stream, const char* name);
void RwaStreamCommand(RwaStream* stream, int command);
void RwaStreamDisconnect(RwaStream* stream);
void RwaStreamSetLoop(RwaStream* stream, bool loop);
void RwaStreamSetPitch(RwaStream* stream, float pitch);
// The gain of source side `from` on output `to` (0 left, 1 right); -1 for
// either index sets every route of that side.
void RwaStreamSetRoute(RwaStream* stream, int from, int to, float gain);
// One source channel: kind 1 (mono to both sides) or 2 (a stereo pair).
int RwaStreamSourceChannels(const RwaStream* stream);
int RwaStreamSourceKind(const RwaStream* stream, int source);
// Tests: the driver leaves the stream alone for the next n services, as a
// busy one would: its status stands and its commands wait.
void RwaStreamStall(RwaStream* stream, int services);

// The sub-stream of the container bytes; false when the container is
// malformed or has no sub-stream of that name.
bool RwaReadStreamContainer(const std::uint8_t* data, std::size_t size, const char* name, std::int32_t* rate,
                            std::int32_t* channels, std::vector<std::int16_t>* samples);

// How a container's bytes are read; the default reads the disc folder.
using RwaFileReader = bool (*)(const char* path, std::vector<std::uint8_t>* out);
void RwaSetFileReader(RwaFileReader reader);

// Applies the pending changes of every stream (the library's service).
void RwaStreamsService();
// Mixes the playing streams into an accumulator of interleaved pairs.
void RwaStreamsMix(float* accum, int samples);
void RwaStreamsReset();
