/*
 * Gives fixed answers without looking at the world or sector.
 */
#include "platform/rw/rp_pvs.h"

bool RpPVSPluginAttach() {
    return true;
}

bool RpPVSQuery(const RpWorld*) {
    return false;
}

bool RpPVSWorldSectorVisible(const RpWorldSector*) {
    return true;
}
