#include "levelobjects/sound/level_sound.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kLogLimit = 512;

// The sound the game installs once at start-up; the recording one below is a test seam.
LevelSound* g_sound = nullptr;

std::string RefText(const SoundBankRef& ref) { return std::to_string(ref.slot) + ":" + std::to_string(ref.bank); }

}  // namespace

LevelSound& GetLevelSound() { return g_sound ? *g_sound : RecordingSound(); }
// The pointer is not owned, so the layer must outlive its installation; null brings the recording
// one back.
void SetLevelSound(LevelSound* sound) { g_sound = sound; }

RecordingLevelSound& RecordingSound() {
    // A test seam, and the sound while the game has installed none.
    static RecordingLevelSound sound;
    return sound;
}

RecordingLevelSound::RecordingLevelSound() { Reset(); }

void RecordingLevelSound::Reset() {
    for (SoundBankRef& r : m_slots) r.Clear();
    for (SoundBankRef& r : queue) r.Clear();
    for (StreamChannelState& c : m_streams) c = StreamChannelState{};
    for (SoundBankRef& r : m_ambient.refs) r.Clear();
    m_ambient.cursor = 0;
    m_ambient.timer = kDefaultAmbientPeriod;
    for (GodID& id : m_levelLoops) id = GodID{};
    std::memset(m_voiceCategories, 0, sizeof m_voiceCategories);
    m_globals = GlobalSoundSetup{};
    m_globals.ambientPeriod = kDefaultAmbientPeriod;
    // Lowering the count is enough, as lookups read no entry beyond it.
    m_streamAliasCount = 0;
    voicesFree = true;
    voicesPlaying = true;
    log.clear();
}

void RecordingLevelSound::Log(std::string line) {
    // Once full, the log keeps its first 512 lines and drops new ones.
    if (log.size() < kLogLimit) log.push_back(std::move(line));
}

// The flag is ignored: a load does not serve the queue here.
void RecordingLevelSound::LoadSoundBank(const SoundBankRef& ref, int) {
    if (ref.slot < 0 || ref.slot >= kSoundBankSlots) return;
    m_slots[ref.slot] = ref;
    Log("load " + RefText(ref));
}

// No slot is ever busy here, so a slot in range answers 1 even when it was empty.
int RecordingLevelSound::UnloadSoundBank(int slot) {
    if (slot < 0 || slot >= kSoundBankSlots) return 0;
    m_slots[slot].Clear();
    Log("unload " + std::to_string(slot));
    return 1;
}

void RecordingLevelSound::QueueSoundBank(const SoundBankRef& ref) {
    if (ref.slot < 0) {
        Log("refused " + RefText(ref));
        return;
    }
    for (SoundBankRef& entry : queue) {
        // A negative slot marks a free entry. Requests are not merged, so the same bank queued
        // twice takes two entries.
        if (entry.slot >= 0) continue;
        entry = ref;
        Log("queue " + RefText(ref));
        return;
    }
    Log("dropped " + RefText(ref));
}

SoundBankRef RecordingLevelSound::SlotBank(int slot) const {
    return slot >= 0 && slot < kSoundBankSlots ? m_slots[slot] : SoundBankRef{};
}

// No wave data is kept apart from the ref, so a slot has waves exactly when its bank is set.
bool RecordingLevelSound::SlotHasWaves(int slot) const { return !SlotBank(slot).IsEmpty(); }

void RecordingLevelSound::SetupGlobalVoices() { Log("voices"); }

// The line is logged whatever the answer, so plays that get no voice show up too. A successful
// play returns the handle 1 each time, which means that voices cannot be told apart.
std::uintptr_t RecordingLevelSound::PlaySoundAlias(AUDIO::VoiceManager*, GodID alias, GameEntity*, int,
                                                   const RwV3d* position, int fadeExempt, int) {
    char line[128];
    if (position)
        std::snprintf(line, sizeof line, "play %x,%x at %g,%g,%g fade %d", alias.first, alias.second, position->x,
                      position->y, position->z, fadeExempt);
    else
        std::snprintf(line, sizeof line, "play %x,%x fade %d", alias.first, alias.second, fadeExempt);
    Log(line);
    return voicesFree && !alias.IsNone() ? 1 : 0;
}

std::uintptr_t RecordingLevelSound::PlaySoundAliasIndexed(AUDIO::VoiceManager*, GodID alias, std::uint32_t key,
                                                          GameEntity*, int, const RwV3d* position, int fadeExempt,
                                                          int) {
    char line[160];
    if (position)
        std::snprintf(line, sizeof line, "indexed %x,%x key %x at %g,%g,%g fade %d", alias.first, alias.second, key,
                      position->x, position->y, position->z, fadeExempt);
    else
        std::snprintf(line, sizeof line, "indexed %x,%x key %x fade %d", alias.first, alias.second, key, fadeExempt);
    Log(line);
    return voicesFree && !alias.IsNone() ? 1 : 0;
}

void RecordingLevelSound::StopVoice(std::uintptr_t voice) {
    if (voice) Log("stop " + std::to_string(voice));
}

// One switch answers for all voices; only handle 0 is never playing.
bool RecordingLevelSound::IsVoicePlaying(std::uintptr_t voice) { return voice && voicesPlaying; }

void RecordingLevelSound::ScaleVoiceVolume(std::uintptr_t voice, float factor) {
    if (!voice) return;
    char line[64];
    std::snprintf(line, sizeof line, "volume %u x %g", static_cast<unsigned>(voice), static_cast<double>(factor));
    Log(line);
}

AUDIO::VoiceManager* RecordingLevelSound::GlobalVoiceManager() { return nullptr; }
AUDIO::VoiceManager* RecordingLevelSound::VoiceManagerOf(GameEntity*) { return nullptr; }

bool RecordingLevelSound::StreamAliasInfo(GodID alias, int* channel, int* volumePercent) {
    for (int i = 0; i < m_streamAliasCount; ++i) {
        // The first match wins, so a later duplicate has no effect. On failure the outputs keep
        // the caller's values.
        if (m_streamAliases[i].id != alias) continue;
        *channel = m_streamAliases[i].channel;
        *volumePercent = m_streamAliases[i].volume;
        return true;
    }
    return false;
}

void RecordingLevelSound::PrimeStream(int channel) { Log("prime " + std::to_string(channel)); }

void RecordingLevelSound::PumpStreams() { Log("pump"); }

void RecordingLevelSound::AddStreamAlias(GodID alias, int channel, int volumePercent) {
    // A ninth alias is dropped without a log line.
    if (m_streamAliasCount < 8) m_streamAliases[m_streamAliasCount++] = StreamAlias{alias, channel, volumePercent};
}

StreamChannelState* RecordingLevelSound::Stream(int channel) {
    return channel >= 0 && channel < kStreamChannels ? &m_streams[channel] : nullptr;
}

std::int32_t* RecordingLevelSound::VoiceCategoryEntry(int owner) {
    return owner >= 0 && owner < kVoiceCategoryOwners ? m_voiceCategories[owner] : nullptr;
}
