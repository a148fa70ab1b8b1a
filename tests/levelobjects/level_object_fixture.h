#pragma once
// A level in the making for the level-object suites: the framework, the
// database, the script run-time over a small image whose messages have
// known ids, the trigger pools, an instance block, the entity pools and the
// registered classes; level objects are created from written packets, and
// every message a trigger posts is kept as "Name(arg)->target".

#include "cmdstream/level_object_writer.h"
#include "framework/behavior.h"
#include "script/objects/ai_object.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Trigger;

// Message ids of the fixture image; each message takes one argument but
// AddTaskToObject, which takes two.
constexpr CmdGodId kMsgEnter{0x10, 1};
constexpr CmdGodId kMsgLeave{0x10, 2};
constexpr CmdGodId kMsgAIEnter{0x10, 3};
constexpr CmdGodId kMsgAILeave{0x10, 4};
constexpr CmdGodId kMsgOther{0x10, 5};
constexpr CmdGodId kMsgEnded{0x10, 6};
constexpr CmdGodId kMsgUse{0x10, 7};
constexpr CmdGodId kMsgAddTask{0x10, 8};
constexpr CmdGodId kMsgUnknown{0x10, 99};

// An AI object that logs what reaches it.
class LoggingAIObject : public AIObject {
public:
    explicit LoggingAIObject(std::string name);
    ~LoggingAIObject() override;
    void DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) override;
    std::string name;
};

// An entity of any class with an AI object of the test's choice.
class KindEntity : public GameEntity {
public:
    static KindEntity* Create(std::uint32_t kind, AIObject* ai = nullptr);
    int UsesAsset(GodID) override { return 0; }
    AIObject* GetAIObject() override { return m_ai; }
    AIObject* m_ai = nullptr;
    GameEntity* m_driver = nullptr;
};

class LevelObjectTest : public RwEngineTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // Creates the object of the packet; the instance, or none.
    CBehavior* Create(const LevelObjectWriter& writer);
    template <class T>
    T* CreateAs(const LevelObjectWriter& writer) {
        return dynamic_cast<T*>(Create(writer));
    }
    // Delivers what was posted and answers it, oldest first.
    std::vector<std::string> Delivered();
    void SendFlow(int flowEvent);

    static CmdId16 Id(std::uint32_t n) { return {0, 0, 2, n}; }
    // The packet of an object of the class at the origin, in a sphere of
    // the radius.
    static LevelObjectWriter AtOrigin(const std::string& className, std::uint32_t n, float radius = 100.0f) {
        LevelObjectWriter w(className, Id(n));
        w.At(0, 0, 0).Volume(0, radius, 0, 0);
        return w;
    }
};

// The suite of one trigger class with services of its own: Make creates one
// of the class from the packet, Writer(n) is the packet of one at the
// origin, and the class's services are put back after each test.
template <class T, class Services, void (*SetServices)(const Services&)>
class TriggerClassTest : public LevelObjectTest {
protected:
    void TearDown() override {
        SetServices(Services{});
        LevelObjectTest::TearDown();
    }
    T* Make(const LevelObjectWriter& w) { return CreateAs<T>(w); }
    static LevelObjectWriter Writer(std::uint32_t n) { return AtOrigin(T::kClassName, n); }
};
