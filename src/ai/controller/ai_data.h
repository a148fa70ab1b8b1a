#pragma once
// The per-character AI controller. Every AI-driven entity (dogs, soldiers,
// vehicles and tanks, the player) holds one by value and hands it out
// through GameEntity::GetAIController. It keeps the AI's mode and action,
// its target and a memory of the other AI entities by AI slot, its squad,
// the path records it walks, its cover points, and the timers and status
// bits that scripts and squads read. Everything it refers to outside itself
// is held by handle and resolved before each use.

#include "ai/paths/path_graph.h"
#include "god/god_id.h"
#include "ai/paths/path_request.h"
#include "ai/controller/target_record.h"
#include "ai/vehicles/vehicle_cover_ref.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"
#include "world/entity/entity_handle.h"

#include <cstddef>
#include <cstdint>

class GameEntity;
class SplinePath;

// The facing of a cover point for its registration animation (turned
// round, then by its peek yaw) and its position.
void CoverPointFrame(const PathGraphNode* node, RwV3d* direction, RwV3d* position);
// The way a cover point faces (the third axis of its orientation); (0, 0, 1)
// for a node without one or with a zero quaternion.
RwV3d CoverNodeFacing(const PathGraphNode* node);
// The node shields from a grenade at the position.
int IsCoverPointSafeFromGrenade(const RwV3d& grenade, const PathGraphNode* node);
// The frame a defend or follow area is judged in: at the centre, looking
// along the facing (or from the owner to the centre for kind 3 or no
// facing).
void BuildAreaFrame(RwMatrix* frame, const RwV3d& centre, const RwV3d& ownerPos, const RwV3d& facing, int kind);
// The node's forward axis turns to the area as its type needs.
int CoverFacesArea(const PathGraphNode* node, const RwMatrix& frame, const RwV3d& forward, const RwV3d& v);
class Squad;
struct ContactRecord;

// AI modes (the numbers scripts pass).
enum AIMode : std::int32_t {
    AIMODE_NONE = 0,
    AIMODE_FOLLOW_ENTITY_PATH = 1,
    AIMODE_GO_TO_POINT = 2,
    AIMODE_HOLD = 3,
    AIMODE_FACE_TARGET = 4,
    AIMODE_GO_TO_COVER = 5,
    AIMODE_IN_COVER = 6,
    AIMODE_PURSUE = 7,
    AIMODE_VEHICLE_GO_TO_POINT = 8,
    AIMODE_VEHICLE_FOLLOW_ENTITY = 9,
    AIMODE_VEHICLE_MATCH_ORIENTATION = 10,
    AIMODE_VEHICLE_PURSUE = 11,
    AIMODE_VEHICLE_SPLINE = 12,
    AIMODE_VEHICLE_WAIT = 13,
    AIMODE_FACE_ENTITY = 14,
    AIMODE_WALK_PATH = 15,
    AIMODE_TANK_ATTACK_PAUSE = 16,
    AIMODE_TANK_LOOK_OUT = 17,
    AIMODE_TANK_GO_TO_POINT = 18,
    AIMODE_TANK_PURSUE = 19,
    AIMODE_TANK_MATCH_ORIENTATION = 20,
    AIMODE_TANK_FOLLOW_PATH = 21,
    AIMODE_TANK_DRIVE_TO_GOAL = 22,
    AIMODE_TANK_SPLINE = 23,
    AIMODE_TANK_FLANK = 24,
    AIMODE_TANK_FLANK_PATH = 25,
    AIMODE_TANK_ATTACK_FROM_COVER = 26,
    AIMODE_TANK_HOLD_AND_FIRE = 27,
    AIMODE_TANK_FACE_TARGET = 28,
    AIMODE_FIRE_WEAPON = 29,
    AIMODE_MATCH_ORIENTATION = 30,
    AIMODE_GO_TO_POINT_2 = 31,
    AIMODE_FOLLOW_SPLINE = 32,
    AIMODE_STATIONARY_FLANK = 33,
    AIMODE_STATIONARY_ATTACK_PAUSE = 34,
    AIMODE_GO_TO_VEHICLE_COVER = 35,
    AIMODE_PATH_TO_VEHICLE_COVER = 36,
    AIMODE_AT_VEHICLE_COVER = 37,
    AIMODE_IN_DEFEND_COVER = 38,
    AIMODE_AIM_MOUNTED_WEAPON = 39,
    AIMODE_WALK_TO_GOAL = 40,
    AIMODE_GO_TO_DEFEND_AREA = 41,
    AIMODE_IN_COVER_FOLLOWING = 42,
    AIMODE_GO_TO_DEFEND_COVER = 43,
    AIMODE_GO_TO_COVER_FOLLOWING = 44,
    AIMODE_CHASE_TARGET = 45,
    AIMODE_GO_TO_FOUND_POINT = 46,
    AIMODE_ESCAPE_GRENADE = 47,
    kAIModeCount = 48,
};

// Contact report bits (m_contactBits).
enum AIContactBit : std::uint32_t {
    eContactPending = 0x1,
    eContactIdle = 0x2,
    eContactTargetUnseen = 0x4,
};

class AIData;

// What m_turnTarget faces: one of this controller's own points, or an
// entity whose position is read on use.
struct AITurnTarget {
    RwV3d AIData::* point = nullptr;
    EntityHandle entity = 0;
};

class AIData {
public:
    AIData();
    ~AIData();
    AIData(const AIData&) = delete;
    AIData& operator=(const AIData&) = delete;

    // --- Module hooks ---
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);
    // The A* request serial counter shared with the path requests and the
    // A* checks.
    static std::int32_t NextSerial();
    static std::int32_t sm_serialCounter;
    // Set by every path request.
    static std::int32_t sm_searchBusy;

    // --- Lifecycle ---
    void Attach(GameEntity* owner);
    void Detach();
    static int AllocSlot(GameEntity* entity);
    GameEntity* GetOwner() const { return m_owner; }

    // --- Flags, squad, action ---
    void SetAIFlags(std::uint32_t bits);
    void ClearAIFlags(std::uint32_t bits);
    void SetSquad(Squad* squad);
    int LeaveSquad();
    GameEntity* GetSquadLeader() const;
    void SetCurrentAction(int action);
    float GetActionTime();
    void AdvanceActionTime(float dt);

    // --- Turning ---
    void SetTurnLocation(std::nullptr_t);
    void SetTurnLocation(RwV3d AIData::* point);
    void SetTurnLocation(GameEntity* entity);
    // The point faced now: an own point, the live entity's position, or none.
    const RwV3d* GetTurnLocation() const;

    // --- Targets ---
    GameEntity* GetTarget() const;
    TargetRecord* GetTargetRecord(GameEntity* other, bool* existed = nullptr);
    bool RecordCanSee(const TargetRecord* r, bool allowLastKnown) const;
    bool RecordCanPotentiallySee(const TargetRecord* r, bool allowLastKnown) const;
    static bool IsNearLastKnownPosition(GameEntity* e, const TargetRecord* r);
    bool CanSeeTarget(GameEntity* e, bool allowLastKnown);
    bool CanPotentiallySeeTarget(GameEntity* e, bool allowLastKnown);
    float GetCurrentTargetDistance();
    void SetTarget(GameEntity* e);
    void SetLastAttacker(GameEntity* attacker);
    void LatchTarget();
    GameEntity* FindNearestRememberedEnemy(bool flagA, bool flagB);
    int TakeContactType();

    // --- Modes and the per-frame update ---
    int SetAIMode(int mode);
    void SelectModeDistance();
    void Update(float dt);
    // The handler of a mode; none outside 0..47.
    int RunModeHandler(int mode, float dt);
    // Handlers run so far, by all AI (the handlers of the modes come later and
    // do nothing yet, so this is how a run is seen).
    static std::uint32_t sm_modeHandlersRun;

    // --- Path requests ---
    // -1 on failure, else what the A* service answers (0 running, 1 found).
    int StartAStarRequest(PathRequest* request, int startFilter, int endFilter, int requestKind, GameEntity* endEntity,
                          PathGraphNode* endNode, int endNodeIndex, float arrivalThreshold, int postFound,
                          int postNotFound, int immediate, int serial);
    int FindAStarPathToAIObj(GameEntity* entity, int costType, int heuristicType, int completionKind, int filterType,
                             int startFilter, int endFilter, float searchRadius, float arrivalThreshold, int postFound,
                             int postNotFound, int immediate, int serial);
    int FindAStarPathToEntity(GameEntity* entity, int costType, int heuristicType, int completionKind, int filterType,
                              int startFilter, int endFilter, float searchRadius, float arrivalThreshold,
                              PathRequest* record, int postFound, int postNotFound, int immediate, int serial);
    int FindAStarPathToPathNode(int costType, int heuristicType, int completionKind, int filterType, int startFilter,
                                int endFilter, PathRequest* record, float searchRadius, float arrivalThreshold,
                                int postFound, int postNotFound, int immediate, int serial);
    int FindAStarPathToPoint(int costType, int heuristicType, int completionKind, int filterType, int startFilter,
                             int endFilter, PathRequest* record, float searchRadius, float arrivalThreshold,
                             int postFound, int postNotFound, int immediate, int serial);
    int FindAStarPathToCoverPoint(PathGraphNode* node, int endNodeIndex, int completionKind, int immediate,
                                  int serial);
    // A path to the vehicle cover point into the vehicle-cover path; -1
    // when the vehicle or its point is gone.
    int FindAStarPathToVehicleCoverPoint(const VehicleCoverRef* ref, int immediate, int serial);
    // The handler of an A* check type (what the check queue calls): what
    // the request answers, or kNoAttackPosition for a type-9 check that
    // found no attack position to go to.
    static constexpr int kNoAttackPosition = -2;
    int RunAStarCheck(int checkType, int serial, float arrivalThreshold);
    int RegisterAStarCheck(int type, GameEntity* entity, int serial, float threshold);
    // The next candidate of the attack-position list into the goal point: 1
    // when one was chosen.
    int ChooseNextAttackPosition();
    void ClearPursuePath();
    int SetPursueChecks(int value);
    void RequestAttackFromCover();

    // --- Path following and steering ---
    void StartFollowingPath(PathRequest* record, int flag);
    int FollowPathStep(PathRequest* path);
    void UpdateSteeringPoint(const RwV3d* ownerPos, const RwV3d* next, PathRequest* path);
    int HasReachedPathPoint(PathRequest* path, const RwV3d* position, const RwV3d* point, const RwV3d* direction,
                            int normalise);
    void UpdateTurnDirection();
    void TurnAndMove(float frameTime);
    int StrafeMoveStep();
    int TurnTowards(const RwV3d* direction, const RwV3d* point, float frameTime);
    int TurnToFacePoint(const RwV3d* point, float frameTime);
    int FollowSpline(float frameTime, float lookahead, float restRadius);
    void UpdateSplineLookDirection();
    float GetLocalYawAngleToPathPoint();
    void ProbeObstacles(const RwMatrix* facing, ContactRecord* copy, const ContactRecord* record);
    int AvoidObstacles(ContactRecord* probes, const RwMatrix* facing, const RwV3d* steeringPoint, const RwV3d* u,
                       float a, float h, float f, float* outHeading);
    int AvoidEntities(ContactRecord* probes, const RwMatrix* facing, const RwV3d* steeringPoint, const RwV3d* u,
                      float a, float h, float f, float* outRate, float* outHeading);
    // The blocking reports of the entity avoidance.
    int OnStrafeBlocked(GameEntity* blocker);
    int OnStrafeUnblocked();
    // The probe ahead of a walking controller: 1 when the way is blocked.
    // With post set, a change is reported to the owner's script.
    int CheckPathBlocked(int post, float nearDistance, float farDistance);
    // The owner's turn rate, degrees per frame unit (a positive rate lowers
    // its yaw).
    void SetOwnerTurnRate(float rate);
    float OwnerTurnRate() const;
    // Set by the turning: the movement yaw of a soldier owner, radians in
    // its own frame.
    float m_movementYaw = 0.0f;
    // The turn rate last given to the owner.
    float m_turnRate = 0.0f;

    // --- Modes on foot ---
    void FaceEntity(GameEntity* e, float dt);
    bool HasPursuePathToTarget();
    bool HasSecondPathToTarget();
    void SetPathBlocked(int blocked);
    // The character in the way; a player is never recorded.
    void SetBlockingEntity(GameEntity* entity);
    // A friendly soldier in the way is asked to move, every frame.
    void UpdateBlockingEntity(float dt);
    // Other is followed by this controller, or both keep to one defend area.
    bool SharesDefendAreaWith(GameEntity* other);
    // Defend areas: a sphere, or an upright cylinder when a height limit is
    // set, around a named object, an entity or a point.
    bool SetDefendArea(GodID object, float radius, float heightAbove, float heightBelow);
    void SetDefendAreaHere(const RwV3d& point, float radius, float heightAbove, float heightBelow);
    void ClearDefendArea();
    float DistanceToDefendCentre(const RwV3d& point) const;
    bool IsWithinDefendArea(const RwV3d& point, float extra) const;
    bool TestDefendArea(const RwV3d& point, bool useHeights, float below, float above, float extra) const;
    // Moves the tracked point to newPos, and turns dir toward it, once it is
    // more than step (0: 500) away on the ground plane; 1 when it moved.
    static int UpdateTrackedPoint(const RwV3d& newPos, RwV3d* dir, RwV3d* tracked, float step);
    // Following: the entity registered as followed keeps the follow data
    // its followers read; the entity followed now may be another.
    void RegisterEntityFollowed(GameEntity* e);
    void UnRegisterEntityFollowed();
    void SetCurrentEntityFollowed(GameEntity* e, int offset);
    bool SetCurrentEntityFollowedOnSpline(GameEntity* e, int mode, int offset, GodID splineId, float maxOff,
                                          float defendRadius);
    bool IsFollowingOnSpline(GameEntity* e) const;
    void UpdateFollowOnSpline(GameEntity* e);
    void UpdateFollow();
    void UpdateDefendArea();
    // The target can be seen from where the pursue path leaves the defend
    // area shrunk by 100: the last path node inside it, or the point where
    // the path crosses its edge, raised to the eye. An area of radius 100
    // or less has no edge to see from.
    bool CanSeeTargetFromDefendEdge();
    // The distance checks' tests (ai_data_distance.cpp): true when min2 <=
    // d^2 <= max2, the plain distance d written whenever the reference
    // exists; a player is measured 120 lower, and with the height window
    // the entity (or cover point) lies between 125 below and 200 above the
    // reference point.
    bool SplinePointToEntityDistance(float* d, GameEntity* e, bool heightWindow, float min2, float max2);
    bool SplinePointToCoverDistance(float* d, bool heightWindow, float min2, float max2);
    bool OwnerToDefendPointDistance(float* d, float min2, float max2);
    bool CoverToEntityDistance(float* d, GameEntity* e, bool heightWindow, float min2, float max2);
    int BuildDirectionalPath(PathRequest* record, const RwV3d* direction, int maxEntries, float maxLength);
    // Cover points: a point found by a search (selected) is decided on
    // (chosen) and then held (current, its node taken for the owner); the
    // point left last is not offered again while m_coverResetTimer runs.
    int SetCoverPointSearch(int on);
    void SetVehicleCoverPointSearch(int on);
    int SetCoverPointSearchType(int type, int post);
    void SetSelectedCoverPoint(PathGraphNode* node);
    void ChooseCoverPoint(PathGraphNode* node);
    void ChooseSelectedCoverPoint();
    void OccupyChosenCoverPoint();
    void ArriveAtCoverPoint();
    void RememberMountedWeaponAt(const PathGraphNode* node);
    void LeaveCoverPoint();
    // What giving back the chosen node answers; 0 without one.
    int ReleaseChosenCoverPoint();
    int IsInCover() const;
    int IsMovingToCover() const;
    // The selected point while it lies in the defend area (when one is set)
    // and covers against the target; else none.
    PathGraphNode* GetUsableSelectedCoverPoint(GameEntity* target);
    int IsCoverPointUsable(const PathGraphNode* node);
    // GameTime a point of the type is not offered again after it was left.
    static float CoverReuseDelay(int type);
    // Vehicle cover points: a point found by the vehicle search (the
    // candidate while its path is searched, then selected) is decided on
    // (chosen) and then held (current, its record taken for the owner); the
    // point held before is not offered again. Taking and giving back answer
    // whether the record was the owner's to take or give.
    bool OccupyVehicleCoverPoint(const VehicleCoverRef* ref);
    bool ReleaseVehicleCoverPoint(const VehicleCoverRef* ref);
    void SetVehicleCoverPoint();
    void ClearVehicleCoverPoint();
    void ChooseSelectedVehicleCoverPoint();
    // The candidate becomes the selected point; with clear set the
    // selected point is dropped instead.
    void TakeVehicleCoverCandidate(int clear);
    // The vehicle of the held point; none.
    GameEntity* GetVehicleOfVehicleCoverPoint() const;
    // The selected point, still free, is chosen: the searches stop and the
    // script hears "VehicleCoverPointFound".
    void ReportVehicleCoverPointFound();
    void ReportDefendAreaCoverPointFound();
    // The shielding test of the cover cost: does the cover point shield the
    // AI on the way from start to end.
    bool CoverShieldsPath(const PathGraphNode* node, const RwV3d* start, const RwV3d* end);
    // Grenade hints and can-shoot checks: the owner's AI object joins or
    // leaves the line-of-fire queues.
    void EnableGrenadeHints();
    void DisableGrenadeHints();
    // The first of the target's grenade hints (its memory points) that a
    // grenade of the soldier may be thrown at: a corner point lying beyond
    // the target and facing the soldier, or another point behind the target
    // facing away from the soldier. 1 with the point, 0 when none.
    static int FindMemoryPoint(const AIData& target, GameEntity* soldier, RwV3d* out);
    int EnableCanShootChecks(int on);
    // The player's go-go-go order and the state the go-go-go maneuver drives.
    bool CanGoGoGo();
    int OnPlayerGoGoGo();
    // The order given to a character reaches it and every other AI
    // character of the level within kGoGoGoOrderRadius of it that can take
    // it (the commanding player aside); how many could take it.
    static int GiveGoGoGoOrder(GameEntity* ordered);
    static constexpr float kGoGoGoOrderRadius = 1000.0f;
    void SetGoGoGoState(int state);
    // A point to step to out of other's way, into the goal point; the turn
    // faces it.
    bool ComputeMoveOutOfWayPoint(GameEntity* other);
    bool TrySideStep(const RwV3d& localOffset, RwV3d* out);
    // Whether the cover point's peek position meets something on the way to
    // the target's aim point; the last answers are kept per cover point.
    int TestCoverPeek(PathGraphNode* cover, GameEntity* target);

    // --- Cover tests and escape points ---
    // The node protects the owner against the target (quick skips the peek
    // test); playerThere is raised when a friendly player stands on it.
    int IsCoverPointGoodAgainst(PathGraphNode* node, GameEntity* target, int quick, int* playerThere);
    float CoverFacingThreshold(const PathGraphNode* node);
    int IsEntityInFrontOfCover(GameEntity* e);
    // The node protects a character at own against the threat point.
    int IsCoverPointGoodBetween(const PathGraphNode* node, const RwV3d& threat, const RwV3d& own);
    int ChooseStartCoverPoint(PathGraphNode** out);
    // Places the character at a free starting cover point; 0 when none.
    int PlaceAtStartCoverPoint();
    void OrientToCoverPointNow(const PathGraphNode* node);
    void OrientToCurrentCoverPointNow();
    void RequestOrientToCoverPoint() { m_orientToCover = 1; }
    // A node position in the direction, within the defend area or round
    // the owner; none when no node counts.
    const RwV3d* FindDirectionalPoint(const RwV3d& direction);
    int FindPointAwayFromGrenade(const RwV3d& grenade);
    int FindCoverFromGrenade(const RwV3d& grenade);
    int GetAlarmPointFromManeuver();
    // Where an advancing AI heads: its fire-and-movement goal, else the
    // go-go-go destination; none without either.
    const RwV3d* GetAdvanceGoal();

    // --- Cover searches ---
    int RunCoverSearch(PathGraphNode** out, int filterType, int mode, int key);
    int RunAreaCoverSearch(PathGraphNode** out, int filterType, int mode, int key);
    int RunVehicleCoverSearch(int mode, int key, int* pathStarted);
    void PickBestCover(int mode);
    int IsNextCoverCandidate(int i, int mode, float* bestDist, float minDist);
    int IsCoverNearerThreat(const PathGraphNode* node);
    // The area cover is searched round: the followed entity's, else the
    // defend area's; 0 without either.
    int GetCoverArea(RwV3d* centre, GameEntity** moving, float* radius, RwV3d* facing, int* kind);
    int IsCoverValidForArea(const PathGraphNode* node, const RwMatrix& frame, const RwV3d& centre,
                            const RwV3d& ownerPos, int kind, int* nearPlayer, float radius);
    int IsBetterForArea(const PathGraphNode* node, const RwMatrix& frame, int kind, int fallback);
    int IsValidDefendCover(const PathGraphNode* node, int* nearPlayer);
    int IsSelectedCoverPointBetter();
    int OccupySelectedDefendAreaCoverPoint();

    // --- Vehicle driving (ai_vehicle_modes.cpp) ---
    // The steering controller: turns a point (none: m_movePoint) into a
    // steering value, the side to steer to (turnAxis.y) and a throttle;
    // false, writing nothing, when the point is straight above or below or
    // the vehicle faces straight up.
    bool SteerVehicle(GameEntity* vehicle, RwV3d* turnAxis, float* steer, float* throttle, const RwV3d* point,
                      float dt);
    // Keeps m_formationDistance behind m_faceEntity.
    void MatchLeaderSpeed(GameEntity* vehicle, float throttle);
    // The steering controllers' term: p x error, i x the stored errors over
    // their frames, d x the change since the last frame (m_steerHistory).
    float SteeringError(float error, float dt, float p, float i, float d);

    // --- Tanks (ai_tank_modes.cpp) ---
    bool SteerTank(GameEntity* tank, RwV3d* turnAxis, float* steer, float* throttle, const RwV3d* point, float dt);
    // How well the main gun points at the aim point: alignment 1 when
    // aimed, the pitch sines of the aim and of the gun.
    bool AimMainGun(GameEntity* tank, const RwV3d* aimPoint, RwV3d* turnAxis, float* alignment, float* targetPitch,
                    float* gunPitch, RwV3d* muzzle, float distance);
    bool AimSecondaryGun(GameEntity* tank, const RwV3d* aimPoint, RwV3d* turnAxis, float* alignment);
    // Where to aim at the target; with toGround, at the ground below a
    // character on foot when the tank stands above it.
    void GetTankAimPoint(GameEntity* tank, GameEntity* target, RwV3d* out, bool toGround);
    // Turns the turret to rest (ahead, or toward the spline ahead) and
    // levels the gun.
    void RestTurret(GameEntity* tank);
    // Aims and fires at the target; false when the target is out of sight.
    bool TankAttack(GameEntity* tank, GameEntity* target, float distance);
    // A path node to flank the target from (or to back away to), sent to
    // the script as a go-to order.
    bool FindFlankPoint(GameEntity* tank, GameEntity* target, bool away);

    // --- Fields, in declaration order ---
    float m_holdTimer = 0.0f;
    RwV3d m_grenadeHintPos[3] = {};
    RwV3d m_grenadeHintDir[3] = {};
    std::uint32_t m_grenadeHintMask = 0;
    std::int32_t m_grenadeHintCount = 0;
    EntityHandle m_releasedHandle = 0;
    std::int32_t m_actionState = 0;
    std::int32_t m_currentAction = 0;
    std::int32_t m_timedAction = -1;
    float m_actionTime = 0.0f;
    std::int32_t m_retreatOnce = 0;
    std::int32_t m_pursueRequest = 0;
    std::int32_t m_attackFromCoverRequest = 0;
    float m_attackBlockTime = 0.0f;
    float m_arriveRadius = 0.0f;
    float m_shortTimer = 0.0f;
    TargetRecord m_targetMemory[32];
    RwV3d m_matchOrientation{0.0f, 0.0f, 0.0f};
    std::int32_t m_fireWeaponArg = 0;
    std::int32_t m_fireCount = 0;
    std::uint32_t m_aiFlags = 0;
    std::int32_t m_reversing = 0;
    std::int32_t m_flankPointFound = 0;
    float m_modeTimer = 0.0f;
    std::int32_t m_attackPauseSide = 0;
    std::int32_t m_vehicleHalt = 0;
    std::int32_t m_splineDriveDone = 0;
    float m_steerHistory[5][2] = {};
    std::int32_t m_ridingVehicle = 0;
    RwV3d m_moveGoal{0.0f, 0.0f, 0.0f};
    AITurnTarget m_turnTarget;
    RwV3d m_turnPoint{0.0f, 0.0f, 0.0f};
    RwV3d m_turnAux{0.0f, 0.0f, 0.0f};
    RwV3d m_turnTargetVelocity{0.0f, 0.0f, 0.0f};
    std::int32_t m_aiSlot = -1;
    std::int32_t m_enabled = 1;
    std::int32_t m_hadTarget = 0;
    std::int32_t m_orientToCover = 0;
    std::int32_t m_allowTargetLOSLoss = 0;
    std::int32_t m_useLastKnown = 1;
    std::uint32_t m_idleMarker = 0xFFFFFFFFu;
    std::uint32_t m_hearKinds = 87;
    std::uint32_t m_enemySide = 0;
    std::int32_t m_lineOfFire = 0;
    std::int32_t m_canShootState = 0;
    std::uint32_t m_contactBits = eContactPending;
    float m_idleTime = 0.0f;
    float m_busyTime = 0.0f;
    float m_contactHold = 0.0f;
    std::int32_t m_aStarCheckSerial = 0;
    GameEntity* m_owner = nullptr;
    Squad* m_squad = nullptr;
    std::int32_t m_squadId = 0;
    std::int32_t m_maneuverHandle = 0;
    // The next member of the squad's chain, for the entities that keep it
    // here (soldiers and the player).
    EntityHandle m_nextAIEntity = 0;
    std::int32_t m_aiMode = 0;
    float m_aiModeTime = 0.0f;
    EntityHandle m_faceEntity = 0;
    EntityHandle m_blockingEntity = 0;
    float m_blockingTime = 0.0f;
    float m_formationDistance = 0.0f;
    float m_maxSpeedSeen = 0.0f;
    float m_pathCheckTimer = 0.0f;
    std::int32_t m_pathBlocked = 0;
    std::int32_t m_blockedNotice = 0;
    std::int32_t m_blockedWhileStrafing = 0;
    std::int32_t m_pursueChecks = 0;
    PathGraphNode* m_goalNode = nullptr;
    std::int32_t m_goalNodeIndex = 0;
    RwV3d m_goalPoint{0.0f, 0.0f, 0.0f};
    PathRequest m_goalPath;
    PathRequest m_secondGoalPath;
    PathRequest m_activePath;
    PathRequest m_pursuePath;
    PathRequest m_wanderPath;
    SplinePath* m_driveSpline = nullptr;
    float m_driveSplineT = 0.0f;
    float m_driveSplineEnd = 1.0f;
    float m_driveSplineStep = 0.25f;
    RwMatrix m_driveSplineMatrix{};
    RwV3d m_movePoint{0.0f, 0.0f, 0.0f};
    RwV3d m_moveOrigin{0.0f, 0.0f, 0.0f};
    float m_modeDistance = 200.0f;
    RwV3d m_moveDir{0.0f, 0.0f, 0.0f};
    RwV3d m_splineLookDir{0.0f, 0.0f, 0.0f};
    RwV3d m_modeStartPos{0.0f, 0.0f, 0.0f};
    RwV3d m_splineWork{0.0f, 0.0f, 0.0f};
    std::int32_t m_modeDistanceActive = 0;
    std::int32_t m_keepPath = 0;
    RwV3d m_turnDir{0.0f, 0.0f, 0.0f};
    std::int32_t m_coverSearchType = -1;
    std::int32_t m_coverSearchEnabled = 0;
    std::int32_t m_coverPathSearch = 1;
    PathRequest m_coverPath;
    PathGraphNode* m_selectedCover = nullptr;
    PathGraphNode* m_lastCover = nullptr;
    PathGraphNode* m_chosenCover = nullptr;
    PathGraphNode* m_currentCover = nullptr;
    PathGraphNode* m_approachCover = nullptr;
    float m_autoCoverRadius = 2500.0f;
    float m_coverSearchRadius = 2500.0f;
    RwV3d m_lastCoverSearchPos{0.0f, 0.0f, 0.0f};
    EntityHandle m_lastCoverSearchThreat = 0;
    NodeHit m_coverResults[25] = {};
    NodeQuery m_coverQuery;
    RwV3d m_attackCandidateOwnerPos{0.0f, 0.0f, 0.0f};
    RwV3d m_attackCandidateTargetPos{0.0f, 0.0f, 0.0f};
    EntityHandle m_attackCandidateTarget = 0;
    NodeHit m_attackCandidates[10] = {};
    NodeQuery m_attackCandidateQuery;
    std::int32_t m_attackCandidateCursor = -1;
    float m_attackCoverTime = 0.0f;
    PathRequest m_vehicleCoverPath;
    VehicleCoverRef m_currentVehicleCover;
    VehicleCoverRef m_previousVehicleCover;
    VehicleCoverPlace m_selectedVehicleCover;
    VehicleCoverRef m_chosenVehicleCover;
    VehicleCoverPlace m_candidateVehicleCover;
    std::int32_t m_vehicleCoverSearchEnabled = 0;
    EntityHandle m_vehicleToFollow = 0;
    EntityHandle m_target = 0;
    float m_targetTime = 0.0f;
    EntityHandle m_previousTarget = 0;
    RwV3d m_flankTargetPos{0.0f, 0.0f, 0.0f};
    EntityHandle m_lastAttacker = 0;
    float m_timeSinceAttacked = 1e37f;
    float m_coverResetTimer = 1e37f;
    float m_playerBlockFraction = 0.0f;
    // Defend area.
    std::int32_t m_defendObjectId[2] = {};
    RwV3d m_defendCentre{0.0f, 0.0f, 0.0f};
    float m_defendRadius = 0.0f;
    float m_defendHeightAbove = 0.0f;
    float m_defendHeightBelow = 0.0f;
    EntityHandle m_defendEntity = 0;
    RwV3d m_defendFacing{0.0f, 0.0f, 0.0f};
    RwV3d m_defendPoint{0.0f, 0.0f, 0.0f};
    std::int32_t m_defendKind = 0;
    float m_outsideDefendTimer = 0.0f;
    // Following.
    EntityHandle m_registeredFollowed = 0;
    EntityHandle m_followed = 0;
    RwV3d m_followDir{0.0f, 0.0f, 0.0f};
    RwV3d m_followPoint{0.0f, 0.0f, 0.0f};
    std::int32_t m_followOffset = 3;
    std::int32_t m_followSplineId[2] = {};
    SplinePath* m_followSpline = nullptr;
    float m_followSplineT = 0.0f;
    RwV3d m_followSplinePoint{0.0f, 0.0f, 0.0f};
    std::int32_t m_followSplineMode = -1;
    float m_followSplineMaxOff = 0.0f;
    float m_followSplineDefendRadius = 0.0f;
    std::int32_t m_goGoGoState = -1;
    float m_goGoGoDone = 0.0f;
    RwV3d m_goGoGoPoint{0.0f, 0.0f, 0.0f};
    struct PeekCacheEntry {
        PathGraphNode* cover = nullptr;
        RwV3d aimPoint{0.0f, 0.0f, 0.0f};
        std::int32_t result = 0;
    };
    PeekCacheEntry m_peekCache[3];

    // The character's AI state word (bit 35 takes damage, 44 follows a
    // named object, 45 and 53 are pushed aside by vehicles, 46 cannot die),
    // the fire word its character's firing writes, and whether it starts in
    // cover.
    std::uint64_t m_stateBits = 0;
    std::int32_t m_fireWord = 0;
    std::int32_t m_startInCover = 0;
    // The last line-of-fire sweep of the character's posture check: its free
    // fraction and whether that makes a clear shot (above 0.9).
    float m_lineOfFireFraction = 1.0f;
    std::int32_t m_clearShot = 0;
    EntityHandle m_followObjectEntity = 0;
    bool StateBit(int bit) const { return ((m_stateBits >> bit) & 1u) != 0; }
    void SetStateBit(int bit, bool on) {
        if (on)
            m_stateBits |= 1ull << bit;
        else
            m_stateBits &= ~(1ull << bit);
    }

    // The path records, in the order their searches are cancelled.
    PathRequest* PathRecords(int i);
    static constexpr int kPathRecords = 7;

private:
    // The cover search starts afresh after the defend area changed.
    void ResetCoverSearchState();
    void StorePeekResult(PathGraphNode* cover, const RwV3d& aim, int result);
    const RwV3d* GetAdvanceGoalOrOrigin();
    void QueryCover(const RwV3d& centre, float radius, int filterType);
    void MarkBestTried();
    using ModeHandler = int (AIData::*)(float dt);
    static const ModeHandler kModeHandlers[kAIModeCount];
    int NoModeHandler(float dt);
    int WalkPathHandler(float dt);
    int FollowEntityPathHandler(float dt);
    int WalkToCoverHandler(float dt);
    int WalkToGoalHandler(float dt);
    int ChaseTargetHandler(float dt);
    int WalkSplineHandler(float dt);
    int MatchOrientationHandler(float dt);
    int AimMountedWeaponHandler(float dt);
    int VehiclePathHandler(float dt);
    int VehicleFollowEntityHandler(float dt);
    int VehicleSplineHandler(float dt);
    int TankAttackPauseHandler(float dt);
    int TankLookOutHandler(float dt);
    int TankPathHandler(float dt);
    int TankPursueHandler(float dt);
    int TankOrientationHandler(float dt);
    int TankDriveToGoalHandler(float dt);
    int TankSplineHandler(float dt);
    int TankFlankHandler(float dt);
    int StationaryFlankHandler(float dt);
    int TankAttackFromCoverHandler(float dt);
    int TankHoldAndFireHandler(float dt);
    int TankFaceTargetHandler(float dt);
    int FireWeaponHandler(float dt);
    int GoToVehicleCoverHandler(float dt);
    int PathToVehicleCoverHandler(float dt);
    int AtVehicleCoverHandler(float dt);
    int InCoverHandler(float dt);
    int FaceTargetHandler(float dt);
    int FaceEntityHandler(float dt);
    void FacingStep(float dt);
    void FlagStepsA();
    void FlagStepsB(float nearDistance, float farDistance);
    void WalkStraightStep(float dt);
    void SetUpSplineDrive(float step, bool walk);
    // The steps of SetAIMode. The Enter functions answer whether the mode
    // is of their family; the vehicle one may turn it into its stationary
    // form.
    void ResetForModeChange();
    void FollowPathRecord(PathRequest* record, int flag);
    bool EnterPathMode(int mode, int* result);
    bool EnterGrenadeEscape(int* result);
    void EnterCoverApproach(int mode);
    bool EnterFacingMode(int mode);
    bool EnterVehicleMode(int* mode);
    void CommitMode(int mode);
};
