#pragma once
// How much of a blast reaches an entity: the damage share of its hit
// points, the linear fall of a shaped blast beyond its full-damage radius,
// and the concussion (shake, shock) that fades toward its radius. The hit
// reactions of the player and the other entities take their shares from
// here, so that degenerate blocks never divide by zero.

// damage / maxHitPoints, a maximum below 1 counting as 1.
float HitPointFraction(float damage, int maxHitPoints);

// The damage at distance from the centre: all of it within the full radius,
// falling linearly to 0 at the outer radius, none beyond. A band of width 0
// or less (outer at or inside full) gives full damage up to the outer
// radius.
float BlastFalloff(float distance, float fullRadius, float outerRadius, float damage);

// The share of a concussion strength at distance: (1 - distance / radius)
// x strength inside the radius, else 0; a radius of 0 or less does nothing.
float ConcussionStrength(float distance, float radius, float strength);
// Whether the distance lies inside a concussion radius (never for 0 or less).
bool WithinConcussion(float distance, float radius);
