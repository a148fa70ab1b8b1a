#pragma once
// The header of a record the game registers with the messenger, which
// sends its message whenever the game marks it changed. The game chooses
// interval, target and mode.

#include <cstdint>

class cNetMessage;

enum eReplicatedTarget : std::int32_t { eTargetOthers = 0, eTargetHost = 1, eTargetMask = 2 };
enum eReplicatedMode : std::int32_t { eModeUnguaranteed = 0, eModeGuaranteedInOrder = 1 };

class cNetReplicatedRecord {
public:
    virtual ~cNetReplicatedRecord() = default;
    // The record's message object (the argument is 1).
    virtual cNetMessage* message(int which) = 0;
    // After the record has read an update.
    virtual void onReceived() {}

    std::int32_t interval = 0;  // ms at least between sends
    std::int32_t dirty = 0;
    std::uint32_t mask = 0;     // players, for target 2
    std::int32_t target = eTargetOthers;
    std::int32_t mode = eModeUnguaranteed;
    std::int32_t lastSent = 0;  // ms
};
