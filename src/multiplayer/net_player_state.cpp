/*
 * Replicates each player's position, aim, weapon and flags between consoles. A record with a
 * source is the sending side: update() samples the source and marks the record dirty on a change
 * or when the heartbeat is due, and pack() writes it. Without a source it is the receiving side:
 * unpack() fills a holding area, onReceived() takes that over, and update() eases the shown values
 * towards it for the puppet and the spectator. The shown values are thus kept apart from the
 * received ones.
 */
#include "multiplayer/net_player_state.h"

#include "core/bit_stream.h"
#include "framework/level_sections.h"
#include "multiplayer/net_state_source.h"
#include "tnet/game_message_table.h"
#include "tnet/net_messenger.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"

#include <cmath>

namespace {

cNetPlayerState g_states[kNetMaxPlayers];
// The local avatar's height at the previous sample.
float g_previousHeight = 0;

std::int32_t NetNow() { return static_cast<std::int32_t>(GetNetTimeMs()); }

bool Moving(const RwV3d& v) {
    auto still = [](float c) { return c > -0.01f && c < 0.01f; };
    return !(still(v.x) && still(v.y) && still(v.z));
}

bool FiniteVector(const RwV3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What a puppet can be shown at: a place inside the level's bounding box,
// moving no faster than across the box in a second, pitched less than a
// turn. A state beyond them (however finite) would smooth into values no
// float holds.
bool ShowableState(const RwV3d& position, const RwV3d& velocity, float heading, float pitch) {
    if (!FiniteVector(position) || !FiniteVector(velocity) || !std::isfinite(heading) || !std::isfinite(pitch))
        return false;
    const LevelLightInfo& level = GetLevelLightInfo();
    const float at[3] = {position.x, position.y, position.z};
    const float speed[3] = {velocity.x, velocity.y, velocity.z};
    for (int i = 0; i < 3; ++i) {
        const float extent = level.boxMax[i] - level.boxMin[i];
        // Both tests are negated so that a comparison with NaN refuses the state. The speed limit
        // is per axis: a box 100 wide in x allows at most 100 a second along x.
        if (!(at[i] >= level.boxMin[i] && at[i] <= level.boxMax[i]) || !(std::fabs(speed[i]) <= extent)) return false;
    }
    return std::fabs(pitch) <= 360.0f;
}

void WriteVector(cBitStream& s, const RwV3d& v) {
    s.WriteFloat(v.x);
    s.WriteFloat(v.y);
    s.WriteFloat(v.z);
}

RwV3d ReadVector(cBitStream& s) {
    RwV3d v;
    v.x = s.ReadFloat();
    v.y = s.ReadFloat();
    v.z = s.ReadFloat();
    return v;
}

// Linear between two key frames: the from value up to its time, the to
// value from its time on.
float KeyFrame(float from, float fromTime, float to, float toTime, float t) {
    // These two returns also keep the division below from a zero span when both times are equal.
    // Halfway between 10 at 1.0 s and 20 at 2.0 s the result is 15.
    if (t <= fromTime) return from;
    if (t >= toTime) return to;
    return from + (to - from) * (t - fromTime) / (toTime - fromTime);
}

}  // namespace

// Order and widths must match unpack() exactly, since the stream carries no field names. The seven
// flag bits are firing in bit 0 and the six queries of sampleAndTest() in bits 1 to 6.
void cNetPlayerStateMessage::pack(cBitStream& s) {
    const cNetPlayerState& r = m_owner;
    WriteVector(s, r.position);
    WriteVector(s, r.velocity);
    s.WriteFloat(r.heading);
    s.WriteFloat(r.pitch);
    s.WriteBits(static_cast<std::uint32_t>(r.stanceCode), 8);
    s.WriteBits(static_cast<std::uint32_t>(r.weapon), 8);
    s.WriteBits(static_cast<std::uint32_t>(r.flags), 7);
    for (std::uint16_t section : r.sections) s.WriteBits(section, 5);
}

// The values go to m_in and not to the record's own fields, which take them over only in
// onReceived().
void cNetPlayerStateMessage::unpack(cBitStream& s) {
    auto& in = m_owner.m_in;
    in.position = ReadVector(s);
    in.velocity = ReadVector(s);
    in.heading = s.ReadFloat();
    in.pitch = s.ReadFloat();
    in.stanceCode = static_cast<int>(s.ReadBits(8));
    in.weapon = static_cast<int>(s.ReadBits(8));
    in.flags = static_cast<int>(s.ReadBits(7));
    for (std::uint16_t& section : in.sections) section = static_cast<std::uint16_t>(s.ReadBits(5));
    ok = ShowableState(in.position, in.velocity, in.heading, in.pitch);
}

cNetPlayerState::cNetPlayerState() {
    interval = kNetStateSendIntervalMs;
    target = eTargetOthers;
    mode = eModeUnguaranteed;
    dirty = 0;
    reset();
}

// Turns an angle into -180 to 180, leaving both ends as they are. 270 gives fmod(450, 360) = 90
// and so -90; for -270 the remainder is -90, which the added turn makes 270 and so 90.
float cNetPlayerState::NormaliseHeading(float degrees) {
    if (degrees >= -180.0f && degrees <= 180.0f) return degrees;
    float r = std::fmod(degrees + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

void cNetPlayerState::attachAvatar(cNetStateSource* avatar) {
    source = avatar;
    if (source) source->setPlayerIndex(playerIndex);
}

void cNetPlayerState::detachAvatar() {
    if (source) source->setPlayerIndex(-1);
    source = nullptr;
}

void cNetPlayerState::attachSoldier(cNetStateSink* puppet) {
    sink = puppet;
    if (sink) sink->setPlayerIndex(playerIndex);
    // Forgets the state shown before, so the new puppet gets nothing applied until a fresh message
    // arrives.
    reset();
}

void cNetPlayerState::detachSoldier() {
    if (sink) sink->setPlayerIndex(-1);
    sink = nullptr;
}

void cNetPlayerState::detachSpectator() {
    spectator = nullptr;
    if (sink) sink->showPuppet();
}

void cNetPlayerState::reset() {
    hasData = false;
    position = velocity = RwV3d{};
    heading = pitch = 0;
    stanceCode = weapon = flags = 0;
    shownPosition = shownVelocity = RwV3d{};
    shownPitch = shownHeading = 0;
    // State 2 means that no path is being followed, 0 that one is.
    smoothState = 2;
    lastSmoothTime = lastReceiveTime = NetNow();
    updateCount = 0;
    averageInterval = kNetStateInitialInterval;
}

void cNetPlayerState::onReceived() {
    // Take what unpack read.
    position = m_in.position;
    velocity = m_in.velocity;
    heading = m_in.heading;
    pitch = m_in.pitch;
    stanceCode = m_in.stanceCode;
    weapon = m_in.weapon;
    const bool firedBefore = (flags & 1) != 0;
    // A firing bit already set is kept even if the new message lacks it, so a shot that came and
    // went between two updates still reaches the puppet once. update() drops the bit after showing
    // it.
    flags = m_in.flags | (flags & 1);
    if (firedBefore && !(m_in.flags & 1)) pendingEventClear = true;
    for (int i = 0; i < 4; ++i) sections[i] = m_in.sections[i];

    // The first state is taken as it is; otherwise the puppet would glide in from the origin.
    if (!hasData) {
        shownPosition = position;
        shownHeading = NormaliseHeading(heading);
    }
    hasData = true;
    const std::int32_t now = NetNow();
    const std::uint32_t n = updateCount;
    const float dt = static_cast<float>(now - lastReceiveTime) * 0.001f;
    // A running mean of the gap between messages, in seconds. The first message has no predecessor
    // and leaves the initial value; with n = 1, a mean of 0.1 and a gap of 0.2 give 0.15. Past 32
    // updates each new gap weighs 1/32, so the mean keeps following the connection.
    if (n > 32)
        averageInterval = (dt + 31.0f * averageInterval) / 32.0f;
    else if (n > 0)
        averageInterval = (dt + static_cast<float>(n) * averageInterval) / static_cast<float>(n + 1);
    // Makes the next smooth() lay a new path towards the state just taken.
    smoothState = 2;
    ++updateCount;
    lastReceiveTime = now;
}

void cNetPlayerState::sampleAndTest(std::int32_t now) {
    source->sample(now);
    const RwV3d& at = source->getPosition();
    const float drop = g_previousHeight - at.y;
    g_previousHeight = at.y;
    // The firing bit outlasts the shot: on the sending side it falls here, on a sample no more
    // than 50 ms after a send.
    if (pendingEventClear && lastSent >= now - 50) {
        pendingEventClear = false;
        flags &= ~1;
    }
    const bool queries[6] = {source->getWeaponPosture(), source->isWeaponEmpty(), source->isGrenadeInHand(),
                             source->isInState1(),       source->isOnLadder(),    source->isReloading()};
    const float sourceHeading = source->getHeading();
    bool changed = std::fabs(drop) > 0.02f || Moving(source->getVelocity()) ||
                   std::fabs(sourceHeading - heading) > 0.1f || source->getStanceCode() != stanceCode ||
                   source->getWeapon() != weapon || source->getPitch() != pitch ||
                   ((flags & 1) != 0) != source->isFiring();
    // Query b lives in flag bit b + 1, so a grenade in hand, query 2, is the value 8.
    for (int b = 0; b < 6 && !changed; ++b) changed = ((flags >> (b + 1)) & 1) != (queries[b] ? 1 : 0);
    if (changed) {
        position = at;
        velocity = source->getVelocity();
        heading = sourceHeading;
        pitch = source->getPitch();
        stanceCode = source->getStanceCode();
        weapon = source->getWeapon();
        const bool firing = source->isFiring();
        // The end of firing is only noted here and the bit stays set. While it does, it differs
        // from the source, so each sample marks the record dirty again.
        if ((flags & 1) && !firing) pendingEventClear = true;
        if (firing) flags |= 1;
        for (int b = 0; b < 6; ++b) {
            if (queries[b])
                flags |= 1 << (b + 1);
            else
                flags &= ~(1 << (b + 1));
        }
        dirty = 1;
        lastDirtyTime = now;
    } else if (lastDirtyTime + kNetStateHeartbeatMs < now) {
        // An idle player is still sent once the heartbeat has passed.
        dirty = 1;
        lastDirtyTime = now;
    }
    for (int i = 0; i < 4; ++i) {
        const int id = GetSectionSlot(i).sectionId;
        // Held to 0..kNetSectionMax because the field is sent in five bits; an empty slot's
        // negative id becomes 0. Sections do not mark the record dirty and travel with the next
        // send.
        sections[i] = static_cast<std::uint16_t>(id < 0 ? 0 : id > kNetSectionMax ? kNetSectionMax : id);
    }
    shownPosition = position;
    shownVelocity = velocity;
    shownPitch = pitch;
    shownHeading = NormaliseHeading(heading);
}

void cNetPlayerState::smooth(std::int32_t now) {
    const auto I = static_cast<std::int32_t>(averageInterval * 1000.0f);
    const std::int32_t T = lastReceiveTime + static_cast<std::int32_t>(averageInterval * 1000.0f * 1.5f);
    const std::int32_t E = T + I;
    if (now > E) {
        // A whole interval past the expected update: the puppet stands,
        // also when it was already holding since T.
        shownVelocity = RwV3d{};
        smoothState = 2;
        lastSmoothTime = now;
        return;
    }
    if (now > T) {
        // Between T and E the path is used up and the last shown values are held, velocity
        // included.
        smoothState = 2;
    } else if (smoothState != 0) {
        smoothState = 0;
        const float from = static_cast<float>(lastSmoothTime) * 0.001f;
        const float to = static_cast<float>(T) * 0.001f;
        // The path starts from what is shown now and not from the last received state, so a new
        // message causes no jump.
        path.Setup(shownPosition, shownVelocity, position, velocity, from, to);
        // Turns the short way round: from 170 to -170 the difference -340 becomes 20 and aim is
        // 190. The blended heading is normalised again when shown, so 185 appears as -175.
        float aim = shownHeading + NormaliseHeading(NormaliseHeading(heading) - shownHeading);
        if (std::fabs(aim - shownHeading) > 180.0f) aim += aim > 0 ? -360.0f : 360.0f;
        headingFrom = shownHeading;
        headingFromTime = from;
        headingTo = aim;
        headingToTime = to;
        pitchFrom = shownPitch;
        pitchFromTime = from;
        pitchTo = pitch;
        pitchToTime = to;
    }
    if (smoothState != 2) {
        const float t = static_cast<float>(now) * 0.001f;
        shownPosition = path.Position(t);
        shownVelocity = path.Velocity(t);
        shownHeading = NormaliseHeading(KeyFrame(headingFrom, headingFromTime, headingTo, headingToTime, t));
        shownPitch = KeyFrame(pitchFrom, pitchFromTime, pitchTo, pitchToTime, t);
    }
    lastSmoothTime = now;
}

void cNetPlayerState::update(std::int32_t now) {
    if (source) {
        sampleAndTest(now);
        return;
    }
    if (hasData) {
        smooth(now);
        if (sink)
            sink->applyState(shownPosition, shownHeading, shownVelocity, shownPitch, stanceCode, weapon, flags,
                             sections);
        if (spectator) {
            spectator->applyState(shownPosition, shownHeading, shownVelocity, shownPitch, stanceCode, weapon, flags,
                                  sections);
            spectator->setWeaponReady(1);
        }
    }
    // Cleared only after the state was applied, so the puppet sees the firing bit in this update
    // at least.
    if (pendingEventClear) {
        pendingEventClear = false;
        flags &= ~1;
    }
}

// An index that is no player's gives record 0 and not a failure, so a caller who must tell the two
// apart has to check the index first.
cNetPlayerState& GetNetPlayerState(int player) { return g_states[IsPlayerIndex(player) ? player : 0]; }

void RegisterNetPlayerStates(cNetMessenger& messenger) {
    cNetReplicatedRecord* records[kNetMaxPlayers];
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        // Slot i holds the record that GetNetPlayerState(i) returns, so both lookups reach the
        // same object.
        records[i] = &g_states[i];
        messenger.addReplicatedRecord(&g_states[i]);
    }
    SetPlayerStateRecords(records);
}
