// A trigger's script as a level runs it: it sets a timer, takes the timer's
// message, keeps what came with it in a global register and ends the level.
#include "framework/run_state.h"
#include "script/natives_fixture.h"
#include "script/natives/services/native_services.h"
#include "script/vm/script_global_registers.h"
#include "script/objects/script_objects.h"
#include "script/messaging/tavitimer.h"

namespace {

class AssembledNativesTest : public NativesTest {
protected:
    void TearDown() override {
        RunState = 0;
        NativesTest::TearDown();
    }
};

TEST_F(AssembledNativesTest, ATriggersTimerSetsARegisterAndQuitsTheLevel) {
    Register(R"(blob class id=0x400
state 0
  entry start
  handler TimerUp up
start:
  push 0.5 TimerUp 42
  call RegisterTimer
  pop
  stop
up:
  push 10
  loadframe 3
  call SetGlobalRegister_AsInt
  call QuitLevel
  stop
)");
    ScriptNativeServices services = GetScriptNativeServices();
    // As the game's level end does.
    services.requestQuitLevel = [] { RunState |= eRunQuitRequested; };
    SetScriptNativeServices(services);

    FakeTrigger* trigger = NewTrigger(12);
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    ASSERT_NE(ai, nullptr);
    ai->SetOwner(trigger->AsTrigger(), eAIOwnerTrigger);
    trigger->ai = ai->m_handle;
    ai->SetStateMachine(0x400, false);
    EXPECT_EQ(tavitimer::Count(), 1);

    RunState = 0;
    int frames = 0;
    while (!(RunState & eRunQuitRequested) && frames < 100) {
        tavitimer::Update(1.0f);
        Drain();
        ++frames;
    }
    EXPECT_EQ(frames, 31) << "half a second of frames, fired once the clock passed it";
    EXPECT_EQ(RunState, static_cast<std::uint32_t>(eRunQuitRequested));
    std::uint32_t value[2] = {};
    GetGlobalRegister(10, 1, value);
    EXPECT_EQ(value[0], 42u) << "the timer's value reached the register";
    EXPECT_EQ(tavitimer::Count(), 0);
    ai->Destroy();
}

}  // namespace
