/*
 * Decodes a level object's attribute packet into the settings a projectile generator is made from.
 * HandleAttributes converts units while storing, so readers of the fields must know which are
 * frames, scaled lengths, half angles or cosines. Assets are kept as ids, and the particle and
 * model getters look them up on each call, so an asset that loads late is picked up without any
 * notice. Each attribute is tried against the asset ids first, then the trail, explosion and stage
 * ranges, and last the single fields.
 */
#include "actors/projectiles/generators/projectile_generator_trigger.h"

#include "actors/defs/weapon_def_attributes.h"
#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "god/god_id.h"
#include "god/god_value.h"
#include "levelobjects/trigger/level_object_create.h"
#include "levelobjects/trigger/payload_words.h"
#include "world/banks/god_clump.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;

// Seconds as whole frames, kept within 16 bits (NaN 0).
std::uint32_t Frames16(float seconds) {
    const float frames = seconds * 60.0f;
    if (!(frames > 0.0f)) return 0;
    // The cap, reached at 1092.25 seconds, keeps one pause limit from spilling into the other half
    // of the packed word.
    return frames >= 65535.0f ? 0xFFFFu : static_cast<std::uint32_t>(frames);
}

// Where each explosion attribute goes in the projectile's block: the block
// takes 62, 64, 63, 65, 61, 66, 67, 68, 69, 70, 71.
int ExplosionSlot(int id) {
    static constexpr int kOrder[ProjectileGeneratorTrigger::kExplosionValues] = {62, 64, 63, 65, 61, 66,
                                                                                 67, 68, 69, 70, 71};
    // A search of the table turns an id into its slot: 62 gives 0, 64 gives 1, 63 gives 2.
    for (int i = 0; i < ProjectileGeneratorTrigger::kExplosionValues; ++i)
        if (kOrder[i] == id) return i;
    return -1;
}

// These five ids are stored times 100, the factor also used for the stage and blast radii; the
// other explosion values stay as given.
bool ScaledExplosionValue(int id) { return id == 61 || id == 62 || id == 64 || id == 66 || id == 70; }

std::uint32_t ParticleOf(GodID asset) {
    if (asset.IsNone()) return 0;
    const GodValue* value = GodAsValue(GodAssetFind(asset));
    return value ? static_cast<std::uint32_t>(value->value) : 0;
}

}  // namespace

// Attributes 91 to 97 each replace a single field of the tracer style, so a level that sets only
// some of them keeps the defaults for the rest.
ProjectileGeneratorTrigger::ProjectileGeneratorTrigger() { m_tracerStyle = DefaultTracerStyle(); }

std::uint32_t ProjectileGeneratorTrigger::EffectParticle(int slot) const {
    return slot >= 0 && slot < kEffects ? ParticleOf(m_effectParticleAsset[slot]) : 0;
}

std::uint32_t ProjectileGeneratorTrigger::TrailParticle(int trail) const {
    return trail >= 0 && trail < 2 ? ParticleOf(m_trailParticleAsset[trail]) : 0;
}

RpClump* ProjectileGeneratorTrigger::ProjectileModel() const {
    // Type 0 means no model.
    if (m_modelType == 0 || m_modelAsset.IsNone()) return nullptr;
    GodClump* model = GodAsClump(GodAssetFind(m_modelAsset));
    return model ? model->GetClump() : nullptr;
}

void ProjectileGeneratorTrigger::HandleAttributes(const AttributePacket& packet) {
    // The base class gets the same packet first, for the attributes it handles itself.
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t size = it.PayloadSize();
        const std::uint8_t* p = it.Payload();
        const int id = static_cast<int>(it.Id());
        // Both readings below take four bytes, so a shorter payload is skipped before it is
        // touched.
        if (size < 4) continue;
        const std::int32_t word = IntAt(p);
        const float value = FloatAt(p);

        // Assets: an id of (0, 0) leaves the field.
        GodID* asset = nullptr;
        int requestType = -1;
        switch (id) {
            case 2: asset = &m_parentAsset; break;
            case 4: asset = &m_turretAsset; break;
            case 6: asset = &m_gunnerAsset; break;
            case 11: asset = &m_namedPoint; break;
            case 13: asset = &m_pathAsset; break;
            case 19: asset = &m_loopAlias; break;
            case 20: asset = &m_endAlias; break;
            case 28: case 31: case 34:
                // Ids 28, 31 and 34 map to effect slots 0, 1 and 2.
                asset = &m_effectParticleAsset[(id - 28) / 3];
                requestType = GodValue::kType;
                break;
            case 36: case 42:
                asset = &m_trailParticleAsset[(id - 36) / 6];
                requestType = GodValue::kType;
                break;
            default: break;
        }
        if (asset) {
            // An asset id is eight bytes; a shorter payload leaves the field as it was.
            if (size < 8) continue;
            GodID v;
            std::memcpy(&v, p, 8);
            if (v.IsNone()) continue;
            *asset = v;
            // Particle numbers are requested now so that ParticleOf can find them later; the other
            // assets of this group are only remembered.
            if (requestType >= 0) GodAssetRequest(v, requestType, nullptr, nullptr, nullptr);
            continue;
        }

        // Two trails of six ids each: 44 is 9 past 35, so it is trail 1, case 3, its delay. Ids 36
        // and 42 also lie in this range but were taken as assets above, which is why that step
        // must come first.
        if (id >= 35 && id <= 46) {
            ProjectileTrail& t = m_trails[(id - 35) / 6];
            switch ((id - 35) % 6) {
                case 0: t.enabled = static_cast<std::uint32_t>(word); break;
                case 2: t.repeat = word; break;
                case 3: t.delay = value * 60.0f; break;
                case 4: t.value = value; break;
                case 5: t.attach = static_cast<std::uint32_t>(word); break;
                default: break;
            }
            continue;
        }
        if (id >= 61 && id <= 71) {
            // Each id from 61 to 71 is in the slot table, so the index is never -1 here; widening
            // the range means extending the table too.
            m_explosionValues[ExplosionSlot(id)] = ScaledExplosionValue(id) ? value * 100.0f : value;
            continue;
        }
        if (id >= 72 && id <= 80) {
            // Three stages of three ids each: 76 is 4 past 72, so it sets the minimum shots of
            // stage 1.
            const int stage = (id - 72) / 3;
            switch ((id - 72) % 3) {
                case 0: m_stageRadius[stage] = value * 100.0f; break;
                case 1: m_stageShotsMin[stage] = word; break;
                default: m_stageShotsMax[stage] = word; break;
            }
            continue;
        }
        switch (id) {
            // A side of 0 in the level data is stored as 2.
            case 0: m_side = word == 0 ? 2 : word; break;
            case 1: m_generatorType = word; break;
            case 3: m_attachIndex = word; break;
            case 5: m_useTurretFrame = word; break;
            case 7: m_hitPauseEnabled = word; break;
            // Each limit replaces only its own half, so 8 and 9 may come in either order. With 0.5
            // and 2 seconds the word becomes 0x0078001E: 30 frames low, 120 high.
            case 8: m_hitPauseRange = (m_hitPauseRange & 0xFFFF0000u) | Frames16(value); break;
            case 9: m_hitPauseRange = (m_hitPauseRange & 0xFFFFu) | (Frames16(value) << 16); break;
            case 10: m_targetMode = word; break;
            case 12: m_pointRadius = value; break;
            case 14: m_pathSpeed = value; break;
            case 15: m_clipSize = word; break;
            // Kept as given, unlike the hit pause, trail delay and fuse, which are turned into
            // frames here.
            case 16: m_reloadTime = value; break;
            case 17: m_shotInterval = value; break;
            case 18: m_endSoundEnabled = word; break;
            case 21: m_loopSoundChoice = word; break;
            case 22: {
                const char* name = word == 1 ? kTankShellModel
                                   : word == 2 ? kAntiTankModel
                                   : word == 3 ? kArtilleryModel
                                               : nullptr;
                // 0 removes the model, 1 to 3 choose one, and any other number leaves the earlier
                // choice alone.
                if (word == 0) {
                    m_modelType = 0;
                    m_modelAsset = GodID{};
                } else if (name) {
                    m_modelType = word == 3 ? 3 : 1;
                    m_modelAsset = GodNameToId(name);
                    // Requested at once, since ProjectileModel only looks the clump up and gives
                    // none until it is there.
                    GodAssetRequest(m_modelAsset, GodClump::kType, nullptr, nullptr, nullptr);
                }
                break;
            }
            case 23: m_damage = value; break;
            case 24: m_muzzleSpeed = value; break;
            case 25: m_shotMarking = word; break;
            case 26: m_effectsEnabled = word; break;
            // Ids 27, 30 and 33 are slots 0 to 2; in the next case 29 and 32 are entries 0 and 1.
            case 27: case 30: case 33: m_effectFollow[(id - 27) / 3] = word; break;
            case 29: case 32: m_effectEnabled[(id - 29) / 3] = word; break;
            case 47: m_burstMin = word; break;
            case 48: m_burstMax = word; break;
            case 49: m_burstPauseMin = value; break;
            case 50: m_burstPauseMax = value; break;
            case 51: m_walkStepMin = value * 100.0f; break;
            case 52: m_walkStepMax = value * 100.0f; break;
            // The level gives full angles; the turn and spread are halved to reach equally to
            // either side.
            case 53: m_walkTurn = value * 0.5f; break;
            case 54: m_spreadYaw = value * 0.5f; break;
            case 55: m_spreadPitch = value * 0.5f; break;
            // Dividing by 360 rather than 180 halves the full angle while converting degrees to
            // radians: 60 degrees is stored as cos(30 degrees), about 0.866. A wider cone
            // therefore has a smaller value.
            case 56: m_coneHorizontal = std::cos(value * kPi / 360.0f); break;
            case 57: m_coneVertical = std::cos(value * kPi / 360.0f); break;
            case 58: m_explosive = word; break;
            case 59: m_blastRadius = value * 100.0f; break;
            // Seconds to frames: 3 becomes 180.
            case 60: m_fuseTime = value * 60.0f; break;
            case 81: m_lineOfSightCheck = word; break;
            case 82: m_turnRate = value; break;
            // Read as a whole number of seconds, not a float; the default of 300 frames equals 5.
            case 83: m_turretSettleTime = static_cast<float>(word) * 60.0f; break;
            case 84: m_highArc = word; break;
            case 85: m_gravity = -value; break;
            case 86: m_gravityChangeEnabled = word; break;
            case 87: m_gravityChange = value; break;
            case 88: m_gravityDelay = value; break;
            case 89: m_lifetime = value; break;
            case 90: m_whistleDistance = value * 100.0f; break;
            case 91: m_tracerStyle.colour = static_cast<std::uint32_t>(word); break;
            case 92: m_tracerStyle.colour2 = static_cast<std::uint32_t>(word); break;
            case 93: m_tracerStyle.widthScale = static_cast<float>(SaturatingTrunc(value)); break;
            case 94: m_tracerStyle.heightScale = static_cast<float>(SaturatingTrunc(value)); break;
            case 95: m_tracerStyle.lengthMin = static_cast<float>(SaturatingTrunc(value)); break;
            case 96: m_tracerStyle.lengthRange = static_cast<float>(SaturatingTrunc(value)); break;
            case 97: m_tracerStyle.fadeDistance = static_cast<float>(SaturatingTrunc(value)); break;
            case 98: m_spare = word; break;
            default: break;
        }
    }
}

bool RegisterProjectileGeneratorClasses() { return RegisterLevelObjectClass<ProjectileGeneratorTrigger>(); }
