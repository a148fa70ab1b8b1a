#include "hostrecord/host_record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr int kCampaignOver = 39;
}

SettingsRecord NewHostRecord(const HostRecordChoice& choice) {
    SettingsRecord r;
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
    if (record.levelChosen == 0) return 2;
    if (record.levelIndex == kCampaignOver) return 1;
    return 0;
}
