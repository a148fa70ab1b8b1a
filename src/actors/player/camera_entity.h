#pragma once
// The entity that drives the level camera. Each player makes one; it
// follows the player's head (the player places it every frame), or, when
// the level script says so, its own animated bone, a glide to an aim point
// or a ride along a spline, and reports arrival with named messages. It
// adds the shakes that hits and explosions ask for and hands the field of
// view to the level camera. Scripts reach it through its own AI object.

#include "actors/player/player_entity.h"
#include "world/entity/game_entity.h"

#include <cstdint>

class SplinePath;
struct RpHAnimHierarchy;

class CameraEntity final : public GameEntity, public PlayerCamera {
public:
    static constexpr int kConsoleSize = 1072;
    // The camera's class bit in the kind word.
    static constexpr std::uint32_t kKind = 0x100000;
    enum Mode { eFollowOwner = 0, eOwnBone = 1, eGlide = 2, eGlideOnly = 3, eSpline = 4 };

    // From the entity pools (never evicting); none when they are full.
    static CameraEntity* Create(const RwV3d& position, PlayerEntity* owner, float radius);
    // The entity as a camera, none for other entities.
    static CameraEntity* Of(GameEntity* entity);

    CameraEntity(const RwV3d& position, PlayerEntity* owner, float radius);
    ~CameraEntity() override;

    // --- GameEntity operations ---
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int Render(RwCamera*) override { return 0; }
    int UsesAsset(GodID) override { return 0; }
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    PObject* GetPObject() override;
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    const void* GetSceneMapData() override { return m_sceneValues; }
    void SetSceneValue(int index, int value) override;
    void OnHitGroundOrWall(int) override { m_contact = 1; }
    void Shutdown() override;

    // --- What the player asks of it ---
    void Shake(float amplitude, float time, float decay) override;
    bool HeadBone(RwMatrix* out) override;
    int Mode() const override { return m_mode; }
    void SetFieldOfView(float fov) override { m_fov = fov; }
    void ClearContact() override { m_contact = 0; }
    bool HasContact() const override { return m_contact != 0; }
    // The level camera's frame takes the matrix.
    void AlignToPoint(const RwMatrix& matrix) override;
    bool Position(RwV3d* out) const override;

    // --- What the script sets ---
    void SetAlignTarget(const RwMatrix& matrix);
    void SetMode(int mode);
    PlayerEntity* Owner() const;
    // Posts the arrival message to its AI object with the game time.
    void PostArrival(const char* message);

    // --- Members, in order ---
    std::int32_t m_contact = 0;
    float m_shakeAmplitude = 0.0f;
    float m_shakeTime = 0.0f;
    float m_shakeDecay = 0.0f;
    float m_fov = 0.0f;
    std::uint32_t m_aiObject = 0;
    std::uint32_t m_pObject = 0;
    std::int32_t m_hasModel = 0;
    RwV3d m_alignRight{1.0f, 0.0f, 0.0f}, m_alignUp{0.0f, 1.0f, 0.0f}, m_alignAt{0.0f, 0.0f, 1.0f};
    RwV3d m_alignPosition{0.0f, 0.0f, 0.0f};
    float m_speed = 0.02f;
    std::int32_t m_mode = eFollowOwner;
    std::int32_t m_previousMode = eFollowOwner;
    EntityHandle m_owner = 0;
    RwCamera* m_levelCamera = nullptr;
    std::int16_t m_sceneValues[6] = {};
    std::uint8_t m_flagsBytes[2] = {1, 1};
    SplinePath* m_spline = nullptr;
    float m_splineParam = 0.0f;

private:
    void Init(const RwV3d& position, PlayerEntity* owner, float radius);
    void Glide(float dt);
    void RideSpline(float dt);
    // The hierarchy its own animation plays on: the owner's body's, taken
    // once the owner has one.
    RpHAnimHierarchy* AttachOwnerHierarchy();
};
