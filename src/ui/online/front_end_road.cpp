#include "ui/online/front_end_road.h"

sFrontEndRoad& FrontEndRoad() {
    // File scope: set once from the host options at start-up.
    static sFrontEndRoad road;
    return road;
}

int FrontEndServiceFlag() { return FrontEndRoad().lan ? 0 : 1; }
