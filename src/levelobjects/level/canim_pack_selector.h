#pragma once
// The level's animation packs: the banks its six animation bank slots hold.
// Attribute 0 names them (six ids of text records holding the bank names),
// attribute 1 the level's opening stream, primed on the first start so that
// it loads while the banks do. When the system starts, and after every
// restart, each slot loads its pack unless it holds it already; a pack the
// restart set names (the script's choice, or a checkpoint's) replaces the
// level's own.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "god/god_id.h"
#include "levelobjects/level/anim_pack_list.h"

#include <cstdint>

class CAnimPackSelector : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CAnimPackSelector";
    static constexpr std::uint32_t kConsoleSize = 0x200;
    static constexpr int kSlots = kAnimPackSlots;
    using Pack = AnimPackEntry;

    CAnimPackSelector();
    ~CAnimPackSelector() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    // The pack slot (0-5) loads after the next restart; requests its name.
    void RequestAnimPack(int slot, GodID id);
    GodID GetAnimPackId(int slot) const;
    const Pack& LevelPack(int slot) const { return m_packs[slot]; }
    GodID StreamAlias() const { return m_streamAlias; }

    // The selector of the level being loaded, none without one.
    static CAnimPackSelector* Current();

private:
    void PrimeOpeningStream();
    void LoadPacks();

    Pack m_packs[kSlots] = {};
    Pack m_restartPacks[kSlots] = {};
    GodID m_streamAlias;
    CEvent m_startSystem;
    CEvent m_restartEnd;
    bool m_startLinked = false;
};
