#pragma once
// The vehicle update and crew suites' fixture: the player fixture's worlds,
// pools and player, a vehicle trigger, and plain vehicles built on it
// without a model (a frame, both bodies at the point, a sound set whose
// aliases are numbered by entry, armour and hit points), listed so that the
// entity system's end takes them.

#include "actors/vehicles/vehicle_entity.h"
#include "ai/controller/ai_entity_table.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "player_fixture.h"
#include "render/fade.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "platform/rw/rw_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

class VehicleDriveTest : public PlayerTest {
protected:
    // Alias ids of the sound set: entry e is (0x500 + e, 1).
    static constexpr std::uint32_t kAliasBase = 0x500;

    void SetUp() override {
        PlayerTest::SetUp();
        RecordingSound().Reset();
        ResetFades();
        SetFadeCallback(nullptr, 0);
        SetFadeCallback(nullptr, 1);
        // Handles start again with each test: slots of the last test's
        // entities would name this test's.
        AIEntityTable::Clear();
        vtrigger = new (std::nothrow) VehicleTrigger();
        vtrigger->vehicleClass = 0;
        // Script objects as tokens that the recorded posts carry: a test
        // that gives a vehicle one (GiveScriptToken) keeps it from every
        // code that would read the object.
        EntityServices services = GetEntityServices();
        m_savedAIObjectOf = services.aiObjectOf;
        services.aiObjectOf = [](std::uint32_t h) { return reinterpret_cast<AIObject*>(std::uintptr_t{h}); };
        SetEntityServices(services);
    }
    void TearDown() override {
        EntityServices services = GetEntityServices();
        services.aiObjectOf = m_savedAIObjectOf;
        SetEntityServices(services);
        // The script-object tokens are not objects: nothing may resolve them now.
        for (VehicleEntity* v : m_vehicles) v->m_aiObject = 0;
        for (VehicleEntity* v : m_vehicles) {
            // The frame was the fixture's: it goes after the vehicle, the
            // frames seated on it left in place.
            RwFrame* frame = v->GetRootFrame();
            v->m_rootFrameRef.Set(nullptr);
            GameEntity::DestroyNow(v);
            if (!frame) continue;
            while (RwFrame* child = RwFrameGetChild(frame)) RwFrameRemoveChild(child);
            RwFrameDestroy(frame);
        }
        m_vehicles.clear();
        ResetFades();
        SetFadeCallback(nullptr, 0);
        SetFadeCallback(nullptr, 1);
        RecordingSound().Reset();
        AIEntityTable::Clear();
        delete vtrigger;
        vtrigger = nullptr;
        PlayerTest::TearDown();
    }

    VehicleEntity* MakeVehicle(const RwV3d& at = RwV3d{0.0f, 0.0f, 0.0f}, int side = 2) {
        void* memory = GameEntity::Allocate(VehicleEntity::kConsoleSize, 0, VehicleTrigger::kType);
        if (!memory) return nullptr;
        auto* v = new (memory) VehicleEntity();
        v->BindToTrigger(vtrigger);
        v->m_rootFrameRef.Set(TestFrameAt(at));
        RwMatrixSetIdentity(&v->m_body.matrix);
        v->m_body.matrix.pos = at;
        v->m_displayBody.matrix = v->m_body.matrix;
        v->SetKindWord(0x80u | static_cast<std::uint32_t>(side));
        v->m_radius = 200.0f;
        v->m_halfHeight = 100.0f;
        v->m_ai.Attach(v);
        v->m_ai.SetStateBit(35, true);
        for (int e = 0; e < VehicleSoundSet::kCount; ++e)
            v->m_sounds.ids[e] = GodID{kAliasBase + static_cast<std::uint32_t>(e), 1};
        v->m_hitPoints = v->m_maxHitPoints = 200;
        v->m_armour = v->m_maxArmour = 100;
        v->m_alive = 1;
        m_vehicles.push_back(v);
        return v;
    }

    static void GiveScriptToken(VehicleEntity* v) { v->m_aiObject = 0x7700u; }

    // The sound log lines since the last Clear.
    static std::vector<std::string>& SoundLog() { return RecordingSound().log; }
    static void ClearSounds() { RecordingSound().log.clear(); }
    // How many plays of the entry's alias the log holds (plain and indexed).
    static int Plays(int entry) {
        char plain[32], indexed[32];
        std::snprintf(plain, sizeof plain, "play %x,1 ", kAliasBase + entry);
        std::snprintf(indexed, sizeof indexed, "indexed %x,1 ", kAliasBase + entry);
        return static_cast<int>(std::count_if(SoundLog().begin(), SoundLog().end(), [&](const std::string& l) {
            return l.rfind(plain, 0) == 0 || l.rfind(indexed, 0) == 0;
        }));
    }
    // The key of the last indexed play of the entry, -1 for none.
    static int LastIndex(int entry) {
        char prefix[40];
        std::snprintf(prefix, sizeof prefix, "indexed %x,1 key ", kAliasBase + entry);
        int key = -1;
        for (const std::string& l : SoundLog())
            if (l.rfind(prefix, 0) == 0) key = static_cast<int>(std::strtol(l.c_str() + std::strlen(prefix), nullptr, 16));
        return key;
    }
    static int CountPosted(const std::string& name) {
        return static_cast<int>(std::count_if(Posted().begin(), Posted().end(),
                                              [&](const PostedMessage& m) { return m.name == name; }));
    }

    VehicleTrigger* vtrigger = nullptr;

private:
    std::vector<VehicleEntity*> m_vehicles;
    AIObject* (*m_savedAIObjectOf)(std::uint32_t) = nullptr;
};
