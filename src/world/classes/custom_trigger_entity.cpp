/*
 * Builds a trigger's entity without a model and lets later calls choose one. Create copies the
 * trigger's data before Setup, which makes the AI and P objects from it and puts the entity on its
 * list. SetObject and SetAnimatedObject both clear the old model through ClearModelForChoice, then
 * build the new one if its bank is loaded. Bullet hits are passed on as messages and cost nothing
 * here. Shutdown undoes the work once, whether called directly or by the destructor.
 */
#include "world/classes/custom_trigger_entity.h"

#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/banks/god_clump.h"
#include "world/entity/world_entity_support.h"

#include <new>

namespace {

const EntityClassSizeRegistrar g_size("CustomTriggerEntity", CustomTriggerEntity::kConsoleSize,
                                      sizeof(CustomTriggerEntity));

constexpr std::uint32_t kPlayerClass = 0x10;

}  // namespace

CustomTriggerEntity* CustomTriggerEntity::Create(Trigger* trigger, const CustomTriggerData& data) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    auto* e = new (memory) CustomTriggerEntity();
    // The data must be in place before Setup, which reads the state machine, task list and scene
    // values from it.
    e->m_data = data;
    e->Setup(trigger);
    return DroppedIfCreationFailed(e) ? nullptr : e;
}

CustomTriggerEntity::~CustomTriggerEntity() { Shutdown(); }

int CustomTriggerEntity::Setup(Trigger* trigger) {
    // Set first, because Shutdown does nothing while this is 0.
    m_initialised = 1;
    BindToTrigger(trigger);
    ClearState(0xFFFFFFFFu);
    SetState(eEntityCollision | eEntityMoving | eEntityWorldCollision);
    SetKindWord(eKindCustomTrigger);
    m_queryMask = 0xFFFFFFFFu;
    m_radius = 45.0f;
    m_stepHeight = 80.0f;
    m_halfHeight = 90.0f;
    m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
    // A state machine counts only if both halves of its id are non-zero. With neither a machine
    // nor a task list no AI object is made and the handle stays 0.
    const bool machine = m_data.stateMachine.first != 0 && m_data.stateMachine.second != 0;
    if (machine || !m_data.taskList.IsNone())
        m_aiObjectHandle = CreateEntityAIObject(this, machine ? m_data.stateMachine : GodID{}, m_data.taskList);
    m_pObjectHandle = CreateEntityPObject(this, 3);
    for (int k = 0; k < 3; ++k) m_sceneValues[k] = m_data.sceneValues[k];
    AddToList(this, eListCustomTrigger);
    return 1;
}

// Every model the script may show counts, the animated ones too: else an
// animated model's bank could unload under it.
int CustomTriggerEntity::UsesAsset(GodID asset) {
    if (asset.IsNone()) return 0;
    for (const GodID& model : m_data.staticModels)
        if (asset == model) return 1;
    for (const GodID& model : m_data.animatedModels)
        if (asset == model) return 1;
    return 0;
}

int CustomTriggerEntity::OnHitByBullet(const HitRecord* hit) {
    if (!hit || hit->damage <= 0.0f || !hit->shooter) return 0;
    // The mask drops the low four and top six bits, so kind 0x12 becomes 0x10 and passes, while
    // 0x20 is refused.
    if ((hit->shooter->KindWord() & 0x3FFFFF0u) != kPlayerClass) return 0;
    PostBulletHit(this);
    NotifyTargetHit(this, hit->shooter, hit);
    return 0;
}

PObject* CustomTriggerEntity::GetPObject() { return EntityPObjectOf(m_pObjectHandle); }

AIObject* CustomTriggerEntity::GetAIObject() { return EntityAIObjectOf(m_aiObjectHandle); }

void CustomTriggerEntity::SetSceneValue(int index, int value) {
    // An index outside 0 to 2 is ignored. The value keeps only its low 16 bits, so 70000 is stored
    // as 4464.
    if (index >= 0 && index < 3) m_sceneValues[index] = static_cast<std::int16_t>(value);
}

// Returns false and leaves the model alone if the trigger is gone or is not of type 11. Otherwise
// both the model and its animation object are released.
bool CustomTriggerEntity::ClearModelForChoice() {
    Trigger* trigger = m_triggerRef.Get();
    const EntityServices& s = GetEntityServices();
    if (!trigger || !s.triggerType || s.triggerType(trigger) != kTriggerType) return false;
    DestroyModel();
    ReleasePrimaryAnimObject(this);
    return true;
}

void CustomTriggerEntity::SetObject(int index) {
    // The order of the tests matters: 2 or more returns before anything is cleared, while -1 first
    // clears the model and then stops. Testing for a negative index earlier would leave the old
    // model standing.
    if (index >= 2 || !ClearModelForChoice() || index < 0) return;
    if (GodClump* model = LoadedModel(m_data.staticModels[index])) CreateModel(model, 0, nullptr);
}

void CustomTriggerEntity::SetAnimatedObject(int index) {
    if (index >= 4 || !ClearModelForChoice() || index < 0) return;
    GodClump* model = LoadedModel(m_data.animatedModels[index]);
    if (!model || !CreateModel(model, 0, nullptr)) return;
    // The animation object is taken only once the model has been created; the static choice above
    // takes none.
    TakePrimaryAnimObject(this, 0, true);
}

void CustomTriggerEntity::Shutdown() {
    if (!m_initialised) return;
    // Cleared before the releases, so a second call, such as the destructor's after an explicit
    // Shutdown, returns at once.
    m_initialised = 0;
    DestroyModel();
    m_spareClump.Release();
    ReleasePrimaryAnimObject(this);
    DestroyEntityPObject(&m_pObjectHandle);
    DestroyEntityAIObject(&m_aiObjectHandle);
}
