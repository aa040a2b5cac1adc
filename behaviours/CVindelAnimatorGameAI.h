#ifndef C_VINDEL_ANIMATOR_GAME_AI_H_INCLUDED
#define C_VINDEL_ANIMATOR_GAME_AI_H_INCLUDED

#include <irrString.h>
#include <line3d.h>
#include <vector3d.h>

#include "actions/IVindelGameCharacterSupport.h"
#include "behaviours/CVindelBehaviour.h"
#include "engine/IVindelWorldReceiver.h"
#include "scripting/IVindelAICommandSupport.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr

//! A game character ("actor"): health and tags, standing, patrolling around its start or walking
//! a path node; it looks for enemy actors within its activation radius, walks to them and attacks
//! them once they are in weapon range and in sight, with stand, walk, attack and die animations
//! and action lists on activation, attack, hit and death. In the mode "This is the Player" it
//! never moves by itself but can be attacked and shot. Movement is a change of the node position
//! each frame; a collision response on the same node corrects it against the world.
//!
//! A dead actor stays dead until its scene is reloaded: later health values are stored, but it is
//! never hit again, never acts, and its die list has run once.
class CVindelActorIndex;

class CVindelAnimatorGameAI : public CVindelBehaviour,
                              public IVindelWorldReceiver,
                              public IVindelGameCharacterSupport,
                              public IVindelAICommandSupport
{
public:
	enum EMode
	{
		EM_PLAYER = 0,
		EM_STAND_STILL,
		EM_RANDOMLY_PATROL,
		EM_WALK_ALONG_PATH,
		EM_COUNT
	};
	enum EState
	{
		ES_IDLE = 0,
		ES_MOVING,
		ES_ATTACKING,
		ES_DEAD
	};
	enum EAnimationKind
	{
		EAK_STAND = 0,
		EAK_WALK,
		EAK_ATTACK,
		EAK_DIE,
		EAK_COUNT
	};
	enum EList
	{
		EL_ATTACK = 0,
		EL_ACTIVATE,
		EL_HIT,
		EL_DIE,
		EL_COUNT
	};
	//! The choice texts of "Mode", in EMode order, zero-terminated.
	static const irr::c8* const MODE_NAMES[];
	//! Attribute names of the animation names, in EAnimationKind order.
	static const irr::c8* const ANIMATION_ATTRIBUTES[EAK_COUNT];
	//! Attribute names of the action lists, in EList order (also the record's order).
	static const irr::c8* const LIST_ATTRIBUTES[EL_COUNT];

	//! A document's game character with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	explicit CVindelAnimatorGameAI(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorGameAI() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting, deep copies of the lists, the world; fresh run-time state.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	//! Numbers that are not finite keep the values they replace.
	void readRecord(CVindelDeserializer* reader) override;

	//! Attack, activate, hit, then die list.
	IOrvAction* findActionByType(irr::s32 actionType) override;
	//! The path and every list.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	//! Forgets the node; the next frame learns it again and patrols around where it is then.
	void restart() override;
	//! Actors of the scene that attack this node forget it; this one forgets its node.
	void onSceneNodeDeleted() override;

	//! Grabs the selector (none allowed) and counts time from now.
	void setWorld(irr::scene::ITriangleSelector* world) override;
	irr::scene::ITriangleSelector* getWorld() const override { return World; }

	irr::s32 getHealth() const override { return Health; }
	//! A value at least the current one is stored; a lower one is damage of the difference. A dead
	//! actor stores any value and stays dead.
	void setHealth(irr::s32 health) override;
	//! Nothing for a null node or a dead actor; damage below 0 harms nothing.
	void takeDamage(irr::s32 amount, irr::scene::ISceneNode* node) override;
	irr::f32 getMovementSpeed() const override { return MovementSpeed; }
	void setMovementSpeed(irr::f32 speed) override { MovementSpeed = speed; }
	bool isAlive() const override { return Health > 0 && State != ES_DEAD; }
	bool isAiming() const override { return Aiming; }
	void getShotLine(irr::core::vector3df& start, irr::core::vector3df& end) const override;

	void cancelCommand(irr::scene::ISceneNode* node) override;
	void moveTo(irr::scene::ISceneNode* node, const irr::core::vector3df& point) override;
	//! Also records the shot line from node to enemy, so that the attack list aims at it.
	void attack(irr::scene::ISceneNode* node, irr::scene::ISceneNode* enemy) override;

	//! The weapon range of the first shoot action of the attack list; 1000 without one.
	irr::f32 getAttackRange();
	//! Borrowed; the nearest living actor within the activation radius whose tags hold the ones
	//! this actor attacks, or none. Not throttled. Asks the scene's actor index when the scene has
	//! a context, which answers as findEnemyByWalk does.
	irr::scene::ISceneNode* findEnemy(irr::scene::ISceneNode* node);
	//! The same search by a walk over the whole scene, depth first from the root, skipping
	//! invisible subtrees.
	irr::scene::ISceneNode* findEnemyByWalk(irr::scene::ISceneNode* node) const;

	irr::s32 getMode() const { return Mode; }
	void setMode(irr::s32 mode) { Mode = mode; }
	EState getState() const { return State; }
	const irr::core::stringc& getTags() const { return Tags; }
	void setTags(const irr::c8* tags) { Tags = tags; }
	const irr::core::stringc& getAttacksActorsWithTags() const { return AttacksTags; }
	void setAttacksActorsWithTags(const irr::c8* tags) { AttacksTags = tags; }
	irr::f32 getActivationRadius() const { return ActivationRadius; }
	void setActivationRadius(irr::f32 radius) { ActivationRadius = radius; }
	bool getCanFly() const { return CanFly; }
	void setCanFly(bool on) { CanFly = on; }
	irr::f32 getPatrolRadius() const { return PatrolRadius; }
	void setPatrolRadius(irr::f32 radius) { PatrolRadius = radius; }
	irr::s32 getPatrolWaitTime() const { return PatrolWaitTimeMs; }
	void setPatrolWaitTime(irr::s32 ms) { PatrolWaitTimeMs = ms; }
	irr::s32 getPathToFollow() const { return PathToFollow; }
	void setPathToFollow(irr::s32 id) { PathToFollow = id; }
	irr::s32 getTurnTime() const { return TurnTime; }
	void setTurnTime(irr::s32 ms) { TurnTime = ms; }
	const irr::core::vector3df& getAdditionalRotationForLooking() const { return AdditionalRotation; }
	void setAdditionalRotationForLooking(const irr::core::vector3df& r) { AdditionalRotation = r; }
	const irr::core::stringc& getAnimationName(EAnimationKind kind) const { return AnimationNames[kind]; }
	void setAnimationName(EAnimationKind kind, const irr::c8* name) { AnimationNames[kind] = name; }
	//! Borrowed; may be none.
	IOrvActionHandler* getList(EList which) const { return Lists[which]; }
	//! Grabs list (none allowed) and drops the previous one.
	void setList(EList which, IOrvActionHandler* list) { setActionList(Lists[which], list); }
	const irr::core::vector3df& getPatrolCentre() const { return PatrolCentre; }
	const irr::core::vector3df& getTargetPoint() const { return Target; }

private:
	void learnNode(irr::scene::ISceneNode* node, irr::u32 timeMs);
	void animateIdle(irr::scene::ISceneNode* node, irr::u32 timeMs);
	void animateMoving(irr::scene::ISceneNode* node, irr::u32 timeMs, irr::u32 dt);
	void animateAttacking(irr::scene::ISceneNode* node, irr::u32 timeMs, irr::u32 dt);
	//! Throttled enemy search.
	irr::scene::ISceneNode* searchEnemy(irr::scene::ISceneNode* node, irr::u32 timeMs);
	void meetEnemy(irr::scene::ISceneNode* node, irr::scene::ISceneNode* enemy, irr::u32 timeMs);
	void patrol(irr::scene::ISceneNode* node, irr::u32 timeMs);
	//! The next point of the path in world coordinates; (0, 0, 0) without a path or points.
	irr::core::vector3df nextPathPoint();
	bool hasLineOfSight(irr::scene::ISceneNode* from, irr::scene::ISceneNode* to) const;
	void startMoving(irr::scene::ISceneNode* node, const irr::core::vector3df& target, irr::u32 timeMs);
	void startAttacking(irr::scene::ISceneNode* node, irr::scene::ISceneNode* enemy, irr::u32 timeMs);
	void startDying(irr::scene::ISceneNode* node);
	void stand(irr::scene::ISceneNode* node);
	void turn(irr::scene::ISceneNode* node, irr::u32 timeMs, irr::u32 turnTime) const;
	//! The range's duration in ms; 0 when it is not played.
	irr::u32 play(irr::scene::ISceneNode* node, EAnimationKind kind) const;
	//! Forgets enemy when it is the attacked node; true when it was.
	bool forgetEnemy(irr::scene::ISceneNode* enemy);
	void recordShotLine(irr::scene::ISceneNode* from, irr::scene::ISceneNode* to);
	irr::u32 getVirtualTime() const;

	irr::s32 Mode;
	irr::f32 MovementSpeed;
	irr::f32 ActivationRadius;
	bool CanFly;
	irr::s32 Health;
	irr::core::stringc Tags;
	irr::core::stringc AttacksTags;
	irr::f32 PatrolRadius;
	irr::s32 PatrolWaitTimeMs;
	irr::s32 PathToFollow;
	irr::s32 TurnTime;
	irr::core::vector3df AdditionalRotation;
	irr::core::stringc AnimationNames[EAK_COUNT];
	IOrvActionHandler* Lists[EL_COUNT];
	irr::scene::ITriangleSelector* World;
	//! The scene's actor index, held from the first frame on; none without a scene manager.
	CVindelActorIndex* Index;

	//! Compared and used only while it is this behaviour's node; never owned.
	irr::scene::ISceneNode* Node;
	irr::core::vector3df PatrolCentre;
	irr::u32 LastTime;
	EState State;
	bool HasNextSearchTime;
	irr::u32 NextSearchTime;
	bool HasLastPatrolTime;
	irr::u32 LastPatrolTime;
	irr::core::vector3df Target;
	irr::u32 StateStartTime;
	irr::u32 Elapsed;
	irr::u32 Duration;
	irr::core::vector3df StartPosition;
	bool AttackFired;
	bool Activated;
	bool Aiming;
	irr::core::line3df ShotLine;
	//! Compared only; never dereferenced.
	irr::scene::ISceneNode* AttackedNode;
	irr::u32 PathPointIndex;
	irr::u32 StuckCounter;
};

#endif
