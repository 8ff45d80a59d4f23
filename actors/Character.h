#pragma once
// A soldier of any side, the player's own one included: a world object built from a troop
// description with a CharacterState. It steers towards a movement goal, reports arrival and
// blocking to the AI library, slides along and climbs onto room geometry, and takes hits.
#include <cstdint>
#include <vector>

#include "actors/WorldObject.h"
#include "core/CharacterState.h"
#include "core/Vertex3.h"

class HeldWeapon;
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
    void OnHitWorld(Game& game, int32_t time, const CollisionHit& hit) override;
    // Shields, health, morale, kill credit and the messages to the AI library.
    void TakeHit(Game& game, int32_t damage, WorldObject* self, int32_t time,
                 int32_t inflictorId) override;
    // The troop description's eye offset for the posture.
    Vertex3 GetEyeOffset() const override;
    // The description's box of the current animation, carried by the matrix at the time.
    void GetBoundingBox(BBox& box, int32_t time) override;
    // A CharacterInfo snapshot.
    GameObjInfo* MakeInfo(int32_t time) override;
    // Drives the character towards its goal; posts the arrival at its expected time and reports
    // a character stuck against a wall as blocked. False when it does not steer.
    bool SteerToGoal(Game& game, int32_t time, const CollisionHit* hit) override;

    // Move mode through the character's posture: mode 1 walks as 2; modes 3 and 4 run (4) when
    // standing, else 2. Then the state's own rules.
    void SetMoveMode(int32_t mode, int32_t time);
    // Kneel, prone and fly need the description's allowed-posture bit; false when refused.
    bool SetPosture(int32_t posture, int32_t time);

    CharacterState& GetState() { return state_; }
    const CharacterState& GetState() const { return state_; }
    TroopDesc& GetTroopDesc() const;
    // Owned; null when the description names no weapon.
    HeldWeapon* GetWeapon() const { return weapon_; }

    const Vertex3& GetGoal() const { return goal_; }
    void SetGoal(const Vertex3& goal) { goal_ = goal; }
    const Vertex3& GetReportedPoint() const { return reportedPoint_; }
    void SetReportedPoint(const Vertex3& point) { reportedPoint_ = point; }
    // Reported point = none, as every move command does.
    void ClearReportedPoint() { reportedPoint_ = Vertex3(kNoPoint, kNoPoint, kNoPoint); }
    int32_t GetCommandedMoveMode() const { return commandedMoveMode_; }
    void SetCommandedMoveMode(int32_t mode) { commandedMoveMode_ = mode; }

    // Ids of the characters this one sees (kept by the visibility pass).
    std::vector<int32_t>& SeenList() { return seen_; }
    const std::vector<int32_t>& SeenList() const { return seen_; }

private:
    bool IsPlayer(const Game& game) const;
    // Arrival radius and blocked test; true when the blocked report ended the steering.
    bool ReportBlocked(Game& game, int32_t time, const CollisionHit* hit);
    // Posts a zero driven velocity for this character at the time.
    void PostStop(Game& game, int32_t time) const;
    // The animation of a name ("SIXX", "SYXX" ...) by posture letter; its length in ms.
    int32_t AnimLengthFor(const char* nameAfterPosture, int32_t* code) const;

    CharacterState state_;
    HeldWeapon* weapon_ = nullptr;
    Vertex3 goal_;
    Vertex3 reportedPoint_{kNoPoint, kNoPoint, kNoPoint};
    std::vector<int32_t> seen_;
    // Stopped until the first move command.
    int32_t commandedMoveMode_ = CharacterState::kStopped;
};
