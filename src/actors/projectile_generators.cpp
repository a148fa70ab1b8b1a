/*
 * Runs the generators that fire projectiles by themselves at an entity, a point or a path. Create
 * takes an entry from a fixed pool, gives it a handle and copies settings from its trigger;
 * ProjectileGeneratorsUpdate then walks the active list. Update goes from the parent's frame
 * through the shot clock and the target to AimedShot or DirectShot, which call the Fire of the
 * direct or arc class. Turret, gunner and effect callbacks look the generator up by handle, so a
 * destroyed one is not found. ProjectileGeneratorsInit must come before Create; the level end
 * gives the pool up.
 */
#include "actors/projectile_generators.h"

#include "actors/projectile.h"
#include "actors/projectile_generator_trigger.h"
#include "actors/projectile_manager.h"
#include "ai/ai_data.h"
#include "ai/ai_hearing.h"
#include "ai/ai_vision.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "core/profile_block.h"
#include "levelobjects/level_sound.h"
#include "levelobjects/shell_gameplay_tables.h"
#include "levelobjects/spline_path.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "script/named_asset.h"
#include "world/animation/attach_points.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#define GENERATOR_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define GENERATOR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Both arguments are still evaluated, so ordinary builds get no warnings about unused values.
#define GENERATOR_POISON(p, n) ((void)(p), (void)(n))
#define GENERATOR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr float kPi = 3.14159265358979f;
// One more than the pool holds, because slot 0 is never given out; that keeps 0 free as the handle
// that means none.
constexpr int kSlots = ProjectileGenerator::kPoolEntries + 1;
// The AI state bit that makes a character a target for the generators.
constexpr int kTargetableStateBit = 38;
constexpr std::uint32_t kPlayerClassBit = 0x10;
constexpr int kAnimatedSceneryPeacefulSide = 4;
// The difficulty row that scales the direct-aim spread.
constexpr int kSpreadDifficultyRow = 3;
// How far ahead a generator without a target fires.
constexpr float kAheadDistance = 100.0f;
// Frames of warning a shell whistles for before it lands.
constexpr float kWhistleLead = 180.0f;
constexpr int kLoopNoise = 16;
// Cosine of the allowed error, about 2.6 degrees. The turret counts as on target above it.
constexpr float kOnTurretAim = 0.999f;
constexpr std::uint32_t kShotClassDirect = 0x200;
constexpr std::uint32_t kShotClassArc = 0x1000;
constexpr GodID kFixedLoopAlias{0xb01b4798u, 0xf75296a0u};
// Global sound attributes of the generators' loop and end sounds.
constexpr int kGlobalLoopAlias0 = 38, kGlobalLoopAlias1 = 40, kGlobalEndAlias = 41;

// The first character lands in the top byte: F, I, R, E gives 0x46495245.
constexpr std::uint32_t Tag(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d);
}
constexpr std::uint32_t kMuzzleTag = Tag('F', 'I', 'R', 'E');
constexpr std::uint32_t kGunnerTag = Tag('O', 'P', 'R', '0');
constexpr std::uint32_t kAimTag = Tag('A', 'T', 'M', 'T');

// A slot is free when both fields are empty; AllocateHandle checks the two together.
struct HandleSlot {
    std::uint32_t handleWord = 0;
    ProjectileGenerator* generator = nullptr;
};

FixedPool g_freeGeneratorList;
HandleSlot g_handles[kSlots];
std::uint32_t g_serial = 0;
// Linked through m_next. The retired list uses the same field, so a generator can be in just one
// of the two at a time.
ProjectileGenerator* g_active = nullptr;
// Destroyed generators whose shells still fly: the shells read the
// generator's projectile blocks, so the entry goes back to the pool only
// once the last of them has finished.
ProjectileGenerator* g_retired = nullptr;

// Both classes share one pool, so an entry has to hold the larger of them.
constexpr std::size_t kEntrySize =
    sizeof(DirectFireGenerator) > sizeof(ArcFireGenerator) ? sizeof(DirectFireGenerator) : sizeof(ArcFireGenerator);

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Add(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Scale(const RwV3d& a, float s) { return RwV3d{a.x * s, a.y * s, a.z * s}; }
// A vector without length is left as it was and reported by false, so callers can choose their own
// fallback.
bool Normalise(RwV3d* v) {
    const float n = std::sqrt(Dot(*v, *v));
    if (!(n > 0.0f)) return false;
    *v = Scale(*v, 1.0f / n);
    return true;
}

float RandomUnit() { return static_cast<float>(RpRandom() & 0x7fffffff) * (1.0f / 2147483648.0f); }
// A whole number in [a, b], either order. A range of one value draws no
// number, so fixed counts leave the game's random sequence as it was.
std::int32_t RandomBetween(std::int32_t a, std::int32_t b) {
    if (a == b) return a;
    // Worked out in 64 bits, since the span between two 32-bit bounds may not fit in 32. For 5 and
    // 2 the low bound is 2 and the range 4, which gives 2 to 5.
    const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
    const auto range = static_cast<std::uint64_t>(hi - lo + 1);
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(RpRandom() % range));
}
float RandomBetween(float a, float b) { return a == b ? a : a + (b - a) * RandomUnit(); }
float RandomSigned(float half) { return (RandomUnit() * 2.0f - 1.0f) * half; }

RpClump* ModelOf(GameEntity* e) { return e ? e->m_renderClump.Get() : nullptr; }
// False when the entity has no model or the model lacks the tag. Callers use the matrix only after
// true.
bool ModelPoint(GameEntity* e, std::uint32_t tag, RwMatrix* out) {
    RpClump* clump = ModelOf(e);
    return clump && AttachPointGetMatrix(clump, out, tag, 0);
}
const RwMatrix* WorldMatrix(GameEntity* e) {
    RwFrame* frame = e ? e->GetRootFrame() : nullptr;
    return frame ? RwFrameGetLTM(frame) : nullptr;
}
// "PGN" and the index for 0-9; a larger value is a tag of its own.
std::uint32_t ParentTag(std::int32_t index) {
    return index >= 0 && index <= 9 ? Tag('P', 'G', 'N', static_cast<char>('0' + index))
                                    : static_cast<std::uint32_t>(index);
}

bool Gone(const GameEntity* e) { return !e || e->HasState(eEntityDestroyPending) || e->HasState(eEntityDead); }

// A handle of 0 counts as alive: a generator that has no turret or gunner must not be shut down
// for the lack of one. Just a handle that was set and whose entity is gone fails.
bool Alive(const EntityHandle& handle) { return handle == 0 || !Gone(EntityFromHandle(&handle)); }

bool IsPlayer(GameEntity* e) { return e && (e->KindWord() & kPlayerClassBit) != 0 && e->AsPlayerEntity(); }

bool AITargetable(GameEntity* e) {
    AIData* ai = e->GetAIController();
    return ai && ai->m_enabled && ai->StateBit(kTargetableStateBit);
}

// Walks the links rather than the entries, so the head needs no case of its own. A generator that
// is not listed leaves the list unchanged.
void Unlink(ProjectileGenerator* g) {
    for (ProjectileGenerator** p = &g_active; *p; p = &(*p)->m_next) {
        if (*p == g) {
            *p = g->m_next;
            g->m_next = nullptr;
            return;
        }
    }
}

// The low 16 bits hold the slot and the upper ones a running serial: serial 3 in slot 5 gives
// 0x00030005. When a slot is used again the serial differs, so an old handle no longer matches.
// Returns 0 when no slot is free.
std::uint32_t AllocateHandle(ProjectileGenerator* g) {
    for (int slot = 1; slot < kSlots; ++slot) {
        HandleSlot& s = g_handles[slot];
        if (s.handleWord != 0 || s.generator) continue;
        if (g_serial == 0) g_serial = 1;
        s.handleWord = (g_serial << 16) | static_cast<std::uint32_t>(slot);
        s.generator = g;
        ++g_serial;
        return s.handleWord;
    }
    return 0;
}

// Looks for a projectile whose parameter pointer falls anywhere inside this entry's memory.
// Testing the whole entry covers the blocks of both classes without asking which one it is.
bool ShotsInFlight(const ProjectileGenerator* g) {
    const auto* begin = reinterpret_cast<const unsigned char*>(g);
    const unsigned char* end = begin + g_freeGeneratorList.Size();
    for (int kind = 0; kind < kProjectileKinds; ++kind) {
        for (const Projectile* p = ProjectileManager::Head(kind); p; p = p->next) {
            const auto* read = reinterpret_cast<const unsigned char*>(p->params);
            if (read >= begin && read < end) return true;
        }
    }
    return false;
}

// A freed entry is poisoned in sanitizer builds (all but the pool's link
// word), so any late read of a destroyed generator is caught.
void ReturnEntry(ProjectileGenerator* g) {
    // The destructor has to run while the entry is still owned, because it releases the effect
    // handles and the trigger link stored there.
    g->~ProjectileGenerator();
    g_freeGeneratorList.Free(g);
    auto* entry = reinterpret_cast<unsigned char*>(g);
    const int link = g_freeGeneratorList.LinkOffset();
    GENERATOR_POISON(entry, static_cast<std::size_t>(link));
    GENERATOR_POISON(entry + link + 4, static_cast<std::size_t>(g_freeGeneratorList.Size() - link - 4));
}

void ReturnFinishedRetired() {
    for (ProjectileGenerator** p = &g_retired; *p;) {
        ProjectileGenerator* g = *p;
        if (ShotsInFlight(g)) {
            p = &g->m_next;
            continue;
        }
        *p = g->m_next;
        // The list must already skip the entry at this point, since its m_next cannot be read once
        // it is returned. The walk stays at the same link, which now names the successor.
        ReturnEntry(g);
    }
}

void FreeGeneratorHandle(std::uint32_t handle) {
    const std::uint32_t slot = handle & 0xFFFF;
    // The whole word is compared, so an outdated handle cannot clear a slot that has passed to a
    // newer generator.
    if (slot < 1 || slot >= static_cast<std::uint32_t>(kSlots) || g_handles[slot].handleWord != handle) return;
    g_handles[slot] = HandleSlot{};
}

void TurretCallback(GameEntity* turret, void*, std::int32_t handle) {
    if (ProjectileGenerator* g = ProjectileGenerator::FromHandle(static_cast<std::uint32_t>(handle)))
        g->TurretPlacement(turret);
}

void GunnerCallback(GameEntity* gunner, void*, std::int32_t handle) {
    if (ProjectileGenerator* g = ProjectileGenerator::FromHandle(static_cast<std::uint32_t>(handle)))
        g->GunnerPlacement(gunner);
}

// A muzzle effect that follows: the generator's frame at its muzzle.
int FollowMuzzle(ParticleSystem* system, float) {
    // StartMuzzleEffects stored the handle in the system. If the generator has been destroyed the
    // lookup fails, and the effect does not touch its memory.
    ProjectileGenerator* g = ProjectileGenerator::FromHandle(system->callbackWord);
    if (!g) return 0;
    system->emitter = g->m_matrix;
    system->emitter.pos = g->GetMuzzle();
    return 1;
}

void RemoveCallback(GameEntity* e, GameEntity::FrameCallback callback, std::uint32_t handle) {
    // The callback is removed only while it still belongs to this generator. Another one may have
    // claimed the same entity since, and its callback has to stay.
    if (e && e->m_frameCallback == callback && static_cast<std::uint32_t>(e->m_frameCallbackArg2) == handle)
        e->SetFrameCallback(nullptr, nullptr, 0);
}

float SpreadFactor() {
    const int d = GameDifficulty();
    // A difficulty outside 0 to 2 has no entry in the table and leaves the spread unscaled.
    return d >= 0 && d <= 2 ? DifficultyScale(kSpreadDifficultyRow, d) : 1.0f;
}

}  // namespace

GodID ProjectileGeneratorFixedLoopAlias() { return kFixedLoopAlias; }

// --- Pool, handles and the active list ---

ProjectileGenerator::ProjectileGenerator() { RwMatrixSetIdentity(&m_matrix); }

ProjectileGenerator::~ProjectileGenerator() {
    for (ParticleHandle& h : m_effects) ParticleHandle::Release(&h);
    m_trigger.Clear();
}

// Returns 0 when no generator could be made: no trigger, a type other than 0 or 1, no pool, or no
// free entry or slot.
std::uint32_t ProjectileGenerator::Create(ProjectileGeneratorTrigger* trigger) {
    if (!trigger) return 0;
    const int type = trigger->m_generatorType;
    if (type != 0 && type != 1) {
        HostLog("projectile generator: type %d makes no generator\n", type);
        return 0;
    }
    if (g_freeGeneratorList.Capacity() == 0) return 0;
    void* memory = g_freeGeneratorList.Alloc();
    if (!memory) return 0;
    // The entry may have been poisoned by ReturnEntry, so it has to be opened before the
    // constructor writes to it.
    GENERATOR_UNPOISON(memory, static_cast<std::size_t>(g_freeGeneratorList.Size()));
    ProjectileGenerator* g = type == 0 ? static_cast<ProjectileGenerator*>(new (memory) DirectFireGenerator())
                                       : static_cast<ProjectileGenerator*>(new (memory) ArcFireGenerator());
    const std::uint32_t handle = AllocateHandle(g);
    if (!handle) {
        ReturnEntry(g);
        return 0;
    }
    // Set before Setup, whose stage selection already writes the handle to the log.
    g->m_handle = handle;
    g->Setup(trigger);
    // New generators go in front, so one created while the list is being walked is first reached
    // in the next pass.
    g->m_next = g_active;
    g_active = g;
    return handle;
}

ProjectileGenerator* ProjectileGenerator::FromHandle(std::uint32_t handle) {
    const std::uint32_t slot = handle & 0xFFFF;
    if (slot < 1 || slot >= static_cast<std::uint32_t>(kSlots)) return nullptr;
    const HandleSlot& s = g_handles[slot];
    return s.handleWord == handle ? s.generator : nullptr;
}

ProjectileGenerator* ProjectileGenerator::First() { return g_active; }

// The handle is given up before Shutdown, so from then on no callback can find the generator. The
// m_handle field keeps its value, which Shutdown needs to recognise its own callbacks.
void ProjectileGenerator::Destroy(ProjectileGenerator* g) {
    if (!g) return;
    Unlink(g);
    FreeGeneratorHandle(g->m_handle);
    g->Shutdown();
    // An entry that is still being read by shells keeps its parameter blocks and waits in the
    // retired list; ReturnFinishedRetired gives it back later.
    if (ShotsInFlight(g)) {
        g->m_next = g_retired;
        g_retired = g;
        return;
    }
    ReturnEntry(g);
}

void ProjectileGeneratorsInit() {
    g_freeGeneratorList.Create(ProjectileGenerator::kPoolEntries, static_cast<int>(kEntrySize), "m_freeGeneratorList",
                               16, false);
    g_active = nullptr;
    g_retired = nullptr;
    for (HandleSlot& s : g_handles) s = HandleSlot{};
    g_serial = 0;
}

namespace {
// The projectiles' own restart and end follow at once and release every
// shell, so the retired entries go back now.
void DestroyAll() {
    while (g_active) ProjectileGenerator::Destroy(g_active);
    while (ProjectileGenerator* g = g_retired) {
        // The next link is taken first, because the entry's memory is no longer its own after
        // ReturnEntry.
        g_retired = g->m_next;
        ReturnEntry(g);
    }
    for (HandleSlot& s : g_handles) s = HandleSlot{};
}
}  // namespace

void ProjectileGeneratorsLevelStart() {
    DestroyAll();
    // Numbering starts again, so handles must not be kept across a level start: the first one
    // given out is 0x00010001 each time.
    g_serial = 0;
}

void ProjectileGeneratorsLevelEnd() {
    DestroyAll();
    // The whole block is opened up before it goes back to the allocator, since freed entries in it
    // may still be poisoned.
    if (g_freeGeneratorList.Block())
        GENERATOR_UNPOISON(const_cast<void*>(g_freeGeneratorList.Block()),
                           static_cast<std::size_t>(g_freeGeneratorList.Capacity()) *
                               static_cast<std::size_t>(g_freeGeneratorList.Stride()));
    g_freeGeneratorList.Destroy(false);
}

const FixedPool& ProjectileGeneratorPool() { return g_freeGeneratorList; }

bool ProjectileGenerator::HandlesAlive() const {
    return Alive(m_parentHandle) && Alive(m_turretHandle) && Alive(m_gunnerHandle);
}

void ProjectileGeneratorsUpdate(float frameTime) {
    if (g_retired) ReturnFinishedRetired();
    for (ProjectileGenerator* g = g_active; g;) {
        // Read ahead of the work, because Destroy may return this entry to the pool before the
        // loop moves on.
        ProjectileGenerator* next = g->m_next;
        // A generator switched on since the last tick starts firing from
        // the next one.
        const bool switchedOn = g->m_state == ProjectileGenerator::eSwitchedOn;
        if (g->HandlesAlive()) {
            g->Update(frameTime);
        } else {
            ::Trigger* t = g->m_trigger.Get();
            if (t && t->GetAIObject()) {
                // Until the script answers, every frame.
                const std::uint32_t zero = 0;
                g->PostToTrigger("StopProjectileGeneratorForever", &zero, 1);
            } else {
                // With no AI object behind the trigger, no script can decide about the loss of the
                // parent, turret or gunner, so the generator ends at once.
                ProjectileGenerator::Destroy(g);
                g = next;
                continue;
            }
        }
        // The state is tested again because Update may have switched the generator off in the
        // meantime, and that has to last.
        if (switchedOn && g->m_state == ProjectileGenerator::eSwitchedOn) g->m_state = ProjectileGenerator::eFiring;
        g = next;
    }
}

// --- Set-up and shutdown ---

ProjectileGeneratorTrigger* ProjectileGenerator::Trigger() const {
    ::Trigger* t = m_trigger.Get();
    // The type is checked before the cast. Callers get null for a trigger that is gone as well as
    // for one of another kind.
    return t && t->GetTriggerType() == ProjectileGeneratorTrigger::kType ? static_cast<ProjectileGeneratorTrigger*>(t)
                                                                        : nullptr;
}

// Copies the trigger's settings and leaves the generator off; Manipulate turns it on. The kind of
// target has to be settled before SelectStage, because points and paths skip the aimed stages.
void ProjectileGenerator::Setup(ProjectileGeneratorTrigger* t) {
    m_state = eOff;
    m_trigger.Set(t);
    m_matrix = t->Matrix();
    m_clipShots = t->m_clipSize;
    m_active = 1;
    m_stagesEnabled = 1;
    m_targetState = eAcquire;
    m_turnRate = t->m_turnRate;
    m_turretSettleTime = t->m_turretSettleTime;
    m_hitPauseEnabled = static_cast<std::uint32_t>(t->m_hitPauseEnabled);
    m_hitPauseRange = t->m_hitPauseRange;
    m_burstShots = RandomBetween(t->m_burstMin, t->m_burstMax);
    if (!t->m_pathAsset.IsNone()) {
        if (SplinePath* path = SplinePath::FromNamedObject(t->m_pathAsset)) {
            m_targetState = ePath;
            m_path = path;
        }
    }
    m_pathSpeed = t->m_pathSpeed;
    m_pointRadius = t->m_pointRadius;
    // A named point outranks the path as the first target, but m_path stays set, so Update goes
    // over to the path after the first shot that counts.
    if (!t->m_namedPoint.IsNone()) TargetNamedPoint(t->m_namedPoint, t->m_pointRadius);
    SelectStage();
    m_targetHandle = m_parentHandle = m_turretHandle = m_gunnerHandle = 0;
    m_attachIndex = t->m_attachIndex;
    // Each class fills its own parameter blocks here, which later go to the projectiles by
    // address.
    ConfigureParams(t);
    t->m_generator = this;
}

void ProjectileGenerator::Shutdown() {
    // Comes first because the closing sound takes its position from the turret and its alias from
    // the trigger, and both links are cut below.
    StopLoopSound();
    RemoveCallback(Turret(), TurretCallback, m_handle);
    RemoveCallback(Gunner(), GunnerCallback, m_handle);
    // Cleared only after the callbacks are gone, since Turret and Gunner find their entities
    // through these handles.
    m_targetHandle = m_parentHandle = m_turretHandle = m_gunnerHandle = 0;
    for (ParticleHandle& h : m_effects)
        if (h.system) StopParticleSystem(h.system);
    // The trigger may already point to a newer generator, and that link must not be cut.
    if (ProjectileGeneratorTrigger* t = Trigger(); t && t->m_generator == this) t->m_generator = nullptr;
    m_trigger.Clear();
}

void DirectFireGenerator::ConfigureParams(ProjectileGeneratorTrigger* t) {
    // Both blocks start from their defaults, so the one that the model type does not choose holds
    // no old values.
    m_bullet = ProjectileParams{};
    m_heavy = ProjectileParams{};
    if (t->m_modelType != 0) {
        // Model type 1 gives kind 3 and any other value except 0 gives kind 2.
        m_heavy.kind = t->m_modelType == 1 ? 3 : 2;
        m_heavy.damage = m_heavy.blastDamage = t->m_damage;
        m_heavy.model = t->ProjectileModel();
        m_heavy.blastRadius = t->m_blastRadius;
        m_heavy.fuseTime = t->m_fuseTime;
        std::copy(t->m_explosionValues, t->m_explosionValues + ProjectileGeneratorTrigger::kExplosionValues,
                  m_heavy.explosionValues);
        for (int i = 0; i < 2; ++i) {
            m_heavy.trails[i] = t->m_trails[i];
            // The trail is copied whole and its particle then replaced by the one that
            // TrailParticle returns for this index.
            m_heavy.trails[i].particle = t->TrailParticle(i);
        }
    } else {
        m_bullet.kind = 0;
        m_bullet.damage = t->m_damage;
    }
    SetLineOfSightCheck(t->m_lineOfSightCheck);
}

// The address goes to the projectile and is read during its flight, which is why a destroyed
// generator with flying shells is retired and not freed.
const ProjectileParams* DirectFireGenerator::ShotParams() const {
    const ProjectileGeneratorTrigger* t = Trigger();
    return t && t->m_modelType != 0 ? &m_heavy : &m_bullet;
}

void ArcFireGenerator::ConfigureParams(ProjectileGeneratorTrigger* t) {
    m_params = ProjectileParams{};
    m_params.damage = m_params.blastDamage = t->m_damage;
    m_params.gravity = t->m_gravity;
    m_params.blastRadius = t->m_blastRadius;
    m_params.fuseTime = t->m_fuseTime;
    m_params.explosive = static_cast<std::uint32_t>(t->m_explosive);
    m_params.gravityChange = t->m_gravityChange;
    m_params.gravityDelay = t->m_gravityDelay;
    m_params.gravityChangeEnabled = static_cast<std::uint32_t>(t->m_gravityChangeEnabled);
    m_params.lifetime = t->m_lifetime;
    std::copy(t->m_explosionValues, t->m_explosionValues + ProjectileGeneratorTrigger::kExplosionValues,
              m_params.explosionValues);
    for (int i = 0; i < 2; ++i) {
        m_params.trails[i] = t->m_trails[i];
        m_params.trails[i].particle = t->TrailParticle(i);
    }
    m_params.whistleDistance = t->m_whistleDistance;
    if (t->m_modelType != 0) {
        m_params.kind = 8;
        m_params.model = t->ProjectileModel();
    } else {
        m_params.kind = 7;
    }
}

// --- Script operations ---

void ProjectileGenerator::Manipulate(int on) {
    // Not eFiring yet: ProjectileGeneratorsUpdate promotes the state after the next tick.
    m_state = on ? eSwitchedOn : eOff;
    SelectStage();
    // Binding happens here and not in Setup, so the named parent, turret and gunner need to exist
    // only when the generator is switched on.
    if (on) Bind();
}

// Lets one pass of Update through the shot clock even when the generator is off. Update clears the
// flag whether or not a shot comes of it.
void ProjectileGenerator::ForcedFire() {
    m_timer = 0.0f;
    m_forcedFire = 1;
}

void ProjectileGenerator::TargetDefault() {
    m_targetHandle = 0;
    m_targetState = eAcquire;
}

void ProjectileGenerator::TargetPoint(const RwV3d& point, float radius) {
    m_targetPoint = point;
    m_aim = point;
    m_pointRadius = radius;
    m_targetState = ePoint;
    // A point has no aimed stages, so the direct one is set at once. The offset is cleared because
    // the point itself, and not a body, is the aim.
    m_stage = 3;
    m_heightOffset = 0.0f;
}

bool ProjectileGenerator::TargetNamedPoint(GodID point, float radius) {
    const RwMatrix* m = NamedPointMatrix(NamedAsset(point));
    // An unknown name leaves the current target as it was.
    if (!m) return false;
    TargetPoint(m->pos, radius);
    return true;
}

int ProjectileGenerator::TargetEntity(GameEntity* entity) {
    if (!entity) return 0;
    AIData* ai = entity->GetAIController();
    bool accepted;
    if ((entity->KindWord() & kPlayerClassBit) != 0) {
        // The player is a target as the nearest-enemy search takes him,
        // whatever the sides.
        accepted = true;
    } else if (ai && ai->m_enabled) {
        // An entity with an active AI must carry the target bit. Others are taken only if their
        // own side or the trigger's is 0.
        accepted = ai->StateBit(kTargetableStateBit);
    } else {
        const ProjectileGeneratorTrigger* t = Trigger();
        accepted = entity->Side() == 0 || (t && t->m_side == 0);
    }
    // A refusal returns before anything is stored, so the earlier target stays in force.
    if (!accepted) return 0;
    StoreEntityHandle(&m_targetHandle, entity);
    m_targetState = eScriptEntity;
    return 1;
}

void ProjectileGenerator::EnableFiringStages(int on) {
    m_stagesEnabled = on ? 1u : 0u;
    SelectStage();
}

// Decides once how the frame is read: from the tagged point if the model has it, else from the
// root frame. A null entity gives eAttachNone.
void ProjectileGenerator::SetParent(GameEntity* entity, int attachValue) {
    StoreEntityHandle(&m_parentHandle, entity);
    m_attachIndex = attachValue;
    RwMatrix point;
    // The same point the update reads the frame from.
    m_parentAttachMode = !entity || !ModelOf(entity)                            ? eAttachNone
                         : ModelPoint(entity, ParentTag(attachValue), &point) ? eAttachPoint
                                                                               : eAttachFrame;
}

void ProjectileGenerator::SetSplinePath(GodID name) {
    const ProjectileGeneratorTrigger* t = Trigger();
    // A name with both halves at 0xFFFFFFFF asks for the trigger's own path; an empty one removes
    // the path.
    const GodID id = name.first == 0xFFFFFFFFu && name.second == 0xFFFFFFFFu ? (t ? t->m_pathAsset : GodID{}) : name;
    m_path = id.IsNone() ? nullptr : SplinePath::FromNamedObject(id);
    // The new path starts at its beginning. The target state is not changed here; Update turns to
    // the path after its next counted shot.
    m_pathParam = 0.0f;
}

void ProjectileGenerator::Bind() {
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return;
    RwMatrix point;
    // Each of the three links is made only when it does not resolve, so calling Bind again fills
    // the gaps and leaves existing links alone.
    if (!Parent()) {
        if (GameEntity* parent = NamedEntity(NamedAsset(t->m_parentAsset))) {
            StoreEntityHandle(&m_parentHandle, parent);
            m_parentAttachMode = !ModelOf(parent) ? eAttachNone
                                 : ModelPoint(parent, ParentTag(m_attachIndex % 10), &point) ? eAttachPoint
                                                                                              : eAttachFrame;
        }
    }
    if (!Turret()) {
        if (GameEntity* turret = NamedEntity(NamedAsset(t->m_turretAsset))) {
            StoreEntityHandle(&m_turretHandle, turret);
            turret->SetFrameCallback(TurretCallback, nullptr, static_cast<std::int32_t>(m_handle));
            // The turn starts from where the turret faces: from a zero aim
            // the first step would put it onto the target at once.
            if (RwFrame* frame = turret->GetRootFrame()) m_turretAim = RwFrameGetMatrix(frame)->at;
            // The attach modes are fixed here once, which spares a search for missing tags every
            // frame. Without a model they stay as they were.
            if (ModelOf(turret)) {
                m_turretMuzzleMode = ModelPoint(turret, kMuzzleTag, &point) ? eAttachPoint : eAttachFrame;
                m_turretGunnerMode = ModelPoint(turret, kGunnerTag, &point) ? eAttachPoint : eAttachFrame;
                m_turretAimMode = ModelPoint(turret, kAimTag, &point) ? eAttachPoint : eAttachFrame;
            }
            // The generator takes over the turret's own frame: the aim point if there is one,
            // otherwise the root frame.
            if (t->m_useTurretFrame) {
                if (m_turretAimMode == eAttachPoint) {
                    if (ModelPoint(turret, kAimTag, &point)) m_matrix = point;
                } else if (RwFrame* frame = turret->GetRootFrame()) {
                    m_matrix = *RwFrameGetMatrix(frame);
                }
            }
        }
    }
    if (!Gunner()) {
        if (GameEntity* gunner = NamedEntity(NamedAsset(t->m_gunnerAsset))) {
            StoreEntityHandle(&m_gunnerHandle, gunner);
            gunner->SetFrameCallback(GunnerCallback, nullptr, static_cast<std::int32_t>(m_handle));
        }
    }
}

// --- Stages ---

std::uint32_t ProjectileGenerator::PackedHitPoints() const {
    // Turret points go in the upper half and gunner points in the lower: 100 and 50 give 6553650.
    // The word serves to detect a change; an absent entity counts as 0.
    GameEntity* turret = Turret();
    GameEntity* gunner = Gunner();
    const auto tp = static_cast<std::uint32_t>(turret ? turret->GetHitPoints() : 0);
    const auto gp = static_cast<std::uint32_t>(gunner ? gunner->GetHitPoints() : 0);
    return (tp << 16) + gp;
}

void ProjectileGenerator::SetStage(int stage, std::int32_t shots) {
    if (stage != m_stage) HostLog("projectile generator %08x: stage %d\n", m_handle, stage);
    m_stage = stage;
    m_stageShots = shots;
}

void ProjectileGenerator::SelectStage() {
    StopLoopSound();
    // The next aimed shot has to pick a fresh starting point, since the walk so far belonged to
    // the earlier target or stage.
    m_newAim = 1;
    m_hitPause = 0.0f;
    // Taken as the new baseline, so damage from before this moment does not start a pause.
    m_watchedHitPoints = PackedHitPoints();
    const ProjectileGeneratorTrigger* t = Trigger();
    if (m_targetState == ePoint || m_targetState == ePath || !t || !m_stagesEnabled) {
        SetStage(3, kUnlimitedStageShots);
        return;
    }
    for (int s = 0; s < ProjectileGeneratorTrigger::kStages; ++s) {
        // A minimum of 0 turns a stage off. With minimums 0, 4 and 6 the firing begins in stage 1.
        if (t->m_stageShotsMin[s] == 0) continue;
        SetStage(s, RandomBetween(t->m_stageShotsMin[s], t->m_stageShotsMax[s]));
        return;
    }
    SetStage(3, kUnlimitedStageShots);
}

void ProjectileGenerator::AdvanceStage() {
    const ProjectileGeneratorTrigger* t = Trigger();
    int next = 3;
    if (t && m_stage < 3) {
        // Stages go upwards only and skip those turned off: with minimums 5, 0 and 3 the order is
        // 0, 2, 3. Without a trigger next stays 3, so the trigger is not read below.
        if (m_stage == 0 && t->m_stageShotsMin[1] != 0)
            next = 1;
        else if (m_stage < 2 && t->m_stageShotsMin[2] != 0)
            next = 2;
    }
    SetStage(next, next < 3 ? RandomBetween(t->m_stageShotsMin[next], t->m_stageShotsMax[next]) : kUnlimitedStageShots);
    m_newAim = 1;
}

// --- The frame ---

void ProjectileGenerator::Update(float dt) {
    ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return;
    // 1. The frame from the parent.
    if (GameEntity* parent = Parent()) {
        RwMatrix point;
        // If the point cannot be found this frame, the parent's world matrix serves instead.
        if (m_parentAttachMode == eAttachPoint && ModelPoint(parent, ParentTag(m_attachIndex), &point))
            m_matrix = point;
        else if (const RwMatrix* world = WorldMatrix(parent))
            m_matrix = *world;
    }
    // 2., 3. The turret's settling and the pause after a hit.
    m_turretSettle = std::max(0.0f, m_turretSettle - dt);
    if (m_hitPauseEnabled) {
        const std::uint32_t now = PackedHitPoints();
        // Any difference counts, a rise as well as a fall, and a new hit during a pause draws a
        // new length.
        if (now != m_watchedHitPoints) {
            m_hitPause = static_cast<float>(RandomBetween(t->HitPauseMin(), t->HitPauseMax()));
            m_watchedHitPoints = now;
        }
    }
    // The clamp ends the pause at exactly 0, which the direct Fire compares against. It runs down
    // while the generator is off too, because the state is tested after it.
    m_hitPause = std::max(0.0f, m_hitPause - dt);

    // 4. The shot clock.
    if (m_state != eFiring && !m_forcedFire) return;
    m_forcedFire = 0;
    m_timer -= dt;
    // The timer stays at or below 0 until a shot is counted, so a refused shot or a missing target
    // is tried again on the next tick.
    if (m_timer > 0.0f) return;

    // 5. Nothing to aim at: straight ahead.
    if (t->m_targetMode == 2)
        TargetPoint(Add(m_matrix.pos, Scale(m_matrix.at, kAheadDistance)), m_pointRadius);

    // 6. The target.
    switch (m_targetState) {
        case eAcquire: {
            // Compared after the search: a different target starts the stages over, while the same
            // one lets the current walk go on.
            const EntityHandle before = m_targetHandle;
            GameEntity* target = AcquireTarget();
            if (!target) {
                m_targetHandle = 0;
                StopLoopSound();
                return;
            }
            StoreEntityHandle(&m_targetHandle, target);
            if (m_targetHandle != before) SelectStage();
            target->GetTargetPoint(&m_targetPoint, nullptr);
            // For anything but a player the aim is lowered by half the height below the target
            // point.
            m_heightOffset = IsPlayer(target) ? 0.0f : -target->m_halfHeight;
            break;
        }
        case eScriptEntity: {
            GameEntity* target = Target();
            if (Gone(target)) {
                // A lost script target yields no shot this tick. The next one goes back to the
                // path, if there is one, or to the search.
                m_targetHandle = 0;
                m_targetState = m_path ? ePath : eAcquire;
                return;
            }
            target->GetTargetPoint(&m_targetPoint, nullptr);
            m_heightOffset = IsPlayer(target) ? 0.0f : -target->m_halfHeight;
            break;
        }
        case ePath:
            if (m_path) {
                RwV3d p{0.0f, 0.0f, 0.0f};
                // TargetPoint changes the state to ePoint, and the path state returns only after a
                // counted shot. A refused shot is therefore tried again at the same point instead
                // of moving along.
                if (m_path->GetPointAt(&p, nullptr, m_pathParam)) TargetPoint(p, m_pointRadius);
                // The speed is a share of the path per step taken, not per second, so the firing
                // rate decides how fast the path is covered.
                m_pathParam += m_pathSpeed;
                // The lower end matters as well, because a reversed path runs with a negative
                // speed.
                if (m_pathParam >= 1.0f || m_pathParam <= 0.0f) {
                    m_pathParam = std::clamp(m_pathParam, 0.0f, 1.0f);
                    switch (m_path->EndModeOf()) {
                        case SplinePath::eEndReverse: m_pathSpeed = -m_pathSpeed; break;
                        case SplinePath::eEndRestart: m_pathParam = 0.0f; break;
                        default:
                            // The shot at the last point is still tried below; the off state then
                            // stops the loop sound and the counting.
                            m_state = eOff;
                            m_pathParam = 0.0f;
                            break;
                    }
                }
            }
            break;
        default: break;
    }

    // 7. The shot.
    const int shot = m_stage < 3 ? AimedShot(t->m_stageRadius[m_stage]) : DirectShot();
    // A forced shot from a generator that is off also leaves here, so it uses up neither burst nor
    // clip.
    if (!shot || m_state == eOff) {
        StopLoopSound();
        return;
    }

    // 8. Bursts, stages and reloads.
    if (m_path) m_targetState = ePath;
    --m_burstShots;
    --m_clipShots;
    // The shortest wait is set first. A finished burst replaces it with the pause, and an empty
    // clip replaces either with the reload time.
    m_timer = t->m_shotInterval;
    if (m_burstShots <= 0) {
        StopLoopSound();
        m_burstShots = RandomBetween(t->m_burstMin, t->m_burstMax);
        m_timer = RandomBetween(t->m_burstPauseMin, t->m_burstPauseMax);
        m_newAim = 1;
        // Stage shots count whole bursts and not single shells: a stage with 2 and bursts of 5
        // lasts for ten shells.
        if (--m_stageShots <= 0) AdvanceStage();
    }
    if (m_clipShots <= 0) {
        m_clipShots = t->m_clipSize;
        m_timer = t->m_reloadTime;
    }
}

// Mode 0 takes the level's global entity 0, mode 1 the nearest one that qualifies, and other modes
// find none.
GameEntity* ProjectileGenerator::AcquireTarget() {
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return nullptr;
    if (t->m_targetMode == 0) return LevelGlobalGet(0);
    if (t->m_targetMode != 1) return nullptr;
    const RwV3d muzzle = GetMuzzle();
    GameEntity* best = nullptr;
    float bestD2 = 0.0f;
    for (int list = 0; list < kEntityListCount; ++list) {
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
            const int side = e->Side();
            // Side 0 and the trigger's own side are never chosen by the search, though a script
            // may still name such an entity.
            if (side == 0 || side == t->m_side || e->HasState(eEntityDestroyPending)) continue;
            // One of three is enough: the AI target bit, the player class, or a gimp or animated
            // background entity that is not of the peaceful side.
            const bool targetable = AITargetable(e) || (e->KindWord() & kPlayerClassBit) != 0 ||
                                    ((e->AsGimpEntity() || e->AsAnimatedBGEntity()) &&
                                     side != kAnimatedSceneryPeacefulSide);
            if (!targetable) continue;
            const RwV3d* at = e->GetPosition();
            if (!at) continue;
            const RwV3d d = Sub(*at, muzzle);
            const float d2 = Dot(d, d);
            // Squared distances give the same order without a root, and the entity found first
            // keeps a tie.
            if (!best || d2 < bestD2) {
                best = e;
                bestD2 = d2;
            }
        }
    }
    return best;
}

int ProjectileGenerator::AimedShot(float radius) {
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return 0;
    if (m_newAim) {
        const RwV3d centre{m_targetPoint.x, m_targetPoint.y + m_heightOffset, m_targetPoint.z};
        const float angle = -kPi + 2.0f * kPi * RandomUnit();
        const RwV3d ring{std::cos(angle), 0.0f, std::sin(angle)};
        // With radius 10 and a ring direction of (1, 0, 0), the aim lies 10 from the centre and
        // the previous aim 20, so the first step of the walk leads inwards.
        m_aim = Add(centre, Scale(ring, radius));
        // Behind the aim at its own height, so that the walk keeps to the
        // ground a soldier stands on rather than diving below it.
        m_previousAim = Add(centre, Scale(ring, 2.0f * radius));
    } else {
        RwV3d step = Sub(m_aim, m_previousAim);
        // A walk without a direction stays where it is.
        if (Normalise(&step)) {
            // Each step has a random length and follows the last direction, turned a little, so
            // the impacts wander towards the target instead of marching in a straight line.
            step = Scale(step, RandomBetween(t->m_walkStepMin, t->m_walkStepMax));
            const float turn = RandomSigned(t->m_walkTurn) * kPi / 180.0f;
            const float c = std::cos(turn), s = std::sin(turn);
            // Turns about the vertical axis and leaves the height alone: a quarter turn takes (1,
            // 0, 0) to (0, 0, -1).
            step = RwV3d{step.x * c + step.z * s, step.y, -step.x * s + step.z * c};
        } else {
            step = RwV3d{0.0f, 0.0f, 0.0f};
        }
        m_previousAim = m_aim;
        m_aim = Add(m_aim, step);
    }
    // When Fire refuses, m_newAim keeps its value, so a walk that has not begun picks a new point
    // on the ring next time. The line of sight is not tested in these stages.
    if (!Fire()) return 0;
    StartLoopSound();
    m_newAim = 0;
    return 1;
}

int ProjectileGenerator::DirectShot() {
    m_aim = RwV3d{m_targetPoint.x, m_targetPoint.y + m_heightOffset, m_targetPoint.z};
    if (m_targetState == ePoint && m_pointRadius != 0.0f) {
        const float angle = 2.0f * kPi * RandomUnit();
        // The length is drawn evenly, so shots lie denser near the centre than at the rim. The
        // height is not scattered.
        const float length = m_pointRadius * RandomUnit();
        m_aim.x += std::cos(angle) * length;
        m_aim.z += std::sin(angle) * length;
    }
    // The line of sight is tested against the scattered point, and nothing is spawned when it is
    // blocked.
    if (!CanFire(m_aim) || !Fire()) return 0;
    StartLoopSound();
    m_newAim = 0;
    return 1;
}

// Falls back step by step: the turret's muzzle point, the turret's own position, then the
// generator's frame, so there is a position even without a turret.
RwV3d ProjectileGenerator::GetMuzzle() const {
    GameEntity* turret = Turret();
    if (!turret) return m_matrix.pos;
    RwMatrix point;
    if (m_turretMuzzleMode == eAttachPoint && ModelPoint(turret, kMuzzleTag, &point)) return point.pos;
    const RwMatrix* world = WorldMatrix(turret);
    return world ? world->pos : m_matrix.pos;
}

// The gunner gets the credit before the turret and the turret before the parent. With none of them
// the shot has no shooter, and the projectile takes its team from the flags.
GameEntity* ProjectileGenerator::Shooter() const {
    if (GameEntity* g = Gunner()) return g;
    if (GameEntity* t = Turret()) return t;
    return Parent();
}

void ProjectileGenerator::AddSpread(RwMatrix* m) const {
    // The aimed stages miss through their walk, so only the direct stage gets an angular error as
    // well.
    if (m_stage != 3) return;
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return;
    const float factor = SpreadFactor();
    const RwV3d up{0.0f, 1.0f, 0.0f}, right{1.0f, 0.0f, 0.0f};
    // Angles are in degrees. Combining before the existing matrix turns the shot in its own axes,
    // whichever way it points.
    RwMatrixRotate(m, &up, RandomSigned(t->m_spreadYaw * factor), rwCOMBINEPRECONCAT);
    RwMatrixRotate(m, &right, RandomSigned(t->m_spreadPitch * factor), rwCOMBINEPRECONCAT);
}

// --- Firing ---

int DirectFireGenerator::CanFire(const RwV3d& point) {
    if (!m_lineOfSightCheck) return 1;
    GameEntity* target = Target();
    ProjectileGeneratorTrigger* t = Trigger();
    // A point or a path has no entity to look for, so the check lets the shot through.
    if (!target || !t) return 1;
    return LineOfSightRayTest(&t->Position(), &point, nullptr, target);
}

int DirectFireGenerator::Fire() {
    ProjectileGeneratorTrigger* t = Trigger();
    // TurretPlacement clears m_active while the turret is still turning, which holds fire until it
    // faces the target.
    if (!t || m_hitPause != 0.0f || !m_active) return 0;
    if (!PointInViewCone(&m_aim, &m_matrix, t->m_coneHorizontal, t->m_coneVertical)) return 0;
    const RwV3d muzzle = GetMuzzle();
    const RwV3d dir = Sub(m_aim, muzzle);
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwV3d unit = dir;
    Normalise(&unit);
    MatrixLookAlong(&m, &unit);
    AddSpread(&m);
    m.pos = muzzle;
    // Taken from the matrix after the spread was added, so the shell flies the way its model
    // points.
    const RwV3d velocity = Scale(m.at, t->m_muzzleSpeed);
    const auto flags = kShotClassDirect | static_cast<std::uint32_t>(t->m_side & kShotSideMask);
    ProjectileManager::Spawn(flags, Shooter(), &m, &velocity, m_userValue, ShotParams(), &t->m_tracerStyle);
    if (t->m_effectsEnabled) StartMuzzleEffects(m);
    PostToTrigger("ProjectileGeneratorFire", nullptr, 0);
    return 1;
}

// Finds the slope s of the launch from k s² + 2 s + k - 2H/D = 0 with k = gD/v². For g -10, v 20,
// D 20 and H 0, k is -0.5 and disc 3, which gives slopes of about 0.268 and 3.732, or 15 and 75
// degrees.
bool ProjectileGenerator::SolveArc(const RwV3d& from, const RwV3d& to, float v, float g, int highArc,
                                   RwV3d* direction) {
    if (!(v > 0.0f) || !std::isfinite(v)) return false;
    RwV3d h{to.x - from.x, 0.0f, to.z - from.z};
    const float D = std::sqrt(h.x * h.x + h.z * h.z);
    const float H = to.y - from.y;
    // Handled before the divisions by D and k below, either of which could be by zero here.
    if (!(g < 0.0f) || D == 0.0f) {
        *direction = RwV3d{0.0f, 1.0f, 0.0f};
        return true;
    }
    h = Scale(h, 1.0f / D);
    const float k = g * D / (v * v);
    const float disc = 4.0f - 4.0f * k * (k - 2.0f * H / D);
    // The point is out of reach at this speed, and Fire gives up the shot. With the numbers above
    // but D 50, k is -1.25 and disc -2.25.
    if (!(disc >= 0.0f)) return false;
    const float l = std::sqrt(disc);
    const float a = (-2.0f + l) / (2.0f * k), b = (-2.0f - l) / (2.0f * k);
    // The steeper of the two slopes is the high arc, the flatter one the low.
    const float s = highArc ? std::max(a, b) : std::min(a, b);
    RwV3d d{h.x, s, h.z};
    if (!Normalise(&d)) return false;
    *direction = d;
    return true;
}

// Leaves m_active alone, since TurretPlacement manages that flag for direct fire.
int ArcFireGenerator::Fire() {
    ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return 0;
    if (!PointInViewCone(&m_aim, &m_matrix, t->m_coneHorizontal, t->m_coneVertical)) return 0;
    const RwV3d muzzle = GetMuzzle();
    const float v = t->m_muzzleSpeed;
    RwV3d dir;
    if (!SolveArc(muzzle, m_aim, v, m_params.gravity, t->m_highArc, &dir)) return 0;
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    MatrixLookAlong(&m, &dir);

    const float dx = m_aim.x - muzzle.x, dz = m_aim.z - muzzle.z;
    const float D = std::sqrt(dx * dx + dz * dz), H = m_aim.y - muzzle.y;
    const float horizontalSpeed = v * std::sqrt(dir.x * dir.x + dir.z * dir.z);
    const float verticalSpeed = v * std::fabs(dir.y);
    // A speed component of zero adds nothing to the flight.
    float flight = 0.0f;
    // An estimate made of two parts: 300 across at a speed of 10 and 20 in height at 5 give 30 + 4
    // = 34.
    if (horizontalSpeed > 0.0f) flight += D / horizontalSpeed;
    if (verticalSpeed > 0.0f) flight += std::fabs(H) / verticalSpeed;
    m_params.whistleDistance = t->m_whistleDistance;
    m_params.target = m_aim;
    m_params.flightTime = flight;
    // A flight of 200 gives a delay of 20; one shorter than the lead gives a negative delay.
    m_params.whistleDelay = flight - kWhistleLead;

    // Added after the flight values were worked out, so target and flight time describe the
    // intended shot and not the scattered one.
    AddSpread(&m);
    m.pos = muzzle;
    const RwV3d velocity = Scale(m.at, v);
    const auto flags = kShotClassArc | static_cast<std::uint32_t>(t->m_side & kShotSideMask);
    ProjectileManager::Spawn(flags, Shooter(), &m, &velocity, m_userValue, &m_params, &t->m_tracerStyle);
    if (t->m_effectsEnabled) StartMuzzleEffects(m);
    PostToTrigger("ProjectileGeneratorFire", nullptr, 0);
    return 1;
}

void ProjectileGenerator::StartMuzzleEffects(const RwMatrix& at) {
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return;
    for (int slot = 0; slot < kEffects; ++slot) {
        const std::uint32_t particle = t->EffectParticle(slot);
        if (particle == 0) continue;
        // The first slot has no switch of its own, so the switches are offset by one against the
        // slots.
        if (slot > 0 && !t->m_effectEnabled[slot - 1]) continue;
        ParticleHandle& h = m_effects[slot];
        // A following effect that is still live is not started a second time, so rapid fire does
        // not pile them up at the muzzle.
        if (h.system && (h.system->flags & kParticleLive)) continue;
        ParticleSystem* system = SpawnParticleSystem(particle, &at, 0, 1, 0, 0);
        // An effect that does not follow runs out by itself and is not remembered.
        if (!system || !t->m_effectFollow[slot]) continue;
        ParticleHandle::Set(&h, system);
        // The handle is stored in place of a pointer, because the effect can outlast the
        // generator.
        system->callbackWord = m_handle;
        system->updateCallback = FollowMuzzle;
    }
}

void ProjectileGenerator::PostToTrigger(const char* name, const std::uint32_t* args, int count) {
    ::Trigger* t = m_trigger.Get();
    AIObject* target = t ? t->GetAIObject() : nullptr;
    const EntityServices& s = GetEntityServices();
    // Without a script object or a message service the message is dropped, and firing goes on
    // regardless.
    if (target && s.postMessage) s.postMessage(name, target, args, count);
}

// --- Sounds ---

void ProjectileGenerator::StartLoopSound() {
    // One loop runs for a whole burst; later shots of the burst find it playing and leave it
    // alone.
    if (m_loopVoice) return;
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return;
    LevelSound& sound = GetLevelSound();
    // The trigger's own alias comes first, and its sound choice matters only when that is empty.
    // An unlisted choice leaves the generator without a loop.
    GodID alias = t->m_loopAlias;
    if (alias.IsNone()) {
        switch (t->m_loopSoundChoice) {
            case 0: alias = sound.Globals().aliases[kGlobalLoopAlias0]; break;
            case 1: alias = sound.Globals().aliases[kGlobalLoopAlias1]; break;
            case 2: alias = kFixedLoopAlias; break;
            default: break;
        }
    }
    if (alias.IsNone()) return;
    const RwV3d muzzle = GetMuzzle();
    const std::uintptr_t voice = sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, nullptr, kLoopNoise, &muzzle, 0, 0);
    // A stream's mark is no voice to stop later.
    m_loopVoice = static_cast<std::intptr_t>(voice) == -1 ? 0 : voice;
}

void ProjectileGenerator::StopLoopSound() {
    // The closing sound belongs to a running loop, so repeated calls, or a stop before any shot,
    // stay silent.
    if (!m_loopVoice) return;
    LevelSound& sound = GetLevelSound();
    sound.StopVoice(m_loopVoice);
    const ProjectileGeneratorTrigger* t = Trigger();
    const RwV3d muzzle = GetMuzzle();
    if (t) {
        // A closing alias set on the trigger rules out the global one even when the trigger's
        // closing sound is switched off.
        if (t->m_endAlias.first != 0 && t->m_endAlias.second != 0) {
            if (t->m_endSoundEnabled)
                sound.PlaySoundAlias(sound.GlobalVoiceManager(), t->m_endAlias, nullptr, kLoopNoise, &muzzle, 0, 0);
        } else if (sound.Globals().generatorEndOfFire != 0 && !sound.Globals().aliases[kGlobalEndAlias].IsNone()) {
            sound.PlaySoundAlias(sound.GlobalVoiceManager(), sound.Globals().aliases[kGlobalEndAlias], nullptr,
                                 kLoopNoise, &muzzle, 0, 0);
        }
    }
    // The hearing entries are found by the voice, so they have to go before the voice is
    // forgotten.
    AIHearing::RemoveLongSoundsOf(reinterpret_cast<const AUDIO::Voice*>(m_loopVoice));
    m_loopVoice = 0;
}

// --- Turret and gunner ---

void ProjectileGenerator::TurretPlacement(GameEntity* turret) {
    // The callback may still arrive from an entity that is no longer this generator's turret.
    if (!turret || turret != Turret()) return;
    const ProjectileGeneratorTrigger* t = Trigger();
    if (!t) return;
    RwMatrix m = m_matrix;
    RwMatrix pivot;
    if (m_turretAimMode == eAttachPoint && ModelPoint(turret, kAimTag, &pivot)) {
        // Shifts the turret so that its aim point, and not its origin, lands on the generator's
        // position: with the point 2 above the origin, the turret is set 2 lower.
        if (const RwV3d* at = turret->GetLocalPosition()) m.pos = Sub(m.pos, Sub(pivot.pos, *at));
    }
    if (!IsArcFire()) {
        GameEntity* target = Target();
        const RwV3d* world = target ? target->GetWorldPosition() : nullptr;
        const RwV3d point = world ? *world : m_aim;
        auto turn = [&](const RwV3d& toward) {
            // Covers a fixed share of the remaining gap in each call: a rate of 1 faces the target
            // at once, while 0.1 closes a tenth and slows down as it gets near.
            RwV3d aim = Add(m_turretAim, Scale(Sub(toward, m_turretAim), m_turnRate));
            // When the blend cancels out there is no direction left, so the wanted one is taken
            // directly.
            if (!Normalise(&aim)) aim = toward;
            m_turretAim = aim;
            turret->SetFacing(&m_turretAim);
        };
        if (PointInViewCone(&point, &m, t->m_coneHorizontal, t->m_coneVertical)) {
            RwV3d d = Sub(point, m.pos);
            if (Normalise(&d) && Dot(d, m_turretAim) > kOnTurretAim) {
                m_active = 1;
            } else {
                m_active = 0;
                turn(d);
            }
            // Started afresh while the target is in the cone. Once it leaves, the turret waits
            // this long before it turns back to the generator's forward direction.
            m_turretSettle = m_turretSettleTime;
        } else {
            m_active = 0;
            if (m_turretSettle <= 0.0f) turn(m.at);
        }
        // Read back from the frame, so the next step starts from the facing that the turret really
        // took.
        if (const RwMatrix* frame = turret->GetRootFrame() ? RwFrameGetMatrix(turret->GetRootFrame()) : nullptr)
            m_turretAim = frame->at;
    } else {
        // For arc fire the turret keeps to the generator's own direction and does not track the
        // target.
        turret->SetFacing(&m.at);
    }
    turret->SetPosition(&m.pos);
}

void ProjectileGenerator::GunnerPlacement(GameEntity* gunner) {
    GameEntity* turret = Turret();
    if (!gunner || !turret || gunner != Gunner()) return;
    RwMatrix m;
    // Without an operator point the gunner is placed by the turret's world matrix. If the turret
    // has no frame either, he stays where he is.
    if (!(m_turretGunnerMode == eAttachPoint && ModelPoint(turret, kGunnerTag, &m))) {
        const RwMatrix* world = WorldMatrix(turret);
        if (!world) return;
        m = *world;
    }
    gunner->SetPosition(&m.pos);
    gunner->SetFacing(&m.at);
}
