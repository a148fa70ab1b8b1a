/*
 * Builds a test world of three materials and three shapes; the shapes name their material by
 * index, so the loop must keep the order floor, wall, pane.
 */
#include "rwwriter/shot_fixture_world.h"

#include "rwwriter/world_shapes.h"

namespace rwwriter {

WorldDesc ShotFixtureWorld(const ShotFixtureDesc& d) {
    WorldDesc w;
    for (std::uint32_t s : {d.floorSurface, d.wallSurface, d.paneSurface}) {
        MaterialDesc m;
        m.surface = s;
        w.materials.push_back(m);
    }
    AddFloor(w, -1000, -1000, 1000, 1000, d.floorY, 2, 0);
    AddQuad(w, {-500, d.floorY, d.wallZ}, {500, d.floorY, d.wallZ}, {500, 500, d.wallZ}, {-500, 500, d.wallZ}, 1);
    AddQuad(w, {-500, d.floorY, d.paneZ}, {500, d.floorY, d.paneZ}, {500, 500, d.paneZ}, {-500, 500, d.paneZ}, 2);
    // The upper corner comes first, then the lower.
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -3000, -3000}};
    return w;
}

}  // namespace rwwriter
