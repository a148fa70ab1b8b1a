/*
 * Turns a watched player's replicated state into a first-person view. applyState stores the view
 * matrix, pitch, posture and weapon flags; PreUpdate copies the matrix to the root frame, Update
 * acts on posture and firing, and PostUpdate refreshes the eye height and places the camera.
 * setViewTransform sets the view directly instead, with no player's state behind it.
 */
#include "multiplayer/avatars/net_watching_avatar.h"

#include "actors/player/weapons/player_weapon.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// File scope: the host size of the class, checked against its pool at start-up.
const EntityClassSizeRegistrar g_size("cNetSpectator", PlayerEntity::kConsoleSize, sizeof(cNetSpectator));

constexpr float kDegrees = 3.14159265358979f / 180.0f;

}  // namespace

cNetSpectator* cNetSpectator::Create(PlayerTrigger* trigger) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    auto* spectator = new (memory) cNetSpectator(trigger);
    // The constructor reports failure through this state, so a half-made entity is destroyed here
    // and the caller gets null.
    if (spectator->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(spectator, 0);
        return nullptr;
    }
    return spectator;
}

cNetSpectator::cNetSpectator(PlayerTrigger* trigger) : PlayerEntity(trigger) { RwMatrixSetIdentity(&m_viewTransform); }

cNetSpectator::~cNetSpectator() { GetNetGameSession().forgetAvatar(this); }

int cNetSpectator::PostureOfStanceCode(int stanceCode) {
    if (stanceCode == 0) return 0;
    if (stanceCode == 8) return 2;
    return 1;
}

float cNetSpectator::SpeedRatio(float speed, float postureSpeed) {
    // Written as a negated test so that a NaN posture speed gives 0 as well, and the division
    // never sees zero.
    if (!(postureSpeed > 0.0f)) return 0.0f;
    return std::clamp(speed / postureSpeed, -1.0f, 1.0f);
}

void cNetSpectator::applyState(const RwV3d& position, float heading, const RwV3d& velocity, float pitch,
                               int stanceCode, int weapon, int flags, const std::uint16_t[4]) {
    const float h = heading * kDegrees;
    // Rotation about the y axis: heading 0 looks along +z, and heading 90 gives at (1, 0, 0) and
    // right (0, 0, -1).
    const float c = std::cos(h), s = std::sin(h);
    RwMatrixSetIdentity(&m_viewTransform);
    m_viewTransform.right = RwV3d{c, 0.0f, -s};
    m_viewTransform.at = RwV3d{s, 0.0f, c};
    // m_eyeHeight comes from the last PostUpdate, so a new posture raises or lowers the eye only
    // with a state applied after it.
    m_viewTransform.pos = RwV3d{position.x, position.y + m_eyeHeight, position.z};
    m_pitch = pitch;
    m_replicatedVelocity = velocity;
    // A weapon outside the player's types keeps the one in hand; one whose
    // bank is not there yet is asked for and shown once it is.
    if (!(flags & 8) && weapon >= 0 && weapon < kWeaponCount && weapon != m_currentWeapon) {
        if (IsWeaponStreamed(weapon))
            TakeWeaponInHand(weapon);
        else
            RequestWeaponStream(weapon);
    }
    m_targetPosture = PostureOfStanceCode(stanceCode);
    // The old values must be saved before the lines below overwrite them with the new flags.
    m_prevReloading = m_reloading;
    m_prevWeaponEmpty = m_weaponEmpty;
    m_prevGrenadeInHand = m_grenadeInHand;
    m_weaponPostureFlag = (flags >> 1) & 1;
    m_reloading = (flags >> 6) & 1;
    // Bit 6 sets both m_firing and m_reloading. With flags 64 Update therefore latches no shot,
    // while flags 1 can latch one.
    m_firing = (flags & 1) || (flags & 64) ? 1 : 0;
    m_weaponEmpty = (flags >> 2) & 1;
    m_grenadeInHand = (flags >> 3) & 1;
    if (!m_firing) m_firingLatched = 0;
}

// Takes the matrix as it is, without adding the eye height as applyState does. Stance and target
// are set together, so Update finds no posture change to start.
void cNetSpectator::setViewTransform(const RwMatrix& m) {
    m_viewTransform = m;
    m_replicatedVelocity = RwV3d{0.1f, 0.1f, 0.1f};
    m_pitch = 0.0f;
    m_stance = m_targetPosture = 0;
    m_weaponPostureFlag = m_reloading = m_weaponEmpty = 0;
    m_weaponReady = 0;
}

void cNetSpectator::Die() {
    m_health = 0.0f;
    m_state = eDead;
}

void cNetSpectator::PreUpdate(float) {
    if (RwFrame* frame = GetRootFrame()) {
        *RwFrameGetMatrix(frame) = m_viewTransform;
        // RenderWare must be told that the frame's matrix was written directly, or the objects
        // attached to it keep their old place.
        RwFrameUpdateObjects(frame);
    }
}

void cNetSpectator::UpdateViewBob() {
    PlayerTrigger* t = Trigger();
    const int posture = std::clamp(static_cast<int>(m_stance), 0, 2);
    const float forwardSpeed = t ? t->m_forwardSpeed[posture] : 0.0f;
    const float sideSpeed = t ? t->m_strafeSpeed[posture] : 0.0f;
    const float f = SpeedRatio(m_replicatedVelocity.z, forwardSpeed);
    const float side = SpeedRatio(std::fabs(m_replicatedVelocity.x), sideSpeed);
    // The larger ratio wins: half the forward speed with 0.8 of the side speed gives 0.8. Both
    // directions of each axis count alike.
    m_bobBlend = std::max(std::fabs(f), side);
}

void cNetSpectator::Update(float dt) {
    // Catches health that ran out by a way other than Die().
    if (m_health <= 0.0f && m_state != eDead) m_state = eDead;
    PlayerWeapon* weapon = CurrentWeapon();
    if (weapon) {
        weapon->AdvanceClock(dt);
        if (m_state != eDead && m_weaponReady && m_firing && !m_reloading) {
            // The shown weapon never runs dry.
            weapon->rounds = std::max(weapon->rounds, 1);
            m_firingLatched = 1;
        }
    }
    // While a stance change is running the new target waits; the test repeats each update, so it
    // is taken up afterwards.
    if (m_targetPosture != m_stance && !m_stanceChanging) SetStance(m_targetPosture);
    UpdateViewBob();
}

void cNetSpectator::PostUpdate(float) {
    PlayerTrigger* t = Trigger();
    // The clamp keeps the index within the three posture heights; the next applyState uses the
    // result.
    if (t) m_eyeHeight = t->m_eyeHeights[std::clamp(static_cast<int>(m_stance), 0, 2)];
    PlaceEyeCamera();
}
