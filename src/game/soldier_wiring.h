#pragma once
// The soldiers and the spawn pools: soldier triggers make soldier
// entities, the script's soldier and spawn-pool natives reach them, the
// performance player asks soldiers for their weapon class, and the
// entities' release frees their spawn slots.

void InstallSoldierWiring();
