#pragma once
// The perception suites: AI entities with a vision distance, view cones
// and a hearing range, linked into the entity lists, each with an AI
// object running a quiet state machine; the script image names the
// messages perception posts, and what was posted is read back from the
// action queue (name, target and argument cells).

#include "ai_fixture.h"

#include "script/image/script_blobs.h"
#include "script/vm/script_cell.h"

#include <memory>
#include <string>
#include <vector>

class AIObject;
class ScriptObject;

class Perceiver : public AIEntity {
public:
    Perceiver(const RwV3d& position, int side, std::uint32_t kind) : AIEntity(position, side, kind) {}
    float GetVisionDistance() override { return vision; }
    float GetHorizontalViewCos() override { return horizontalCos; }
    float GetVerticalViewCos() override { return verticalCos; }
    float GetHearingDistance() override { return hearing; }

    float vision = 5000.0f;
    float horizontalCos = 0.5f;
    float verticalCos = 0.5f;
    float hearing = 1000.0f;
};

struct PostedMessage {
    std::string name;
    std::uint32_t target = 0;
    std::vector<ScriptCell> args;
};

class PerceptionTest : public AITest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An attached entity with an AI object and state machine, in the
    // entity list of its kind and side (players 14, side 2 soldiers 9,
    // others 10); player adds the player's kind bit.
    Perceiver* NewPerceiver(const RwV3d& position, int side, bool player = false);
    ScriptObject* MachineOf(Perceiver* e);
    // The messages queued since the last call, which are dropped.
    std::vector<PostedMessage> TakePosted();
    static int Count(const std::vector<PostedMessage>& posted, const char* name);

private:
    struct Blob {
        void* block = nullptr;
        std::unique_ptr<ScriptBlob> blob;
    };
    std::vector<Blob> m_blobs;
    std::vector<AIObject*> m_objects;
};
