/*
 * Drives a memory card in blocking steps: a request is issued, Wait polls until it is over, and
 * the result comes back as a plain code. A save makes the directory, writes the icon files, then
 * fills the four slot files; the chosen slot goes through a temporary file and a rename when there
 * is room. The listing and the scan read the same slot files back and judge them by length, tag
 * and checks. MC_CheckCard supplies the free bytes that the room tests and the temporary file
 * depend on, so it comes first. Sizes cached in the SaveCard use -1 for not known.
 */
#include "shell/save_manager.h"

#include "core/heap_layer.h"
#include "core/pack_file.h"
#include "core/profile_block.h"
#include "shell/icon_sys.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// MC_SaveProfile stores the save time into the settings record, so the build stops if that field
// leaves byte 64 or stops being 12 bytes long.
static_assert(offsetof(SettingsRecord, saveTime) == 64 && sizeof(SaveTime) == 12);

// Tested by MC_LoadProfiles alone; saving, scanning and formatting do not look at it.
bool g_accessBlocked = false;
// Borrowed memory: ReadIcon may overwrite it but does not free it, so the lender must keep it
// valid for as long as it is set here.
void* g_lentBlock = nullptr;
int g_lentSize = 0;

// Polls the card until its operation is over; the game's result code.
int Wait(SaveCard* card) {
    // There is no timeout. Callers come here only after the card has accepted a request; a refused
    // one is handled without waiting.
    int out = 0;
    while (!card->Sync(&out)) {
    }
    return out;
}

// Low byte first whatever the host's byte order: bytes 0x34, 0x12 give 0x1234.
std::uint32_t Get16(const std::uint8_t* at) { return at[0] | (static_cast<std::uint32_t>(at[1]) << 8); }

// Only the low 16 bits are kept; anything above them is dropped.
void Put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void FileName(char* buffer, std::size_t size, const char* name) {
    std::snprintf(buffer, size, "/%s/%s", kSaveDirName, name);
}

// The blank block written into slot files that do not exist yet.
void BlankBlock(std::uint8_t* block) {
    // The default block comes first because the lines after it overwrite parts of it. The checksum
    // is set to 0, not computed; MC_ScanSlots accepts the blank tag before it would reach the
    // checksum test.
    ProfileDefaultBlock(block);
    std::memcpy(block + ProfileBlock::kTag, kProfileBlankTag, 4);
    std::memset(block + ProfileBlock::kSize, 0, 4);  // not set
    Put16(block + ProfileBlock::kChecksum, 0);
}

// Zeroes the whole marker first, so that bytes outside the tag, version and two level fields have
// a fixed value on the card.
void MarkerBlock(std::uint8_t* marker) {
    std::memset(marker, 0, kMarkerFileSize);
    std::memcpy(marker, kProfileTag, 4);
    Put16(marker + ProfileBlock::kVersion, kProfileVersion);
    Put16(marker + ProfileBlock::kLevel, 1);
    Put16(marker + ProfileBlock::kProgressLevel, 1);
}

// Copied out byte by byte, since a block is a plain byte array and the field in it need not be
// aligned for the structure.
CarryOverState CarriedOf(const std::uint8_t* block) {
    CarryOverState s;
    std::memcpy(&s, block + ProfileBlock::kCarried, sizeof s);
    return s;
}

// A profile as the listing takes it: a real one, checks and checksum passed.
bool ProfileUsable(const std::uint8_t* block, bool allowBlank) {
    // allowBlank loosens only ProfileValidate; options, carried state and checksum must pass
    // either way.
    return ProfileValidate(block, allowBlank) && ProfileValidateOptions(block + ProfileBlock::kOptions) &&
           ProfileValidateCarryOver(CarriedOf(block)) &&
           ProfileChecksum(block) == Get16(block + ProfileBlock::kChecksum);
}

// The directory entry of a path; its kind (-1 none) and size.
CardFileInfo Query(SaveCard* card, const char* path) {
    CardFileInfo info;
    // An operation that ends in an error is reported as kind -1, so callers test the kind alone
    // and need no separate error path.
    if (card->GetDir(path, &info) && Wait(card) != 0) info.kind = -1;
    return info;
}

// Reads a slot file into block (kSlotReadSize bytes); the bytes read, or
// -1 when it did not open, -2 when the read failed.
int ReadSlot(SaveCard* card, int slot, std::uint8_t* block) {
    char path[64];
    MC_SaveFileName(path, sizeof path, slot);
    const int fileSlot = card->OpenRead(path);
    if (fileSlot < 0 || Wait(card) != 0) return -1;
    // Stays -2 unless the read is both accepted and finished without error. Callers compare the
    // count with the exact block size, so -2 and a short read both count as damage.
    int got = -2;
    if (card->Read(fileSlot, block, kSlotReadSize) && Wait(card) == 0) got = card->TransferResult();
    // The file is closed after a failed read too, and the outcome of the close does not change the
    // result.
    if (card->Close(fileSlot)) Wait(card);
    return got;
}

// The icon file from the disc, into the lent block when it fits, else a
// heap block; false when it cannot be read whole.
bool ReadIcon(std::uint8_t*& data, int& size, bool& heap) {
    RwFileFunctions* fs = RwOsGetFileInterface();
    if (!fs || !fs->rwfopen) return false;
    char path[128];
    std::snprintf(path, sizeof path, "%s\\%s", kSaveIconDiscFolder, kSaveIconName);
    RwFileHandle file = fs->rwfopen(path, "rb");
    if (!file) return false;
    size = MC_FileSize(file);
    // Tells the caller who owns the data: true means it must call MemFree. With 60000 bytes lent,
    // an icon of 50824 goes into the lent block and heap is false; with 40000 lent it goes to the
    // heap.
    heap = !(g_lentBlock && size <= g_lentSize);
    data = heap ? (size > 0 ? static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(size))) : nullptr)
                : static_cast<std::uint8_t*>(g_lentBlock);
    bool ok = size > 0 && data != nullptr;
    if (ok) ok = fs->rwfread(data, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
    fs->rwfclose(file);
    // Frees only what was allocated here; a lent block is left alone, and the caller sees a null
    // pointer either way.
    if (!ok && heap && data) MemFree(data);
    if (!ok) data = nullptr;
    return ok;
}

}  // namespace

// Port and slot are set on the card even when the start fails; the caller learns of that from the
// result alone.
bool MC_Start(SaveCard* card, int port, int slot) {
    const bool started = card->Start(port, slot);
    card->SetPort(port);
    card->SetSlot(slot);
    return started;
}

void MC_Stop(SaveCard* card) { card->Stop(); }

// Tries at most twice, stopping early on 0 or -2. A refused request counts as -6. After two bad
// tries freeBytes becomes -1, which MC_HasRoom and MC_WriteFile take as no known room.
int MC_CheckCard(SaveCard* card) {
    CardInfo info;
    int r = -6;
    bool ok = false;
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        info = CardInfo{};
        r = card->GetInfo(&info) ? Wait(card) : -6;
        ok = r == 0 || r == -2;  // a changed card still reports its space
    }
    card->freeBytes = ok ? card->FreeBytes(&info) : -1;
    card->lastCheckResult = r;
    // Any result but 0, a changed card included, drops the measured save size, because it may
    // belong to another card.
    if (r != 0) card->spaceUsed = -1;
    return r;
}

// Returns true when at least one slot is valid. While access is blocked it returns false and
// leaves both arrays untouched, so the caller must not read them then.
bool MC_LoadProfiles(SaveCard* card, int status[kProfileSlots], char names[kProfileSlots][kProfileNameBytes]) {
    if (g_accessBlocked) return false;
    for (int s = 0; s < kProfileSlots; ++s) names[s][0] = '\0';
    bool anyValid = false;
    for (int s = 0; s < kProfileSlots; ++s) {
        std::uint8_t block[kSlotReadSize] = {};
        const int got = ReadSlot(card, s, block);
        if (got == -1) {
            status[s] = eMcSlotMissing;
            continue;
        }
        // The length must match exactly: a file too long yields 217 bytes because of the extra
        // byte asked for, and is listed as damaged like a short one.
        if (got == static_cast<int>(kProfileBlockSize) && ProfileUsable(block, false)) {
            status[s] = eMcSlotValid;
            // Changed only after ProfileUsable has judged the block as it was read, so the edit
            // cannot sway the check.
            block[27] = 0;
            std::memcpy(names[s], block + ProfileBlock::kProfileName, kProfileNameBytes);
            anyValid = true;
        } else {
            status[s] = eMcSlotDamaged;
        }
    }
    return anyValid;
}

bool MC_FormatCard(SaveCard* card) {
    if (!card->Format()) return false;
    const bool ok = Wait(card) == 0;
    // freeBytes still holds the figure from before the format until MC_CheckCard runs again.
    card->spaceUsed = -1;  // what was measured is gone
    return ok;
}

int MC_SaveProfile(SaveCard* card, int slot) {
    if (slot < 0 || slot >= kProfileSlots) return 1;
    char dir[32];
    std::snprintf(dir, sizeof dir, "/%s", kSaveDirName);
    if (!card->MakeDir(dir)) return 1;
    const int made = Wait(card);
    // A result of -5 lets the save go on as 0 does; any other ends it before a file is written.
    if (made != 0 && made != -5) return 1;
    int error = MC_WriteIcons(card);
    for (int i = 0; i < kProfileSlots && error == 0; ++i) {
        char path[64];
        MC_SaveFileName(path, sizeof path, i);
        std::uint8_t block[kProfileBlockSize];
        // Only the chosen slot is rewritten. The others are created blank when absent and
        // otherwise left as they are, so saving slot 2 does not touch a profile in slot 0.
        if (i == slot) {
            char temp[64];
            // Index 4 is one past the last slot, so the temporary file's name cannot clash with a
            // slot's.
            MC_SaveFileName(temp, sizeof temp, kProfileSlots);
            MC_FillSaveBlock(block);
            error = MC_WriteFile(card, path, temp, block, static_cast<int>(kProfileBlockSize));
        } else if (Query(card, path).kind == -1) {
            BlankBlock(block);
            error = MC_WriteFile(card, path, nullptr, block, static_cast<int>(kProfileBlockSize));
        }
    }
    card->spaceUsed = -1;  // measured again on the next ask
    if (error == 0) {
        // The save's time holds the free bytes the card has after the whole
        // save (blank slots after this one included), so that a later check
        // of the same card finds the save in use.
        MC_CheckCard(card);
        // The date is taken from the slot named in the settings record, not from the slot
        // argument. The check above must come first, as the time also carries freeBytes.
        const SaveTime t = MC_ReadSaveTime(card);
        if (SettingsRecord* r = GetSettingsRecord()) r->saveTime = t;
    }
    return error;
}

int MC_WriteIcons(SaveCard* card) {
    std::uint8_t* icon = nullptr;
    int iconSize = 0;
    bool heap = false;
    if (!ReadIcon(icon, iconSize, heap)) return 1;
    char path[64];
    FileName(path, sizeof path, kSaveIconName);
    int r = MC_WriteFile(card, path, nullptr, icon, iconSize);
    // Freed before the result is looked at, so that a failed write does not leak the block.
    if (heap) MemFree(icon);
    if (r != 0) return r;
    std::uint8_t iconSys[kIconSysSize];
    IconSysBuild(iconSys);
    FileName(path, sizeof path, "icon.sys");
    r = MC_WriteFile(card, path, nullptr, iconSys, static_cast<int>(kIconSysSize));
    if (r != 0) return r;
    std::uint8_t marker[kMarkerFileSize];
    MarkerBlock(marker);
    // The marker file bears the same name as the directory it lies in.
    FileName(path, sizeof path, kSaveDirName);
    return MC_WriteFile(card, path, nullptr, marker, kMarkerFileSize);
}

int MC_WriteFile(SaveCard* card, const char* path, const char* tempPath, const void* data, int size) {
    // 1. The target: a leftover temporary file of the right size, the
    // temporary file when there is room for both, else the file itself.
    const char* target = nullptr;
    if (tempPath) {
        const CardFileInfo temp = Query(card, tempPath);
        // A leftover of the right size already occupies the room it needs, so it is reused without
        // a space test; any other is deleted first.
        if (temp.kind == 2 && temp.size == size) {
            target = tempPath;
        } else if (temp.kind != -1 && card->Delete(tempPath)) {
            Wait(card);
        }
        // Asks for twice the file's need. For 216 bytes that is one data cluster and one for the
        // entry, 2048 bytes, so more than 4096 must be free. After a failed check freeBytes is -1
        // and the file is written in place.
        if (!target && 2 * MC_ClustersNeeded(&size, 1) < card->freeBytes) target = tempPath;
    }
    if (!target) target = path;
    // A file written in place keeps any tail past what is written: one of
    // another size goes first, so that the save replaces it whole.
    if (target == path) {
        const CardFileInfo old = Query(card, path);
        if (old.kind == 2 && old.size != size && card->Delete(path)) Wait(card);
    }

    // 2, 3. Open and write.
    const int fileSlot = card->OpenWrite(target);
    if (fileSlot < 0 || Wait(card) != 0) return 1;
    const bool written = card->Write(fileSlot, data, size) && Wait(card) == 0 && card->TransferResult() == size;
    // A partly written target is removed. If it was the temporary file, the old slot file is still
    // whole; if written in place, the slot file itself goes.
    if (!written) {
        if (card->Close(fileSlot)) Wait(card);
        if (card->Delete(target)) Wait(card);
        return 2;
    }
    // 4. Close; a close that fails leaves the old file.
    const bool closed = card->Close(fileSlot) && Wait(card) == 0;
    if (target == path) return closed ? 0 : 2;
    if (!closed) {
        if (card->Delete(target)) Wait(card);
        return 2;
    }

    // 5. The temporary file replaces the slot file in one rename, so the
    // slot always holds its old or its new block.
    const char* slash = std::strrchr(path, '/');
    const char* tempSlash = std::strrchr(tempPath, '/');
    const char* name = slash ? slash + 1 : path;
    const char* tempName = tempSlash ? tempSlash + 1 : tempPath;
    bool ok = true;
    // Rename is given bare names, so the card must first stand in their folder: "/DIR/FILE" gives
    // folder "/DIR" and name "FILE", while "/FILE" gives folder "/".
    if (slash && std::strlen(name) >= 2) {
        char folder[64];
        const std::size_t n = static_cast<std::size_t>(slash - path);
        if (n == 0 || n >= sizeof folder) {
            std::snprintf(folder, sizeof folder, "/");
        } else {
            std::memcpy(folder, path, n);
            folder[n] = '\0';
        }
        ok = card->ChangeDir(folder) && Wait(card) == 0;
    }
    ok = ok && card->Rename(tempName, name) && Wait(card) == 0;
    // Runs even when the rename failed, so that the card is not left standing in the save folder.
    const bool back = card->ChangeDir("/") && Wait(card) == 0;
    if (!ok || !back) {
        if (card->Delete(tempPath)) Wait(card);
        return 2;
    }
    return 0;
}

SaveTime MC_ReadSaveTime(SaveCard* card) {
    // Kept between calls: when the slot's file is not found, the date from the last successful
    // query is returned with the new free bytes.
    static SaveTime shared = SaveTime::Cleared();
    shared.value = card->freeBytes;
    const SettingsRecord* r = GetSettingsRecord();
    if (r && r->saveSlot >= 0 && r->saveSlot < kProfileSlots) {
        char path[64];
        MC_SaveFileName(path, sizeof path, r->saveSlot);
        const CardFileInfo info = Query(card, path);
        if (info.kind != -1) {
            // Byte 0 of the date is forced to 0 and only bytes 1 to 7 come from the card, so a
            // difference in byte 0 cannot make two times unequal.
            shared.dateTime[0] = 0;
            std::memcpy(shared.dateTime + 1, info.dateTime + 1, 7);
        }
    }
    return shared;
}

int MC_ScanSlots(SaveCard* card) {
    int slotFiles = 0;
    for (int s = 0; s < kProfileSlots; ++s) {
        std::uint8_t block[kSlotReadSize] = {};
        ProfileDefaultBlock(block);
        const int got = ReadSlot(card, s, block);
        // An absent slot file is not damage in itself; the first bad file found ends the scan.
        if (got == -1) continue;
        ++slotFiles;
        if (got != static_cast<int>(kProfileBlockSize)) return 2;
        const bool blank = std::memcmp(block + ProfileBlock::kTag, kProfileBlankTag, 4) == 0;
        if (!blank && !ProfileUsable(block, true)) return 2;
    }
    // A first save cut short before its slot files holds no profile.
    if (slotFiles == 0) return 0;
    char path[64];
    const char* names[3] = {kSaveIconName, kSaveDirName, "icon.sys"};
    // In the order of the names above, with the directory entry last, expected to report size 0.
    const int sizes[4] = {kExpectedIconSize, kMarkerFileSize, static_cast<int>(kIconSysSize), 0};
    int found = 0;
    bool sizesOk = true;
    for (int i = 0; i < 4; ++i) {
        if (i < 3) {
            FileName(path, sizeof path, names[i]);
        } else {
            std::snprintf(path, sizeof path, "/%s", kSaveDirName);
        }
        const CardFileInfo info = Query(card, path);
        if (info.kind == -1) continue;
        ++found;
        if (info.size != sizes[i]) sizesOk = false;
    }
    if (found == 0) return 0;
    // Icon, marker and icon.sys present without the directory entry make found 3, hence result 3;
    // so does one wrong size among all four.
    return found < 4 || !sizesOk ? 3 : 0;
}

// Rounds each size up to whole 1024-byte clusters and adds one cluster for every two entries; the
// result is in bytes. Sizes 216 and 1025 need 1 + 2 + 1 clusters, 4096 bytes. A size of 0 adds no
// data but still counts as an entry.
int MC_ClustersNeeded(const int* sizes, int count) {
    int clusters = 0;
    for (int i = 0; i < count; ++i) clusters += (sizes[i] + 1023) / 1024;
    return (clusters + (count + 1) / 2) * 1024;
}

int MC_SaveSize(SaveCard* card) {
    if (card->saveSize >= 0) return card->saveSize;
    // Stands in when the icon cannot be opened on the disc, so the size is still known.
    int icon = kExpectedIconSize;
    if (RwFileFunctions* fs = RwOsGetFileInterface(); fs && fs->rwfopen) {
        char path[128];
        std::snprintf(path, sizeof path, "%s\\%s", kSaveIconDiscFolder, kSaveIconName);
        if (RwFileHandle file = fs->rwfopen(path, "rb")) {
            icon = MC_FileSize(file);
            fs->rwfclose(file);
        }
    }
    const int sizes[9] = {kMarkerFileSize, static_cast<int>(kIconSysSize), icon, 216, 216, 216, 216, 0, 0};
    card->saveSize = MC_ClustersNeeded(sizes, 9);
    return card->saveSize;
}

// Measured once and kept until a save, a format or a check with a non-zero result resets it to -1.
// Without a save directory the answer is 0.
int MC_SpaceUsed(SaveCard* card) {
    if (card->spaceUsed >= 0) return card->spaceUsed;
    char path[64];
    std::snprintf(path, sizeof path, "/%s", kSaveDirName);
    int sizes[9] = {};
    int count = 0;
    if (Query(card, path).kind == 1) {
        // Their sizes stay 0, so they count as entries only. With three files and four slots the
        // count reaches at most 9, the length of the array.
        count = 2;  // the directory's own two entries
        const char* names[3] = {kSaveIconName, "icon.sys", kSaveDirName};
        for (const char* name : names) {
            FileName(path, sizeof path, name);
            const CardFileInfo info = Query(card, path);
            if (info.kind != -1) sizes[count++] = info.size;
        }
        for (int s = 0; s < kProfileSlots; ++s) {
            MC_SaveFileName(path, sizeof path, s);
            const CardFileInfo info = Query(card, path);
            if (info.kind != -1) sizes[count++] = info.size;
        }
    }
    card->spaceUsed = count ? MC_ClustersNeeded(sizes, count) : 0;
    return card->spaceUsed;
}

bool MC_HasRoom(SaveCard* card) {
    const int need = MC_SaveSize(card);
    if (card->freeBytes >= need) return true;
    // A new save replaces the old one, so its space counts as available: with 60000 needed, 20000
    // free and 45000 used there is room. A negative freeBytes means no.
    return card->freeBytes >= 0 && MC_SpaceUsed(card) + card->freeBytes >= need;
}

void MC_SaveFileName(char* buffer, std::size_t size, int slot) {
    std::snprintf(buffer, size, "/%s/%s%d%s", kSaveDirName, kSlotFilePrefix, slot, ".chk");
}

int MC_FileSize(RwFileHandle file) {
    // A non-zero size from the pack layer settles it; otherwise the file is measured by seeking.
    if (const std::uint32_t packed = PackSlotFileSize(file)) return static_cast<int>(packed);
    RwFileFunctions* fs = RwOsGetFileInterface();
    if (!fs || !fs->rwfseek || !fs->rwftell) return 0;
    const long at = fs->rwftell(file);
    if (fs->rwfseek(file, 0, SEEK_END) != 0) return 0;
    const long end = fs->rwftell(file);
    // Puts the position back, as ReadIcon reads from it straight afterwards.
    fs->rwfseek(file, at, SEEK_SET);
    return end < 0 || end > 0x7FFFFFFF ? 0 : static_cast<int>(end);
}

void MC_SetAccessBlocked(bool blocked) { g_accessBlocked = blocked; }

bool MC_AccessBlocked() { return g_accessBlocked; }

void MC_LendIconBuffer(void* block, int size) {
    // A null block or a size of 0 or less withdraws the loan, leaving pointer and size both
    // cleared.
    g_lentBlock = size > 0 ? block : nullptr;
    g_lentSize = g_lentBlock ? size : 0;
}
