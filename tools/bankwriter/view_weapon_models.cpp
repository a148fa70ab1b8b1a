#include "bankwriter/view_weapon_models.h"

#include "animwriter/model_container_writer.h"
#include "rwwriter/object_writers.h"

#include <vector>

namespace bankwriter {

namespace {

using animwriter::AttachTag;
using rwwriter::TranslationMatrix;

// Where the right hand grips, in the eye's space.
constexpr float kSide = -8.0f;
constexpr float kGripY = -11.0f;
constexpr float kGripZ = 20.0f;

struct Part {
    RwV3d min, max;
    std::uint8_t r, g, b;
};

// A model of boxes in their paint, each an atomic of the root frame.
ModelDesc PartsModel(const std::string& key, const std::vector<Part>& parts,
                     std::vector<animwriter::AttachPointDesc> points = {}) {
    ModelDesc model;
    model.key = key;
    for (const Part& p : parts) {
        rwwriter::MaterialDesc paint;
        paint.colour[0] = p.r;
        paint.colour[1] = p.g;
        paint.colour[2] = p.b;
        rwwriter::GeometryDesc box = rwwriter::BoxGeometryBetween(p.min, p.max, paint);
        box.flags |= 0x40;  // in its paint: an unmodulated material draws white
        model.geometry.geometries.push_back(std::move(box));
        model.geometry.atomics.push_back(
            rwwriter::AtomicDesc{0, static_cast<std::uint32_t>(model.geometry.geometries.size() - 1), 0x05});
    }
    if (!points.empty()) model.attachPoints = std::move(points);
    return model;
}

}  // namespace

ModelDesc ViewArmsModel() {
    // The right sleeve from the lower corner of the view up to the hand.
    return PartsModel(kViewArmsKey, {{{kSide - 4, kGripY - 10, kGripZ - 14}, {kSide + 3, kGripY - 2, kGripZ - 2}, 85, 95, 60},
                                     {{kSide - 3, kGripY - 3, kGripZ - 3}, {kSide + 2, kGripY + 1, kGripZ + 3}, 200, 150, 110}});
}

ModelDesc ViewRifleModel() {
    const float y = kGripY + 2.0f;
    return PartsModel(kViewRifleKey,
                      {{{kSide - 1.5f, y - 3, kGripZ - 10}, {kSide + 1.5f, y + 1, kGripZ + 2}, 120, 80, 45},     // stock
                       {{kSide - 1.2f, y - 1, kGripZ + 2}, {kSide + 1.2f, y + 1.5f, kGripZ + 14}, 55, 55, 60},   // receiver
                       {{kSide - 1.4f, y - 2, kGripZ + 10}, {kSide + 1.4f, y, kGripZ + 28}, 130, 90, 50},        // fore-end
                       {{kSide - 0.6f, y + 0.2f, kGripZ + 14}, {kSide + 0.6f, y + 1.2f, kGripZ + 42}, 35, 35, 40},  // barrel
                       // The left hand under the fore-end.
                       {{kSide - 2.5f, y - 4, kGripZ + 18}, {kSide + 2.5f, y - 1.5f, kGripZ + 23}, 200, 150, 110}},
                      {{AttachTag("FIRE"), 0, TranslationMatrix(kSide, y + 0.7f, kGripZ + 42)},
                       {AttachTag("SHLL"), 0, TranslationMatrix(kSide, y + 1.5f, kGripZ + 8)}});
}

ModelDesc ViewGrenadeModel() {
    // A stick grenade held by its handle; thrown from the eye (no 'FIRE'
    // point), as before it had a model.
    return PartsModel(kViewGrenadeKey,
                      {{{kSide - 0.8f, kGripY - 0.8f, kGripZ - 2}, {kSide + 0.8f, kGripY + 0.8f, kGripZ + 9}, 130, 95, 55},
                       {{kSide - 1.8f, kGripY - 1.8f, kGripZ + 9}, {kSide + 1.8f, kGripY + 1.8f, kGripZ + 14}, 60, 75, 50}});
}

}  // namespace bankwriter
