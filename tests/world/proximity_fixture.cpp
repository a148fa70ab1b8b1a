/*
 * Runs the proximity system against fake triggers and records what it reports as lines of text.
 * The trigger services read their answers from FakeProximityTrigger, and their callbacks go
 * through Note, which appends to a shared list. A test registers spheres or boxes, creates
 * walkers, moves and updates them, and then takes the collected lines with Notices. The shared
 * lists are cleared on set-up, so one test's notices don't reach the next.
 */
#include "proximity_fixture.h"

#include <map>

#include "platform/rw/rw_frame.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_state.h"
#include "world/proximity/proximity_trigger_services.h"

namespace {

std::vector<std::string> g_notices;
std::map<const GameEntity*, std::string> g_names;
int g_sectionFlag = 0;

// Builds a line from the event, the trigger's slot and the entity's name, leaving out whichever is
// null. Entity \"a\" entering slot 2 gives \"enter 2 a\"; an unnamed entity shows as \"?\".
void Note(const char* what, const Trigger* t, const GameEntity* e) {
    std::string line = what;
    if (t) line += " " + std::to_string(FakeProximityTrigger::Of(t)->slot);
    if (e) {
        auto it = g_names.find(e);
        line += " " + (it == g_names.end() ? std::string("?") : it->second);
    }
    g_notices.push_back(line);
}

ProximityTriggerServices FakeServicesProximityFixture() {
    using F = FakeProximityTrigger;
    ProximityTriggerServices s;
    s.triggerType = [](const Trigger* t) { return F::Of(t)->type; };
    s.flags = [](const Trigger* t) { return F::Of(t)->flags; };
    s.messageTable = [](const Trigger* t) -> const ProximityMessageTable* { return F::Of(t)->table; };
    s.proximitySlot = [](const Trigger* t) { return F::Of(t)->slot; };
    s.volume = [](const Trigger* t) -> const TriggerVolume* { return &F::Of(t)->volume; };
    // An index outside 0 to 4 gives 0 instead of reading past the words.
    s.typeWord = [](const Trigger* t, int i) { return i >= 0 && i < 5 ? F::Of(t)->words[i] : 0; };
    s.onEnter = [](Trigger* t, GameEntity* e) { Note("enter", t, e); };
    s.onLeave = [](Trigger* t, GameEntity* e) { Note("leave", t, e); };
    s.onProximityEvent = [](Trigger* t, GameEntity* e) { Note("use", t, e); };
    s.testCameraFacing = [](Trigger* t, const RwMatrix*) { return F::Of(t)->cameraFacing; };
    s.testCameraPosition = [](Trigger* t, const RwMatrix*) { return F::Of(t)->cameraPosition; };
    s.onTriggered = [](Trigger* t) { Note("triggered", t, nullptr); };
    s.classEnter = [](Trigger* t, GameEntity* e) { Note("class-enter", t, e); };
    s.classLeave = [](Trigger* t, GameEntity* e) { Note("class-leave", t, e); };
    s.sectionFlag = [] { return g_sectionFlag; };
    s.setConfinedArea = [](GameEntity* e, int value) {
        Note(("confined " + std::to_string(value)).c_str(), nullptr, e);
    };
    return s;
}

}  // namespace

void ProximityTest::SetUp() {
    EntityTest::SetUp();
    g_notices.clear();
    g_names.clear();
    g_sectionFlag = 0;
    SetProximityTriggerServices(FakeServicesProximityFixture());
    ProximityInit();
}

void ProximityTest::TearDown() {
    ProximityShutdown();
    EntityTest::TearDown();
    SetProximityTriggerServices(ProximityTriggerServices{});
    // Cleared last, since the proximity system is given pointers to these triggers and must be
    // shut down first.
    m_proximityTriggers.clear();
}

FakeProximityTrigger* ProximityTest::Register(FakeProximityTrigger t) {
    // The stored copy is registered, not the argument, so its address has to stay valid until
    // shutdown. The slot is filled in afterwards because registration hands it out.
    FakeProximityTrigger* p = &m_proximityTriggers.emplace_back(t);
    p->slot = ProximityTriggerRegister(p->AsTrigger());
    return p;
}

FakeProximityTrigger* ProximityTest::Sphere(const RwV3d& centre, float radius, int type) {
    FakeProximityTrigger t;
    t.type = type;
    t.volume.kind = eVolumeSphere;
    t.volume.a = radius;
    t.volume.matrix.pos = centre;
    return Register(t);
}

FakeProximityTrigger* ProximityTest::Box(const RwV3d& centre, float a, float b, float c, int type) {
    FakeProximityTrigger t;
    t.type = type;
    t.volume.kind = eVolumeBox;
    t.volume.a = a;
    t.volume.b = b;
    t.volume.c = c;
    t.volume.matrix.pos = centre;
    return Register(t);
}

TestEntity* ProximityTest::Walker(const RwV3d& position, std::uint32_t kind, int list) {
    TestEntity::Options o;
    o.kind = kind;
    o.list = list;
    o.withFrame = true;
    o.position = position;
    TestEntity* e = TestEntity::Create(o);
    if (e) e->EnableProximityTest(1);
    return e;
}

void ProximityTest::MoveTo(TestEntity* e, const RwV3d& position) {
    RwFrame* frame = e->GetRootFrame();
    RwFrameGetMatrix(frame)->pos = position;
    // Writing the matrix directly bypasses the frame's own setters, so the frame has to be told
    // that it changed.
    RwFrameUpdateObjects(frame);
}

void ProximityTest::Update(TestEntity* e) { ProximityUpdateEntity(e, &e->m_proximity); }

// Hands over the lines and leaves the list empty, so each call returns what was noted since the
// last one.
std::vector<std::string> ProximityTest::Notices() {
    std::vector<std::string> out;
    out.swap(g_notices);
    return out;
}

// Names are keyed by address and affect only lines noted after this call.
void ProximityTest::Name(const GameEntity* e, const std::string& name) { g_names[e] = name; }

int& ProximityTest::SectionFlag() { return g_sectionFlag; }
