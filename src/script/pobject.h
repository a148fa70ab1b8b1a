#pragma once
// The performance player of an animated entity: it plays performances,
// small programs of performance instructions kept in performance
// definitions. A request picks a transition from what the entity does now,
// the player plays the transition's animations one by one, then runs the
// performance's code, which plays animation lists, loops and chooses
// branches, and in the end reports "PerformanceFinished" to the entity's AI
// object. The entity calls the player every frame and whenever one of its
// animations ends.

#include "platform/rw/rw_v3d.h"
#include "script/performance_services.h"
#include "script/script_blobs.h"
#include "script/script_object.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;

// Bits of a request.
enum PerformanceRequestFlag : std::uint32_t {
    ePerfRequestPosition = 0x01,
    ePerfRequestDirection = 0x02,
    ePerfRequestAlign = 0x04,
    ePerfRequestFinishFirst = 0x08,
    ePerfRequestWaiting = 0x10,
    ePerfRequestNoTransition = 0x20,
    ePerfRequestCover = 0x40,
    ePerfRequestForced = 0x80,
    ePerfRequestScriptedMove = 0x100,
};

class PObject final : public ScriptObject {
public:
    static constexpr int kStackCells = 12;
    static constexpr int kRepeatCounters = 4;

    PObject();

    // ScriptObject.
    ScriptCodeSpan GetCodeSpan() const override;
    ScriptCellSpan GetStackSpan() const override { return {const_cast<ScriptCell*>(m_stack), kStackCells}; }
    ScriptCellSpan GetDataRecord() const override;
    AIObject* GetAIObject() const override;
    int GetSerial() const override { return m_serial; }
    PObject* AsPObject() override { return this; }
    void Shutdown() override { m_serial = -1; }

    void InitKind(int kind, std::int32_t serial);
    // Binds the player to its entity (entity constructors, after creating it).
    void Init(GameEntity* entity, std::int32_t ownerType);

    // Requests a performance; see the request flags. A locked player takes
    // only locked requests until its next update.
    void RequestPerformance(std::int32_t id, const RwV3d* position, const RwV3d* direction, int restart,
                            int noTransition, int lock, int coverTransition, int scriptedMove);
    void ForcePerformance(std::int32_t id);
    // Applies a pending request; -1 when nothing was pending.
    int UpdatePerformance(float frameTime);
    // One of the entity's animations has ended; stop ends the performance.
    void OnPerformanceDone(int ignored, int stop);
    // Posts "PerformanceFinished" to the entity's AI object; done.
    void FinishPerformance(int inCurrentPass, int atFront);
    // The script's stop: the current performance counts as ended and its
    // code does not resume.
    void Stop() { m_done = 1; }
    // Starts each animation with its bit of flags; whether the last start
    // succeeded (stops at the first that fails).
    int PlayAnimList(int count, const std::uint32_t* ids, std::uint32_t flags, int markQueue, float speed);
    // The code offset (words) of the branch chosen in a choice row; 0 for none.
    int ChooseBranch(int row, int mode, std::int32_t value);
    // The transition from what the entity does now to the target, and its
    // kind (1 by the animation, 2 by the performance, 3 chosen); none when
    // no performance is current.
    PerformanceTransition FindTransition(std::int32_t targetId, const std::uint8_t* record, int* kind) const;

    void ResetRepeatCounters();
    void ResetChoiceRows();
    std::int8_t& RepeatCounter(int i) { return m_repeatCounters[i]; }

    GameEntity* Entity() const;
    const ScriptBlob* Definition() const { return m_definition; }
    std::int32_t CurrentId() const { return m_currentId; }
    std::int32_t Pending() const { return m_pending; }
    std::uint32_t RequestFlags() const { return m_requestFlags; }
    // Where the last request placed the performance, and the way it faces.
    const RwV3d& RequestPosition() const { return m_position; }
    const RwV3d& RequestDirection() const { return m_direction; }
    int Done() const { return m_done; }
    int Locked() const { return m_locked; }
    bool TransitionPlaying() const { return m_transition.found; }
    int TransitionStep() const { return m_transitionStep; }

    // Written by the performance natives.
    float m_blendTime = 0.0f;
    std::int32_t m_blendFlag = 0;
    std::int32_t m_category = 0;

private:
    void Align();
    void EndCoverStep(bool entering);
    void ClearAnimFlag();
    void RunCode();
    void DropTransition();

    const ScriptBlob* m_definition = nullptr;
    EntityHandle m_entity = 0;
    std::int32_t m_ownerType = 0;
    ScriptCell m_stack[kStackCells] = {};
    std::int8_t m_repeatCounters[kRepeatCounters] = {-1, -1, -1, -1};
    struct ChoiceRow {
        std::uint8_t uses[kScriptMaxChoiceBranches];
        std::int8_t last;
    } m_choiceRows[kScriptMaxChoiceRows] = {};
    std::int32_t m_serial = -1;
    PerformanceTransition m_transition;
    std::int32_t m_transitionStep = 0;
    std::int32_t m_currentId = -1;
    std::int32_t m_done = 1;
    std::int32_t m_locked = 0;
    std::int32_t m_alignAtEnd = 0;
    RwV3d m_position{0.0f, 0.0f, 0.0f};
    RwV3d m_direction{0.0f, 0.0f, 0.0f};
    std::int32_t m_pending = -1;
    std::uint32_t m_requestFlags = 0;
};
