#include "platform/rw/rw_plugin_attach.h"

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
    return maxPipes >= 0;
}
