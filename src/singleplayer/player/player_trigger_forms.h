#pragma once
// The single-player forms of the player trigger: the one player is made at
// the system's start, set up at the game's start and made again at every
// system restart; the loadout's table form takes the loadout carried from
// the level before when the campaign allows it, with a third weapon whose
// bank goes into weapon-bank slot 2.

class PlayerTrigger;
struct CEventMessage;

namespace SinglePlayer {

void PlayerTriggerEvents(PlayerTrigger* trigger, const CEventMessage& message);
// Fills the trigger from the settings record's carried state when the
// campaign allows it (see CarryOverAllowed); false leaves it untouched.
bool CarriedLoadout(PlayerTrigger* trigger);
// The shared setup of the trigger's player, then the first weapon-bank
// slot its carried weapons leave free, for the banks it streams.
void SetUpPlayerFromTrigger(PlayerTrigger* trigger);
// The level restart's loadout: the saved words again, the two carried
// banks in slots 0 and 1 and the third weapon's in slot 2.
void RestoreLoadout(PlayerTrigger* trigger);

}  // namespace SinglePlayer
