#pragma once
// The periodic cover-point search: one type-10 A* check per object in the
// checks' cover queue, served by Run, which makes the search.

class ScriptObject;

class AICoverSearch {
public:
    static constexpr float kCheckValue = 100.0f;

    // Empty module hooks (the A*-check queue does the work).
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);

    // The key of the object's cover check.
    static int Register(ScriptObject* object);
    static void Unregister(ScriptObject* object);
    // The service of the object's cover check: the entry stays (1).
    static int Run(ScriptObject* target, int key);
};
