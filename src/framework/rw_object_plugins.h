#pragma once
// The game's plug-ins on engine objects: EntityLinkData on atomics (0x42B0),
// clumps (0x42B1) and frames (0x42B2), LightLinkData on lights (0x42B3),
// WorldLinkData on worlds (0x42B5), and MaterialSurfaceData on materials
// (1959, also streamed inside materials). The accessors are one addition to
// the object's address; before the attach they give null. The owning
// entities are set and found through world/entity/rw_object_owners.h.

#include <cstdint>

#include "framework/entity_link_data.h"

struct RpAtomic;
struct RpClump;
struct RpLight;
struct RpMaterial;
struct RpWorld;
struct RwFrame;
struct RwStream;

constexpr std::uint32_t kAtomicLinkPluginId = 0x42B0;
constexpr std::uint32_t kClumpLinkPluginId = 0x42B1;
constexpr std::uint32_t kFrameLinkPluginId = 0x42B2;
constexpr std::uint32_t kLightLinkPluginId = 0x42B3;
constexpr std::uint32_t kWorldLinkPluginId = 0x42B5;
constexpr std::uint32_t kMaterialSurfacePluginId = 1959;

bool AtomicLinkPluginAttach();
bool ClumpLinkPluginAttach();
bool WorldLinkPluginAttach();
bool LightLinkPluginAttach();
bool FrameLinkPluginAttach();
bool MaterialSurfacePluginAttach();

EntityLinkData* AtomicGameData(const RpAtomic* atomic);
EntityLinkData* ClumpGameData(const RpClump* clump);
EntityLinkData* FrameGameData(const RwFrame* frame);
LightLinkData* LightGameData(const RpLight* light);
WorldLinkData* WorldGameData(const RpWorld* world);
MaterialSurfaceData* MaterialGameData(const RpMaterial* material);

void AtomicSetCollisionFlags(RpAtomic* atomic, std::uint8_t flags);
std::uint8_t AtomicGetCollisionFlags(const RpAtomic* atomic);
void ClumpSetFlags(RpClump* clump, std::uint8_t flags);
void AtomicSetGameValue(RpAtomic* atomic, std::uint32_t value);
std::uint32_t AtomicGetGameValue(const RpAtomic* atomic);
void ClumpSetSharedKey(RpClump* clump, std::uint32_t key);

// The stream callbacks of plug-in 1959: a 4-byte little-endian surface value.
RwStream* MaterialSurfaceRead(RwStream* stream, std::int32_t length, void* material, std::int32_t offset,
                              std::int32_t size);
RwStream* MaterialSurfaceWrite(RwStream* stream, std::int32_t length, const void* material, std::int32_t offset,
                               std::int32_t size);
std::int32_t MaterialSurfaceSize(const void* material, std::int32_t offset, std::int32_t size);
