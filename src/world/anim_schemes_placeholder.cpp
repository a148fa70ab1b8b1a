/*
 * Keeps no state, so the reset cannot fail and may be repeated.
 */
#include "world/anim_schemes_placeholder.h"

bool AnimSchemesReset() {
    return true;
}
