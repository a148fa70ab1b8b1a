/*
 * Keeps a reference's target in step with its place in the target's list: the old record is
 * unlinked, the new one linked, and the target stored last.
 */
#include "framework/tracking_ref.h"

#include "framework/entity_link_data.h"

void TrackingRef::Retarget(void* target, EntityLinkData* oldRecord, EntityLinkData* newRecord) {
    if (m_target != nullptr) {
        if (m_target == target) {
            // Linking again would put the reference in the same list twice.
            return;
        }
        oldRecord->UnlinkRef(this);
    }
    if (target != nullptr) {
        newRecord->LinkRef(this);
    }
    m_target = target;
}

bool TrackingRef::UnlinkWasLast(EntityLinkData* record) {
    record->UnlinkRef(this);
    return record->FirstRef() == nullptr;
}
