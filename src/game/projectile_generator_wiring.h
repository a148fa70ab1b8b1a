#pragma once
// The projectile generators: their trigger joins the class registry and
// the level script's generator natives reach them.

void InstallProjectileGeneratorWiring();
