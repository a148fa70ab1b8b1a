#pragma once
// The program's scaling of damage: what a bullet does to the player, and
// the damage value of the weapons soldiers and scripted puppets hold, and
// the aim drift of the player's weapon. A program that leaves a slot empty
// scales nothing (factor 1.0).

struct DamageVariants {
    float (*playerBulletDamageFactor)() = nullptr;
    float (*npcDamageFactor)() = nullptr;
    float (*aimDriftFactor)() = nullptr;
};
DamageVariants& GetDamageVariants();

inline float PlayerBulletDamageFactor() {
    const DamageVariants& v = GetDamageVariants();
    return v.playerBulletDamageFactor ? v.playerBulletDamageFactor() : 1.0f;
}
inline float NpcDamageFactor() {
    const DamageVariants& v = GetDamageVariants();
    return v.npcDamageFactor ? v.npcDamageFactor() : 1.0f;
}
inline float AimDriftFactor() {
    const DamageVariants& v = GetDamageVariants();
    return v.aimDriftFactor ? v.aimDriftFactor() : 1.0f;
}
