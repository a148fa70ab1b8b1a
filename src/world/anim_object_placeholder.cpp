/*
 * Starts both reference matrices as identity, so they hold a valid root from the start.
 */
#include "world/anim_object_placeholder.h"

AnimObject::AnimObject() {
    RwMatrixSetIdentity(&m_reference[0]);
    RwMatrixSetIdentity(&m_reference[1]);
}

int AnimObject::Apply(int) { return 0; }
