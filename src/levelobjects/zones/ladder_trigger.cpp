/*
 * Answers whether a view suits climbing the ladder, and hands a player who enters to the installed
 * mount hook. The facing test also records in m_facingBack which way the view looked.
 */
#include "levelobjects/zones/ladder_trigger.h"

namespace {

// A hook table the game installs once at start-up.
LadderTriggerServices g_services;

RwV3d Along(const RwMatrix& m, float y) {
    return RwV3d{m.pos.x + m.up.x * y, m.pos.y + m.up.y * y, m.pos.z + m.up.z * y};
}

// Squared, which is enough to compare two distances and saves the root.
float DistSq(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

void SetLadderTriggerServices(const LadderTriggerServices& services) { g_services = services; }
const LadderTriggerServices& GetLadderTriggerServices() { return g_services; }

RwV3d LadderTrigger::Top() const { return Along(Matrix(), Dim(1)); }
RwV3d LadderTrigger::Bottom() const { return Along(Matrix(), -Dim(1)); }

int LadderTrigger::IsViewAlongFacing(const RwMatrix* view) const {
    if (!view) return 1;
    // Nearer the top any view direction passes, and m_facingBack keeps its earlier value.
    if (DistSq(view->pos, Top()) < DistSq(view->pos, Bottom())) return 1;
    if (Trigger::IsViewAlongFacing(view)) {
        m_facingBack = 0;
        return 1;
    }
    // Turned about the world's up axis: a view looking away from the ladder.
    RwMatrix turned = *view;
    // A half turn about y negates x and z: an at axis of (0, 0, 1) becomes (0, 0, -1). Position
    // and up axis stay as they are.
    turned.right = RwV3d{-view->right.x, view->right.y, -view->right.z};
    turned.at = RwV3d{-view->at.x, view->at.y, -view->at.z};
    if (Trigger::IsViewAlongFacing(&turned)) {
        m_facingBack = 1;
        return 1;
    }
    return 0;
}

void LadderTrigger::OnClassEnter(GameEntity* entity) {
    if (!m_enabled || EntityClass(entity) != eTriggerClassPlayer) return;
    if (g_services.mountLadder) g_services.mountLadder(entity, this);
}
