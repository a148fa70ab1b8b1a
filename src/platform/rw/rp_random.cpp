#include "platform/rw/rp_random.h"

bool RpRandomPluginAttach() {
    return true;
}
