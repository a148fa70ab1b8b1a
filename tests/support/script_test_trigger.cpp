/*
 * Reads a script class, a message name and performance records from level data, and starts the
 * script on the start-game event. HandleAttributes stores the ids and requests their records;
 * Start later looks the class up, so the record must have arrived by then. Start then creates the
 * AI object, gives it an owner and a state machine, and posts the message. The object's handle is
 * kept until the destructor frees it.
 */
#include "support/script_test_trigger.h"

#include "core/host_log.h"
#include "levelobjects/level_object_create.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "script/ai_object.h"
#include "script/pobject.h"
#include "script/god_script_file.h"
#include "script/tavimessman.h"

#include <cstring>

namespace {
constexpr int kScriptClassRecord = 10;
constexpr int kPerformanceRecord = 13;

GodID ReadId(const AttributeIterator& it) {
    // An attribute that cannot be read as two words gives a default id, which the caller skips
    // when it counts as none.
    std::uint32_t id[2] = {};
    return it.Read(id, sizeof id) ? GodID{id[0], id[1]} : GodID{};
}
}  // namespace

ScriptTestTrigger::ScriptTestTrigger() {
    m_startGame.Register(kFlowEventNames[eFlowStartGame], nullptr);
    Link(m_startGame);
}

ScriptTestTrigger::~ScriptTestTrigger() {
    // The handler leaves the event before the event itself is unregistered.
    UnlinkAll(m_startGame);
    m_startGame.Unregister();
    FreeHandle(m_aiObject);
}

void ScriptTestTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, "ScriptTestTrigger"); !it.AtEnd(); it.Next()) {
        if (it.Id() == kAttrClass) {
            std::uint32_t id[2];
            if (it.Read(id, sizeof id)) m_class = GodID{id[0], id[1]};
        } else if (it.Id() == kAttrMessage) {
            const char* text = it.ReadString();
            // The terminator needs a place too: 47 characters fit in the 48-byte buffer, while a
            // name of 48 is ignored and the earlier message stays.
            if (text && std::strlen(text) < sizeof m_message) std::strcpy(m_message, text);
        } else if (it.Id() == kAttrPerformanceRecord) {
            const GodID id = ReadId(it);
            if (id.IsNone()) continue;
            // With four records stored, a fifth is logged and dropped, which keeps the index below
            // inside the array.
            if (m_performanceRecordCount == kPerformanceRecords) {
                HostLog("script test trigger: more than %d performance records; (%x,%x) is left out\n",
                        kPerformanceRecords, id.first, id.second);
                continue;
            }
            m_performanceRecords[m_performanceRecordCount++] = id;
        }
    }
    // The class and the performances arrive with the level's database records.
    if (!m_class.IsNone()) GodAssetRequest(m_class, kScriptClassRecord, nullptr, nullptr, nullptr);
    for (int i = 0; i < m_performanceRecordCount; ++i)
        GodAssetRequest(m_performanceRecords[i], kPerformanceRecord, nullptr, nullptr, nullptr);
}

void ScriptTestTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_startGame.Is(message)) {
        // Unlinking before the start makes the script start once, even if the event is sent again.
        UnlinkAll(m_startGame);
        Start();
    }
}

void ScriptTestTrigger::Start() {
    // A trigger that only asks for records runs no script.
    if (m_class.IsNone()) return;
    GodAsset* asset = GodAssetFind(m_class);
    // The type is checked before the cast, because the id could name a record of another kind.
    auto* file = asset && asset->GetType() == kScriptClassRecord ? static_cast<GodScriptFile*>(asset) : nullptr;
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    if (!file || file->fileId == 0xFFFFFFFF || !ai) {
        HostLog("script test trigger: no script class (%x,%x) to run\n", m_class.first, m_class.second);
        // The handle is not stored yet, so the destructor would not free this object; it has to be
        // destroyed here.
        if (ai) ai->Destroy();
        return;
    }
    m_aiObject = ai->m_handle;
    ai->SetOwner(static_cast<Trigger*>(this), eAIOwnerTrigger);
    // The state machine is set before the message is posted, so the script is in place to receive
    // it.
    ai->SetStateMachine(file->fileId, true);
    if (m_message[0]) tavimessman::PostMessage(m_message, ai, this, nullptr, nullptr, 0, true, false);
}

bool RegisterScriptTestTrigger() {
    return RegisterLevelObjectClass<ScriptTestTrigger>();
}
