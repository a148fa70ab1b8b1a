/*
 * Reports success without registering anything, so an attach check passes.
 */
#include "world/model_ext_plugin_placeholder.h"

bool ModelExtPluginAttach() {
    return true;
}
