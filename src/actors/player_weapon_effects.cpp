// The player weapon's view model, its effects (sounds, particles, shakes)
// and the melee blow.

#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "actors/projectile_services.h"
#include "framework/entity_link_data.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "god/god_database.h"
#include "input/camera_shaker.h"
#include "levelobjects/level_sound.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_frame.h"
#include "render/particle_systems.h"
#include "world/animation/attach_points.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_weapon_def.h"
#include "world/collision/hit_record.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <cstring>

namespace {

// Packs four characters with the first in the top byte, so "FIRE" becomes 0x46495245. The array
// size of 5 counts the terminator, so a three-letter tag does not compile here and has to be
// written as a number.
constexpr std::uint32_t Tag(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

// A three-character tag sits in the low three bytes.
constexpr std::uint32_t kTagTop = 0x544F50u;
constexpr std::uint32_t kTagShell = Tag("SHLL");
// The position in this list is the index into stanceAnchors.
constexpr std::uint32_t kStanceTags[6] = {Tag("ST01"), Tag("ST02"), Tag("CR01"), Tag("CR02"), Tag("PR01"), Tag("PR02")};

// CGlobalSounds attributes of the weapons' sounds.
constexpr int kSoundEmptyClick = 42;
constexpr int kSoundMeleeHit = 53;
constexpr float kMeleeDrop = 50.0f;

// Reads the index-th 4-byte word; memcpy keeps it valid for data that is not aligned. There is no
// bounds check, so the caller must test the size first: index 3 needs 16 bytes.
std::uint32_t Word(const std::uint8_t* data, int index) {
    std::uint32_t w = 0;
    std::memcpy(&w, data + 4 * index, 4);
    return w;
}

float FloatWord(const std::uint8_t* data, int index) {
    float f = 0.0f;
    std::memcpy(&f, data + 4 * index, 4);
    return f;
}

// The weapon asset's model clump, or none.
RpClump* WeaponAssetClump(const PlayerWeaponDef& d) {
    // Each asset's type is tested before its cast, so an id naming some other kind of asset ends
    // in null.
    GodAsset* asset = GodAssetFind(d.weaponAssetId);
    if (!asset || asset->GetType() != GodWeaponDef::kType) return nullptr;
    GodAsset* model = GodAssetFind(static_cast<GodWeaponDef*>(asset)->model0.id);
    if (!model || model->GetType() != GodClump::kType) return nullptr;
    return static_cast<GodClump*>(model)->GetClump();
}

// The view model is drawn by the frame renderer itself, and bullets test it.
RpAtomic* PrepareViewAtomic(RpAtomic* atomic, void*) {
    RpAtomicSetFlags(atomic, RpAtomicGetFlags(atomic) & ~static_cast<RwUInt32>(rpATOMICRENDER));
    AtomicSetCollisionFlags(atomic, static_cast<std::uint8_t>(AtomicGetCollisionFlags(atomic) | 0x4));
    return atomic;
}

// State carried through the atomic callbacks of one blow. bestDistance means nothing while best is
// null.
struct MeleeSearch {
    GameEntity* striker = nullptr;
    RwV3d from{};
    GameEntity* best = nullptr;
    float bestDistance = 0.0f;
};

// Keeps the nearest eligible entity, measured to the centre of the atomic's bounding sphere. Every
// path returns the atomic, because a null return would end the enumeration early. An entity with
// several atomics competes with each of them, so centres at 80 and 60 count it at 60.
RpAtomic* MeleeCandidate(RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
    auto* m = static_cast<MeleeSearch*>(data);
    const EntityLinkData* link = AtomicGameData(atomic);
    GameEntity* owner = link ? EntityFromHandleValue(link->m_owner) : nullptr;
    if (!owner || owner == m->striker || !owner->HasState(eEntityCollision)) return atomic;
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomic);
    if (!sphere) return atomic;
    const float dx = sphere->center.x - m->from.x, dy = sphere->center.y - m->from.y,
                dz = sphere->center.z - m->from.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // On equal distances the first one found stays.
    if (m->best && d >= m->bestDistance) return atomic;
    m->best = owner;
    m->bestDistance = d;
    return atomic;
}

// The followers keep the player's handle in the system; once it no longer
// resolves they leave the system where it is.
PlayerWeapon* CurrentWeaponOf(EntityHandle player) {
    GameEntity* e = EntityFromHandleValue(player);
    PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr;
    return p ? p->CurrentWeapon() : nullptr;
}

// The muzzle flash of a 1302 event: on the tagged point of the current
// weapon's view model (or its partner's), twisted and scaled as the shot
// drew.
int FollowMuzzleFlash(ParticleSystem* system, float) {
    // The weapon is looked up again on each update, so the flash moves to the new weapon if the
    // player switches.
    if (PlayerWeapon* w = CurrentWeaponOf(system->owner)) w->MuzzleFlashMatrix(system->callbackWord, &system->emitter);
    return 1;
}

// A secondary weapon's flash: the current view model's 'FIRE' point moved
// by the offset of the weapon type in the word along that point's axes.
int FollowSecondaryFlash(ParticleSystem* system, float) {
    PlayerWeapon* w = CurrentWeaponOf(system->owner);
    const PlayerWeaponDef* d = GetPlayerWeaponDef(static_cast<int>(system->callbackWord));
    RwMatrix fire;
    if (!w || !d || !w->ViewModelPoint(Tag("FIRE"), &fire)) return 1;
    const RwV3d& o = d->viewVectorA;
    fire.pos = RwV3d{fire.pos.x + o.x * fire.right.x + o.y * fire.up.x + o.z * fire.at.x,
                     fire.pos.y + o.x * fire.right.y + o.y * fire.up.y + o.z * fire.at.y,
                     fire.pos.z + o.x * fire.right.z + o.y * fire.up.z + o.z * fire.at.z};
    system->emitter = fire;
    return 1;
}

// Takes a null system, since SpawnEffect may return one. The player is stored as a handle, not a
// pointer, so the system may outlive him.
void Follow(ParticleSystem* system, EntityHandle player, ParticleUpdateCallback follower, std::uint32_t word) {
    if (!system) return;
    system->owner = player;
    system->callbackWord = word;
    system->updateCallback = follower;
}

}  // namespace

// Gives the weapon its own clone of the asset's clump, hung under the body's frame or else the
// owner's root frame. The clone matters because its atomics' flags are changed below, which must
// not reach the shared asset. Only a missing def returns 0; having no model still counts as
// loaded, and repeated calls do nothing.
int PlayerWeapon::LoadModel() {
    if (modelLoaded) return 1;
    if (!def) return 0;
    // A weapon without an asset of its own (or a secondary gun whose asset
    // has no model) keeps no view model; it still fires from the eye.
    modelLoaded = 1;
    RpClump* source = WeaponAssetClump(*def);
    if (!source) return 1;
    RpClump* clone = RpClumpClone(source);
    if (!clone) return 1;
    RwFrame* parent = bodyModel ? RpClumpGetFrame(bodyModel) : owner ? owner->GetRootFrame() : nullptr;
    if (parent && RpClumpGetFrame(clone)) RwFrameAddChild(parent, RpClumpGetFrame(clone));
    viewModel.Set(clone);
    viewModel.SetOwner(owner);
    RpClumpForAllAtomics(clone, PrepareViewAtomic, nullptr);
    return 1;
}

// Clearing modelLoaded lets a later LoadModel build a fresh clone.
void PlayerWeapon::UnloadModel() {
    if (viewModel.Get()) viewModel.Release(true);
    modelLoaded = 0;
}

// Use out only when this returns true; a weapon without a view model returns false.
bool PlayerWeapon::ViewModelPoint(std::uint32_t tag, RwMatrix* out) const {
    RpClump* model = viewModel.Get();
    return model && AttachPointFind(model, tag) && AttachPointGetMatrix(model, out, tag, 0);
}

// Tries the weapon's own 'FIRE' point, then the partner's, and last the eye, so a weapon without a
// model can still shoot.
void PlayerWeapon::FireMatrix(RwMatrix* out) const {
    if (ViewModelPoint(Tag("FIRE"), out)) return;
    if (partner && partner->ViewModelPoint(Tag("FIRE"), out)) return;
    ViewMatrix(out);
}

// Without a 'TOP' point no anchor changes, and a missing stance point leaves just its own anchor
// as it was.
void PlayerWeapon::CacheStanceAnchors() {
    RwMatrix top;
    if (!ViewModelPoint(kTagTop, &top)) return;
    RwMatrix view;
    ViewMatrix(&view);
    for (int i = 0; i < 6; ++i) {
        RwMatrix point;
        if (!ViewModelPoint(kStanceTags[i], &point)) continue;
        // Relative to 'TOP', then placed by the view.
        const RwV3d d{point.pos.x - top.pos.x, point.pos.y - top.pos.y, point.pos.z - top.pos.z};
        // The offset's components are reused as distances along the view's axes. With 'TOP' at (1,
        // 2, 3) and a stance point at (1, 2, 8), the anchor lies 5 units along the view's at axis.
        stanceAnchors[i] = RwV3d{view.pos.x + d.x * view.right.x + d.y * view.up.x + d.z * view.at.x,
                                 view.pos.y + d.x * view.right.y + d.y * view.up.y + d.z * view.at.y,
                                 view.pos.z + d.x * view.right.z + d.y * view.up.z + d.z * view.at.z};
    }
}

// A null position means the owner's. The result is the voice, or 0 when there is no alias or no
// owner.
std::uintptr_t PlayerWeapon::PlayAtPlayer(GodID alias, const RwV3d* at) const {
    if (alias.IsNone() || !owner) return 0;
    LevelSound& sound = GetLevelSound();
    return sound.PlaySoundAlias(sound.VoiceManagerOf(owner), alias, owner, 0, at ? at : owner->GetPosition(), 0, 0);
}

void PlayerWeapon::PlayGlobalSound(int attribute, const RwV3d* at, GameEntity* source) const {
    if (attribute < 0 || attribute >= kGlobalSoundAliasIds) return;
    LevelSound& sound = GetLevelSound();
    const GodID alias = sound.Globals().aliases[attribute];
    if (alias.IsNone()) return;
    // The given source makes the sound; without one the owner does, and without either it goes to
    // the global voice manager.
    GameEntity* who = source ? source : owner;
    sound.PlaySoundAlias(who ? sound.VoiceManagerOf(who) : sound.GlobalVoiceManager(), alias, who, 0, at, 0, 0);
}

ParticleSystem* PlayerWeapon::SpawnEffect(std::uint32_t particle, const RwMatrix& at) {
    // Counted even when the particle id is 0 and nothing is spawned.
    ++effects;
    return particle ? SpawnParticleSystem(particle, &at, 0, 0, 0, 0) : nullptr;
}

// Spawns flash and smoke alike. The weapon type travels in the callback word so that
// FollowSecondaryFlash can look up this weapon's offset while hanging on the current weapon's
// model. def must be set.
void PlayerWeapon::SpawnSecondaryFlashes(const RwMatrix& at, bool follow) {
    for (std::uint32_t particle : {def->muzzleFlashParticle, def->muzzleSmokeParticle}) {
        ParticleSystem* system = SpawnEffect(particle, at);
        if (follow && owner) Follow(system, owner->GetHandle(), FollowSecondaryFlash, static_cast<std::uint32_t>(weaponType));
    }
}

void PlayerWeapon::MuzzleFlashMatrix(std::uint32_t tag, RwMatrix* out) const {
    if (!ViewModelPoint(tag, out) && !(partner && partner->ViewModelPoint(tag, out))) FireMatrix(out);
    // The flash's random twist about its up axis and its scale.
    const RwV3d up = out->up;
    // The post-concatenated turn is about the world origin and would swing the position too: a
    // flash at (100, 0, 0) twisted 90 degrees about y would land on the z axis. Hence the position
    // is saved here and put back last. The axis is a copy because the matrix is rewritten while it
    // is in use.
    const RwV3d pos = out->pos;
    RwMatrixRotate(out, &up, flashTwistNow, rwCOMBINEPOSTCONCAT);
    const RwV3d scale{flashScaleNow, flashScaleNow, flashScaleNow};
    RwMatrixScale(out, &scale, rwCOMBINEPRECONCAT);
    out->pos = pos;
}

// The flag makes the end sound play once per burst, however often this is called.
void PlayerWeapon::EndFireSound() {
    if (!fireSoundPlaying) return;
    fireSoundPlaying = 0;
    GetLevelSound().StopVoice(fireVoice);
    fireVoice = 0;
    if (def) PlayAtPlayer(def->fireEndSoundId);
}

// Lets go of a voice that has finished by itself. fireSoundPlaying stays as it is, so a later
// EndFireSound still plays the end sound.
void PlayerWeapon::DropEndedFireVoice() {
    LevelSound& sound = GetLevelSound();
    if (!fireVoice || sound.IsVoicePlaying(fireVoice)) return;
    sound.StopVoice(fireVoice);
    fireVoice = 0;
}

// Types other than 4 and 8 do not shake the level camera here.
void PlayerWeapon::ShakeForShot() const {
    if (weaponType == 4) g_cameraShaker.Trigger(3, nullptr, 1.0f);
    if (weaponType == 8) g_cameraShaker.Trigger(2, nullptr, 1.0f);
}

// Plays the effect of one animation event. The data layout depends on the event, so each case
// tests the size before reading and drops an event that is too short; unknown events are ignored.
void PlayerWeapon::EventEffect(int eventId, const std::uint8_t* data, std::uint32_t size) {
    RwMatrix view;
    ViewMatrix(&view);
    switch (eventId) {
        case eEventSound: {
            // Two words of alias fill bytes 0 to 7 and the flag byte is at 8, so 9 bytes are
            // needed.
            if (size < 9) return;
            ++effects;
            const GodID alias{Word(data, 0), Word(data, 1)};
            // Flag bit 0 asks for the variant of the surface underfoot.
            if ((data[8] & 1) && owner)
                owner->PlaySurfaceSound(alias, owner->GroundSurface());
            else
                PlayAtPlayer(alias);
            return;
        }
        case eEventParticleLocal:
        case eEventParticleWorld: {
            // Three floats of offset and the particle id make 16 bytes.
            if (size < 16) return;
            const float x = FloatWord(data, 0), y = FloatWord(data, 1), z = FloatWord(data, 2);
            RwMatrix at = view;
            RwMatrix frame;
            if (eventId == eEventParticleLocal && viewModel.Get() && RpClumpGetFrame(viewModel.Get()))
                frame = *RwFrameGetLTM(RpClumpGetFrame(viewModel.Get()));
            else
                frame = view;
            // A local offset runs along the model's axes, or the view's when there is no model; a
            // world offset is added as it is. So (0, 0, 10) means 10 units along the frame's at
            // axis in the first case and 10 along world z in the second. The orientation is the
            // view's in both.
            if (eventId == eEventParticleLocal) {
                at.pos = RwV3d{frame.pos.x + x * frame.right.x + y * frame.up.x + z * frame.at.x,
                               frame.pos.y + x * frame.right.y + y * frame.up.y + z * frame.at.y,
                               frame.pos.z + x * frame.right.z + y * frame.up.z + z * frame.at.z};
            } else {
                at.pos = RwV3d{view.pos.x + x, view.pos.y + y, view.pos.z + z};
            }
            SpawnEffect(Word(data, 3), at);
            return;
        }
        case eEventMuzzleFlash: {
            if (size < 8 || !flashThisShot) return;
            const std::uint32_t tag = Word(data, 0);
            RwMatrix at;
            MuzzleFlashMatrix(tag, &at);
            ParticleSystem* flash = SpawnEffect(Word(data, 1), at);
            // The tag goes along as the callback word, so the follower keeps to the same point.
            if (owner) Follow(flash, owner->GetHandle(), FollowMuzzleFlash, tag);
            return;
        }
        case eEventShellCase: {
            if (size < 12) return;
            // Goes on only if the event's first word is 1 and no rounds are left, so the effect
            // belongs to the emptied clip.
            if (Word(data, 0) != 1 || rounds != 0) return;
            RwMatrix at;
            // A view model without the ejection point throws no case; a
            // weapon without a view model throws it from the eye.
            if (viewModel.Get()) {
                if (!ViewModelPoint(kTagShell, &at)) return;
            } else {
                at = view;
            }
            SpawnEffect(Word(data, 1), at);
            PlayAtPlayer(GodID{Word(data, 2), 0});
            return;
        }
        default: return;
    }
}

// Strikes the nearest entity within meleeRange of a point below the owner's position. It gathers
// candidates, applies the team rules, then delivers the blow as a HitRecord through OnHitByBullet,
// as a bullet hit would be.
void PlayerWeapon::MeleeStrike() {
    if (!owner || !def) return;
    const RwV3d* position = owner->GetPosition();
    if (!position) return;
    RpIntersection query{};
    query.type = rpINTERSECTSPHERE;
    query.t.sphere.center = RwV3d{position->x, position->y - kMeleeDrop, position->z};
    query.t.sphere.radius = def->meleeRange;
    MeleeSearch search;
    search.striker = owner;
    search.from = query.t.sphere.center;
    // One search runs through all the loaded sections, so the nearest target wins whichever
    // section holds it.
    for (int i = 0; i < kSectionSlots; ++i) {
        SectionSlot& slot = GetSectionSlot(i);
        if (slot.loaded && slot.collision) RpWorldForAllAtomicIntersections(slot.collision, &query, MeleeCandidate, &search);
    }
    GameEntity* target = search.best;
    if (!target) return;
    const int mySide = owner->Side(), theirSide = target->Side();
    const bool friendlyFire = ProjectileFriendlyFire() != 0;
    // The player's own team is spared, unless friendly fire is on.
    if (mySide == theirSide && !friendlyFire) return;
    // Weaker than the equality test above: sides 1 and 3 differ, so the blow goes on, but they
    // share bit 1, and a soldier or gimp then takes 0 damage. The hit is still reported and heard.
    // The same zero applies between equal sides with friendly fire on, if they have either low bit
    // set.
    const bool sharesTeam = (mySide & theirSide & 3) != 0;
    const bool character = target->AsSoldierEntity() || target->AsGimpEntity();
    HitRecord hit;
    hit.projectileKind = 0;
    hit.melee = 1;
    hit.projectile = nullptr;
    hit.flags = 0x200u | TeamBit();
    hit.shooter = owner;
    hit.shooterTeam = owner->KindWord();
    hit.damage = character && sharesTeam ? 0.0f : def->meleeDamage;
    hit.damage2 = hit.damage;
    // Tested with the same sphere that found the target, and before the hit is reported, so the
    // receiver can read the hit box from the record.
    hit.hitBox = target->TestHitBoxes(2, &query.t.sphere, nullptr, nullptr);
    target->OnHitByBullet(&hit);
    PlayGlobalSound(kSoundMeleeHit, target->GetPosition(), target);
}
