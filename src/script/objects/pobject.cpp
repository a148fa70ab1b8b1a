/*
 * Runs scripted performances on an entity: a request is only stored, an update starts it, and
 * later calls move it on. RequestPerformance and ForcePerformance set m_pending and
 * m_requestFlags; UpdatePerformance loads the definition and either plays the first transition
 * animation or runs the script code; OnPerformanceDone plays the remaining transition steps and
 * then resumes the script. The entity is kept as a handle and looked up again when needed, and
 * service hooks may be null, so both are tested before use.
 */
#include "script/objects/pobject.h"

#include "script/objects/ai_object.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kRequestBlendSeconds = 1.0f / 3.0f;
constexpr std::uint32_t kScriptedMoveFlags = 0x107;
constexpr std::uint32_t kAlignAllFlags = 0x103;
// Bytes of the entity's performance record the player reads.
constexpr int kRecordPosture = 2;
constexpr int kRecordByte = 3;

// The mask keeps bits 2-4 in place without a shift, so the time moves in steps of 4/30 s: blend
// 0x0E gives 12/30 = 0.4 s, and the longest is 28/30 s.
float BlendSeconds(std::uint8_t blend) { return static_cast<float>(blend & 0x1C) / 30.0f; }

const PerformanceServices& Services() { return GetPerformanceServices(); }

// One 8-byte branch record: an inclusive value range, the offset ChooseBranch returns, a use limit
// where 0 means no limit, and a flag against choosing it twice running.
struct Branch {
    std::int16_t low;
    std::int16_t high;
    std::uint16_t offset;
    std::uint8_t maxUses;
    std::uint8_t noRepeat;
};

Branch ReadBranch(const unsigned char* at) {
    Branch b;
    std::memcpy(&b.low, at, 2);
    std::memcpy(&b.high, at + 2, 2);
    std::memcpy(&b.offset, at + 4, 2);
    b.maxUses = at[6];
    b.noRepeat = at[7];
    return b;
}

}  // namespace

PObject::PObject() { m_kind = eHandlePObject; }

void PObject::InitKind(int kind, std::int32_t serial) {
    m_handle = 0;
    ScriptObject::Init(kind);
    m_serial = serial;
    m_sp = m_frame = m_stack;
    m_pending = -1;
    ResetRepeatCounters();
    ResetChoiceRows();
}

void PObject::Init(GameEntity* entity, std::int32_t ownerType) {
    m_entity = entity ? entity->GetHandle() : 0;
    m_ownerType = ownerType;
    m_done = 1;
    m_pending = -1;
    m_transition = PerformanceTransition{};
    m_requestFlags = 0;
    m_locked = 0;
    m_alignAtEnd = 0;
    m_blendFlag = 0;
    m_category = 0;
}

GameEntity* PObject::Entity() const { return EntityFromHandleValue(m_entity); }

AIObject* PObject::GetAIObject() const {
    GameEntity* entity = Entity();
    return entity ? entity->GetAIObject() : nullptr;
}

ScriptCodeSpan PObject::GetCodeSpan() const { return m_definition ? m_definition->Code() : ScriptCodeSpan{}; }

ScriptCellSpan PObject::GetDataRecord() const {
    // The definition's cells after its header.
    if (!m_definition || m_definition->size < kScriptBlobHeaderSize + 20) return {};
    auto* cells = reinterpret_cast<ScriptCell*>(static_cast<unsigned char*>(m_definition->block) + kScriptBlobHeaderSize);
    return {cells, (m_definition->size - kScriptBlobHeaderSize) / 4};
}

void PObject::ResetRepeatCounters() {
    for (std::int8_t& c : m_repeatCounters) c = -1;
}

void PObject::ResetChoiceRows() {
    for (ChoiceRow& row : m_choiceRows) {
        std::memset(row.uses, 0, sizeof row.uses);
        row.last = -1;
    }
}

void PObject::RequestPerformance(std::int32_t id, const RwV3d* position, const RwV3d* direction, int restart,
                                 int noTransition, int lock, int coverTransition, int scriptedMove) {
    // A locking request shuts out requests without lock until the next UpdatePerformance clears
    // m_locked; another locking request still gets through.
    if (m_locked && !lock) return;
    m_locked = lock;
    // Asking for the performance that is already playing drops whatever was pending and lets it
    // play on, unless restart is set.
    if (!m_done && m_definition && m_currentId == id && !restart) {
        m_pending = -1;
        return;
    }
    GameEntity* entity = Entity();
    if (entity && entity->AsSoldierEntity() && Services().stopSoldierPerformance) {
        Services().stopSoldierPerformance(entity);
    }
    if (entity && entity->AsSoldierEntity() && Services().cancelFireAtNoTarget) Services().cancelFireAtNoTarget(entity);
    m_requestFlags = 0;
    if (noTransition) m_requestFlags |= ePerfRequestNoTransition;
    if (restart) m_requestFlags |= ePerfRequestAlign;
    if (coverTransition) {
        m_requestFlags |= ePerfRequestCover;
        if (position) m_position = *position;
    } else if (scriptedMove) {
        m_requestFlags |= kScriptedMoveFlags;
        if (position) m_position = *position;
    } else {
        if (position) {
            m_requestFlags |= 0x0D;
            m_position = *position;
        }
        if (!direction) {
            m_pending = id;
            return;
        }
        m_requestFlags |= 0x0E;
    }
    if (direction) m_direction = *direction;
    m_pending = id;
}

// The forced flag makes UpdatePerformance hold the pending id back until OnPerformanceDone passes
// it to RequestPerformance, which clears the flag.
void PObject::ForcePerformance(std::int32_t id) {
    if (!m_done && m_definition && m_currentId == id) {
        m_pending = -1;
    } else {
        m_pending = id;
        m_requestFlags = ePerfRequestForced;
    }
}

void PObject::ClearAnimFlag() {
    GameEntity* entity = Entity();
    if (entity && Services().clearAnimPlaceFlag) Services().clearAnimPlaceFlag(entity);
}

void PObject::Align() {
    GameEntity* entity = Entity();
    if (entity && Services().setLookAt) Services().setLookAt(entity, &m_position, &m_direction);
}

// Does nothing for requests without the cover flag. With it, the message goes to the AI object
// even when the entity is not in cover. A nonzero entering skips the turn toward the cover point.
void PObject::EndCoverStep(bool entering) {
    if (!(m_requestFlags & ePerfRequestCover)) return;
    GameEntity* entity = Entity();
    if (entity && Services().inCover && Services().inCover(entity)) {
        if (!entering && Services().orientToCoverPoint) Services().orientToCoverPoint(entity);
        entity->SetWorldCollision(0);
        entity->SetGravity(0);
    }
    if (AIObject* ai = GetAIObject()) {
        tavimessman::PostMessage("CoverTransitionFinished", ai, nullptr, nullptr, nullptr, 0, true, false);
    }
}

void PObject::DropTransition() {
    m_transition = PerformanceTransition{};
    m_alignAtEnd = 0;
    ClearAnimFlag();
}

void PObject::RunCode() {
    if (m_definition) RunScript(this);
}

int PObject::UpdatePerformance(float) {
    ScriptRunGuard guard;
    m_locked = 0;
    if (m_pending == -1) return -1;
    if (m_requestFlags & (ePerfRequestWaiting | ePerfRequestForced)) return 0;
    m_done = 0;
    GameEntity* entity = Entity();
    const auto* record = entity ? static_cast<const std::uint8_t*>(entity->GetPerformanceData()) : nullptr;
    PerformanceTransition transition;
    // Must come before m_currentId and the posture change, because the search starts from the old
    // performance and posture.
    if (m_definition) transition = FindTransition(m_pending, record, nullptr);

    bool load = true;
    if (m_requestFlags & ePerfRequestFinishFirst) {
        if (m_definition) {
            // With a definition loaded, the script position goes back to the start of its code,
            // the new id stays pending, and the waiting flag stops later updates until
            // OnPerformanceDone. Scripted moves and cover requests do not wait but load at once.
            m_requestFlags |= ePerfRequestWaiting;
            if (!(m_requestFlags & (ePerfRequestScriptedMove | ePerfRequestCover))) {
                m_ip = m_definition->code;
                m_sp = m_frame = m_stack;
                load = false;
            }
        } else {
            // No definition is loaded, so there is nothing to finish: the entity is put in place
            // directly and the flags are cleared, and the load below then runs without alignment.
            if (entity && (m_requestFlags & (ePerfRequestDirection | ePerfRequestCover))) entity->SetFacing(&m_direction);
            if (entity && (m_requestFlags & (ePerfRequestPosition | ePerfRequestCover))) entity->SetPosition(&m_position);
            m_requestFlags = 0;
        }
    }
    if (!load) return 0;

    m_definition = FindPerformanceDef(static_cast<std::uint32_t>(m_pending));
    m_sp = m_frame = m_stack;
    m_currentId = m_pending;
    m_pending = -1;
    if (!m_definition) {
        // An id without a definition plays nothing: it is over at once.
        m_transition = PerformanceTransition{};
        FinishPerformance(1, 0);
        return 0;
    }
    m_ip = m_definition->code;
    ResetRepeatCounters();
    ResetChoiceRows();
    m_blendFlag = 1;
    m_blendTime = kRequestBlendSeconds;

    const bool placed = (m_requestFlags & (ePerfRequestPosition | ePerfRequestDirection)) != 0;
    const bool aligned = placed && (m_requestFlags & ePerfRequestAlign);
    if (m_requestFlags & ePerfRequestNoTransition) {
        m_transition = PerformanceTransition{};
        m_alignAtEnd = 0;
        ClearAnimFlag();
        if (aligned) Align();
        EndCoverStep(false);
        RunCode();
    } else if (!transition.found) {
        if (aligned) {
            Align();
        } else {
            EndCoverStep(false);
            ClearAnimFlag();
        }
        m_alignAtEnd = 0;
        RunCode();
    } else if (transition.count > 0 && transition.ids) {
        m_transition = transition;
        m_transitionStep = 0;
        bool both = (m_requestFlags & (ePerfRequestPosition | ePerfRequestDirection)) ==
                    (ePerfRequestPosition | ePerfRequestDirection);
        // The final alignment is made just before the last transition animation; with a single
        // animation that is this one, hence the call below.
        m_alignAtEnd = (both || (m_requestFlags & ePerfRequestCover)) && !(m_requestFlags & ePerfRequestScriptedMove);
        if (m_alignAtEnd && transition.count == 1) Align();
        m_blendFlag = (transition.blend & 1) == 0;
        m_blendTime = BlendSeconds(transition.blend);
        // Only the first animation starts here; the script waits while OnPerformanceDone plays the
        // rest. If it cannot play, there is no animation to wait for, so the transition is dropped
        // and the script runs now.
        if (!PlayAnimList(1, &transition.ids[0], transition.flags, 1, 1.0f)) {
            DropTransition();
            if ((m_requestFlags & kAlignAllFlags) == kAlignAllFlags) Align();
            EndCoverStep(false);
            RunCode();
        }
    } else {
        m_blendFlag = (transition.blend & 1) == 0;
        m_blendTime = BlendSeconds(transition.blend);
        DropTransition();
        if (aligned) Align();
        EndCoverStep(false);
        RunCode();
    }
    // The script may have run since the first lookup, so the entity is resolved again.
    if (record && (entity = Entity()) != nullptr) {
        entity->SetPosture(record[kRecordPosture]);
        if (Services().setPerformanceByte) Services().setPerformanceByte(entity, record[kRecordByte]);
    }
    return 0;
}

void PObject::OnPerformanceDone(int, int stop) {
    ScriptRunGuard guard;
    if (stop) {
        FinishPerformance(1, 0);
        return;
    }
    if ((m_requestFlags & (ePerfRequestFinishFirst | ePerfRequestForced)) && m_pending != -1 &&
        !(m_requestFlags & ePerfRequestCover)) {
        if (m_pending == m_currentId) {
            if (AIObject* ai = GetAIObject())
                tavimessman::PostMessage("PerformanceFinished", ai, nullptr, nullptr, nullptr, 0, true, false);
        } else {
            // Reissuing clears the waiting and forced flags, so the next update can load the id;
            // the earlier position and direction are not passed on.
            RequestPerformance(m_pending, nullptr, nullptr, 0, 0, 0, 0, 0);
        }
        // Keeps the old script from resuming at the end of this method.
        m_done = 1;
    }
    if (m_transition.found) {
        // With 3 animations UpdatePerformance plays step 0, the next two calls play steps 1 and 2,
        // and the call after that finds 3 < 3 false and ends the transition. Steps after the first
        // start with no blend.
        ++m_transitionStep;
        m_blendFlag = 0;
        m_blendTime = 0.0f;
        if (m_transitionStep < m_transition.count && m_transition.ids) {
            if (m_alignAtEnd && m_transitionStep == m_transition.count - 1) Align();
            // The shift brings this step's play flag to bit 0, the one PlayAnimList reads for its
            // first animation.
            if (PlayAnimList(1, &m_transition.ids[m_transitionStep], m_transition.flags >> m_transitionStep, 1, 1.0f))
                return;
            m_transition = PerformanceTransition{};
            ClearAnimFlag();
            EndCoverStep(false);
            if ((m_requestFlags & kAlignAllFlags) == kAlignAllFlags) Align();
        } else {
            if (m_requestFlags & ePerfRequestCover) EndCoverStep(true);
            // The end blend is meant for the script's next animation: the flag comes from bit 1,
            // the time from the same bits as at the start.
            m_blendFlag = (m_transition.blend >> 1) & 1;
            m_blendTime = BlendSeconds(m_transition.blend);
            if ((m_requestFlags & kAlignAllFlags) == kAlignAllFlags) Align();
            m_transition = PerformanceTransition{};
            m_alignAtEnd = 0;
            ClearAnimFlag();
        }
    }
    if (!m_done) RunCode();
}

void PObject::FinishPerformance(int inCurrentPass, int atFront) {
    if (AIObject* ai = GetAIObject()) {
        tavimessman::PostMessage("PerformanceFinished", ai, nullptr, nullptr, nullptr, 0, inCurrentPass != 0,
                                 atFront != 0);
    }
    m_done = 1;
}

int PObject::PlayAnimList(int count, const std::uint32_t* ids, std::uint32_t flags, int markQueue, float speed) {
    GameEntity* entity = Entity();
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        // Bit i of flags goes with animation i: flags 5 with three animations gives 1, 0, 1. The
        // blend time is spent on the first, so the others start with 0.
        ok = entity && entity->PlayAnim(ids[i], static_cast<int>((flags >> i) & 1), 0, 0, m_blendTime, 1.0f, speed) != 0;
        m_blendFlag = 0;
        m_blendTime = 0.0f;
        if (!ok) break;
    }
    if (markQueue && entity && Services().unmarkNewestLayer) Services().unmarkNewestLayer(entity);
    return ok;
}

// Returns the offset of the chosen branch, or 0 when none can be taken. Modes 1 and 2 look for the
// range holding value; mode 1 then falls back to a percentage over the available ranges. Mode 3
// ignores value and takes the first available branch.
int PObject::ChooseBranch(int row, int mode, std::int32_t value) {
    if (!m_definition || row < 0 || row >= m_definition->rowCount) return 0;
    const ScriptChoiceRow& choices = m_definition->rows[row];
    ChoiceRow& state = m_choiceRows[row];
    if (value < -32768) value = -32768;
    if (value > 32767) value = 32767;
    int n = choices.branchCount;
    auto available = [&](int i, const Branch& b) {
        return (b.maxUses == 0 || state.uses[i] < b.maxUses) && !(b.noRepeat && state.last == i);
    };
    auto choose = [&](int i, const Branch& b) {
        // Stopping at 255 keeps a spent limit spent; a wrap to 0 would open the branch again.
        if (state.uses[i] < 0xFF) ++state.uses[i];
        state.last = static_cast<std::int8_t>(i);
        return static_cast<int>(b.offset);
    };
    if (mode == 1 || mode == 2) {
        for (int i = 0; i < n; ++i) {
            Branch b = ReadBranch(choices.branches + 8 * i);
            if (value < b.low || value > b.high) continue;
            if (available(i, b)) return choose(i, b);
            // The first range that holds the value decides; later overlapping ranges are not tried
            // when it is unavailable.
            break;
        }
        if (mode == 2) return 0;
        std::int64_t total = 0;
        for (int i = 0; i < n; ++i) {
            Branch b = ReadBranch(choices.branches + 8 * i);
            if (available(i, b) && b.high >= b.low) total += b.high - b.low + 1;
        }
        if (total <= 0) return 0;
        // The value is read as a percentage of the widths still available. With ranges 1-50, 51-80
        // and 81-100 and the second used up, the total is 70: value 60 gives target 42, within the
        // first 50, and value 80 gives 56, which lands in the third.
        auto target = static_cast<std::int64_t>(static_cast<double>(total) * value * 0.01);
        // The limits send values of 0 and below to the first available range and values over 100
        // to the last.
        if (target < 1) target = 1;
        if (target > total) target = total;
        std::int64_t reached = 0;
        for (int i = 0; i < n; ++i) {
            Branch b = ReadBranch(choices.branches + 8 * i);
            if (!available(i, b) || b.high < b.low) continue;
            reached += b.high - b.low + 1;
            if (target <= reached) return choose(i, b);
        }
        return 0;
    }
    if (mode == 3) {
        for (int i = 0; i < n; ++i) {
            Branch b = ReadBranch(choices.branches + 8 * i);
            if (available(i, b)) return choose(i, b);
        }
    }
    return 0;
}

// Tries the entity's current animation first, then the pair of performances, then a choice by
// posture and weapon class, which needs the record. kind reports which one answered, 1 to 3, or 0
// for none.
PerformanceTransition PObject::FindTransition(std::int32_t targetId, const std::uint8_t* record, int* kind) const {
    if (kind) *kind = 0;
    if (!m_definition) return {};
    GameEntity* entity = Entity();
    const void* animTransition = entity && Services().animTransition ? Services().animTransition(entity) : nullptr;
    int posture = entity ? entity->GetPosture() : 0;
    int weaponClass = -1;
    if (entity && entity->AsSoldierEntity() && Services().weaponAnimClass) weaponClass = Services().weaponAnimClass(entity);
    PerformanceTransition t;
    if (animTransition && Services().findByAnimation) {
        t = Services().findByAnimation(animTransition, targetId);
        if (t.found) {
            if (kind) *kind = 1;
            return t;
        }
    }
    if (Services().findByPerformance) t = Services().findByPerformance(m_currentId, targetId);
    if (t.found) {
        if (kind) *kind = 2;
        return t;
    }
    if (record && Services().choose) {
        t = Services().choose(posture, weaponClass, record[kRecordPosture]);
        if (t.found && kind) *kind = 3;
    }
    return t;
}
