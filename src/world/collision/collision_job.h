#pragma once
// The batch builder that feeds triangles to the closest-point program: the
// caller begins a job with its query sphere, queues triangles, flushes, and
// reads the results. Triangles fill one of two buffers of 16; a full buffer
// is submitted, which first collects the answers of the buffer submitted
// before it and then hands this one to the program, so one buffer fills
// while the other is worked on. Begin also makes the job's program resident
// (the closest-point program, or with the segment callback the segment
// program, which the segment queries then call one triangle at a time).
//
// The results have no limit: every answer of every submitted buffer is kept
// until the next Begin.

#include "world/collision/collision_programs.h"

#include <vector>

class CollisionJob {
public:
    static constexpr int kBatchItems = 16;
    // Collects the answers of the buffer in flight, then starts the current
    // buffer when it holds items.
    using Callback = void (*)(CollisionJob& job);

    CollisionJob();

    // Sets the capacity, context and callback without touching the program.
    void Init(const void* context, int capacity, Callback callback);
    void Reset();
    // Hands the current buffer on and switches to the other one.
    void Submit();
    void ResetWritePointer();
    // Writes the current buffer's item count where the program reads it.
    void WriteHeader();
    // Submits what is queued and collects everything in flight.
    void Flush();
    // A new job: capacity (16 in every use), context and callback; without a
    // callback the batch callback with the closest-point program.
    void Begin(const void* context, int capacity, Callback callback = nullptr);
    void Queue(const RwV3d* v0, const RwV3d* v1, const RwV3d* v2, const RwV3d* normal);

    int ResultCount() const { return static_cast<int>(m_results.size()); }
    const CollisionBatchResult& Result(int i) const { return m_results[static_cast<std::size_t>(i)]; }
    int Items() const { return m_items; }
    int CurrentBuffer() const { return m_current; }
    bool InFlight() const { return m_inFlight; }
    // Buffers handed to the program, and triangles queued, since the last Begin.
    int Transfers() const { return m_transfers; }
    int Queued() const { return m_queued; }

    // The closest-point callback: its context is the query sphere (x, y, z, radius).
    static void BatchCallback(CollisionJob& job);
    // The segment callback: its context is two quadwords, the start and the
    // direction (end - start).
    static void SegmentCallback(CollisionJob& job);

private:
    void Collect();
    template <typename Run>
    void Start(Run run);

    int m_capacity = kBatchItems;
    int m_items = 0;
    int m_current = 0;
    bool m_inFlight = false;
    int m_transfers = 0;
    int m_queued = 0;
    Callback m_callback = nullptr;
    const void* m_context = nullptr;
    int m_header[2] = {};
    CollisionBatchItem m_buffers[2][kBatchItems] = {};
    // What the program left for the buffer in flight.
    CollisionBatchResult m_unitResults[kBatchItems] = {};
    int m_unitCount = 0;
    std::vector<CollisionBatchResult> m_results;
};

// The one job of the collision code.
CollisionJob& GetCollisionJob();
