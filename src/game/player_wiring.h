#pragma once
// The player's seams: the player trigger creates, sets up and steers a
// plain player entity (until the multiplayer avatars derive their own),
// the world reads its state and head room and carries it on animated
// entities, the proximity system sets its confined area, the script natives
// lock it and set its state.

void InstallPlayerWiring();
