#pragma once
// Drawing an entity through its proxy atomic, with the red throb pulse and
// the alpha fade applied to its materials in place around one draw. The
// save areas are shared by all entities and serve one entity's drawing at a
// time; they hold 32 geometry flag words, 12 material colours, 48 fade alpha
// bytes and (in the entity) 16 removed textures, and a model with more keeps
// the rest unchanged.

#include <cstdint>

class GameEntity;
struct RpAtomic;

constexpr int kThrobSavedFlags = 32;
constexpr int kThrobSavedColours = 12;
constexpr int kFadeSavedAlphas = 48;
constexpr int kSavedTextures = 16;
constexpr float kThrobPeriod = 30.0f;
constexpr float kMinimumFadeSeconds = 0.2f;

// The proxy atomic's render callback: the entity's atomic set-up, then its
// Render with the main camera.
RpAtomic* ProxyAtomicRenderCallback(RpAtomic* atomic);

// Resets the shared save counters before a pass.
void ResetModelSaveAreas();
// The throb pass: textures off, material colours red with the given alpha.
void ThrobAtomicBegin(RpAtomic* atomic, GameEntity* entity, std::uint8_t alpha);
void ThrobAtomicEnd(RpAtomic* atomic, GameEntity* entity);
// The fade pass: material alpha bytes set to the given alpha.
void FadeAtomicBegin(RpAtomic* atomic, std::uint8_t alpha);
void FadeAtomicEnd(RpAtomic* atomic);
