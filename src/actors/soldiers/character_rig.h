#pragma once
// What soldiers and puppets share of their three models: the body's bones,
// the head that rides the body's mount bone and copies its head and neck,
// the head's own face controller, the body speed and the hat's seat picked
// at creation, the hat worn on the head, following a carrier's attach
// point, the attach point a particle key names, and how the three models
// are drawn while the character fades.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class AnimObject;
class GameEntity;
class GodCharacterDef;
struct RpClump;
struct RpHAnimHierarchy;
struct RwFrame;

namespace CharacterRig {

// The head skeleton's bones: as many as an animation pose holds.
constexpr int kHeadBones = 64;

void SetFrameMatrix(RwFrame* frame, const RwMatrix& m);
// The hierarchy index of the bone id, -1 when it has none a pose can hold.
int NodeIndex(RpHAnimHierarchy* h, int id);
// The matrix of a bone of the entity's body; false unless the frame scan
// posed it this frame and the body has that bone.
bool BoneMatrix(GameEntity& e, int id, RwMatrix* out);

// Head bone offsets: skin bone translations minus the reference positions
// and the offsets of their ancestors; a parent index not below its bone
// counts as none.
void HeadBoneOffsets(int count, const RwV3d* skinBones, const RwV3d* reference, const int* parents,
                     float (*out)[4]);
// The offsets of a skinned head's bones from the reference skeleton; all
// zero for a head without a skin or hierarchy.
void TakeHeadBoneOffsets(RpClump* head, float (*offsets)[4]);
// The head's controller (pool kind 0) on the head's hierarchy, marked as
// the face object, or none when the pool is full; *handle gets its handle.
AnimObject* CreateHeadAnim(GameEntity* owner, RpClump* head, std::uint32_t* handle);
// The body animation speed of the definition: its fixed speed (*fixed 1),
// else a random one (*fixed 0).
float BodyAnimSpeed(const GodCharacterDef& def, std::int32_t* fixed);
// The head's attach tag the definition's hat sits on.
std::uint32_t HatTag(const GodCharacterDef& def, RpClump* head);
// Whether the id is an asset of the definition's body, head or hat.
bool UsesAsset(const GodCharacterDef* def, GodID asset);

// Posed, the head rides body bone 452 and the two props their bones; else
// the props, and a head without its mount bone, stand at the root.
void HoldHeadAndProps(GameEntity& e, RpClump* head);
// Advances the head's controller, takes the head bone offsets off its keys
// and the body's head and neck onto them, and poses it, mirrored with the
// body when mirrored.
void AdvanceHead(GameEntity& e, AnimObject* headAnim, float speed, RpClump* head, const float (*offsets)[4],
                 bool mirrored);
// How a flying hat leaves a wall it meets: its horizontal speed along the
// wall's horizontal normal made a unit (soldiers), or times the normal's x
// and z as they stand (puppets).
enum class HatWallTurn { eUnitNormal, eRawNormal };
// The hat of its state: on the head (below 2) at the head's tag, else body
// bone 425 when posed, else at the root; flying (2) by its velocity, landing
// (3) on ground it meets, turning off a wall, falling and spinning about
// the axis; landed (3) it stays where it lies.
void UpdateHat(GameEntity& e, RpClump* hat, RpClump* head, std::uint32_t tag, std::uint8_t* state, RwV3d* velocity,
               const RwV3d& spinAxis, float dt, HatWallTurn turn);
// Moves the entity to the carrier's attach point; false when the carrier
// is gone.
bool FollowAttachPoint(GameEntity& e, EntityHandle carrier, std::uint32_t tag);
// The attach point a particle key names on the posed body, the head or the
// first prop, in that order.
bool ParticlePoint(GameEntity& e, RpClump* head, std::uint32_t tag, RwMatrix* out);
// Submits the body, head and hat, at the fade's alpha while fading.
void SubmitModels(GameEntity& e, RpClump* head, RpClump* hat);

}  // namespace CharacterRig
