/*
 * Answers every request with false and leaves the output matrix unwritten.
 */
#include "world/attach_point_placeholder.h"

bool AttachPointGetMatrix(RpClump*, int, RwMatrix*) { return false; }
