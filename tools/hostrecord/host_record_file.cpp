/*
 * Makes, writes and reads the settings record a run starts from, and builds one from a saved
 * profile. LoadHostRecordFromCard checks the saved block step by step, then lays its fields over a
 * record from NewHostRecord. The save is reached in two ways: its bytes through ordinary file
 * calls, its date through the card library, which is given the same folder. The caller's record is
 * written after the last check has passed, so a refusal leaves it as it was.
 */
#include "hostrecord/host_record_file.h"

#include "core/profile_block.h"
#include "platform/memcard/libmc.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr int kCampaignOver = 39;
// The campaign's last level: the highest a save may name.
constexpr int kLastLevel = 38;

std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (static_cast<std::uint32_t>(at[1]) << 8); }
// Puts the bytes together low byte first, so the result does not depend on the host's byte order
// or on alignment.
std::uint32_t Get32(const std::uint8_t* at) {
    return at[0] | (static_cast<std::uint32_t>(at[1]) << 8) | (static_cast<std::uint32_t>(at[2]) << 16) |
           (static_cast<std::uint32_t>(at[3]) << 24);
}

// Waits for the card call just started; its result, or the failure.
int Finish(int started) {
    // A start result other than 0 means no call is under way, so there is nothing to wait for.
    // Otherwise this polls without a pause until the card library stops reporting a running call.
    if (started != 0) return sceMcResFailed;
    int cmd = 0, result = sceMcResFailed;
    while (sceMcSync(0, 0, sceMcSyncNoWait, &cmd, &result) == sceMcExecRun) {
    }
    return result;
}

// The save time as the game keeps it for the save in use: the slot file's
// date on the card and the card's free bytes, read through the card library
// as the game reads them; false when the card does not answer.
bool ReadSaveTime(const std::string& cards, int slot, SaveTime* time) {
    McStandInSetFolder(cards.c_str());
    if (sceMcInit() != sceMcResSucceed) return false;
    int type = 0, freeClusters = 0, formatted = 0;
    sceMcTblGetDir entry{};
    const std::string name = "/BASLUS-99901/BASLUS-99901_" + std::to_string(slot) + ".chk";
    // formatted is filled in by the time Finish returns, so it has to be read after it.
    const bool info = Finish(sceMcGetInfo(0, 0, &type, &freeClusters, &formatted)) >= 0 && formatted;
    const bool found = info && Finish(sceMcGetDir(0, 0, name.c_str(), 1, &entry)) == 1;
    // Closed before the results are looked at, so both outcomes end the library.
    sceMcEnd();
    if (!found) return false;
    *time = SaveTime::Cleared();
    const sceMcStDateTime& d = entry.modified;
    // Works from the year's low byte: 2005 + 48 = 2053, and 2053 % 256 = 5, which gives 2005. The
    // low byte alone, 213, gives the same. The range is 2000 to 2255.
    const int year = 2000 + ((d.year + 48) % 256);
    const std::uint8_t date[8] = {0, d.sec, d.min, d.hour, d.day, d.month, static_cast<std::uint8_t>(year),
                                  static_cast<std::uint8_t>(year >> 8)};
    std::memcpy(time->dateTime, date, sizeof date);
    time->value = freeClusters * kMcClusterBytes;
    return true;
}

bool Refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

SettingsRecord NewHostRecord(const HostRecordChoice& choice) {
    SettingsRecord r;
    // Clears the padding as well, because WriteHostRecord writes the struct's raw bytes.
    std::memset(&r, 0, sizeof r);
    r.hostWord0 = -1;
    r.hostWord1 = -1;
    r.levelChosen = 1;
    r.levelIndex = choice.level;
    r.speakerMode = 1;
    r.difficulty = choice.difficulty;
    r.hintMessages = 1;
    r.language = static_cast<std::uint32_t>(choice.language);
    r.carriedState.carriedWeaponTypes[0] = -1;
    r.carriedState.carriedWeaponTypes[1] = -1;
    return r;
}

bool WriteHostRecord(const std::string& path, const SettingsRecord& record, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(&record, 1, sizeof record, f) == sizeof record;
    // fclose comes first in the test so that the file is closed even after a short write; its own
    // failure counts because buffered bytes may be written only then.
    if (std::fclose(f) != 0 || !ok) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadHostRecord(const std::string& path, SettingsRecord* record, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // One byte more than a record, so that a longer file shows up as 453 bytes read and is refused
    // instead of being cut short.
    unsigned char bytes[sizeof(SettingsRecord) + 1];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (n != sizeof(SettingsRecord)) {
        if (error) *error = path + " is not a host record (452 bytes)";
        return false;
    }
    std::memcpy(record, bytes, sizeof *record);
    return true;
}

int HostRecordNext(const SettingsRecord& record) {
    // Tested first, so a record with no level chosen gives 2 even if its level is 39.
    if (record.levelChosen == 0) return 2;
    if (record.levelIndex == kCampaignOver) return 1;
    return 0;
}

bool LoadHostRecordFromCard(const std::string& cards, int slot, SettingsRecord* record, std::string* error) {
    if (slot < 0 || slot > 3) return Refuse(error, "a save slot is 0 to 3");
    const std::string path =
        cards + "/port0-slot0/BASLUS-99901/BASLUS-99901_" + std::to_string(slot) + ".chk";
    const std::string what = "the save in slot " + std::to_string(slot);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Refuse(error, "slot " + std::to_string(slot) + " holds no save (" + path + ")");
    std::vector<std::uint8_t> block(kProfileBlockSize + 1);
    const std::size_t n = std::fread(block.data(), 1, block.size(), f);
    std::fclose(f);
    if (n != kProfileBlockSize)
        return Refuse(error, what + " is damaged: it holds " + std::to_string(n) + " bytes, not 216");
    const std::uint8_t* b = block.data();
    // Looked at before the checksum so that a blank slot is reported as no save, not as damaged.
    if (std::memcmp(b + ProfileBlock::kTag, kProfileBlankTag, 4) == 0)
        return Refuse(error, "slot " + std::to_string(slot) + " holds no save (a blank block)");
    const std::uint32_t stored = Get16(b + ProfileBlock::kChecksum);
    if (stored != ProfileChecksum(b)) {
        char text[96];
        std::snprintf(text, sizeof text, " is damaged: its checksum is 0x%04X, its bytes give 0x%04X", stored,
                      ProfileChecksum(b));
        return Refuse(error, what + text);
    }
    CarryOverState carried;
    std::memcpy(&carried, b + ProfileBlock::kCarried, sizeof carried);
    // The highest level is shared state: it is set to 38 for the header check and put back before
    // the result is acted on, so the early return does not leave it changed.
    const int highest = ProfileHighestLevel();
    SetProfileHighestLevel(kLastLevel);
    const bool header = ProfileValidate(b, false);
    SetProfileHighestLevel(highest);
    if (!header) return Refuse(error, what + " is damaged: its header is not a profile's (tag, version, size, level, name)");
    if (!ProfileValidateOptions(b + ProfileBlock::kOptions)) return Refuse(error, what + " is damaged: its options are out of range");
    if (!ProfileValidateCarryOver(carried)) return Refuse(error, what + " is damaged: its carried loadout is out of range");

    HostRecordChoice choice;
    choice.level = static_cast<int>(Get16(b + ProfileBlock::kLevel));
    // The difficulty is the tenth option word, at byte 36; the nine before it, at 0 to 32, are
    // copied one by one below. The language is not taken from the save and stays 0.
    choice.difficulty = static_cast<int>(Get32(b + ProfileBlock::kOptions + 36));
    SettingsRecord r = NewHostRecord(choice);
    const std::uint8_t* o = b + ProfileBlock::kOptions;
    r.speakerMode = Get32(o);
    r.turnSpeed = Get32(o + 4);
    r.controlSet = Get32(o + 8);
    r.subtitles = Get32(o + 12);
    r.invertLook = Get32(o + 16);
    r.vibration = Get32(o + 20);
    r.hintMessages = Get32(o + 24);
    r.friendlyFireBlock = Get32(o + 28);
    r.aimAssist = Get32(o + 32);
    r.reserved56 = Get32(b + ProfileBlock::kReserved);  // the progress flags
    r.progressLevel = static_cast<std::int32_t>(Get16(b + ProfileBlock::kProgressLevel));
    r.progressRecorded = 1;
    r.carriedState = carried;
    r.saveSlot = slot;
    // The save in use is the one on the card: its save pages then offer to
    // write over it.
    if (!ReadSaveTime(cards, slot, &r.saveTime)) return Refuse(error, "the card below " + cards + " does not answer");
    std::memcpy(r.profileName, b + ProfileBlock::kProfileName, sizeof r.profileName);
    std::memcpy(r.playerName, b + ProfileBlock::kPlayerName, sizeof r.playerName);
    // Ends the name within its field even if the saved bytes fill it.
    r.playerName[sizeof r.playerName - 1] = '\0';
    std::memcpy(r.lastProfileBlock, b, kProfileBlockSize);
    *record = r;
    return true;
}
