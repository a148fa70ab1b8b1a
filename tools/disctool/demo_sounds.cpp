#include "disctool/demo_sounds.h"

#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "soundtool/sound_files.h"
#include "ui/online/front_end_sound_ids.h"

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string Slashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// An alias of the bank at 22050 Hz, always played, heard from 10 to 100.
SoundAliasRecord Alias(GodID id, std::uint32_t category, std::int32_t wave, std::uint32_t volume) {
    SoundAliasRecord a;
    a.id[0] = id.first;
    a.id[1] = id.second;
    a.baseFrequency = 22050;
    a.volume = volume;
    a.chance = 100;
    a.category = category;
    a.nearDistance = 10;
    a.farDistance = 100;
    a.waveIndex = wave;
    return a;
}

SoundAliasRecord Alias(const char* key, std::uint32_t category, std::int32_t wave, std::uint32_t volume) {
    return Alias(GodKey(key), category, wave, volume);
}

}  // namespace

void AddDemoSoundObjects(CommandStreamWriter& w) {
    const GodID loop = GodKey(kDemoLoopAliasKey);
    // Voice-count entry 8 (the global voices): two voices a category; the stream trace on.
    w.Preallocate({{"CGlobalSounds", 1}});
    AttributePacketWriter globals;
    globals.Section("CGlobalSounds").InstanceId({0x60, 0, 0, 1});
    for (std::uint32_t a = 122; a <= 129; ++a) globals.U32(a, 2);
    // The player's voices (entry 7, attributes 114-121): one in category 1
    // for its rifle's shot.
    globals.U32(115, 1);
    globals.U32(147, 1);
    // Footsteps: an alias the banks do not hold (the log shows the steps),
    // every 150 ms of full-speed walking standing, 300 crouching.
    const GodID step = GodKey("Demo+Sounds+Footstep");
    Bytes stepId;
    Put32(stepId, step.first);
    Put32(stepId, step.second);
    globals.Attribute(155, stepId).Attribute(156, stepId);
    globals.Float(158, 150.0f).Float(159, 300.0f);
    w.CreateInstance(false, globals.Bytes());
    // Bank 1 in slot 0, and the hum as global loop 0.
    w.Preallocate({{"CSoundBankSelector", 1}});
    Bytes list;
    Put32(list, 1);
    Put32(list, kDemoSoundBankId.first);
    Put32(list, kDemoSoundBankId.second);
    for (int i = 0; i < 4; ++i) Put32(list, 0);
    Put32(list, 0);                                       // slot
    Put32(list, static_cast<std::uint32_t>(kDemoSoundBank));  // bank number (16 bits)
    Put32(list, loop.first);
    Put32(list, loop.second);
    for (int i = 0; i < 4; ++i) Put32(list, 0);
    w.CreateInstance(false,
                     AttributePacketWriter().Section("CSoundBankSelector").InstanceId({0x63, 0, 0, 1}).Attribute(0, list).Bytes());
}

Bytes DemoStreamAliasSet() {
    // loop, duck percent, master, channel, volume, variants - 1, stream number, two more
    const std::uint32_t words[9] = {0, 0, 0, 0, 100, 0, static_cast<std::uint32_t>(kDemoStream), 0, 0};
    GodRecordTree tree(kDemoStreamAliasId, GodBodies::StreamAliasSet(words));
    tree.Nest(GodRecordTree(GodID{kDemoStreamAliasId.first, 2}, Bytes(8, 0)));
    Bytes set;
    Put32(set, 1);
    Bytes records = GodWriteRecords({tree});
    set.insert(set.end(), records.begin(), records.end());
    return set;
}

void AddDemoSoundFiles(std::vector<DemoLevelFile>& files) {
    SoundAliasRecord hum = Alias(kDemoLoopAliasKey, 0, 0, 50);
    hum.loop = 1;
    // The rifle's shot: played once with the first shot of a pull, heard by
    // the idle AI as a long sound of class 1 while its voice plays (the
    // player's noise, kind 1).
    SoundAliasRecord shot = Alias(kDemoShotAliasKey, 1, 1, 80);
    shot.aiNoise = 1;
    shot.noiseAtPoint = 0;
    shot.noiseRadius = kDemoShotNoiseRange;
    shot.noiseKind = 1;
    // One second of 440 Hz at 22050 Hz: 440 whole periods, so the loop is
    // seamless; a tenth of a second of 220 Hz for the shot.
    files.push_back({Slashes(SoundBankWavePath(kDemoSoundBank)),
                     WriteWaveDict({SoundTone(kDemoLoopHz, 22050, 22050), SoundTone(kDemoShotHz, 22050, 2205)})});
    files.push_back({Slashes(SoundBankAliasPath(kDemoSoundBank)), WriteAliasFile({hum, shot})});
    std::vector<std::int32_t> locate(270, 0);
    locate[kDemoStream] = 1;  // PS2_1m1.rws
    files.push_back({"AUDIO/ENGLISH/ASLOCATE.AGD", WriteLocateTable(locate)});
    SoundWave tone = SoundTone(kDemoStreamHz, 48000, 48000, 8000.0);
    files.push_back({"AUDIO/ENGLISH/PS2_1M1.RWS", WriteStreamContainer({{"0001", 48000, 1, tone.samples}})});
}

void AddFrontEndSoundFiles(std::vector<DemoLevelFile>& files) {
    // A tenth of a second of each tone, heard everywhere in the menus.
    const GodID ids[3] = {kFrontEndSelectSoundId, kFrontEndBackSoundId, kFrontEndFocusSoundId};
    std::vector<SoundWave> waves;
    std::vector<SoundAliasRecord> aliases;
    for (int i = 0; i < 3; ++i) {
        waves.push_back(SoundTone(kFrontEndSoundHz[i], 22050, 2205));
        SoundAliasRecord a = Alias(ids[i], 0, i, 80);
        a.farDistance = 1000;
        aliases.push_back(a);
    }
    files.push_back({Slashes(SoundBankWavePath(kFrontEndSoundBank)), WriteWaveDict(waves)});
    files.push_back({Slashes(SoundBankAliasPath(kFrontEndSoundBank)), WriteAliasFile(aliases)});
}
