#pragma once
// Periodic A* checks of AI entities: a main queue (75 entries) for every
// check type but 10 and a cover queue (32, one entry per object) for the
// cover searches. Entries carry (type, value, key); keys come from the AI
// controller's serial counter. Serving the checks comes later: the tick
// serves nothing yet, but removing an entry cancels its search.

class ScriptObject;

struct AStarCheckEntry {
    ScriptObject* object;
    int type;
    float value;  // a radius or distance for the path request
    int key;
};

class AIAStarChecks {
public:
    static constexpr int kMainCapacity = 75;
    static constexpr int kCoverCapacity = 32;
    static constexpr int kCoverType = 10;
    static constexpr int kServeNextType = 12;

    // Module hooks: both queues.
    static void Start();
    static void Restart();
    static void Shutdown();

    // Needs the owner entity behind the object and its AI controller; key 0
    // draws the next serial. Type 12 goes first in the main queue, type 10
    // to the cover queue (replacing the object's entry there), the others to
    // the end of the main queue. Returns the key.
    static int Register(ScriptObject* object, int type, int key, float value);
    // Every entry of the object from the cover queue (type 10) or the main queue.
    static void Unregister(ScriptObject* object, int type);
    // Every entry with the key, from both queues; its search is cancelled.
    static void UnregisterSerial(int serial);
    static int Tick(float frameTime);

    static int MainCount();
    static int CoverCount();
    static const AStarCheckEntry* MainEntry(int i);
    static const AStarCheckEntry* CoverEntry(int i);
};
