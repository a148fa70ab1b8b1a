/*
 * Gives the three Maneuver hooks empty bodies, so calling them does nothing.
 */
#include "ai/maneuver.h"

void Maneuver::Start() {}
void Maneuver::Restart() {}
void Maneuver::Shutdown() {}
