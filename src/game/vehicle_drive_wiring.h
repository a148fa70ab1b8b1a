#pragma once
// The vehicles' update and crew as the layers below reach them: the frame
// renderer's vehicle pass, the script's destroyed look of a vehicle, and
// whether the AI may take a player in a vehicle for its target.

void InstallVehicleDriveWiring();
