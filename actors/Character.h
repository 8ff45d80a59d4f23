#pragma once
// A soldier of any side, the player's own one included: a world object built from a troop
// description with a CharacterState. It steers towards a movement goal, reports arrival and
// blocking to the AI library, slides along and climbs onto room geometry, and takes hits.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/WorldObject.h"
#include "core/CharacterState.h"
#include "core/Vertex3.h"

class CAIMessage;
class HeldWeapon;
class TriMesh;
class TroopDesc;

class Character : public WorldObject {
public:
    static constexpr int kType = 31;
    // The reported point of a character that has reported nothing since its last move command.
    static constexpr float kNoPoint = 1e8f;

    // The default state, or the fields of the roster state when one is given; goal = the
    // position at the time; a held weapon when the description names one.
    Character(TroopDesc* desc, const Location4D& location, const CharacterState* rosterState,
              int32_t time, int32_t targetId);
    ~Character() override;

    int GetType() const override { return kType; }
    // Nothing for the player's own character; else the animation of the state.
    void Draw(Renderer& renderer, int flags) override;
    // Contact with room geometry: step up, slide along walls, push out of the floor.
    void OnHitWorld(ActorContext& game, int32_t time, const CollisionHit& hit) override;
    // Shields, health, morale, kill credit and the messages to the AI library.
    void TakeHit(ActorContext& game, int32_t damage, WorldObject* self, int32_t time,
                 int32_t inflictorId) override;
    // The troop description's eye offset for the posture.
    Vertex3 GetEyeOffset() const override;
    // The description's box of the current animation, carried by the matrix at the time (the
    // box of its eight carried corners); the upright base box when the description has no
    // model.
    void GetBoundingBox(BBox& box, int32_t time) override;
    // A CharacterInfo snapshot.
    GameObjInfo* MakeInfo(int32_t time) override;
    // Drives the character towards its goal; posts the arrival at its expected time and reports
    // a character stuck against a wall as blocked. False when it does not steer.
    bool SteerToGoal(ActorContext& game, int32_t time, const CollisionHit* hit) override;

    // Move mode through the character's posture: mode 1 walks as 2; modes 3 and 4 run (4) when
    // standing, else 2. Then the state's own rules.
    void SetMoveMode(int32_t mode, int32_t time);
    // Kneel, prone and fly need the description's allowed-posture bit; false when refused.
    bool SetPosture(int32_t posture, int32_t time);
    // The health code or the firing stance, and the animation that follows from it.
    void SetHealthCode(int32_t code, int32_t time);
    // Dying or dead: such a character fires nothing and takes no orders from keys.
    bool IsDown() const;
    void SetFiringStance(int32_t stance, int32_t time);
    void AddExperience(float points);

    // The state, read freely on the game thread. A change of a registered character's state
    // holds SharedLock (the setters above do), as the AI callbacks read it on other threads.
    CharacterState& GetState() { return state_; }
    const CharacterState& GetState() const { return state_; }
    TroopDesc& GetTroopDesc() const;
    // Null when the description names no weapon.
    HeldWeapon* GetWeapon() const { return weapon_.get(); }

    const Vertex3& GetGoal() const { return goal_; }
    // A different goal is not reported yet: the reported point goes back to none.
    void SetGoal(const Vertex3& goal);
    // The last goal reported to the AI library as reached or blocked, while it is still the
    // goal; (kNoPoint, kNoPoint, kNoPoint) for none.
    const Vertex3& GetReportedPoint() const { return reportedPoint_; }
    bool IsGoalReported() const { return reportedPoint_.IsEqual(goal_); }
    // The goal was reported (arrival or blocked).
    void MarkGoalReported() { reportedPoint_ = goal_; }
    // Reported point = none, as every move command does.
    void ClearReportedPoint() { reportedPoint_ = NoPoint(); }
    int32_t GetCommandedMoveMode() const { return commandedMoveMode_; }
    void SetCommandedMoveMode(int32_t mode) { commandedMoveMode_ = mode; }

    // Ids of the characters this one sees (kept by the visibility pass).
    std::vector<int32_t>& SeenList() { return seen_; }
    const std::vector<int32_t>& SeenList() const { return seen_; }

    // Heading about z that faces the horizontal part of the direction: the x axis then points
    // across it, and the driven velocity (0, -speed, 0) carries the character along it.
    static float HeadingTowards(const Vertex3& direction);
    // Hands a message to the AI library (dropped without one).
    static void SendToAI(ActorContext& game, std::unique_ptr<CAIMessage> message);

private:
    static Vertex3 NoPoint() { return Vertex3(kNoPoint, kNoPoint, kNoPoint); }
    bool IsPlayer(const ActorContext& game) const;
    // Cosine of the FloorAngle preference: surfaces whose normal rises more steeply are floors.
    static float FloorCosine(const ActorContext& game);
    // Arrival radius and blocked test; true when the blocked report ended the steering.
    bool ReportBlocked(ActorContext& game, int32_t time, const CollisionHit* hit);
    // Posts a zero driven velocity for this character at the time.
    void PostStop(ActorContext& game, int32_t time) const;
    // Stops the turns the player's keys drove, at his death: a dead player's keys are ignored,
    // their releases too, so what they drove must end with him (his walk ends with PostStop).
    void HaltKeyTurns(int32_t time);
    // Length in ms of the troop animation with that type name ("SIXX", "KYXX" ...).
    int32_t AnimLength(const std::string& name) const;
    // Moves the character out of the hit triangle when its box reaches behind the triangle's
    // plane (the box's lower 2 units left out for a wall contact); the normal becomes the
    // plane's. True when it moved.
    bool PushOutOfTriangle(const TriMesh& mesh, int triangle, int32_t time, bool wallContact,
                           Vertex3& normal);

    CharacterState state_;
    std::unique_ptr<HeldWeapon> weapon_;
    std::vector<int32_t> seen_;
    Vertex3 goal_;
    // Either none or the goal: a new goal clears it.
    Vertex3 reportedPoint_ = NoPoint();
    // Stopped until the first move command.
    int32_t commandedMoveMode_ = CharacterState::kStopped;
    // The game time of the last contact response and how many ran at that time (bounded).
    int32_t contactTime_ = 0;
    uint8_t contactsAtTime_ = 0;
};

// The player's object is a character who is dying or dead: his keys move, turn and arm nothing.
bool PlayerIsDown(const ActorContext& game);
