#pragma once
// A level object that wraps one spline resource: whatever moves along a
// curve finds it by its name (a named object of kind 0x80) and asks for the
// point at a parameter t in 0..1 or for the parameter closest to a point.
// Level data gives the spline's resource id in its placement section
// ("CSystemCommands" attribute 0) and its name and end mode in "SplinePath".

#include "framework/behavior.h"
#include "framework/resource_registry.h"
#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GodAsset;
struct RpSpline;

class SplinePath : public CBehavior {
public:
    static constexpr const char* kClassName = "SplinePath";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    // What a follower does at an end of the path.
    enum EndMode : std::uint32_t {
        eEndStop = 0,
        eEndRestart = 1,
        eEndReverse = 2,
    };
    static constexpr std::uint32_t kEndModeMask = 0x3;
    static constexpr std::uint32_t kFlagBit2 = 0x4;

    SplinePath();
    ~SplinePath() override;

    void HandleAttributes(const AttributePacket& packet) override;
    virtual void HandleSystemCommands(const AttributePacket& packet);
    // Takes the spline of a loaded resource and measures it.
    virtual void SetSpline(const ResourceId& id);
    // Takes a spline that outlives the path (none clears it) and measures it.
    void UseSpline(RpSpline* spline);

    // The smooth path's point at t (clamped into 0..1, NaN as 0), through
    // the matrix when one is given; false when out is none or there is no
    // curve.
    bool GetPointAt(RwV3d* out, const RwMatrix* matrix, float t) const;
    // The parameter of the curve point nearest p, with the height
    // difference scaled by yScale; the neighbourhood of the nearest control
    // point is searched in steps of about `step` world units. 0 without a
    // usable curve.
    float FindClosestParameter(const RwV3d& p, float step, float yScale) const;

    std::uint32_t EndModeOf() const { return m_flags & kEndModeMask; }
    float Length() const { return m_length; }
    RpSpline* Spline() const { return m_spline; }
    GodID NameId() const { return m_nameId; }
    std::int32_t Index() const { return m_index; }

    // The level's path at a place of the spline table, or none.
    static SplinePath* AtIndex(int index);
    // The path a named object stands for, or none.
    static SplinePath* FromNamedObject(GodID nameId);

private:
    RwV3d PointAt(float t) const;
    static int NamedObjectArrived(GodAsset* record, void* path, void*);

    std::uint32_t m_flags = 0;
    float m_length = 0.0f;
    RpSpline* m_spline = nullptr;
    GodID m_nameId;
    std::int32_t m_index = -1;
};
