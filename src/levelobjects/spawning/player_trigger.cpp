/*
 * Turns the level's attribute packets into the player's settings, and creates, places and destroys
 * the player as flow events arrive. Attributes come in through HandleAttributes, which handles the
 * player index first and then hands the rest to ReadAttribute; values a live player holds copies
 * of are pushed on through the applySettings hook. A loadout attribute also sets off the weapon
 * asset requests. At game start the weapon definitions get their banks and the player is made; a
 * restart destroys the player first and makes a new one at the restart's game start, after any
 * pending loadout rebuild. The hook tables and the death-animation flag are shared by all player
 * triggers, while the player is held by handle.
 */
#include "levelobjects/spawning/player_trigger.h"

#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "framework/level_camera.h"
#include "god/god_database.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "world/banks/god_weapon_def.h"
#include "world/banks/weapon_banks.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A hook table installed once, and a level-wide flag shared by every player trigger.
PlayerTriggerServices g_services;
PlayerTriggerVariants g_variants;
bool g_deathAnimsLoaded = false;

constexpr float kPi = 3.14159265358979f;
// A loadout payload whose first word is 999 uses the table form with counts; another first word is
// the length of a plain list.
constexpr std::uint32_t kLoadoutTable = 999;

// Events of our own links; the base links the game start and the restart's
// begin itself.
constexpr int kEventStartSystem = PlayerTrigger::eOwnStartSystem;
constexpr int kEventDravoStartSystem = PlayerTrigger::eOwnDravoStartSystem;
constexpr int kEventRestartStartGame = PlayerTrigger::eOwnRestartStartGame;
constexpr int kOwnEvents = PlayerTrigger::eOwnEventCount;

// Compares by event name, so it also works for events linked by the base class, for which this
// class holds no CEvent. A message without a record or name matches nothing.
bool IsEvent(const CEventMessage& message, FlowEvent event) {
    return message.record && message.record->name && std::strcmp(message.record->name, kFlowEventNames[event]) == 0;
}

constexpr const char* kDeathAnimNames[11] = {
    "GameWeapons+DeathAnims+PPSH_Hit",       "GameWeapons+DeathAnims+Stand_Death_A",
    "GameWeapons+DeathAnims+Stand_Death_B",  "GameWeapons+DeathAnims+Crouch_Death",
    "GameWeapons+DeathAnims+Prone_Death",    "GameWeapons+DeathAnims+Bipod_Death",
    "GameWeapons+DeathAnims+Stand_Freeze_A", "GameWeapons+DeathAnims+Stand_Freeze_B",
    "GameWeapons+DeathAnims+Crouch_Freeze",  "GameWeapons+DeathAnims+Prone_Freeze",
    "GameWeapons+DeathAnims+Bipod_Freeze",
};

// Filters the first list of the plain loadout form: only these types are accepted there, since the
// guns come from the carried list that follows it.
bool IsThrownType(int type) {
    switch (type) {
        case 19: case 20: case 21: case 22: case 31: case 33: case 34: case 38: return true;
        default: return false;
    }
}

bool ValidType(std::int32_t type) { return type >= 0 && type < kPlayerWeaponTypes; }

// The vehicles' second guns are never carried.
std::int32_t CarriedOrNone(std::int32_t type) {
    // Types outside 0 to 38 also become -1, so a carried slot filled through here can index the
    // per-type arrays once it is tested against -1.
    if (type == 30 || type == 36 || !ValidType(type)) return -1;
    return type;
}

// Bits and Word copy the bytes instead of casting pointers, which keeps the exact bit pattern
// without breaking the aliasing rules.
float Bits(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}
std::uint32_t Word(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Whole-number conversion that saturates: negative and NaN give 0.
float WholeUnsigned(float v) {
    if (!(v > 0.0f)) return 0.0f;
    // Converting a float beyond the unsigned range is undefined in C++, so large values are capped
    // before the cast. In range the fraction is dropped: 7.9 gives 7.
    if (v >= 4294967295.0f) return 4294967295.0f;
    return static_cast<float>(static_cast<std::uint32_t>(v));
}

// A bounded reader over a payload of 32-bit words.
struct WordReader {
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t at = 0;
    bool Next(std::int32_t* out) {
        // The size is tested first because size - 4 is unsigned and would wrap for a payload under
        // four bytes. With size 10 the reads at 0 and 4 succeed, then at is 8, above 6, and the
        // read fails without moving on.
        if (size < 4 || at > size - 4) return false;
        std::memcpy(out, data + at, 4);
        at += 4;
        return true;
    }
};

void SetDefaultAimTuning(std::uint32_t* w) {
    const float f[32] = {0, 1.0f, 0, 0.8f, 1.3f, 0.8f, 0.2f, 400.0f, 0.4f, 30.0f, 70.0f, 90.0f, 2000.0f, 0, 1.0f, 0,
                         0.1f, 0, 1.4f, 100.0f, 0.03f, 0.05f, 0.1f, 1.0f, 12.0f, 4.0f, 2.0f, 15.0f, 6.0f, 3.0f, 12.0f, 0};
    // Each entry is first stored as float bits. The integer words are then overwritten below,
    // because 1.0f kept as bits would read back as 0x3F800000 instead of 1.
    for (int i = 0; i < 32; ++i) w[i] = Word(f[i]);
    w[0] = 1;
    w[2] = 0;
    w[13] = 1;
    w[15] = 5;
    w[17] = 1;
    w[31] = 0;
}

// Word index of an aim-tuning attribute (68..99), -1 for others.
int AimWord(std::uint32_t id) {
    if (id < 68 || id > 99) return -1;
    // Ids 92 to 97 alternate between two groups of three words, 24 to 26 and 27 to 29. Id 93
    // therefore goes to word 27, where plain subtraction would give 25; id 98 is back on the
    // straight rule with word 30.
    switch (id) {
        case 92: return 24;
        case 93: return 27;
        case 94: return 25;
        case 95: return 28;
        case 96: return 26;
        case 97: return 29;
        default: return static_cast<int>(id - 68);
    }
}

}  // namespace

// Hooks are installed by writing through this reference. Each use in this code tests the pointer
// first, so a hook that is not set just skips its step.
PlayerTriggerServices& GetPlayerTriggerServices() { return g_services; }
PlayerTriggerVariants& GetPlayerTriggerVariants() { return g_variants; }

PlayerTrigger::PlayerTrigger() {
    // Half of a 70 degree field of view, the same half-angle tangent that SetFieldOfView stores,
    // about 0.70.
    m_fovTan = std::tan(35.0f * kPi / 180.0f);
    // The two count arrays and the aim tuning have no initialisers in the class, so they must be
    // filled here. A count of -1 means the type has no entry, which differs from an entry with
    // count 0.
    for (std::int32_t& c : m_startCounts) c = -1;
    for (std::int32_t& c : m_savedCounts) c = -1;
    SetDefaultAimTuning(m_aimTuning);
    m_events[kEventStartSystem].Register("iMsgStartSystem", nullptr);
    m_events[kEventDravoStartSystem].Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_events[kEventRestartStartGame].Register(kFlowEventNames[eFlowRestartStartGame], nullptr);
    // Remembers which links succeeded, so that the destructor and UnlinkOwnEvent undo only those.
    for (int i = 0; i < kOwnEvents; ++i) m_linked[i] = Link(m_events[i]) == 1;
}

// The player goes first, while the trigger it was created from is still whole. Each event is then
// unlinked before its registration is given up.
PlayerTrigger::~PlayerTrigger() {
    DestroyPlayer();
    for (int i = 0; i < kOwnEvents; ++i) {
        if (m_linked[i]) UnlinkAll(m_events[i]);
        m_events[i].Unregister();
    }
}

// The type number stands in for a runtime cast: the static_cast is valid only because the number
// was compared first. Null gives null.
PlayerTrigger* PlayerTrigger::Of(Trigger* trigger) {
    if (!trigger || trigger->GetTriggerType() != kPlayerTriggerType) return nullptr;
    return static_cast<PlayerTrigger*>(trigger);
}

const std::uint32_t* PlayerTrigger::TracerStyleOf(const Trigger* trigger) {
    if (!trigger || trigger->GetTriggerType() != kPlayerTriggerType) return nullptr;
    return static_cast<const PlayerTrigger*>(trigger)->m_tracerStyle;
}

// Meant for the words that hold floats. An integer word read this way gives a meaningless tiny
// number, so those go through AimTuningInt. An index outside 0 to 31 gives 0.
float PlayerTrigger::AimTuning(int word) const { return word >= 0 && word < 32 ? Bits(m_aimTuning[word]) : 0.0f; }

// Looks the entity up from the handle at every call instead of keeping a pointer, so callers must
// test the result for null.
GameEntity* PlayerTrigger::Player() const { return EntityFromHandleValue(m_player); }

void PlayerTrigger::ApplySettingsToPlayer() {
    GameEntity* player = Player();
    if (player && g_services.applySettings) g_services.applySettings(this, player);
}

// Works out the live rates from their base values, so repeated calls do not multiply the factor
// again: a base of 2.0 with a factor of 0.5 gives 1.0 however often it runs. Option 0 takes the
// low factors and option 2 the high ones; other values, or missing settings, leave the base
// unscaled.
void PlayerTrigger::ApplyTurnSpeedOption() {
    const SettingsRecord* settings = GetSettingsRecord();
    const std::uint32_t option = settings ? settings->turnSpeed : 1;
    float t = 1.0f, a = 1.0f;
    if (option == 0) {
        t = m_turnFactorLow;
        // Aim words 5 and 4 scale the assist strengths for the low and high options; their
        // defaults are 0.8 and 1.3.
        a = AimTuning(5);
    } else if (option == 2) {
        t = m_turnFactorHigh;
        a = AimTuning(4);
    }
    m_turnRate = m_turnRateBase * t;
    m_assistTurnMax = m_assistTurnMaxBase * t;
    m_pitchRate = m_pitchRateBase * t;
    m_assistStrength[0] = m_assistStrengthBase[0] * a;
    m_assistStrength[1] = m_assistStrengthBase[1] * a;
    m_assistStrength3 = m_assistStrength3Base * a;
}

void PlayerTrigger::PlacePlayer() {
    GameEntity* player = Player();
    if (!player) return;
    RwFrame* frame = player->GetRootFrame();
    if (!frame) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    RwMatrixCopy(m, &Matrix());
    // The matrix was written directly, so RenderWare has to be told that the frame changed;
    // otherwise the objects attached to it would keep their old place.
    RwFrameUpdateObjects(frame);
}

namespace {

// The type's weapon asset record, asked for; none without a definition or
// asset.
GodWeaponDef* RequestWeaponAsset(int type) {
    GodID asset;
    const PlayerTriggerServices& s = GetPlayerTriggerServices();
    if (!s.weaponAsset || !s.weaponAsset(type, &asset)) return nullptr;
    GodAsset* record = GodAssetRequest(asset, GodWeaponDef::kType, nullptr, nullptr, nullptr);
    // The record's type is checked before the cast, because the id comes from a hook and could
    // name another kind of asset.
    return record && record->GetType() == GodWeaponDef::kType ? static_cast<GodWeaponDef*>(record) : nullptr;
}

}  // namespace

// The type is marked as in the loadout even when its asset cannot be had. A negative slot leaves
// the record's bank slot as it was.
void PlayerTrigger::GiveWeapon(int type, int slot) {
    if (!ValidType(type)) return;
    if (GodWeaponDef* record = RequestWeaponAsset(type)) {
        record->state = 2;
        if (slot >= 0) record->bankSlot = slot;
    }
    m_inLoadout[type] = 1;
}

void PlayerTrigger::BindWeaponDefs() {
    // Each definition takes its bank from its weapon asset; a type whose
    // asset is not there keeps the bank it had.
    const PlayerTriggerServices& s = GetPlayerTriggerServices();
    // Both hooks are part of the loop condition, so without either one no definition is touched.
    // Assets are only looked up here, not requested, so the requests must have been made earlier.
    for (int type = 0; s.weaponAsset && s.setWeaponBank && type < kPlayerWeaponTypes; ++type) {
        GodID id;
        if (!s.weaponAsset(type, &id)) continue;
        GodAsset* record = GodAssetFind(id);
        if (record && record->GetType() == GodWeaponDef::kType)
            s.setWeaponBank(type, static_cast<int>(static_cast<GodWeaponDef*>(record)->weaponBank));
    }
    // Set even when some types were skipped. The game start then does not bind again, while the
    // restart path binds each time without looking at this flag.
    m_weaponDefsBound = 1;
}

void PlayerTrigger::LoadDeathAnims() {
    // The flag is shared by the whole level, so with several player triggers only the first one to
    // get here makes the requests, using its own death model. LevelStart and LevelStop reset it.
    if (g_deathAnimsLoaded) return;
    GodAssetRequest(m_deathModelId, 3, nullptr, nullptr, nullptr);
    for (const char* name : kDeathAnimNames) GodAssetRequestByName(name, 2, nullptr, nullptr, nullptr);
    g_deathAnimsLoaded = true;
}

// Restores the loadout from the saved counts and saved carried types. A saved count of 0 still
// puts the type in the loadout with nothing left, while -1 leaves it out.
void PlayerTrigger::RebuildLoadout() {
    std::memset(m_inLoadout, 0, sizeof m_inLoadout);
    for (int t = 0; t < kPlayerWeaponTypes; ++t) {
        m_startCounts[t] = -1;
        if (m_savedCounts[t] == -1) continue;
        m_inLoadout[t] = 1;
        m_startCounts[t] = m_savedCounts[t];
    }
    // The banks are emptied before the loop loads new ones; a reset after it would throw away what
    // was just loaded.
    WeaponBanks::Reset();
    for (int i = 0; i < 2; ++i) {
        m_carried[i] = CarriedOrNone(m_savedCarried[i]);
        m_slotBanks[i] = -1;
        if (m_carried[i] == -1) continue;
        // A carried type belongs to the loadout even if its saved count is -1; its start count
        // then stays -1.
        m_inLoadout[m_carried[i]] = 1;
        // A definition without a bank loads nothing.
        const int bank = g_services.weaponBank ? g_services.weaponBank(m_carried[i]) : -1;
        if (bank == -1) continue;
        WeaponBanks::Load(i, bank);
        m_slotBanks[i] = bank;
    }
    m_startWeapon = m_carried[0];
}

bool PlayerTrigger::DeathAnimsLoaded() { return g_deathAnimsLoaded; }
void PlayerTrigger::LevelStart() { g_deathAnimsLoaded = false; }
void PlayerTrigger::LevelClear() {}
void PlayerTrigger::LevelStop() { g_deathAnimsLoaded = false; }

void PlayerTrigger::SetFieldOfView(float degrees) {
    // Written as a negated range test so that NaN is refused too. A refused value leaves the
    // earlier tangent and cone cosines in place.
    if (!(degrees > 0.0f && degrees < 180.0f)) return;
    float w = 512.0f, h = 448.0f;
    if (RwCamera* camera = GetLevelCamera()) {
        if (RwRaster* raster = RwCameraGetRaster(camera)) {
            w = static_cast<float>(RwRasterGetWidth(raster));
            h = static_cast<float>(RwRasterGetHeight(raster));
        }
    }
    // A field-rendered mode draws each frame at twice its raster's height.
    RwVideoMode mode{};
    if (RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()) && (mode.flags & rwVIDEOMODEFFINTERLACE) != 0)
        h *= 2.0f;
    // The width is a divisor below, so a raster without width changes nothing.
    if (!(w > 0.0f)) return;
    // The angle is halved and turned into radians. For 70 degrees at 512 by 448 the half angle is
    // 0.611, giving a tangent of 0.700, a vertical cone cosine of cos(0.535) = 0.861 and a
    // horizontal one of cos(0.489) = 0.883.
    const float half = degrees / 2.0f * kPi / 180.0f;
    m_fovTan = std::tan(half);
    m_viewConeCosV = std::cos(half * h / w);
    m_viewConeCosH = std::cos(0.8f * half);
}

// Reads either loadout form. A payload that ends early returns at once: what was read so far
// stays, but the start weapon fallback and the asset requests do not run.
void PlayerTrigger::ReadLoadout(const std::uint8_t* payload, std::uint32_t size) {
    m_loadoutPending = 0;
    m_carryOver = 0;
    for (std::int32_t& c : m_startCounts) c = -1;
    WordReader r{payload, size};
    std::int32_t n = 0;
    if (!r.Next(&n)) return;
    std::memset(m_inLoadout, 0, sizeof m_inLoadout);
    if (static_cast<std::uint32_t>(n) != kLoadoutTable) {
        // Plain form: a count and that many types, a second count and the carried types, then the
        // start type. The words 2, 19, 5, 1, 5, 5 put type 19 in the loadout, drop 5 from the
        // first list, then carry 5 in slot 0 and start with it; GiveWeapon later marks 5 as in the
        // loadout.
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t type;
            if (!r.Next(&type)) return;
            if (ValidType(type) && IsThrownType(type)) m_inLoadout[type] = 1;
        }
        std::int32_t c = 0;
        if (!r.Next(&c)) return;
        m_carried[0] = m_carried[1] = -1;
        for (std::int32_t i = 0; i < c; ++i) {
            std::int32_t type;
            if (!r.Next(&type)) return;
            // Entries after the second are still read, to keep the reader in step for the start
            // type, but have no slot to go to.
            if (i < 2) m_carried[i] = CarriedOrNone(type);
        }
        std::int32_t start;
        if (r.Next(&start)) m_startWeapon = CarriedOrNone(start);
    } else {
        // Cleared before the hook is asked, so that it fills an empty loadout and no carried type
        // from an earlier attribute remains.
        m_carried[0] = m_carried[1] = -1;
        m_startWeapon = -1;
        std::int32_t first, firstCount, second, secondCount, unused, k;
        // The program may carry the level before's loadout in instead.
        if (g_variants.carriedLoadout && g_variants.carriedLoadout(this)) {
            // The hook has filled the loadout, so the rest of the payload is ignored and only the
            // assets are still needed.
            RequestLoadoutAssets();
            return;
        }
        // Table form: two carried types with counts, one skipped word, then a number of type and
        // count pairs. After 999, the words 3, 60, 7, 30, 0, 1, 19, 4 carry types 3 and 7, start
        // with 3, and set counts of 60, 30 and 4 for types 3, 7 and 19.
        if (!r.Next(&first) || !r.Next(&firstCount)) return;
        if (ValidType(first)) {
            m_inLoadout[first] = 1;
            m_carried[0] = CarriedOrNone(first);
            m_startWeapon = m_carried[0];
            m_startCounts[first] = firstCount;
        }
        if (!r.Next(&second) || !r.Next(&secondCount)) return;
        if (ValidType(second)) {
            m_inLoadout[second] = 1;
            m_carried[1] = CarriedOrNone(second);
            m_startCounts[second] = secondCount;
        }
        if (!r.Next(&unused) || !r.Next(&k)) return;
        for (std::int32_t i = 0; i < k; ++i) {
            std::int32_t type, count;
            if (!r.Next(&type) || !r.Next(&count)) return;
            if (!ValidType(type)) continue;
            m_inLoadout[type] = 1;
            m_startCounts[type] = count;
        }
    }
    // A start type that cannot be held falls back to the first carried one.
    if (!ValidType(m_startWeapon)) m_startWeapon = m_carried[0] != -1 ? m_carried[0] : 0;
    // Must come last, because the requests depend on the finished loadout flags and carried slots.
    RequestLoadoutAssets();
}

void PlayerTrigger::RequestLoadoutAssets() {
    // Every defined type's asset: in full for the loadout, as a reference
    // (collision only) for the rest; the carried ones take their slots.
    for (int type = 0; type < kPlayerWeaponTypes; ++type) {
        if (GodWeaponDef* record = RequestWeaponAsset(type)) record->state = m_inLoadout[type] ? 0 : 1;
        // Runs after the state was set above, since GiveWeapon replaces it with 2 for a carried
        // type. If both slots hold the same type, the later slot number stays in the record.
        for (int slot = 0; slot < 2; ++slot)
            if (m_carried[slot] == type) GiveWeapon(type, slot);
        if (m_thirdWeapon == type) GiveWeapon(type, 2);
    }
}

// Dispatches one attribute by id. Aim tuning, the loadout and asset ids are handled and return
// early; vectors and single words go on to the second switch, which passes changed values to the
// player.
void PlayerTrigger::ReadAttribute(std::uint32_t id, const std::uint8_t* payload, std::uint32_t size) {
    std::int32_t i = 0;
    float f = 0.0f;
    const bool word = size >= 4;
    if (word) {
        // The same four bytes are taken both as an integer and as a float; the id decides which
        // reading is used.
        std::memcpy(&i, payload, 4);
        std::memcpy(&f, payload, 4);
    }
    auto readVec = [&](RwV3d* out) {
        if (size >= 12) std::memcpy(out, payload, 12);
    };
    auto readId = [&](GodID* out) {
        if (size >= 8) std::memcpy(out, payload, 8);
    };
    const int aim = AimWord(id);
    if (aim >= 0) {
        if (word) m_aimTuning[aim] = static_cast<std::uint32_t>(i);
        return;
    }
    if (id == 5) {
        ReadLoadout(payload, size);
        return;
    }
    if (id == 0 || id == 1 || id == 19 || id == 20 || id == 21 || id == 113) {
        GodID g;
        readId(&g);
        switch (id) {
            case 0: m_playerObjectId = g; if (g.first) GodAssetRequest(g, 46, nullptr, nullptr, nullptr); break;
            case 1: m_modelId = g; if (g.first || g.second) GodAssetRequest(g, 3, nullptr, nullptr, nullptr); break;
            case 19: m_cameraObjectId = g; if (g.first) GodAssetRequest(g, 46, nullptr, nullptr, nullptr); break;
            case 20: m_cameraClassId = g; if (g.first || g.second) GodAssetRequest(g, 10, nullptr, nullptr, nullptr); break;
            case 21: m_cameraTaskId = g; if (g.first || g.second) GodAssetRequest(g, 12, nullptr, nullptr, nullptr); break;
            default: m_splineId = g; break;
        }
        return;
    }
    // The vector ids do not return here, because id 33 must still reach ApplySettingsToPlayer at
    // the end.
    if (id == 33) {
        readVec(&m_boundsOffset);
    } else if (id == 46 || id == 47 || id == 59 || id == 60) {
        RwV3d* v = id == 46 ? &m_groundDampingA : id == 47 ? &m_airDampingA : id == 59 ? &m_groundDampingB : &m_airDampingB;
        readVec(v);
    } else if (id == 114) {
        readVec(&m_splineEnd);
    } else if (!word) {
        // Without this a payload under four bytes would store 0 in the member instead of leaving
        // it unchanged.
        return;
    }
    switch (id) {
        case 3: m_padPort = i; break;
        case 4: m_controlSet = i; break;
        case 6: m_maxHitPoints = i; break;
        // Id 7 sets both times and id 8 only the forward one, so a separate forward time holds
        // only if id 8 comes after id 7.
        case 7: m_hitSlowTime = f; m_hitSlowForwardTime = f; break;
        case 8: m_hitSlowForwardTime = f; break;
        case 9: m_assistStrengthBase[0] = f; break;
        case 10: m_assistStrengthBase[1] = f; break;
        case 11: m_assistStrength3Base = f; break;
        case 13: case 14: case 15: m_eyeHeights[id - 13] = f; break;
        case 16: m_headBoneHeight = f; break;
        case 17: m_value17 = f; break;
        case 18: SetFieldOfView(f); break;
        case 22: m_bobAmpMinV = f; break;
        case 23: m_bobAmpMaxV = f; break;
        case 24: m_bobRateMinV = f; break;
        case 25: m_bobRateMaxV = f; break;
        case 26: m_bobAmpMinH = f; break;
        case 27: m_bobAmpMaxH = f; break;
        case 28: m_bobRateMinH = f; break;
        case 29: m_bobRateMaxH = f; break;
        case 30: m_collisionHeight = f; break;
        case 31: m_stepHeight = f; break;
        case 32: m_collisionRadius = f; break;
        case 34: case 35: case 36: m_strafeSpeed[id - 34] = f; break;
        case 37: m_airStrafeSpeed = f; break;
        case 38: case 39: case 40: m_forwardSpeed[id - 38] = f; break;
        case 41: m_airForwardSpeed = f; break;
        case 42: case 43: case 44: m_backwardSpeed[id - 42] = f; break;
        case 45: m_airBackwardSpeed = f; break;
        case 48: m_turnRateBase = f; break;
        case 49: m_airTurnRate = f; break;
        case 50: m_assistTurnMaxBase = f; break;
        case 51: m_turnFactorLow = f; break;
        case 52: m_turnFactorHigh = f; break;
        case 53: m_deadZone = f; break;
        case 54: m_pitchRateBase = f; break;
        case 55: m_lookSpringK = f; break;
        case 56: m_lookSpringDamping = f; break;
        case 57: m_lookSpring2K = f; break;
        case 58: m_lookSpring2Damping = f; break;
        case 61: m_value61 = i; break;
        case 62: m_jumpSpeed = f; break;
        case 63: m_crouchJumpSpeed = f; break;
        case 64: m_value64 = f; break;
        case 65: m_gravityStep = f; break;
        // The attribute value is scaled by 100 on the way in: 3.0 gives 300, which equals the
        // member's default.
        case 66: m_safeFallHeight = f * 100.0f; break;
        case 67: m_deadlyFallHeight = f * 100.0f; break;
        case 100: m_tracerStyle[0] = static_cast<std::uint32_t>(i); break;
        case 101: m_tracerStyle[1] = static_cast<std::uint32_t>(i); break;
        // The id minus 100 gives words 2 to 6 directly. The value loses its fraction but is kept
        // as float bits, so 12.7 is stored as the bits of 12.0.
        case 102: case 103: case 104: case 105: case 106: m_tracerStyle[id - 100] = Word(WholeUnsigned(f)); break;
        case 107: m_freeFlight = i; break;
        // A value of 0 also cancels a waiting ride. Another value tries to start at once with the
        // entity in level-global slot 0, using the spline and end point read so far, so ids 113
        // and 114 need to come earlier for that.
        case 115:
            // Level data asks for the ride while it loads, before the player
            // is made: then the ride waits for the player.
            m_ridePending = i != 0 && !StartRide(LevelGlobalGet(0)) ? 1 : 0;
            break;
        default: break;
    }
    // Values that the player copies, or that are scaled by the turn speed option, take effect only
    // through these calls; storing the member alone would leave a live player or the derived rates
    // behind.
    switch (id) {
        case 3: case 4: case 6: case 7: case 8: case 18: case 30: case 31: case 32: case 33: case 65:
            ApplySettingsToPlayer();
            break;
        case 48: case 50: case 51: case 52: case 54:
            ApplyTurnSpeedOption();
            break;
        default: break;
    }
}

void PlayerTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, "CSystemCommands"); !it.AtEnd(); it.Next())
        if (it.Id() == 1) PlacePlayer();
    // The player index is read in a pass of its own, so the other attributes are applied with the
    // new index wherever id 2 stands in the packet.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != 2 || it.PayloadSize() < 4) continue;
        GameEntity* player = Player();
        // The old slot is released while m_playerIndex still holds its number. After the change
        // from 0 to 1, for example, slot 0 could no longer be found from the member.
        if (player) LevelGlobalClearIf(player, m_playerIndex);
        m_playerIndex = static_cast<std::int32_t>(it.ReadU32());
        if (player) {
            ApplySettingsToPlayer();
            LevelGlobalSet(player, m_playerIndex);
        }
    }
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() != 2) ReadAttribute(it.Id(), it.Payload(), it.PayloadSize());
}

void PlayerTrigger::DestroyPlayer() {
    // Through the entity framework, so that the lists and the handle slot
    // let go of it at once.
    GameEntity* player = Player();
    // The handle is cleared before the entity is destroyed, so Player() no longer returns it if
    // this trigger is called during the destruction.
    m_player = 0;
    if (player) GameEntity::DestroyNow(player);
}

// An existing player is kept, but setup and placement run again each time. The pending ride comes
// last, so it starts from a player that is set up and in place.
void PlayerTrigger::StartPlayer() {
    GameEntity* player = Player();
    if (!player && g_services.createPlayer) {
        player = g_services.createPlayer(this);
        if (player) m_player = player->GetHandle();
    }
    if (player && g_services.setupPlayer) g_services.setupPlayer(player);
    PlacePlayer();
    StartPendingRide();
}

void PlayerTrigger::StartPendingRide() {
    GameEntity* player = Player();
    if (!m_ridePending || !player) return;
    // Cleared before the attempt, so a missing path is logged once and not tried again at the next
    // start.
    m_ridePending = 0;
    if (!StartRide(player)) HostLog("player trigger: the spline path to ride at start is not in the level\n");
}

bool PlayerTrigger::CreatePlayer() {
    // With a player already there this succeeds at once and neither applies the settings nor files
    // the level-global slot again.
    if (Player()) return true;
    GameEntity* player = g_services.createPlayer ? g_services.createPlayer(this) : nullptr;
    if (!player) return false;
    m_player = player->GetHandle();
    LevelGlobalClearIf(player, m_playerIndex);
    ApplySettingsToPlayer();
    LevelGlobalSet(player, m_playerIndex);
    return true;
}

bool PlayerTrigger::IsOwnEvent(OwnEvent event, const CEventMessage& message) const {
    return event >= 0 && event < kOwnEvents && m_events[event].Is(message);
}

// Does nothing for an event that is already unlinked or out of range, so repeated calls do no
// harm.
void PlayerTrigger::UnlinkOwnEvent(OwnEvent event) {
    if (event < 0 || event >= kOwnEvents || !m_linked[event]) return;
    UnlinkAll(m_events[event]);
    m_linked[event] = false;
}

bool PlayerTrigger::StartRide(GameEntity* player) {
    SplinePath* spline = SplinePath::FromNamedObject(m_splineId);
    // Each condition is checked before the hook is called, so a false result means no ride was
    // begun and the caller may keep it pending.
    if (!spline || !player || !g_services.startSplinePath) return false;
    g_services.startSplinePath(player, spline, &m_splineEnd);
    return true;
}

void PlayerTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    // An installed variant takes over everything after the base trigger's handling, including the
    // unlinking and the making of the player; none of the branches below run then.
    if (g_variants.handleEvents) {
        g_variants.handleEvents(this, message);
        return;
    }
    if (m_events[kEventStartSystem].Is(message)) {
        LoadDeathAnims();
        // The system start is handled once. Clearing the linked mark along with the link keeps the
        // destructor from unlinking it a second time.
        UnlinkAll(m_events[kEventStartSystem]);
        m_linked[kEventStartSystem] = false;
    } else if (m_events[kEventDravoStartSystem].Is(message)) {
        UnlinkAll(m_events[kEventDravoStartSystem]);
        m_linked[kEventDravoStartSystem] = false;
    } else if (IsEvent(message, eFlowStartGame)) {
        // The first game start of a level sends no restart event: the player
        // is made and set up here, once the level's objects exist.
        if (!m_weaponDefsBound) BindWeaponDefs();
        // An existing player is left alone here, unlike at the restart, where StartPlayer runs its
        // setup again even for a player that is still there.
        if (!Player()) StartPlayer();
    } else if (m_events[kEventRestartStartGame].Is(message)) {
        // The saved loadout is restored before StartPlayer, so that the player is created and set
        // up with the restored weapons.
        if (m_loadoutPending) {
            m_loadoutPending = 0;
            RebuildLoadout();
        }
        BindWeaponDefs();
        StartPlayer();
    } else if (IsRestartBegin(message)) {
        // Removes the old player at the beginning of the restart; the restart's game start event
        // then finds none and makes a new one.
        DestroyPlayer();
    }
}
