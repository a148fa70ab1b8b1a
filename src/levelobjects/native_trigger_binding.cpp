/*
 * Fills the table of trigger services with small functions that forward to the trigger's own
 * methods or to the proximity code. One entry turns a named object into its trigger by searching
 * the proximity table, and another finds a vehicle name by testing the trigger's class.
 */
#include "levelobjects/native_trigger_binding.h"

#include "god/god_named_object.h"
#include "levelobjects/gimp_trigger.h"
#include "levelobjects/soldier_trigger.h"
#include "levelobjects/trigger.h"
#include "script/natives/native_services.h"
#include "world/proximity/proximity.h"

namespace {

// The trigger a named object holds, only while that trigger is still in
// the proximity table: the reference is compared, never followed, until
// it is known to be live.
Trigger* LiveNamedTrigger(const GodNamedObject* named) {
    if (!named || !(named->flags & GodNamedObject::kOwnPlace) || !named->target) return nullptr;
    const std::uintptr_t wanted = named->target;
    // The last slot is part of the search, and a slot may be empty, so each entry is tested before
    // its address is compared.
    const int last = ProximityLastSlot();
    for (int slot = 0; slot <= last; ++slot) {
        Trigger* t = ProximityTriggerAt(slot);
        if (t && reinterpret_cast<std::uintptr_t>(t) == wanted) return t;
    }
    return nullptr;
}

}  // namespace

void InstallNativeTriggerServices() {
    // Starting from the current table keeps any entry not assigned below. s is a copy, so nothing
    // takes effect until it is set at the end.
    NativeTriggerServices s = GetNativeTriggerServices();
    s.type = [](const Trigger* t) { return t->GetTriggerType(); };
    s.boxSize = [](const Trigger* t, int axis) { return t->Dim(axis); };
    s.matrix = [](const Trigger* t) { return &t->Matrix(); };
    s.setActionIcon = [](Trigger* t, std::uint8_t icon) { t->SetActionIcon(icon); };
    s.setPosition = [](Trigger* t, float x, float y, float z) { t->SetPosition(x, y, z); };
    s.restorePosition = [](Trigger* t) { t->RestorePosition(); };
    s.spawnEntity = [](Trigger* t) { return t->SpawnEntity(); };
    s.setProximityChecksOff = [](Trigger* t, bool off) { t->SetFlag(Trigger::eFlagNoProximity, off); };
    s.contains = [](const Trigger* t, const RwV3d* point) { return ProximityContains(point, t) != 0; };
    s.namedObjectTrigger = LiveNamedTrigger;
    // A trigger of neither class, or a null one, gives a default GodID.
    s.vehicleName = [](const Trigger* t) -> GodID {
        if (const auto* soldier = dynamic_cast<const SoldierTrigger*>(t)) return soldier->VehicleName();
        if (const auto* gimp = dynamic_cast<const GimpTrigger*>(t)) return gimp->VehicleName();
        return GodID{};
    };
    SetNativeTriggerServices(s);
}
