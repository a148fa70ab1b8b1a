#pragma once
// Periodic A* checks of AI entities, spread over frames: a main queue (75
// entries) for every check type but 10 and a cover queue (32, one entry per
// object) for the cover searches, both time-sliced service lists. Each
// frame a queue serves its entries one at a time while an A* slot of its
// kind is free, until one of them has started a search (or a new cover
// query), so that at most one new search starts per queue and frame.
// Entries carry (type, value bits, key); keys come from the AI
// controller's serial counter and are the serials of the searches the
// checks start, so removing a check cancels its search.

#include <cstdint>
#include <optional>

class AIData;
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
    // the end of the main queue. Returns the key, also when a full queue
    // took nothing.
    static int Register(ScriptObject* object, int type, int key, float value);
    // Every entry of the object from the cover queue (type 10) or the main
    // queue; their running searches are cancelled.
    static void Unregister(ScriptObject* object, int type);
    // Every entry with the key, from both queues, and the search with the
    // key, also when its entry is gone already.
    static void UnregisterSerial(int serial);
    // The frame's serving of both queues; answers the entries served.
    static int Tick(float frameTime);

    // Set by the path requests and the cover searches when they start a
    // search or a new cover query: it ends the serving of the queue.
    static void NoteSearchStarted();

    // The service of both queues: 1 keeps the entry, 0 drops it.
    static int Service(ScriptObject* target, std::uint32_t type, std::uint32_t valueBits, std::uint32_t key);

    static int MainCount();
    static int CoverCount();
    // The i-th entry in serving order.
    static std::optional<AStarCheckEntry> MainEntry(int i);
    static std::optional<AStarCheckEntry> CoverEntry(int i);
};
