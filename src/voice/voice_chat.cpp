/*
 * Moves speech through a chain of byte rings, each with a write and a read index that wrap at the
 * ring's size. On the way out, headset samples go to the capture ring, the encoder turns whole
 * frames into the encoded ring, and chunks leave for the scheduler. On the way in, the scheduler
 * calls receiveStream, which fills one ring per talker; these are decoded and mixed into the
 * playback ring, which feeds the headset. Equal indices mean an empty ring, so a writer must not
 * catch up with its reader. The work is done in small steps from update, between start and stop.
 */
#include "voice/voice_chat.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "platform/headset/lg_aud.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_stream_relay.h"

#include <cstring>
#include <new>

namespace {

std::uint16_t Bit(int player) { return static_cast<std::uint16_t>(1u << player); }

// Counts across the wrap: with size 2000, write 10 and read 1990 it gives 20. Adding size first
// keeps the unsigned difference from going below zero.
std::uint32_t Ahead(std::uint32_t write, std::uint32_t read, std::uint32_t size) {
    return (write + size - read) % size;
}

// From read up to write, or up to the ring's end when write is behind.
std::uint32_t Contiguous(std::uint32_t write, std::uint32_t read, std::uint32_t size) {
    return write >= read ? write - read : size - read;
}

}  // namespace

cVoiceChat::cVoiceChat(cNetGame* game, cNetStreamRelay* relay) : m_game(game), m_relay(relay), m_scheduler(relay) {
    std::memset(m_capture, 0, sizeof m_capture);
    std::memset(m_receive, 0, sizeof m_receive);
    std::memset(m_playback, 0, sizeof m_playback);
    std::memset(m_encoded, 0, sizeof m_encoded);
    std::memset(m_linear, 0, sizeof m_linear);
}

cVoiceChat::~cVoiceChat() {
    // A voice chat dropped while running gives its decoders back.
    if (m_started) stop();
}

// Without a game or session the own index is 0, which is still a valid index into the player
// arrays.
int cVoiceChat::ownIndex() const {
    const cNetGameSessionManagement* sm = m_game ? m_game->session() : nullptr;
    return sm ? sm->getLocalPlayerIndex() : 0;
}

std::int32_t cVoiceChat::now() const { return m_game ? m_game->now() : 0; }

// Connects relay, scheduler and this object, then opens the headset, the encoder and one decoder
// per player. The running flag is set last, so until then the level setters do not touch the
// device gains and update does nothing.
bool cVoiceChat::start() {
    if (m_started) return true;
    if (m_relay) m_relay->setReceiver(&m_scheduler);
    m_scheduler.setReceiver(this);
    m_scheduler.reset();
    m_headset.start();
    m_headset.setLevelA(m_levelA);
    m_headset.setLevelB(m_levelB);
    m_headset.setMicGain();
    m_headset.setSpeakerVolume();
    m_encoder.readFormat(m_format);
    m_encoder.open(cVoiceCodec::kOpenEncoder);
    for (cVoiceCodec*& decoder : m_decoders) {
        void* block = MemAlloc(sizeof(cVoiceCodec));
        if (!block) {
            if (!m_allocFailureLogged) {
                m_allocFailureLogged = true;
                HostLog("voice: no memory for the talkers' decoders: voice chat stays off\n");
            }
            m_encoder.close();
            // Slots not reached yet are still null and are skipped, so this also works when only
            // some decoders were made.
            releaseDecoders();
            m_headset.stop();
            m_scheduler.setReceiver(nullptr);
            if (m_relay) m_relay->setReceiver(nullptr);
            return false;
        }
        decoder = new (block) cVoiceCodec();
        decoder->open(cVoiceCodec::kOpenDecoder);
    }
    clearBuffers();
    m_started = 1;
    m_lastLog = now();
    HostLog("voice: started, headset %s\n", (m_headset.state() & cVoiceHeadset::kDeviceOpen) ? "open" : "absent");
    return true;
}

// The decoders were built by placement new in MemAlloc blocks, so each needs an explicit
// destructor call before MemFree; delete would not match. Nulling the slot makes a second call
// harmless.
void cVoiceChat::releaseDecoders() {
    for (cVoiceCodec*& decoder : m_decoders) {
        if (!decoder) continue;
        decoder->close();
        decoder->~cVoiceCodec();
        MemFree(decoder);
        decoder = nullptr;
    }
}

void cVoiceChat::stop() {
    if (m_started) logCounts("stopped");
    m_started = 0;
    stopDevice();
    m_encoder.close();
    releaseDecoders();
    m_headset.stop();
    m_scheduler.stop();
    m_scheduler.setReceiver(nullptr);
    // The relay is only unhooked while it still points at this scheduler, so a receiver installed
    // by someone else in the meantime stays.
    if (m_relay && m_relay->receiver() == &m_scheduler) m_relay->setReceiver(nullptr);
}

void cVoiceChat::stopDevice() {
    m_headset.stopPlayback();
    m_headset.stopRecording();
}

// Besides emptying the rings and clocks this starts the headset's recording and playback and
// clears the talk mask. A mask set before start is therefore lost and has to be set again
// afterwards.
void cVoiceChat::clearBuffers() {
    std::memset(m_capture, 0, sizeof m_capture);
    std::memset(m_receive, 0, sizeof m_receive);
    std::memset(m_playback, 0, sizeof m_playback);
    std::memset(m_encoded, 0, sizeof m_encoded);
    m_captureWrite = m_captureRead = 0;
    m_playbackWrite = m_playbackRead = 0;
    m_encodedWrite = m_encodedRead = 0;
    for (int i = 0; i < kPlayers; ++i) {
        m_receiveRead[i] = m_receiveWrite[i] = 0;
        m_talkerFlags[i] = 0;
        m_lastReceive[i] = 0;
    }
    m_lastMix = 0;
    m_lastDispatch = 0;
    m_headset.startRecording();
    m_headset.startPlayback();
    m_talkMask = 0;
}

// The level is kept here as well, so one set while stopped is handed to the headset by the next
// start.
void cVoiceChat::setLevelA(std::uint8_t level) {
    m_levelA = level;
    m_headset.setLevelA(level);
    if (m_started) m_headset.setMicGain();
}

void cVoiceChat::setLevelB(std::uint8_t level) {
    m_levelB = level;
    m_headset.setLevelB(level);
    if (m_started) m_headset.setSpeakerVolume();
}

void cVoiceChat::update() {
    if (!m_started || !m_game) return;
    const int state = m_game->state();
    if (state != eNetStateHosting && state != eNetStateJoined) return;
    const cNetGameSessionManagement* sm = m_game->session();
    if (!sm) return;
    // A client takes part only once it has joined; the host has no such stage to wait for.
    if (sm->clientStage() != cNetGameSessionManagement::eJoined && !m_game->isHost()) return;
    const std::int32_t at = m_game->now();
    // The pump runs first, so a chunk queued by dispatch is already with the scheduler when that
    // updates.
    pump(at);
    m_scheduler.update(at);
    if (at - m_lastLog >= kLogMs) {
        m_lastLog = at;
        logCounts("counts");
    }
}

// The order matters: departed players leave the talk mask before dispatch uses it, each capture
// step feeds the next within the same call, and newly mixed sound is in the ring before play looks
// at it.
void cVoiceChat::pump(std::int32_t at) {
    updateTalkers();
    record();
    encodePending();
    dispatch(at);
    schedulePlayback(at);
    play(at);
}

// Players who are gone lose their ring contents, flags and talk bit. The own index is masked out
// of the connected set, so it counts as absent and its talk bit is cleared on every call, which
// keeps the own voice from being accepted back.
void cVoiceChat::updateTalkers() {
    const cNetGameSessionManagement* sm = m_game ? m_game->session() : nullptr;
    const std::uint16_t connected =
        static_cast<std::uint16_t>((sm ? sm->players() : 0) & ~Bit(ownIndex()));
    for (int i = 0; i < kPlayers; ++i) {
        if (connected & Bit(i)) {
            m_peerMask = static_cast<std::uint16_t>(m_peerMask | Bit(i));
            continue;
        }
        if (m_peerMask & Bit(i)) {
            m_peerMask = static_cast<std::uint16_t>(m_peerMask & ~Bit(i));
            m_receiveRead[i] = m_receiveWrite[i] = 0;
            m_talkerFlags[i] = 0;
            m_lastReceive[i] = 0;
        }
        m_scheduler.removePlayer(i);
        m_talkMask = static_cast<std::uint16_t>(m_talkMask & ~Bit(i));
    }
}

void cVoiceChat::record() {
    // One read fills only the stretch up to the ring's end, at write index 79000 at most 1000
    // bytes; the next call goes on from 0. The index stays below the ring's size, so room is never
    // 0.
    std::uint32_t room = kCaptureBytes - m_captureWrite;
    if (room > kMoveBytes) room = kMoveBytes;
    const std::int32_t got = m_headset.read(m_capture + m_captureWrite, static_cast<std::int32_t>(room));
    if (got <= 0) return;
    m_captureWrite = (m_captureWrite + static_cast<std::uint32_t>(got)) % kCaptureBytes;
}

// Encodes the whole frames that lie in one piece in the capture ring; a partial frame waits for
// more samples. The output must also fit in one piece, so the end of the encoded ring can cut the
// batch short.
void cVoiceChat::encodePending() {
    const std::uint32_t frameSamples = m_format.frameSampleBytes;
    const std::uint32_t frameBytes = m_format.frameBytes;
    if (frameSamples == 0 || frameBytes == 0) return;
    std::uint32_t available = Contiguous(m_captureWrite, m_captureRead, kCaptureBytes);
    if (available > 65535) available = 65535;
    if (available < frameSamples) return;
    std::uint32_t frames = available / frameSamples;
    const std::uint32_t fits = (kEncodedBytes - m_encodedWrite) / frameBytes;
    if (frames > fits) frames = fits;
    if (frames == 0) return;
    std::uint32_t produced = 0;
    bool speech = false;
    m_encoder.encode(reinterpret_cast<const std::int16_t*>(m_capture + m_captureRead), frames * frameSamples,
                     m_encoded + m_encodedWrite, frames * frameBytes, produced, speech);
    m_counts.framesEncoded += frames;
    // The samples are used up whether they held speech, silence or a failed frame, so nothing is
    // encoded twice.
    m_captureRead = (m_captureRead + frames * frameSamples) % kCaptureBytes;
    // Only the bytes the codec really wrote go on: a failing call sends
    // nothing stale as speech.
    if (speech && produced > 0) {
        // The speech flag covers the whole batch: one active frame keeps the silent ones encoded
        // with it. Without speech the write index stays put and the next batch overwrites these
        // bytes.
        m_encodedWrite = (m_encodedWrite + produced) % kEncodedBytes;
        m_counts.framesKept += produced / frameBytes;
    }
}

// Sends at most one chunk per call. A full 80 bytes, ten frames of 8, goes at once; a shorter rest
// waits until more than 200 ms have passed since the last dispatch mark.
void cVoiceChat::dispatch(std::int32_t at) {
    if (m_lastDispatch == 0) m_lastDispatch = at;
    // The count stops at the ring's end: with read at 1960 and write wrapped to 40 it is 40, so
    // those bytes go as a short chunk and the others follow from index 0.
    const std::uint32_t pending = Contiguous(m_encodedWrite, m_encodedRead, kEncodedBytes);
    // While nothing is pending the mark follows the clock, so the first short piece after silence
    // gets its full wait.
    if (pending == 0) m_lastDispatch = at;
    if (pending < kChunkBytes && (pending == 0 || at - m_lastDispatch <= kChunkMs)) return;
    const std::uint32_t n = pending < kChunkBytes ? pending : kChunkBytes;
    if (m_talkMask) {
        m_scheduler.queueOutgoing(m_talkMask, m_encoded + m_encodedRead, static_cast<std::int32_t>(n));
        ++m_counts.chunksQueued;
    } else {
        // With nobody to talk to the chunk is still taken out of the ring, so old speech is not
        // sent when the mask is set later.
        ++m_counts.chunksUnsent;
    }
    m_encodedRead = (m_encodedRead + n) % kEncodedBytes;
    // Stepping by the interval instead of setting the mark to now keeps a late call from delaying
    // the ones after it.
    m_lastDispatch += kChunkMs;
}

void cVoiceChat::receiveStream(int talker, const std::uint8_t* bytes, std::int32_t length) {
    if (talker < 0 || talker >= kPlayers || !bytes || length <= 0) return;
    // The talk mask works in both directions: a talker we do not send to is not heard either, and
    // the bytes are only counted.
    if (!(m_talkMask & Bit(talker))) {
        m_counts.bytesIgnored += static_cast<std::uint32_t>(length);
        m_ignoredFrom[talker] += static_cast<std::uint32_t>(length);
        return;
    }
    m_lastReceive[talker] = now();
    std::uint32_t& w = m_receiveWrite[talker];
    // Copies in pieces that end at the ring's end: 30 bytes at index 1990 become 10 there and 20
    // from index 0.
    for (std::int32_t done = 0; done < length;) {
        std::uint32_t n = kReceiveBytes - w;
        if (n > static_cast<std::uint32_t>(length - done)) n = static_cast<std::uint32_t>(length - done);
        std::memcpy(m_receive[talker] + w, bytes + done, n);
        w = (w + n) % kReceiveBytes;
        done += static_cast<std::int32_t>(n);
    }
    m_counts.bytesReceived += static_cast<std::uint32_t>(length);
}

std::uint32_t cVoiceChat::bufferedBytes(int player) const {
    return Ahead(m_receiveWrite[player & 15], m_receiveRead[player & 15], kReceiveBytes);
}

std::uint32_t cVoiceChat::encodedPending() const {
    return Contiguous(m_encodedWrite, m_encodedRead, kEncodedBytes);
}

std::uint32_t cVoiceChat::playbackWaiting() const {
    return Contiguous(m_playbackWrite, m_playbackRead, kPlaybackBytes);
}

// Picks the talkers to hear, works out how many 20 ms frames are due since the last mix and limits
// that by what the talkers hold and by the free space in the playback ring.
void cVoiceChat::schedulePlayback(std::int32_t at) {
    const std::uint32_t frameBytes = m_format.frameBytes;
    const std::uint32_t frameSamples = m_format.frameSampleBytes;
    if (frameBytes == 0 || frameSamples == 0) return;
    int selected[kHeard];
    std::uint32_t available[kHeard];
    int count = 0;
    for (int i = 0; i < kPlayers; ++i) {
        const std::uint32_t buffered = bufferedBytes(i);
        const std::int32_t idle = at - m_lastReceive[i];
        // A talker becomes active with 30 frames buffered, 240 bytes or 600 ms of speech, and
        // stays so until less than one frame is left. The 400 ms idle rule lets a short remark out
        // that would never reach 30 frames.
        if (buffered >= 30 * frameBytes) m_talkerFlags[i] |= kTalkerActive;
        else if (buffered < frameBytes) m_talkerFlags[i] &= ~kTalkerActive;
        else if (idle > 400) m_talkerFlags[i] |= kTalkerActive;
        m_talkerFlags[i] &= ~kTalkerSelected;
        if ((m_talkerFlags[i] & kTalkerActive) && count < kHeard) {
            m_talkerFlags[i] |= kTalkerSelected;
            available[count] = buffered / frameBytes;
            selected[count++] = i;
        }
    }
    if (count == 0 || m_lastMix == 0) {
        // Restarts the mix clock while nobody is heard, so a long silence is not counted as frames
        // owed when speech begins.
        m_lastMix = at;
        return;
    }
    const std::uint32_t elapsed = at > m_lastMix ? static_cast<std::uint32_t>(at - m_lastMix) : 0;
    // At least one frame is due even with no time elapsed; 50 ms gives 3.
    std::uint32_t frames = elapsed / 20 + 1;
    std::uint32_t most = 0;
    for (int k = 0; k < count; ++k) most = available[k] > most ? available[k] : most;
    if (frames > most) frames = most;
    // The decoder writes into the ring directly, so a batch must not run over its end.
    const std::uint32_t toEnd = (kPlaybackBytes - m_playbackWrite) / frameSamples;
    if (frames > toEnd) frames = toEnd;
    // One frame short of the read position: a talker fed faster than real
    // time waits in its own ring instead of the playback ring lapping itself.
    std::uint32_t room;
    if (m_playbackRead > m_playbackWrite) {
        const std::uint32_t gap = m_playbackRead - m_playbackWrite;
        room = gap > frameSamples ? (gap - frameSamples) / frameSamples : 0;
    } else {
        // With the read index at 0, filling up to the end would wrap the write index onto it and
        // the full ring would look empty, so one frame is left free.
        room = (kPlaybackBytes - m_playbackWrite) / frameSamples - (m_playbackRead == 0 ? 1 : 0);
    }
    if (frames > room) frames = room;
    // The clock advances only by the frames granted, so time held back by a full ring stays owed.
    m_lastMix += static_cast<std::int32_t>(frames * 20);
    // Mixes in rounds, each as long as the shortest talker allows. With 4 frames due and talkers
    // holding 5 and 2, the first round mixes 2 frames of both and the second 2 of the first alone.
    // An active talker holds at least one frame, so every round makes progress.
    while (frames > 0 && count > 0) {
        std::uint32_t m = frames;
        for (int k = 0; k < count; ++k) m = available[k] < m ? available[k] : m;
        decodeAndMix(selected, count, m);
        frames -= m;
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            available[k] -= m;
            if (available[k] > 0) {
                selected[kept] = selected[k];
                available[kept++] = available[k];
            }
        }
        count = kept;
    }
}

// Does not move the read index; the caller does that after decoding. Each slot has its own copy
// buffer, so several wrapped talkers can be decoded together. With the index at 1990 and 24 bytes
// wanted, 10 come from the end and 14 from the start.
const std::uint8_t* cVoiceChat::talkerBytes(int player, std::uint32_t bytes, int slot) {
    const std::uint32_t r = m_receiveRead[player];
    if (r + bytes <= kReceiveBytes) return m_receive[player] + r;
    const std::uint32_t first = kReceiveBytes - r;
    std::memcpy(m_linear[slot], m_receive[player] + r, first);
    std::memcpy(m_linear[slot] + first, m_receive[player], bytes - first);
    return m_linear[slot];
}

// Every talker passed in must hold at least this many frames; the caller takes the minimum. The
// heard talkers' rings are read in step and give one stream of samples at the playback write
// index.
void cVoiceChat::decodeAndMix(const int* talkers, int count, std::uint32_t frames) {
    const std::uint32_t bytes = frames * m_format.frameBytes;
    auto* out = reinterpret_cast<std::int16_t*>(m_playback + m_playbackWrite);
    const std::uint32_t capacity = kPlaybackBytes - m_playbackWrite;
    const std::uint8_t* in[kHeard + 1] = {};
    for (int k = 0; k < count; ++k) in[k] = talkerBytes(talkers[k], bytes, k);
    cVoiceCodec* d[kHeard + 1] = {};
    for (int k = 0; k < count; ++k) d[k] = m_decoders[talkers[k]];
    for (int k = 0; k < count; ++k) {
        // Leaves before any index has moved if a decoder is missing.
        if (!d[k]) return;
    }
    std::uint32_t produced = 0;
    if (count == 1) {
        d[0]->decode(in[0], bytes, out, capacity, produced);
    } else if (count == 2 || count == 3) {
        if (count == 2) {
            // The own index's decoder and ring make a silent third stream.
            const int self = ownIndex();
            d[2] = m_decoders[self];
            in[2] = talkerBytes(self, bytes, kHeard);
            if (!d[2]) return;
        }
        // Gain 0 mutes the borrowed third stream. Its ring's read index is not advanced below,
        // since the own index is not among the talkers.
        cVoiceCodec::mix3(*d[0], *d[1], *d[2], 1.0f, 1.0f, count == 3 ? 1.0f : 0.0f);
        d[0]->decodeMix2(in[0], in[1], in[2], bytes, out, capacity, *d[1], *d[2], produced);
    } else {
        cVoiceCodec::mix4(*d[0], *d[1], *d[2], *d[3], 1.0f, 1.0f, 1.0f, 1.0f);
        d[0]->decodeMix3(in[0], in[1], in[2], in[3], bytes, out, capacity, *d[1], *d[2], *d[3], produced);
    }
    // The input counts as used even if decoding stopped early, so a bad frame is not tried again;
    // the write index moves only by the bytes really produced.
    for (int k = 0; k < count; ++k) {
        m_receiveRead[talkers[k]] = (m_receiveRead[talkers[k]] + bytes) % kReceiveBytes;
        m_mixedFrom[talkers[k]] += bytes;
    }
    m_playbackWrite = (m_playbackWrite + produced) % kPlaybackBytes;
    m_counts.framesMixed += frames;
    // The active talkers not heard skip in step, never past what they hold.
    for (int i = 0; i < kPlayers; ++i) {
        // A talker who ran dry in an earlier round still has the selected flag and is not skipped
        // here. For the others, 2 mixed frames drop up to 16 bytes, which keeps their speech
        // current for when they are heard.
        if (!(m_talkerFlags[i] & kTalkerActive) || (m_talkerFlags[i] & kTalkerSelected)) continue;
        std::uint32_t skip = bufferedBytes(i);
        if (skip > bytes) skip = bytes;
        m_receiveRead[i] = (m_receiveRead[i] + skip) % kReceiveBytes;
        m_counts.bytesSkipped += skip;
        m_skippedFrom[i] += skip;
    }
}

void cVoiceChat::play(std::int32_t at) {
    const std::uint32_t waiting = playbackWaiting();
    // An empty ring ends the run, so the next speech goes through the start delay again.
    if (waiting == 0) {
        m_playbackStarted = 0;
        m_playbackPending = 0;
        return;
    }
    const std::uint32_t take = waiting < kMoveBytes ? waiting : kMoveBytes;
    if (!m_playbackPending) {
        m_playbackPending = 1;
        m_pendingSince = at;
    }
    if (!m_playbackStarted) {
        // Starts after more than 600 ms or with 6400 bytes in one piece, which is 20 frames of 320
        // bytes. Once started, later calls skip the wait until the ring runs empty.
        if (at - m_pendingSince > kJitterMs || waiting >= kStartBytes) m_playbackStarted = 1;
        else return;
    }
    const std::int32_t accepted = m_headset.write(m_playback + m_playbackRead, static_cast<std::int32_t>(take));
    if (accepted <= 0) return;
    // The headset may take less than offered; the rest stays in the ring for the next call.
    m_playbackRead = (m_playbackRead + static_cast<std::uint32_t>(accepted)) % kPlaybackBytes;
    m_counts.bytesPlayed += static_cast<std::uint32_t>(accepted);
}

void cVoiceChat::pushEncoded(const std::uint8_t* bytes, std::uint32_t length) {
    for (std::uint32_t i = 0; bytes && i < length; ++i) {
        m_encoded[m_encodedWrite] = bytes[i];
        m_encodedWrite = (m_encodedWrite + 1) % kEncodedBytes;
    }
}

// The totals run over the object's whole life, since neither start nor stop clears them; two
// periodic lines have to be subtracted to get a rate.
void cVoiceChat::logCounts(const char* why) const {
    const cVoicePacketScheduler::Counts& s = m_scheduler.counts();
    HostLog("voice %s: frames %u encoded, %u kept; chunks %u queued, %u unsent; packets %u sent, %u received, %u "
            "delivered; dropped %u stale, %u bad talker, %u malformed, %u pushed out, %u expired; bytes %u "
            "received, %u ignored, %u skipped; %u frames mixed, %u bytes played; headset dropped %llu samples\n",
            why, m_counts.framesEncoded, m_counts.framesKept, m_counts.chunksQueued, m_counts.chunksUnsent, s.sent,
            s.received, s.delivered, s.stale, s.badTalker, s.malformed, s.pushedOut, s.expired,
            m_counts.bytesReceived, m_counts.bytesIgnored, m_counts.bytesSkipped, m_counts.framesMixed,
            m_counts.bytesPlayed, static_cast<unsigned long long>(LgAudDroppedSamples()));
    for (int i = 0; i < kPlayers; ++i) {
        if (m_mixedFrom[i] || m_ignoredFrom[i])
            HostLog("voice %s: talker %d: %u bytes mixed, %u skipped, %u ignored\n", why, i, m_mixedFrom[i],
                    m_skippedFrom[i], m_ignoredFrom[i]);
    }
}
