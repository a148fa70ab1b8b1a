/*
 * Most attach calls here have nothing to set up and simply succeed; RpPDSPluginAttach alone does
 * work, clearing earlier registrations before attaching its stream handling.
 */
#include "platform/rw/rw_plugin_attach.h"

#include "platform/rw/rp_pds.h"

bool RpWorldPluginAttach() {
    return true;
}
bool RpMorphPluginAttach() {
    return true;
}
bool RpDMorphPluginAttach() {
    return true;
}
bool RpPrtStdPluginAttach() {
    return true;
}
bool RpPTankPluginAttach() {
    return true;
}
bool RpLODAtomicPluginAttach() {
    return true;
}
bool RpADCPluginAttach() {
    return true;
}
bool RpPDSPluginAttach(RwInt32 maxPipes) {
    // A fresh engine start registers its pipes again.
    RpPDSReset();
    // A negative count skips the stream attach, but the reset has already happened.
    return maxPipes >= 0 && RpPDSAtomicStreamAttach();
}
