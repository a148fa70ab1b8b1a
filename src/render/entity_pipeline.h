#pragma once
// The game's entity pipeline (pipe 0x5000b): skinned and rigid entity models
// with the entity light block and per-material part masks. One all-in-one
// atomic node whose body is the game's (meshes filtered by part mask) and
// whose object set-up uploads the skin words, and with dirty bones the bone
// palette and the atomic's LTM, before the meshes are drawn.

#include <cstdint>

#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RxPipeline;

constexpr std::uint32_t kEntityPipeId = 0x5000b;

// Start list: makes the pipeline (again, after a destroy).
void CreateEntityPipeline();
void DestroyEntityPipeline();
RxPipeline* GetEntityPipeline();

// Set before a clump is drawn so the next atomic uploads the bones again;
// cleared by that upload.
void SetEntityBonesDirty();
bool EntityBonesDirty();

// A mesh whose material part index k is not 0 is drawn only while bit k - 1
// of the atomic's part mask is set.
bool EntityMeshPartVisible(std::uint32_t partIndex, std::uint32_t partMask);

// Writes the entity light packet into the driver's open packet; false when
// the packet is full.
bool UploadEntityLights(const RwRGBAReal& ambient, const RwRGBAReal colours[4], const RwV3d directions[4]);

// Skins of more than 64 bones refused since start (each atomic not drawn).
int EntitySkinsRefused();
