/*
 * Makes a pickup through an installed hook and, after it is taken, times its replacement.
 * OnPickedUp starts the wait and links the running tick; HandleEvents advances the timer on each
 * tick and calls CreateEntity once the wait is over and the player's distance passes the test.
 * m_respawnPending says that a replacement is due, while m_tickLinked tracks the event link, and
 * the two can differ.
 */
#include "levelobjects/spawning/pickup_trigger.h"

#include "framework/attribute_packet.h"
#include "framework/game_clock.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

namespace {

// A hook table the game installs once at start-up.
PickupTriggerServices g_services;

constexpr const char* kRunningTick = "iMsgRunningTick";
constexpr std::uint16_t kPriority = 0x8000;

}  // namespace

void SetPickupTriggerServices(const PickupTriggerServices& services) { g_services = services; }
const PickupTriggerServices& GetPickupTriggerServices() { return g_services; }

PickupTrigger::PickupTrigger() { m_tick.Register(kRunningTick, nullptr); }

PickupTrigger::~PickupTrigger() {
    m_respawnPending = 0;
    LinkTick(false);
    m_tick.Unregister();
}

void PickupTrigger::LinkTick(bool on) {
    // Asking for the present state does nothing, so callers need not check. A link that fails
    // leaves the flag false, and a later call tries again.
    if (on == m_tickLinked) return;
    if (on) {
        m_tickLinked = Link(m_tick, nullptr, kPriority) == 1;
    } else {
        UnlinkAll(m_tick);
        m_tickLinked = false;
    }
}

void PickupTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        const std::int32_t value = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
            case 0: m_pickupType = value; break;
            case 1: m_amount = value; break;
            case 2: m_dropped = value; break;
            // The whole number is scaled by 60 to match the timer: 30 is stored as 1800.
            case 3: m_respawnTime = static_cast<float>(value) * 60.0f; break;
            // Both counts start equal; m_spawnsLeft is used up by creations, and m_spawnLimit is
            // kept to refill it on a restart.
            case 4: m_spawnsLeft = m_spawnLimit = value; break;
            case 5:
                if (value) SetFlag(eFlagMayEvict, true);
                break;
            case 6:
                if (!value) SetFlag(eFlagEvictable, true);
                break;
            default: break;
        }
    }
}

GameEntity* PickupTrigger::CreateEntity() {
    // With a limit of 3, three calls bring the count to 0 and the fourth returns here, before the
    // pending mark is cleared.
    if (m_spawnsLeft == 0) return nullptr;
    // A negative count means no limit and stays as it is.
    if (m_spawnsLeft > 0) --m_spawnsLeft;
    m_respawnPending = 0;
    return g_services.createPickup ? g_services.createPickup(this) : nullptr;
}

void PickupTrigger::OnPickedUp() {
    // A time of zero or less means no replacement, and a wait already running is not started over.
    if (m_respawnTime <= 0.0f || m_respawnPending) return;
    m_respawnPending = 1;
    m_respawnTimer = 0.0f;
    LinkTick(true);
}

void PickupTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_tick.Is(message)) {
        // CreateEntity can clear the mark when called from elsewhere and does not unlink the tick,
        // so ticks may still arrive with nothing due.
        if (!m_respawnPending) return;
        GameEntity* player = LevelGlobalGet(0);
        const RwV3d* at = player ? player->GetLocalPosition() : nullptr;
        // Without a local player (or one not placed yet) the countdown waits.
        if (!at) return;
        m_respawnTimer += FrameTime;
        // The timer must exceed the wait, not just reach it: at exactly 1800 of 1800 it waits for
        // another tick.
        if (m_respawnTimer <= m_respawnTime) return;
        const RwV3d& here = Position();
        const float dx = at->x - here.x, dy = at->y - here.y, dz = at->z - here.z;
        // Squared lengths are compared, which spares the square root. When the test fails the
        // whole wait starts again, so the distance is tested once per wait, not on each tick.
        if (dx * dx + dy * dy + dz * dz < kReplaceDistanceSquared) {
            // A trigger with no creations left keeps the replacement
            // pending (and so starts no new countdown).
            CreateEntity();
            LinkTick(false);
        } else {
            m_respawnTimer = 0.0f;
        }
    } else if (IsRestartBegin(message)) {
        m_spawnsLeft = m_spawnLimit;
    }
}
