/*
 * Opens successfully for any camera, even null, and ignores the layer depth.
 */
#include "framework/pending_services.h"

bool Rt2dOpen(RwCamera*) { return true; }
void Rt2dClose() {}
void Rt2dSetLayerDepth(float) {}
