/*
 * Turns damage, distances and radii into shares by plain arithmetic, with no state kept between
 * calls.
 */
#include "actors/projectiles/blast_falloff.h"

float HitPointFraction(float damage, int maxHitPoints) {
    return damage / static_cast<float>(maxHitPoints < 1 ? 1 : maxHitPoints);
}

float BlastFalloff(float distance, float fullRadius, float outerRadius, float damage) {
    if (!(distance < outerRadius)) return 0.0f;
    if (distance < fullRadius) return damage;
    const float band = outerRadius - fullRadius;
    // With full <= distance < outer the band is already positive, so this catches a NaN full
    // radius.
    if (!(band > 0.0f)) return damage;
    // Radii 200 and 400 with damage 80 give (1 - 100 / 200) x 80 = 40 at distance 300.
    return (1.0f - (distance - fullRadius) / band) * damage;
}

bool WithinConcussion(float distance, float radius) { return radius > 0.0f && distance < radius; }

float ConcussionStrength(float distance, float radius, float strength) {
    if (!WithinConcussion(distance, radius)) return 0.0f;
    return (1.0f - distance / radius) * strength;
}
