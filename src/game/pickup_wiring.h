#pragma once
// The pickups: pickup triggers make pickup entities, a dead soldier's
// dropped weapon becomes a pickup, and the script's inventory native
// reaches the local player's inventory.

void InstallPickupWiring();
