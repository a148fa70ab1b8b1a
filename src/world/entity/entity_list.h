#pragma once
// The 16 intrusive lists that hold every live entity by class and side.
// Entities link through their own m_next and m_prev and record their list
// in m_listIndex (17 when in none). New entities go to the head, so they
// are visited first.

#include <cstdint>

class GameEntity;

constexpr int kEntityListCount = 16;
constexpr int kEntityListNone = 17;

// Fixed lists of the create functions.
enum EntityListIndex : int {
    eListVehiclesSide2 = 0,
    eListVehicles = 1,
    eListGimpVehiclesSide2 = 2,
    eListGimpVehicles = 3,
    eListAnimatedBG = 4,
    eListSimpleMechanic = 5,
    eListMeshSwapDestructable = 6,
    eListCustomTrigger = 7,
    eListPickups = 8,
    eListSoldiersSide2 = 9,
    eListSoldiers = 10,
    eListGimpsSideEven = 11,
    eListGimpsSideOdd = 12,
    eListMountedWeapons = 13,
    eListPlayers = 14,
    eListCameras = 15,
};

struct EntityList {
    std::uint32_t active;
    std::uint32_t index;
    GameEntity* head;
    GameEntity* tail;

    // Inactive, index 17, empty.
    void Init();
    // Empty and active under the given index.
    void Init(int listIndex);
};

// The scripts' frustum-check switch (!enable). The per-frame scan marks
// every listed entity whatever its value.
extern std::int32_t FrustumCheckSwitch;

// List 0 to 15 (an index outside them gives list 0).
EntityList& GetEntityList(int index);
