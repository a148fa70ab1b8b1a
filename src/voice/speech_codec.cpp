/*
 * Puts a checked handle interface in front of the speech encoder and decoder. Create builds a
 * handle with its state and links it into a global list; later calls accept a pointer only while
 * that list holds it, then check its kind and any streams before work starts. Encoding and
 * decoding run under a VectorUnitGuard, which puts the vector unit's memories back in the shared
 * mode. A voice detector can hang from an encoder's state and has its own calls. The lock covers
 * the list alone, so a handle must not be destroyed while another call is using it.
 */
#include "voice/speech_codec.h"

#include "platform/gs/vu0_memory.h"
#include "voice/speech_decoder.h"
#include "voice/speech_encoder.h"
#include "voice/speech_frame.h"
#include "voice/speech_memory.h"
#include "voice/speech_vad.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// File scope: the console's one vector unit, shared by every codec handle.
std::atomic<int> g_vectorUnitMode{eSpeechVuOff};

// File scope: a list over every handle, so no handle can own it.
// Live handles, so that a stale or foreign pointer is refused unread.
std::mutex g_liveLock;
// Head of a doubly linked list threaded through the handles themselves, newest first; g_liveLock
// guards it and the link fields.
SpeechCodecHandle* g_live = nullptr;

bool IsLive(const SpeechCodecHandle* h) {
    if (!h) return false;
    std::lock_guard<std::mutex> lock(g_liveLock);
    // Compares addresses only, so the cost grows with the number of live handles.
    for (const SpeechCodecHandle* p = g_live; p; p = p->nextLive) {
        if (p == h) return true;
    }
    return false;
}

void Link(SpeechCodecHandle* h) {
    std::lock_guard<std::mutex> lock(g_liveLock);
    h->prevLive = nullptr;
    h->nextLive = g_live;
    if (g_live) g_live->prevLive = h;
    g_live = h;
}

void Unlink(SpeechCodecHandle* h) {
    std::lock_guard<std::mutex> lock(g_liveLock);
    // A handle without a predecessor is the head, so the head itself has to move on.
    if (h->prevLive) {
        h->prevLive->nextLive = h->nextLive;
    } else {
        g_live = h->nextLive;
    }
    if (h->nextLive) h->nextLive->prevLive = h->prevLive;
    h->prevLive = h->nextLive = nullptr;
}

// The list test must come first: reading magic from a pointer that is not in the list could touch
// freed memory.
bool Alive(const SpeechCodecHandle* h) { return IsLive(h) && h->magic == kSpeechHandleMagic; }

// The tests run in a fixed order and the first failure is returned, so null pointers are reported
// ahead of bad positions.
int CheckStream(const SpeechStream* s) {
    if (!s) return eSpeechErrNullArgument;
    if (!s->bytes) return eSpeechErrNoBytes;
    if (!s->samples) return eSpeechErrNoSamples;
    // A ring shorter than a frame has no position a whole frame starts from:
    // each frame would overwrite its own beginning.
    if (s->readPos >= s->length || s->length < kSpeechFrameBytes) return eSpeechErrBadReadPos;
    if (s->writePos >= s->length) return eSpeechErrBadWritePos;
    // Reading overwrites nothing, so each offset from 0 to 7 passes here, even in a ring of one
    // frame.
    if (s->readBit > 7) return eSpeechErrBadReadBit;
    // A frame written from inside a byte spans nine bytes: a ring of one
    // frame would take its last bits over its first byte.
    if (s->writeBit > 7 || (s->writeBit != 0 && s->length == kSpeechFrameBytes)) return eSpeechErrBadWriteBit;
    return eSpeechOk;
}

SpeechEffort EffortOfMode() {
    return g_vectorUnitMode.load() == eSpeechVuOff ? kSpeechFullEffort : kSpeechReducedEffort;
}

// In the shared mode the unit's memories are kept for their other user.
class VectorUnitGuard {
public:
    explicit VectorUnitGuard(SpeechCodecHandle* h) : m_handle(h) {
        // The mode is sampled once and remembered in m_active, so a mode change during the work
        // cannot part the save from its restore. A handle without save buffers leaves the guard
        // idle.
        m_active = g_vectorUnitMode.load() == eSpeechVuShared && h->vuProgramSave && h->vuDataSave;
        if (m_active) {
            std::memcpy(h->vuProgramSave, Vu0MicroMemory(), kVu0MemorySize);
            std::memcpy(h->vuDataSave, Vu0DataMemory(), kVu0MemorySize);
        }
    }
    ~VectorUnitGuard() {
        if (m_active) {
            std::memcpy(Vu0MicroMemory(), m_handle->vuProgramSave, kVu0MemorySize);
            std::memcpy(Vu0DataMemory(), m_handle->vuDataSave, kVu0MemorySize);
        }
    }
    // A copy would write the saved memories back a second time.
    VectorUnitGuard(const VectorUnitGuard&) = delete;
    VectorUnitGuard& operator=(const VectorUnitGuard&) = delete;

private:
    SpeechCodecHandle* m_handle;
    bool m_active;
};

// SpeechVadAttach also calls this for a detector whose parts were not all allocated, so tracker
// and histogram may be null.
void FreeDetector(SpeechVad* vad) {
    if (!vad) return;
    SpeechFree(vad->tracker);
    SpeechFree(vad->histogram);
    SpeechFree(vad);
}

// Frees the state as a plain block. An encoder's detector hangs from that state, so Destroy has to
// free it beforehand. Create uses this on failure too, when some of the blocks may be null.
void FreeHandle(SpeechCodecHandle* h) {
    SpeechFree(h->state);
    SpeechFree(h->vuProgramSave);
    SpeechFree(h->vuDataSave);
    SpeechFree(h);
}

int Create(SpeechCodecHandle** var, std::uint8_t kind) {
    if (!var) return eSpeechErrNullArgument;
    *var = nullptr;
    // Outside the shared mode nothing below sets the save pointers, yet FreeHandle and the guard
    // read them, so this code counts on a fresh block being zeroed.
    auto* h = static_cast<SpeechCodecHandle*>(SpeechAlloc(sizeof(SpeechCodecHandle)));
    if (!h) return eSpeechErrNoMemory;
    h->info1 = 100;
    h->info2 = 3000;
    h->kind = kind;
    bool ok = true;
    // The mode at creation decides whether the handle gets save buffers; a later switch to the
    // shared mode does not add them.
    if (g_vectorUnitMode.load() == eSpeechVuShared) {
        h->vuProgramSave = static_cast<std::uint8_t*>(SpeechAlloc(kVu0MemorySize));
        // The second buffer is tried only after the first succeeded, so testing vuDataSave alone
        // covers both.
        h->vuDataSave = h->vuProgramSave ? static_cast<std::uint8_t*>(SpeechAlloc(kVu0MemorySize)) : nullptr;
        ok = h->vuDataSave != nullptr;
    }
    if (ok) {
        if (kind == kSpeechKindEncoder) {
            auto* s = static_cast<SpeechEncoderState*>(SpeechAlloc(sizeof(SpeechEncoderState)));
            if (s) SpeechEncoderInit(*s);
            h->state = s;
        } else {
            auto* s = static_cast<SpeechDecoderState*>(SpeechAlloc(sizeof(SpeechDecoderState)));
            if (s) SpeechDecoderInit(*s);
            h->state = s;
        }
        ok = h->state != nullptr;
    }
    if (!ok) {
        FreeHandle(h);
        return eSpeechErrNoMemory;
    }
    // The handle is marked and linked only once it is complete, so no other call can accept a
    // half-built one.
    h->magic = kSpeechHandleMagic;
    Link(h);
    *var = h;
    return eSpeechOk;
}

int Destroy(SpeechCodecHandle** var, std::uint8_t kind) {
    if (!var) return eSpeechErrNullArgument;
    SpeechCodecHandle* h = *var;
    // Also refuses a null handle, so destroying an encoder twice through the same variable returns
    // eSpeechErrBadHandle the second time.
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kind) return eSpeechErrWrongKind;
    // Leaves the list before anything is freed, so calls that check the handle from here on refuse
    // it.
    Unlink(h);
    h->magic = 0;
    if (kind == kSpeechKindEncoder) {
        auto* s = static_cast<SpeechEncoderState*>(h->state);
        FreeDetector(s->detector);
        s->detector = nullptr;
    }
    FreeHandle(h);
    // A decoder's caller clears its own variable; the stale value is
    // refused by every call, as the live set no longer holds it.
    if (kind == kSpeechKindEncoder) *var = nullptr;
    return eSpeechOk;
}

SpeechEncoderState* EncoderOf(SpeechCodecHandle* h) { return static_cast<SpeechEncoderState*>(h->state); }
SpeechDecoderState* DecoderOf(SpeechCodecHandle* h) { return static_cast<SpeechDecoderState*>(h->state); }

// An encoder with a whole detector, or the code that says why not.
int CheckDetector(SpeechCodecHandle* h, SpeechVad*& vad) {
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindEncoder) return eSpeechErrNotEncoder;
    vad = EncoderOf(h)->detector;
    // A detector lacking either part gives the same code as no detector at all.
    if (!vad || !vad->tracker || !vad->histogram) return eSpeechErrVadIncomplete;
    return eSpeechOk;
}

// Checks all the handles, then all the streams, before touching any of them, so a refused call
// leaves each talker's state as it was. The first handle sets the kind the others must match.
int DecodeMix(SpeechCodecHandle* const* h, SpeechStream* const* s, float* const* extra, int talkers) {
    if (!Alive(h[0])) return eSpeechErrBadHandle;
    if (h[0]->kind != kSpeechKindDecoder) return eSpeechErrWrongKind;
    for (int t = 1; t < talkers; ++t) {
        if (!IsLive(h[t]) || h[t]->magic != h[0]->magic) return eSpeechErrBadHandle;
        if (h[t]->kind != h[0]->kind) return eSpeechErrWrongKind;
    }
    for (int t = 0; t < talkers; ++t) {
        const int rc = CheckStream(s[t]);
        if (rc != eSpeechOk) return rc;
    }
    // One save and restore spans the whole mix, using the first talker's buffers.
    VectorUnitGuard guard(h[0]);
    // Room for the largest mix; with three talkers the last entry stays unset and talkers keeps it
    // from being read here.
    SpeechDecoderState* states[4];
    for (int t = 0; t < talkers; ++t) {
        h[t]->stream = s[t];
        states[t] = DecoderOf(h[t]);
    }
    SpeechDecoderDecodeMix(states, s, extra, talkers);
    return eSpeechOk;
}

// Two passes, so either all the gains change or none do. A wrong kind is reported as
// eSpeechErrBadHandle here, not as eSpeechErrWrongKind as in DecodeMix.
int SetGains(SpeechCodecHandle* const* h, const float* g, int talkers) {
    for (int t = 0; t < talkers; ++t) {
        if (!Alive(h[t]) || h[t]->kind != kSpeechKindDecoder || h[t]->kind != h[0]->kind) return eSpeechErrBadHandle;
    }
    // NaN and infinities become 0, which keeps them out of the mix; other values, negative ones
    // included, are stored unchanged.
    for (int t = 0; t < talkers; ++t) DecoderOf(h[t])->mixGain = std::isfinite(g[t]) ? g[t] : 0.0f;
    return eSpeechOk;
}

}  // namespace

int SpeechCodecSetVectorUnitMode(int mode) {
    if (mode < eSpeechVuOff || mode > eSpeechVuShared) {
        // A refused mode does not leave the old one standing: the mode goes to off as well as the
        // error being returned.
        g_vectorUnitMode.store(eSpeechVuOff);
        return eSpeechErrBadMode;
    }
    // The transforms run portably in every mode: loading the unit's
    // program (mode 2 does it here) has nothing to load.
    g_vectorUnitMode.store(mode);
    return eSpeechOk;
}

int SpeechCodecGetVectorUnitMode() { return g_vectorUnitMode.load(); }

int SpeechCodecGetFormat(SpeechCodecFormat* f) {
    if (!f) return eSpeechErrNullArgument;
    std::memset(f, 0, sizeof *f);
    f->recordVersion = 4;
    // Copies exactly 13 bytes, so kSpeechVersionText must be at least that long.
    std::memcpy(f->versionText, kSpeechVersionText, 13);
    // The same two values that Create stores in each handle; keep them in step.
    f->info1 = 100;
    f->info2 = 3000;
    f->sampleRate = 8000;
    f->bitsPerSample = 16;
    f->samplesPerFrame = 160;
    f->channels = 1;
    f->fixed1 = 1;
    // Follows from the fields around it: 160 samples at 8000 a second last 20 ms, and 64 bits
    // every 20 ms make 3200 bits a second.
    f->bitRate = 3200;
    f->frameBits1 = 64;
    f->frameBits2 = 64;
    f->frameBits3 = 64;
    f->delayFrames = 1;
    f->delayExtra = 15;
    return eSpeechOk;
}

int SpeechEncoderCreate(SpeechCodecHandle** handleVar) { return Create(handleVar, kSpeechKindEncoder); }
int SpeechDecoderCreate(SpeechCodecHandle** handleVar) { return Create(handleVar, kSpeechKindDecoder); }
int SpeechEncoderDestroy(SpeechCodecHandle** handleVar) { return Destroy(handleVar, kSpeechKindEncoder); }
int SpeechDecoderDestroy(SpeechCodecHandle** handleVar) { return Destroy(handleVar, kSpeechKindDecoder); }

// The stream is checked before the handle, the reverse of SpeechDecodeEx, so when both are bad the
// caller gets the stream's error.
int SpeechEncode(SpeechCodecHandle* h, SpeechStream* s) {
    const int rc = CheckStream(s);
    if (rc != eSpeechOk) return rc;
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindEncoder) return eSpeechErrNotEncoder;
    VectorUnitGuard guard(h);
    SpeechEncoderState* state = EncoderOf(h);
    // A detector is fed only when it is whole.
    SpeechVad* vad = state->detector;
    // An incomplete detector is hidden from the encoder for this one call, and the frame is
    // encoded as if none were attached.
    if (vad && (!vad->tracker || !vad->histogram)) state->detector = nullptr;
    SpeechEncoderEncode(*state, s->samples, EffortOfMode(), *s);
    // Puts back a hidden detector, so that SpeechVadDetach or Destroy can still reach and free it.
    state->detector = vad;
    return eSpeechOk;
}

int SpeechDecode(SpeechCodecHandle* h, SpeechStream* s) { return SpeechDecodeEx(h, s, nullptr); }

int SpeechDecodeEx(SpeechCodecHandle* h, SpeechStream* s, float* extra) {
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindDecoder) return eSpeechErrWrongKind;
    const int rc = CheckStream(s);
    if (rc != eSpeechOk) return rc;
    VectorUnitGuard guard(h);
    // The handle stores the caller's pointer, not a copy of the stream.
    h->stream = s;
    SpeechDecoderDecode(*DecoderOf(h), *s, extra);
    return eSpeechOk;
}

// Turns the decoder's halfFlag into exactly 0 or 1. The flag is left untouched when the handle is
// refused.
int SpeechDecoderIsFrameDone(SpeechCodecHandle* h, std::uint8_t* flag) {
    if (!flag) return eSpeechErrNullArgument;
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindDecoder) return eSpeechErrWrongKind;
    *flag = DecoderOf(h)->halfFlag ? 1 : 0;
    return eSpeechOk;
}

int SpeechDecodeMix3(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechStream* s1,
                     SpeechStream* s2, SpeechStream* s3) {
    return SpeechDecodeMix3Ex(h1, h2, h3, s1, s2, s3, nullptr, nullptr, nullptr);
}

int SpeechDecodeMix3Ex(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechStream* s1,
                       SpeechStream* s2, SpeechStream* s3, float* extra1, float* extra2, float* extra3) {
    // Gathered into arrays so that three and four talkers can share DecodeMix; the order of
    // handles, streams and extras has to agree.
    SpeechCodecHandle* const h[3] = {h1, h2, h3};
    SpeechStream* const s[3] = {s1, s2, s3};
    float* const e[3] = {extra1, extra2, extra3};
    return DecodeMix(h, s, e, 3);
}

int SpeechDecodeMix4(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechCodecHandle* h4,
                     SpeechStream* s1, SpeechStream* s2, SpeechStream* s3, SpeechStream* s4) {
    return SpeechDecodeMix4Ex(h1, h2, h3, h4, s1, s2, s3, s4, nullptr, nullptr, nullptr, nullptr);
}

int SpeechDecodeMix4Ex(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, SpeechCodecHandle* h4,
                       SpeechStream* s1, SpeechStream* s2, SpeechStream* s3, SpeechStream* s4, float* extra1,
                       float* extra2, float* extra3, float* extra4) {
    SpeechCodecHandle* const h[4] = {h1, h2, h3, h4};
    SpeechStream* const s[4] = {s1, s2, s3, s4};
    float* const e[4] = {extra1, extra2, extra3, extra4};
    return DecodeMix(h, s, e, 4);
}

int SpeechDecoderSetMixGains3(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3, float g1, float g2,
                              float g3) {
    SpeechCodecHandle* const h[3] = {h1, h2, h3};
    const float g[3] = {g1, g2, g3};
    return SetGains(h, g, 3);
}

int SpeechDecoderSetMixGains4(SpeechCodecHandle* h1, SpeechCodecHandle* h2, SpeechCodecHandle* h3,
                              SpeechCodecHandle* h4, float g1, float g2, float g3, float g4) {
    SpeechCodecHandle* const h[4] = {h1, h2, h3, h4};
    const float g[4] = {g1, g2, g3, g4};
    return SetGains(h, g, 4);
}

int SpeechVadAttach(SpeechCodecHandle* h) {
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindEncoder) return eSpeechErrNotEncoder;
    SpeechEncoderState* state = EncoderOf(h);
    // The old detector is freed before the new one is allocated, so running out of memory leaves
    // the encoder with none. A repeated attach starts over with fresh state and the settings of
    // the old detector are lost.
    FreeDetector(state->detector);
    state->detector = nullptr;
    auto* vad = static_cast<SpeechVad*>(SpeechAlloc(sizeof(SpeechVad)));
    if (!vad) return eSpeechErrNoMemory;
    vad->owner = h;
    vad->tracker = static_cast<SpeechVadTracker*>(SpeechAlloc(sizeof(SpeechVadTracker)));
    vad->histogram = vad->tracker ? static_cast<SpeechVadHistogram*>(SpeechAlloc(sizeof(SpeechVadHistogram))) : nullptr;
    if (!vad->tracker || !vad->histogram) {
        FreeDetector(vad);
        return eSpeechErrNoMemory;
    }
    SpeechVadTrackerInit(*vad->tracker);
    SpeechVadHistogramInit(*vad->histogram);
    // Stored only when both parts exist and are initialised, so a failed attach never leaves a
    // partial detector behind.
    state->detector = vad;
    return eSpeechOk;
}

int SpeechVadDetach(SpeechCodecHandle* h) {
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindEncoder) return eSpeechErrNotEncoder;
    SpeechEncoderState* state = EncoderOf(h);
    // Asks only for a detector, not for a whole one, so a partial one can be freed too. A second
    // detach in a row ends here with an error.
    if (!state->detector) return eSpeechErrVadIncomplete;
    FreeDetector(state->detector);
    state->detector = nullptr;
    return eSpeechOk;
}

int SpeechVadSetHangover(SpeechCodecHandle* h, std::uint16_t milliseconds) {
    SpeechVad* vad = nullptr;
    const int rc = CheckDetector(h, vad);
    if (rc != eSpeechOk) return rc;
    vad->hangover = milliseconds;
    return eSpeechOk;
}

int SpeechVadSetThreshold(SpeechCodecHandle* h, std::uint16_t level) {
    if (!Alive(h)) return eSpeechErrBadHandle;
    if (h->kind != kSpeechKindEncoder) return eSpeechErrNotEncoder;
    // The range is checked ahead of the detector: 255 is the highest level taken, and 256 on an
    // encoder without detector gives eSpeechErrBadThreshold rather than eSpeechErrVadIncomplete.
    if (level >= 256) return eSpeechErrBadThreshold;
    SpeechVad* vad = nullptr;
    const int rc = CheckDetector(h, vad);
    if (rc != eSpeechOk) return rc;
    vad->threshold = level;
    return eSpeechOk;
}

int SpeechVadIsActive(SpeechCodecHandle* h, std::uint16_t* flag) {
    if (!flag) return eSpeechErrNullArgument;
    SpeechVad* vad = nullptr;
    const int rc = CheckDetector(h, vad);
    // An encoder without a whole detector reads as inactive, though the error is still returned.
    // With a bad handle or a decoder the flag keeps its old value.
    if (rc == eSpeechErrVadIncomplete) *flag = 0;
    if (rc != eSpeechOk) return rc;
    *flag = vad->active;
    return eSpeechOk;
}
