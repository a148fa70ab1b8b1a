#pragma once
// The game started for a composition test that builds its level itself:
// the virtual clock, level 1, the loader inline (or on its thread), the
// engine at the program's video mode and then the game's modules over the
// test's disc (an empty one: no level loads); and the level's start as its
// load sequence makes it, before the test makes the level's objects. The
// stops end what the starts began and put back the globals they and the
// level's load set. The starts report a failure as a fatal one: call them
// inside ASSERT_NO_FATAL_FAILURE.

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "framework/behavior.h"

#include <cstdint>
#include <vector>

void StartTestEngine(bool inlineLoading = true);
void StopTestEngine();
// The engine, then the game's modules.
void StartTestGame(bool inlineLoading = true);
void StopTestGame();

// The image of the tests whose script classes only idle: the one native
// every image starts with.
inline constexpr const char* kPrintIntTestImage = "image\nnative PrintInt index=0\n";

struct TestLevelStart {
    std::vector<PreallocEntry> objects;            // room the level makes for its objects
    const char* image = nullptr;                   // the script image's source
    const std::int32_t* entityCounts = nullptr;    // the entity pools' sizes; none: the defaults
    bool triggerTrackers = true;                   // the level-object pools of the triggers' trackers
};
// The script object and entity pools, the trackers, the objects' room and
// the script image assembled and loaded. The trackers stop with
// CCESSPoolManager::LevelStop before StopTestGame.
void StartTestLevel(const TestLevelStart& level);

// Creates the level object of the packet as the level's command stream
// does; the instance of the id (the packet's own), or none.
CBehavior* CreateTestInstance(const LevelObjectWriter& writer, const CmdId16& id);
template <class T>
T* CreateTestInstance(const LevelObjectWriter& writer, const CmdId16& id) {
    return dynamic_cast<T*>(CreateTestInstance(writer, id));
}
