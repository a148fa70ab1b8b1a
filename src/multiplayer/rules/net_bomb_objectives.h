#pragma once
// Each console's presentation of the bomb sites: which level trigger is a
// site and which script object is its bomb, and the scripts' messages as a
// site's state changes (a bomb made at the site, removed, exploded).

#include "platform/rw/rw_types.h"
#include "script/objects/handle_table.h"
#include "world/proximity/trigger_ref.h"

class Trigger;

class cNetBombObjectives {
public:
    static constexpr int kSites = 5;

    // The script natives: slots outside 0..4 are ignored; a site counts
    // only in a search-and-destroy game.
    void declareBombSite(int slot, Trigger* trigger, int gameType);
    void declareBombPlanted(ObjectHandle bomb, int slot, float fuse);
    // The local effects of a change; position none for no position.
    void onStateChange(int slot, int previous, int state, const RwV3d* position);
    void onExplode(int slot);
    // The slot of a site trigger, -1 none.
    int findSiteOfTrigger(const Trigger* trigger) const;
    Trigger* site(int slot) const;
    ObjectHandle bomb(int slot) const { return slot >= 0 && slot < kSites ? m_sites[slot].bomb : 0; }
    void reset();

private:
    struct Site {
        TriggerRef site;
        ObjectHandle bomb = 0;
        RwV3d position{};
        float fuse = 0;
    };
    Site m_sites[kSites];
};

cNetBombObjectives& GetNetBombObjectives();
