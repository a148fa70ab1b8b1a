/*
 * Turns a list of clone models into one clump in which model i gets frame i, geometry i and atomic
 * i. WriteCloneClump hands that description to the general clump writer for the bytes.
 */
#include "rwwriter/clone_clump_writer.h"

namespace rwwriter {

ClumpDesc CloneClump(const std::vector<CloneModelDesc>& models) {
    ClumpDesc clump;
    for (const CloneModelDesc& model : models) {
        FrameDesc frame;
        frame.parent = 0;
        clump.frames.push_back(frame);
        GeometryDesc geometry = model.geometry;
        UserDataDesc id;
        id.name = "CloneID";
        id.format = 1;
        id.ints = {model.cloneId};
        geometry.userData.push_back(id);
        clump.geometries.push_back(std::move(geometry));
        AtomicDesc atomic;
        // Taken after the pushes, so size minus one is the entry just added.
        atomic.frame = static_cast<std::uint32_t>(clump.frames.size() - 1);
        atomic.geometry = static_cast<std::uint32_t>(clump.geometries.size() - 1);
        clump.atomics.push_back(atomic);
    }
    return clump;
}

std::vector<std::uint8_t> WriteCloneClump(const std::vector<CloneModelDesc>& models) {
    return WriteClump(CloneClump(models));
}

}  // namespace rwwriter
