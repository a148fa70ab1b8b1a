/*
 * Runs the sound system's life cycle: opening the library, creating the output and listener,
 * setting up and ending a level, and the work of a frame. The expected order is AudioOpen,
 * AudioStartup, then AudioLevelInit and AudioLevelEnd around a level, and AudioShutdown last.
 * Streams take the listener and output that AudioStartup made, so a level cannot be set up before
 * it. AudioUpdate advances banks, streams, delayed aliases and fades, then renders. Waits at level
 * end are bounded, so a stuck load or stream is logged and passed over.
 */
#include "audio/audio_layer.h"

#include "audio/alias_sequence.h"
#include "audio/audio_banks.h"
#include "audio/audio_fade_states.h"
#include "audio/audio_stream.h"
#include "audio/entity_voices.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/file_in.h"
#include "core/file_system.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/loader_thread.h"
#include "god/god_basic_sound_alias.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_stream.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wav_sink.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTransferBufferSize = 65536;
constexpr int kGlobalVoicesEntry = 8;

// The audio engine's one output set-up, made at start-up and ended at exit.
void* g_transferBuffer = nullptr;
// File scope: the program's clock of the delayed aliases, installed once.
AudioAliasClock g_aliasClock = nullptr;
std::string g_wavPath;
bool g_started = false;

// Stream containers come through the file system (the pack first).
bool ReadContainer(const char* path, std::vector<std::uint8_t>* out) {
    cFileIn* in = nullptr;
    cFileIn::Open(path, in);
    if (!in) return false;
    long size = in->Size();
    // Empty files and files over 256 MiB are refused before the buffer is sized.
    bool ok = size > 0 && size <= (256L << 20);
    if (ok) {
        out->resize(static_cast<std::size_t>(size));
        // On a short read the vector stays resized, so callers must go by the return value and not
        // by its size.
        ok = in->ReadBytes(out->data(), out->size());
    }
    delete in;
    return ok;
}

// Two limits end a wait: elapsed clock time, and a count that charges every turn kAudioWaitStepMs.
// The count ends the loop even if the clock stands still. The unsigned subtraction stays right
// when the clock wraps.
bool Waited(unsigned steps, std::uint32_t start) {
    return ReadClock() - start >= kAudioStreamWaitMs || steps * kAudioWaitStepMs >= kAudioStreamWaitMs;
}

// Lifts the ducking once the voice that caused it has stopped and no master stream remains. Until
// both hold, DuckActive stays set and the test repeats on the next update.
void RestoreDuck() {
    if (!DuckActive) return;
    if (DuckingVoice && !RwaVirtualVoiceIsPlaying(DuckingVoice)) DuckingVoice = nullptr;
    if (DuckingVoice || !AudioNoMasterStream()) return;
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        AUDIO::Voice* v = AudioMasterVoice(i);
        GodBasicSoundAlias* a = AudioMasterAlias(i);
        // Back to the alias's plain volume, without any fade cut; a running cinematic fade lays
        // its cut on again later in the same update.
        if (v && a && RwaVirtualVoiceIsPlaying(v)) RwaVirtualVoiceSetGain(v, a->volume / 100.0f);
    }
    for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->Unduck(-1.0f);
    DuckActive = 0;
}

}  // namespace

bool AudioSetWavOutput(const char* path) {
    g_wavPath = path ? path : "";
    // A null or empty path turns the WAV output off and counts as success.
    if (g_wavPath.empty()) return true;
    // Made now so a bad path is refused at start-up; opened again by the start.
    if (!RwaSinkOpenWav(g_wavPath)) {
        g_wavPath.clear();
        return false;
    }
    RwaSinkClose();
    return true;
}

bool AudioOpen() {
    RwaOpen();
    // Both layers are opened before the results are joined, so a failed voice layer does not skip
    // the output layer.
    bool voices = RwaVoiceLayerOpen();
    bool output = RwaOutputLayerOpen();
    return voices && output;
}

bool AudioStartup() {
    std::uint32_t format[4] = {};
    RwaOutputGetDefaultFormat(kRwaOutputDeviceType, format);
    format[1] = format[2] = 0;
    RwaOutput* output = RwaOutputCreate(format);
    const SettingsRecord* host = GetSettingsRecord();
    // Without a settings record, or with its first word at -1, the speaker mode is 1.
    const int speaker = host && host->hostWord0 != -1 ? static_cast<int>(host->speakerMode) : 1;
    // A speaker mode the output does not have is stereo.
    AudioSpeakerConfig = speaker == 1 || speaker == 2 || speaker == 4 ? speaker : 1;
    RwaOutputSetSpeakerConfig(output, AudioSpeakerConfig);
    RwaIopCommand(kRwaCommandFileSystem, 1);
    RwaService();
    RwaListener* listener = RwaListenerCreate();
    RwaListenerAttach(listener, output);
    AudioSetOutput(output, listener);
    // aligned_alloc needs a size that is a multiple of the alignment: 65536 is 1024 * 64. If it
    // fails, the library is given a null buffer with size 0.
    g_transferBuffer = std::aligned_alloc(64, kTransferBufferSize);
    RwaSetTransferBuffer(g_transferBuffer, g_transferBuffer ? kTransferBufferSize : 0);
    // A file that cannot be opened is only logged; start-up goes on.
    if (!g_wavPath.empty() && !RwaSinkOpenWav(g_wavPath)) HostLog("sound: %s cannot be written\n", g_wavPath.c_str());
    RwaSetFileReader(ReadContainer);
    // Set before the voice pool's result is known, so AudioShutdown still takes everything down
    // when this function returns false.
    g_started = true;
    // The engine maps its virtual voices onto these itself.
    return RwaOutputSetVoicePool(output, kRwaHardwareVoices);
}

void AudioShutdown() {
    // Start-up's objects go only if start-up ran, and a second call skips them; the layers below
    // are closed either way. The listener goes before the output it is attached to, and the shared
    // pointers are cleared after both.
    if (g_started) {
        RwaOutputSetVoicePool(AudioOutput(), 0);
        RwaListenerDestroy(AudioListener());
        RwaOutputDestroy(AudioOutput());
        AudioSetOutput(nullptr, nullptr);
        std::free(g_transferBuffer);
        g_transferBuffer = nullptr;
        RwaSinkClose();
        g_started = false;
    }
    FileSystemStop();
    // The voice layer is closed only when the output layer reports that it closed.
    if (RwaOutputLayerClose()) RwaVoiceLayerClose();
    RwaClose();
}

void AudioLevelInit() {
    DuckingVoice = nullptr;
    FadeExcludedVoice = nullptr;
    DuckActive = 0;
    AudioSetLanguages(GetLanguage());
    SubtitleText[0] = '\0';
    AudioBanksReset();
    // Loop ids are wiped here, so a level must set them after this call and before
    // AudioStartLevelLoops.
    for (int i = 0; i < kGlobalLoops; ++i) AudioGlobalLoops()[i] = GodID{};
    AudioMasterListReset();
    AliasSequencesReset();
    for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->Init(c, AudioListener(), AudioOutput());
    for (SoundBankRef& r : AudioAmbientList().refs) r.Clear();
    AudioReadLocateTable();
    AudioFrontEndSound = 0;
}

void AudioRestart() {
    // Saved because AudioLevelInit clears them. Only the ids come back; playing them again takes
    // AudioStartLevelLoops.
    GodID loops[kGlobalLoops];
    for (int i = 0; i < kGlobalLoops; ++i) loops[i] = AudioGlobalLoops()[i];
    AudioLevelEnd();
    AudioLevelInit();
    for (int i = 0; i < kGlobalLoops; ++i) AudioGlobalLoops()[i] = loops[i];
}

void AudioLevelEnd() {
    RwaListenerSetPosition(AudioListener(), 0.0f, 0.0f, 0.0f);
    // Sequences and voices go before the bank slots, since the waves they play come from those
    // slots.
    AliasSequencesReset();
    AudioReleaseGlobalVoices();
    AudioReleaseEntityVoices();
    // A bank the loader thread is reading finishes before its slot goes.
    SoundBankRequest& head = AudioBankQueue()[0];
    const std::uint32_t start = ReadClock();
    // States from eLoading (3) up to but not including eLoaded (7) count as a load in progress.
    // The state is read again on each turn while LoaderPoll lets the loader move on. After a
    // timeout the slots are unloaded all the same.
    for (unsigned steps = 0; head.state >= 3 && head.state <= 6; ++steps) {
        if (Waited(steps, start)) {
            HostLog("sound banks: bank %d still loading at level end\n", head.ref.bank);
            break;
        }
        LoaderPoll(false);
    }
    for (int slot = 0; slot < kSoundBankSlots; ++slot) AudioUnloadSoundBank(slot);
    for (SoundBankRef& r : AudioAmbientList().refs) r.Clear();
    for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->StopAndWait();
    // Streams are shut down only after all have gone idle or been forced idle; the shutdown runs
    // from the last channel to the first.
    AudioWaitStreamsIdle();
    for (int c = kAudioStreamCount - 1; c >= 0; --c) AudioStream::Get(c)->Shutdown();
    AudioFadesReset();
    DuckingVoice = nullptr;
    FadeExcludedVoice = nullptr;
    DuckActive = 0;
}

void AudioStartLevelLoops() {
    for (int i = 0; i < kGlobalLoops; ++i) {
        GodID id = AudioGlobalLoops()[i];
        // An id with either half 0 counts as an empty entry.
        if (id.first != 0 && id.second != 0) PlaySoundAlias(AudioGlobalVoiceManager(), id, nullptr, 32, nullptr, 0, 0);
    }
}

void AudioPreUpdate(float) {}

void AudioSetAliasClock(AudioAliasClock clock) { g_aliasClock = clock; }

// Rendering comes last, so the gains and pitches set by the duck restore and the fades are already
// in this frame's output. Fades follow the aliases, so a voice started by a sequence in this
// update can be faded before it is rendered.
void AudioUpdate(int useMeasuredTime, float frameTime) {
    AudioUpdateBankQueue();
    AudioStreamsUpdate();
    RestoreDuck();
    // An installed clock supplies the time for delayed aliases; with none, the plain frame time
    // drives them.
    if (g_aliasClock)
        AliasSequencesStep(g_aliasClock(useMeasuredTime, frameTime));
    else
        AliasSequencesService(frameTime);
    AudioRunFades();
    AudioService();
    AudioPollFileSystem();
    RwaRenderFrame();
}

void AudioPostUpdate(float) { AudioShowVoiceSubtitle(AudioGlobalVoiceManager()); }

// Only marks the state: the cut is applied by the next AudioUpdate, as AudioPausedService does not
// step the fades.
void AudioPauseBegin() { AudioPauseState = eAudioFadeStart; }
void AudioPauseEnd() { AudioPauseState = eAudioFadeEnding; }

void AudioService() {
    // The library is serviced only when replies are waiting.
    if (RwaReplySemaCount() > 0) RwaService();
}

void AudioPollFileSystem() {}

// Keeps replies and rendering going while the bank queue, streams, sequences and fades stand
// still.
void AudioPausedService() {
    AudioService();
    RwaRenderFrame();
}

void AudioSetupGlobalVoices() { AudioGlobalVoiceManager()->Setup(kGlobalVoicesEntry); }
void AudioReleaseGlobalVoices() { AudioGlobalVoiceManager()->ReleaseVoices(); }

void AudioWaitStreamsIdle() {
    const std::uint32_t start = ReadClock();
    for (unsigned steps = 0;; ++steps) {
        bool idle = true;
        // One busy channel makes the whole result false, and the later ones are then not asked.
        for (int c = 0; c < kAudioStreamCount; ++c) idle = idle && AudioStream::Get(c)->IsIdle();
        if (idle) return;
        if (Waited(steps, start)) {
            HostLog("sound streams: channels not idle after 10 s, forced idle\n");
            // The state is overwritten directly so that the caller can go on with its shutdown.
            for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->state = AudioStream::kStateIdle;
            return;
        }
        // Replies are serviced inside the loop because no frame update runs during the wait.
        AudioService();
        AudioPollFileSystem();
    }
}
