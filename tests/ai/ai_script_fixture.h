#pragma once
// The AI suite with the script run-time running: an image whose messages
// are the ones the AI posts, and AI entities whose AI object runs a state
// machine that prints a number for each message it receives.

#include "ai_fixture.h"

#include "script/objects/ai_object.h"
#include "script/image/script_blobs.h"

#include <memory>
#include <vector>

// What the AI entity's machine prints for each message.
enum PrintedFor : int {
    kPrintedPathFound = 1,
    kPrintedPathNotFound = 2,
    kPrintedFoundTarget = 3,
    kPrintedLostTarget = 4,
};

class ScriptedAITest : public AITest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An attached AI entity whose AI object runs the reporting machine.
    AIEntity* NewScriptedEntity(const RwV3d& position, int side = 0);
    // One frame of message delivery.
    void Drain();
    std::vector<int>& Printed();
    // The number printed for a message, and how often it was printed.
    static int Reported(const char* name);
    int CountPrinted(const char* name);

private:
    struct Blob {
        void* block = nullptr;
        std::unique_ptr<ScriptBlob> blob;
    };
    std::vector<Blob> m_blobs;
    std::vector<AIObject*> m_objects;
};
