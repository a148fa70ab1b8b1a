/*
 * Gathers triangles into two alternating buffers and passes each full one to a callback that tests
 * it against the query's context. The callback first moves the previous buffer's answers into
 * m_results, then runs the new buffer, so the newest answers wait in m_unitResults until another
 * call. A query therefore runs Begin, Queue for its triangles, then Flush, and reads its results
 * after that. The context is kept as a pointer, so what it points at must live until Flush
 * returns.
 */
#include "world/collision/collision_job.h"

#include <algorithm>

namespace {

void Put(float out[4], const RwV3d* v) {
    out[0] = v->x;
    out[1] = v->y;
    out[2] = v->z;
    out[3] = 1.0f;
}

}  // namespace

CollisionJob::CollisionJob() { m_results.reserve(128); }

void CollisionJob::Init(const void* context, int capacity, Callback callback) {
    m_capacity = std::clamp(capacity, 1, kBatchItems);
    m_context = context;
    m_callback = callback;
    ResetWritePointer();
}

void CollisionJob::Reset() {
    m_capacity = kBatchItems;
    m_inFlight = false;
    m_current = 0;
    m_results.clear();
    ResetWritePointer();
}

void CollisionJob::Submit() {
    WriteHeader();
    if (m_callback) m_callback(*this);
    // The flip comes after the callback, which still finds its items through m_current.
    m_current ^= 1;
    ResetWritePointer();
}

void CollisionJob::ResetWritePointer() { m_items = 0; }

void CollisionJob::WriteHeader() { m_header[m_current] = m_items; }

void CollisionJob::Flush() {
    if (!m_callback) return;
    if (m_items > 0) {
        WriteHeader();
        m_callback(*this);
        m_items = 0;
    }
    // Items are now zero, so this call starts nothing and only collects. With 20 triangles at
    // capacity 16, Queue submitted 16, the call above ran the other 4, and this one fetches their
    // answers.
    if (m_inFlight) m_callback(*this);
}

void CollisionJob::Begin(const void* context, int capacity, Callback callback) {
    // At least 1, because Queue submits when the count equals the capacity and would never meet 0;
    // at most 16, the size of a buffer.
    m_capacity = std::clamp(capacity, 1, kBatchItems);
    m_context = context;
    m_current = 0;
    m_inFlight = false;
    m_transfers = 0;
    m_queued = 0;
    m_unitCount = 0;
    m_results.clear();
    ResetWritePointer();
    if (callback) {
        m_callback = callback;
        MakeCollisionProgramResident(eCollisionProgramSegment);
    } else {
        m_callback = BatchCallback;
        MakeCollisionProgramResident(eCollisionProgramClosestPoints);
    }
}

void CollisionJob::Queue(const RwV3d* v0, const RwV3d* v1, const RwV3d* v2, const RwV3d* normal) {
    CollisionBatchItem& item = m_buffers[m_current][m_items];
    Put(item.v0, v0);
    Put(item.v1, v1);
    Put(item.v2, v2);
    Put(item.normal, normal);
    item.normal[3] = 0.0f;
    ++m_queued;
    if (++m_items == m_capacity) Submit();
}

void CollisionJob::Collect() {
    if (!m_inFlight) return;
    // The next run overwrites m_unitResults from its start, so these answers must be copied out
    // first.
    m_results.insert(m_results.end(), m_unitResults, m_unitResults + m_unitCount);
    m_unitCount = 0;
    m_inFlight = false;
}

template <typename Run>
void CollisionJob::Start(Run run) {
    if (m_items == 0) return;
    m_unitCount = run(m_buffers[m_current], m_header[m_current]);
    m_inFlight = true;
    ++m_transfers;
}

void CollisionJob::BatchCallback(CollisionJob& job) {
    job.Collect();
    const auto* sphere = static_cast<const float*>(job.m_context);
    job.Start([&](const CollisionBatchItem* items, int count) {
        return ClosestPointsProgram(sphere, items, count, job.m_unitResults);
    });
}

void CollisionJob::SegmentCallback(CollisionJob& job) {
    job.Collect();
    const auto* segment = static_cast<const float*>(job.m_context);
    job.Start([&](const CollisionBatchItem* items, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const CollisionBatchItem& it = items[i];
            const RwV3d v0{it.v0[0], it.v0[1], it.v0[2]};
            const RwV3d v1{it.v1[0], it.v1[1], it.v1[2]};
            const RwV3d v2{it.v2[0], it.v2[1], it.v2[2]};
            float t = 0.0f;
            if (!SegmentTriangleProgram(segment, segment + 4, &v0, &v1, &v2, &t)) continue;
            CollisionBatchResult& out = job.m_unitResults[n++];
            for (int k = 0; k < 3; ++k) out.closest[k] = segment[k] + segment[4 + k] * t;
            // The fourth word carries t here, where the closest-point program stores 1.
            out.closest[3] = t;
            for (int k = 0; k < 4; ++k) out.normal[k] = it.normal[k];
        }
        return n;
    });
}

CollisionJob& GetCollisionJob() {
    // The one job of the console's vector unit, driven one query at a time.
    static CollisionJob job;
    return job;
}
