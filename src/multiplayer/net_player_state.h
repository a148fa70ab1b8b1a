#pragma once
// The 16 player-state records, one per player slot. The local player's
// record samples the local avatar every frame and marks itself for sending
// when the state changed enough (or every 500 ms); the others take the
// received states and move what they show smoothly towards them, about one
// and a half update intervals behind the newest.

#include "core/motion_path.h"
#include "multiplayer/net_game_messages.h"
#include "tnet/net_replicated_record.h"

#include <cstdint>

class cNetMessenger;
class cNetStateSink;
class cNetStateSource;
class cNetPlayerState;

// Message id 0: the record's fields, 299 bits behind the id.
class cNetPlayerStateMessage final : public cNetGameMessage<0> {
public:
    explicit cNetPlayerStateMessage(cNetPlayerState& owner) : m_owner(owner) {}
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;

private:
    cNetPlayerState& m_owner;
};

constexpr std::int32_t kNetStateSendIntervalMs = 200;
constexpr std::int32_t kNetStateHeartbeatMs = 500;
constexpr float kNetStateInitialInterval = 0.5f;
constexpr int kNetSectionMax = 31;

class cNetPlayerState final : public cNetReplicatedRecord {
public:
    cNetPlayerState();
    cNetMessage* message(int) override { return &m_message; }
    void onReceived() override;

    void setPlayerIndex(int index) { playerIndex = index; }
    void attachAvatar(cNetStateSource* source);
    void detachAvatar();
    void attachSoldier(cNetStateSink* sink);
    void detachSoldier();
    void attachSpectator(cNetStateSink* watcher) { spectator = watcher; }
    void detachSpectator();
    void reset();
    void update(std::int32_t now);

    // Headings into [-180, 180] degrees.
    static float NormaliseHeading(float degrees);

    bool hasData = false;
    RwV3d position{};
    RwV3d velocity{};
    float heading = 0;
    float pitch = 0;
    int stanceCode = 0;
    int weapon = 0;
    int flags = 0;
    std::uint16_t sections[4] = {};
    std::int32_t lastReceiveTime = 0;
    float averageInterval = kNetStateInitialInterval;
    std::uint32_t updateCount = 0;
    std::int32_t lastDirtyTime = 0;
    int playerIndex = -1;
    cMotionPath path;
    int smoothState = 2;
    RwV3d shownPosition{};
    RwV3d shownVelocity{};
    float shownPitch = 0;
    float shownHeading = 0;
    std::int32_t lastSmoothTime = 0;
    float headingFrom = 0, headingFromTime = 0, headingTo = 0, headingToTime = 0;
    float pitchFrom = 0, pitchFromTime = 0, pitchTo = 0, pitchToTime = 0;
    cNetStateSource* source = nullptr;
    cNetStateSink* sink = nullptr;
    cNetStateSink* spectator = nullptr;
    int outOfRound = 0;
    bool pendingEventClear = false;

private:
    friend class cNetPlayerStateMessage;
    void sampleAndTest(std::int32_t now);
    void smooth(std::int32_t now);

    cNetPlayerStateMessage m_message{*this};
    // What unpack read, taken by onReceived only when it was in range.
    struct sReceived {
        RwV3d position, velocity;
        float heading, pitch;
        int stanceCode, weapon, flags;
        std::uint16_t sections[4];
    } m_in{};
};

cNetPlayerState& GetNetPlayerState(int player);
// Registers the 16 records with the messenger, in slot order, and makes
// them the records that received player states update.
void RegisterNetPlayerStates(cNetMessenger& messenger);
