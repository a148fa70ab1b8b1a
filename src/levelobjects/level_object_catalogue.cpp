#include "levelobjects/level_object_catalogue.h"

#include "core/host_log.h"
#include "levelobjects/level_object_create.h"
#include "levelobjects/spline_path.h"
#include "levelobjects/trigger.h"

namespace {

template <class... T>
bool RegisterAll() {
    bool ok = true;
    ((ok = RegisterLevelObjectClass<T>() && ok), ...);
    return ok;
}

}  // namespace

bool RegisterLevelObjectClasses() {
    const bool ok = RegisterAll<SplinePath, Trigger>();
    if (!ok) HostLog("level objects: a class could not be registered with the room it needs\n");
    return ok;
}
