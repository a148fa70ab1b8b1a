/*
 * Wraps a spline resource so that it can be found by table index or by name, sampled at a
 * parameter and searched for the nearest point. HandleAttributes first takes the spline from the
 * system commands section, then the name and flags from the class's own section. The name becomes
 * usable when its record arrives and NamedObjectArrived stores the path's address in it; the
 * destructor takes that address back. Measuring, sampling and searching all evaluate the curve
 * through PointAt.
 */
#include "levelobjects/paths/spline_path.h"

#include "core/host_log.h"
#include "framework/level_record_stream.h"
#include "framework/spline_resource_handler.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_v3d_ops.h"

#include <cmath>
#include <cstring>

namespace {

float Distance2(const RwV3d& p, const RwV3d& q, float yScale) {
    const float dx = p.x - q.x;
    const float dy = (p.y - q.y) * yScale;
    const float dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

float Span(const RwV3d& v) { return std::sqrt(rwmath::Dot(v, v)); }

using rwmath::operator-;

}  // namespace

SplinePath::SplinePath() {
    m_index = SplineRegister(this);
    // A path without a table place keeps its negative index but can still be found through its
    // name.
    if (m_index < 0)
        HostLog("spline paths: the level already holds %d paths; this one is not registered\n", kLevelSplineCount);
}

SplinePath::~SplinePath() {
    // A pending name request carries this object's address; NamedObjectArrived would otherwise
    // store a dead path in the record.
    GodAssetDropRequestsInto(this, sizeof *this);
    SplineUnregister(m_index, this);
    // Nobody may find the path through its name once it is gone.
    if (auto* named = static_cast<GodNamedObject*>(GodAssetFind(m_nameId));
        named && named->GetType() == GodNamedObject::kType && named->target == reinterpret_cast<std::uintptr_t>(this)) {
        // Reached just when the record still points at this path, so a path that took over the
        // same name later keeps it.
        named->flags &= ~GodNamedObject::kLevelObject;
        named->target = 0;
    }
}

SplinePath* SplinePath::AtIndex(int index) {
    return LevelSpline(index);
}

SplinePath* SplinePath::FromNamedObject(GodID nameId) {
    GodAsset* asset = GodAssetFind(nameId);
    if (!asset || asset->GetType() != GodNamedObject::kType) return nullptr;
    auto* named = static_cast<GodNamedObject*>(asset);
    // The flags must equal kLevelObject exactly; a record with further bits set is not taken for a
    // path. This makes the cast of target below valid.
    if (named->flags != GodNamedObject::kLevelObject || !named->target) return nullptr;
    return reinterpret_cast<SplinePath*>(named->target);
}

int SplinePath::NamedObjectArrived(GodAsset* record, void* path, void*) {
    if (!record || record->GetType() != GodNamedObject::kType) return 1;
    auto* named = static_cast<GodNamedObject*>(record);
    // Replaces all flags, since FromNamedObject compares for equality. If two paths share a name,
    // the one whose request is answered last owns it.
    named->flags = GodNamedObject::kLevelObject;
    named->target = reinterpret_cast<std::uintptr_t>(static_cast<SplinePath*>(path));
    return 1;
}

void SplinePath::HandleAttributes(const AttributePacket& packet) {
    HandleSystemCommands(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        switch (it.Id()) {
            case 0: {
                std::uint32_t id[2];
                if (!it.Read(id, sizeof id)) break;
                m_nameId = GodID{id[0], id[1]};
                // The id is kept even when its first word is zero, but no record is requested
                // then.
                if (m_nameId.first != 0) GodAssetRequest(m_nameId, GodNamedObject::kType, NamedObjectArrived, this, nullptr);
                break;
            }
            case 1:
                // Replaces the two mode bits and keeps the others: a word of 6 gives 6 & 3 = 2,
                // eEndReverse.
                if (it.PayloadSize() >= 4) m_flags = (m_flags & ~kEndModeMask) | (it.ReadU32() & kEndModeMask);
                break;
            case 2:
                if (it.PayloadSize() >= 4) m_flags = (it.ReadU32() & 1) ? (m_flags | kFlagBit2) : (m_flags & ~kFlagBit2);
                break;
            default:
                break;
        }
    }
}

void SplinePath::HandleSystemCommands(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next()) {
        if (it.Id() != 0) continue;
        ResourceId id;
        if (it.Read(id.words, sizeof id.words)) SetSpline(id);
    }
}

void SplinePath::SetSpline(const ResourceId& id) {
    const char* type = nullptr;
    void* object = ResourceFindById(id, &type, nullptr, nullptr);
    // An unknown resource leaves the current spline in place.
    if (!object) return;
    std::int32_t first;
    std::memcpy(&first, object, sizeof first);
    // A first word of -1 stands for no spline. It is tested before the type, so it clears the path
    // whatever type the resource has.
    if (first == -1) {
        m_spline = nullptr;
        return;
    }
    if (!type || std::strcmp(type, kSplineResourceType) != 0) return;
    UseSpline(static_cast<RpSpline*>(object));
}

void SplinePath::UseSpline(RpSpline* spline) {
    m_length = 0.0f;
    m_spline = spline;
    if (!m_spline) return;
    const int n = RpSplineGetNumControlPoints(m_spline);
    if (n < 2) return;
    // A hundred samples per control-point interval.
    const int samples = 100 * (n - 1);
    RwV3d previous = PointAt(0.0f);
    // Adds up straight chords, so the length comes out slightly short on curves. Four control
    // points give 300 chords. Computing t from k avoids accumulated rounding and makes the last
    // sample exactly 1.
    for (int k = 1; k <= samples; ++k) {
        const RwV3d point = PointAt(static_cast<float>(k) / static_cast<float>(samples));
        m_length += Span(point - previous);
        previous = point;
    }
}

RwV3d SplinePath::PointAt(float t) const {
    RwV3d p{0.0f, 0.0f, 0.0f};
    if (m_spline) RpSplineFindPosition(m_spline, rpSPLINEPATHSMOOTH, t, &p, nullptr);
    return p;
}

bool SplinePath::GetPointAt(RwV3d* out, const RwMatrix* matrix, float t) const {
    if (!out || !m_spline) return false;
    if (!(t >= 0.0f)) t = 0.0f;  // NaN too
    if (t > 1.0f) t = 1.0f;
    *out = PointAt(t);
    if (matrix) RwV3dTransformPoint(out, out, matrix);
    return true;
}

// Works in two stages: the control-point parameters are compared first, then the intervals on both
// sides of the best one are walked in finer steps. With five control points d is 0.25; if the
// third is nearest, the walk covers 0.25 to 0.75. A closer stretch of curve away from that control
// point is not found.
float SplinePath::FindClosestParameter(const RwV3d& p, float step, float yScale) const {
    if (!m_spline) return 0.0f;
    const int n = RpSplineGetNumControlPoints(m_spline);
    if (n < 2) return 0.0f;
    const float d = 1.0f / static_cast<float>(n - 1);
    float best = 0.0f;
    float tBest = 0.0f;
    int e = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) * d;
        const float dist = Distance2(p, PointAt(t), yScale);
        // The first point seeds best; after that the strict comparison keeps the lower parameter
        // on a tie.
        if (i == 0 || dist < best) {
            best = dist;
            tBest = t;
            e = i;
        }
    }
    // Walks one interval in steps of about `step` units; an interval of no
    // length or a step that does not advance would never end.
    auto refine = [&](int from, bool inclusiveEnd) {
        const float t0 = static_cast<float>(from) * d;
        const float t1 = static_cast<float>(from + 1) * d;
        const float length = Span(PointAt(t1) - PointAt(t0));
        // Converts world units to parameter: a chord of 50 units, step 5 and d = 0.25 give 0.025,
        // ten steps. The chord stands in for the curve's length, so the real spacing varies.
        const float delta = step / length * d;
        // Checked after the division because a zero length gives infinity or NaN there, which
        // these tests catch along with a zero or negative step.
        if (!(length > 0.0f) || !(delta > 0.0f) || !std::isfinite(delta)) return;
        for (float t = t0; inclusiveEnd ? t <= t1 : t < t1; t += delta) {
            const float dist = Distance2(p, PointAt(t), yScale);
            if (dist < best) {
                best = dist;
                tBest = t;
            }
            if (t + delta == t) break;  // too small to move t on
        }
    };
    // The end is left out because control point e is already measured and the next walk begins on
    // it.
    if (e > 0) refine(e - 1, false);
    if (e + 1 < n) refine(e, true);
    // Multiplying by a rounded d can put the last parameter a hair above 1.
    return tBest > 1.0f ? 1.0f : tBest;
}
