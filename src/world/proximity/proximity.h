#pragma once
// The proximity triggers: every level trigger takes a slot in a table of
// 2000 when it is built; once the level's objects exist the trigger grid is
// built over those that can react to anything, and from then on every
// entity with proximity testing on is tested once a frame against the
// triggers of its grid cell. The difference from the last frame's inside
// mask gives leave and enter notices, delivered in ascending slot order;
// an enter lets the trigger post its messages and then runs the reaction of
// its type. The module also lends triggers their message tables and lists
// and the records of triggers moved for a while.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;
class Trigger;
class TriggerGrid;
struct MovedTriggerRecord;
struct ProximityMessageList;
struct ProximityMessageTable;
struct ProximityState;

constexpr int kProximitySlots = 2000;
constexpr int kProximityMessageTables = 400;
constexpr int kProximityMessageLists = 400;
constexpr int kMovedTriggers = 64;

// Hooks.
void ProximityInit();
void ProximityRestart();
void ProximityShutdown();
// Builds the grid over the registered triggers once the level's objects
// exist; a grid left from an earlier activation is freed first.
void ProximityActivateAll();

// The trigger's slot, -1 (logged) when all 2000 of this start are taken.
int ProximityTriggerRegister(Trigger* trigger);
void ProximityTriggerUnregister(Trigger* trigger);
// 1 when the trigger reacts to anything: a type with a reaction of its own,
// or any message list but the entity-event one.
int ProximityTriggerNeedsGrid(const Trigger* trigger);
// After the trigger's attributes: enters it when the grid is active and no
// cell lists it yet.
void ProximityTriggerAddToGrid(Trigger* trigger);
// After the trigger's volume changed: enters it again and makes the states
// of the entities in the cells it touches the new baseline (no notices).
void ProximityTriggerActivate(Trigger* trigger);

// Tests the entity against the triggers of its grid cell and notifies.
void ProximityUpdateEntity(GameEntity* entity, ProximityState* state);
// 1 when the point is strictly inside the trigger's active volume.
int ProximityContains(const RwV3d* point, const Trigger* trigger);
// The state at the matrix's position; the player also needs the camera
// tests the trigger asks for.
void ProximityComputeState(const RwMatrix* matrix, ProximityState* state, int isPlayer);
// The player's use notice to every trigger the last update found it inside.
void ProximityNotifyInside(GameEntity* entity, ProximityState* state);

// Pools lent to triggers; none when a pool is used up.
ProximityMessageTable* ProximityMessageAlloc();
void ProximityMessageFreeRecord(ProximityMessageTable* table);
ProximityMessageList* ProximityMessageListAlloc();
void ProximityMessageListFree(ProximityMessageList* list);
MovedTriggerRecord* MovedTriggerAlloc();
void MovedTriggerFree(MovedTriggerRecord* record);
// The record that holds the slot's saved position, none when there is none.
MovedTriggerRecord* MovedTriggerFind(int slot);

// The slot the table holds the trigger in (-1 when it holds it nowhere;
// a trigger the table does not know answers the slot it stored).
int ProximityTriggerSlot(const Trigger* trigger);
// The trigger of a slot, none for an empty slot or one outside the table.
Trigger* ProximityTriggerAt(int slot);
int ProximityLastSlot();
bool ProximityGridActive();
TriggerGrid& ProximityGrid();
