/*
 * Drives a game character as a state machine that is idle, moving, attacking or dead, advanced
 * once per frame by animateNode. An idle character looks for an enemy through the shared actor
 * index, or by walking the scene tree without one, then attacks it or walks towards it; otherwise
 * it may patrol. Commands and damage from outside enter through the same start methods as the
 * character's own decisions, so timers and animation are set up alike. Action lists run in the
 * middle of these steps and can delete nodes or change the state, which is why references are held
 * and the state is checked again afterwards.
 */
#include "behaviours/CVindelAnimatorGameAI.h"

#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <IRandomizer.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <IrrlichtDevice.h>
#include <quaternion.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actions/IOrvAction.h"
#include "actions/IOrvActionHandler.h"
#include "actions/IOrvDamageSupport.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelActorIndex.h"
#include "behaviours/VindelControllerSupport.h"
#include "engine/CVindelSceneContext.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "engine/VindelWorldQueries.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelPathSceneNode.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// Indexed by Mode, and records store that number, so the order must stay as it is. The null ends
// the list of choices.
const c8* const CVindelAnimatorGameAI::MODE_NAMES[] = {"This is the Player", "Stand Still", "Randomly Patrol",
                                                       "Walk along a Path", nullptr};
// Indexed by animation kind, in step with AnimationNames. Records use another order, with the die
// animation before the attack one.
const c8* const CVindelAnimatorGameAI::ANIMATION_ATTRIBUTES[EAK_COUNT] = {"StandAnimation", "WalkAnimation",
                                                                          "AttackAnimation", "DieAnimation"};
// Indexed like Lists, whose order is also that of the list slots in a record.
const c8* const CVindelAnimatorGameAI::LIST_ATTRIBUTES[EL_COUNT] = {"ActionOnAttack", "ActionOnActivate",
                                                                    "ActionOnHit", "ActionOnDie"};

namespace
{
const f32 DEFAULT_ATTACK_RANGE = 1000.f;
// Caps the time one frame may count for. At 50 units per second a gap of 3 s then moves a
// character 25 units, not 150.
const u32 MAX_STEP_MS = 500;
const u32 DEFAULT_ATTACK_MS = 500;
const u32 DYING_MS = 500;
const u32 SEARCH_PAUSE_MS = 500;
const u32 SEARCH_SPREAD_MS = 1000;
// Slow frames tolerated during one walk; the next one, the fourth, ends it.
const u32 STUCK_FRAMES = 3;
const f32 STUCK_FACTOR = 1.2f;
const f32 STUCK_FACTOR_WITH_PHYSICS = 2.2f;
const f32 SIZE_WITHOUT_NODE = 10.f;
const s32 DEFAULT_PATROL_WAIT_MS = 10000;
enum
{
	// Bit in the record's flag word telling that a patrol wait time follows it.
	FLAG_PATROL_WAIT_TIME = 1
};

//! The engine's generator of the player's device, the C library's without one; never negative.
s32 drawRandom()
{
	kavrin::CKavrinServices* services = kavrin::getKavrinServices();
	IrrlichtDevice* device = services ? services->getDevice() : nullptr;
	IRandomizer* randomizer = device ? device->getRandomizer() : nullptr;
	const s32 value = randomizer ? randomizer->rand() : std::rand();
	// Adding one before negating keeps the lowest s32 in range: -2147483648 becomes 2147483647,
	// and -1 becomes 0.
	return value < 0 ? -(value + 1) : value;
}

CVindelAnimatorGameAI* getActor(scene::ISceneNode* node)
{
	return dynamic_cast<CVindelAnimatorGameAI*>(getAnimatorOfType(node, EVBT_GAME_AI));
}

//! The diagonal of the node's world box in X and Z.
f32 getHorizontalSize(scene::ISceneNode* node)
{
	if (!node)
		return SIZE_WITHOUT_NODE;
	// Serves as the arrival distance of a walk: a box of 3 by 4 units counts as arrived when
	// closer than 5.
	const core::vector3df extent = node->getTransformedBoundingBox().getExtent();
	return std::sqrt(extent.X * extent.X + extent.Z * extent.Z);
}

core::stringc trimmed(const core::stringc& text)
{
	core::stringc copy = text;
	return copy.trim(" \t\r\n");
}

bool hasPhysicsSimulation()
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	return control && control->getPhysicsWorld();
}

//! Visits every visible node below node (node included when visible), depth first.
template <class F> void forEachVisibleNode(scene::ISceneNode* node, F visit)
{
	// Leaves before the children are reached, so a visible child of a hidden node is not visited
	// either.
	if (!node->isVisible())
		return;
	visit(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		forEachVisibleNode(*it, visit);
}

// Hidden nodes are visited too. The visitor must not add or remove nodes, because the child lists
// are being iterated.
template <class F> void forEachNode(scene::ISceneNode* node, F visit)
{
	visit(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		forEachNode(*it, visit);
}
} // namespace

scene::ISceneNodeAnimator* CVindelAnimatorGameAI::create(scene::ISceneManager* sceneManager,
                                                         gui::ICursorControl* cursorControl)
{
	return new CVindelAnimatorGameAI(sceneManager);
}

CVindelAnimatorGameAI::CVindelAnimatorGameAI(scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), Mode(EM_RANDOMLY_PATROL), MovementSpeed(50.f), ActivationRadius(200.f),
      CanFly(false), Health(100), Tags("anyactor"), AttacksTags("anyactor"), PatrolRadius(150.f),
      PatrolWaitTimeMs(4000), PathToFollow(-1), TurnTime(500), World(nullptr), Index(nullptr), Node(nullptr),
      LastTime(0), State(ES_IDLE), HasNextSearchTime(false), NextSearchTime(0), HasLastPatrolTime(false),
      LastPatrolTime(0), StateStartTime(0), Elapsed(0), Duration(0), AttackFired(false), Activated(false),
      Aiming(false), AttackedNode(nullptr), PathPointIndex(0), StuckCounter(0)
{
	// Must be null before setActionList is first used on them, since replacing a list lets go of
	// the previous pointer.
	for (IOrvActionHandler*& list : Lists)
		list = nullptr;
}

// Releases the counted references: lists, world and index. Node and AttackedNode are plain
// pointers and are cleared by onSceneNodeDeleted and forgetEnemy instead.
CVindelAnimatorGameAI::~CVindelAnimatorGameAI()
{
	for (IOrvActionHandler*& list : Lists)
		setActionList(list, nullptr);
	if (World)
		World->drop();
	if (Index)
		Index->drop();
}

// Gives commands that arrive outside animateNode a start time. Without a scene timer the time of
// the last step is used, so a state does not appear to have begun long ago.
u32 CVindelAnimatorGameAI::getVirtualTime() const
{
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	return context && context->getTimer() ? context->getTimer()->getTime() : LastTime;
}

void CVindelAnimatorGameAI::setWorld(scene::ITriangleSelector* world)
{
	// Set even when the selector stays the same, so the next step is measured from now. The new
	// selector is grabbed before the old one is dropped.
	LastTime = getVirtualTime();
	if (world == World)
		return;
	if (world)
		world->grab();
	if (World)
		World->drop();
	World = world;
}

// Runs when the node differs from the known one, which restart forces by clearing Node. The
// position is updated first because the patrol centre is taken from it, and setting LastTime makes
// the first step 0 ms long.
void CVindelAnimatorGameAI::learnNode(scene::ISceneNode* node, u32 timeMs)
{
	Node = node;
	if (!node)
		return;
	node->updateAbsolutePosition();
	PatrolCentre = node->getAbsolutePosition();
	LastTime = timeMs;
}

void CVindelAnimatorGameAI::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (node != Node)
		learnNode(node, timeMs);
	if (!node)
		return;
	// Every character's moves are noted, the player's and the dead's too: others search for them.
	if (!Index)
		Index = CVindelActorIndex::grabFor(SceneManager);
	if (Index)
		Index->noteAnimated(node);
	// LastTime is not advanced while this returns, so the first step afterwards covers the whole
	// gap, up to the cap.
	if (!isPlayerScene())
		return;
	// Unsigned subtraction: should timeMs lie before LastTime, the difference wraps to a huge
	// value and the cap applies as well.
	const u32 dt = core::min_(timeMs - LastTime, MAX_STEP_MS);
	LastTime = timeMs;
	// The lists run below may release the node's reference on this behaviour.
	grab();
	switch (State)
	{
	case ES_IDLE:
		animateIdle(node, timeMs);
		break;
	case ES_MOVING:
		animateMoving(node, timeMs, dt);
		break;
	case ES_ATTACKING:
		animateAttacking(node, timeMs, dt);
		break;
	case ES_DEAD:
		break;
	}
	drop();
}

// The player's character decides nothing here and acts through moveTo and attack. An enemy goes
// before patrolling, and a character told to stand still skips just the patrol: it still walks
// towards an enemy it finds.
void CVindelAnimatorGameAI::animateIdle(scene::ISceneNode* node, u32 timeMs)
{
	if (Mode == EM_PLAYER)
		return;
	if (scene::ISceneNode* enemy = searchEnemy(node, timeMs))
	{
		meetEnemy(node, enemy, timeMs);
		return;
	}
	if (Mode == EM_RANDOMLY_PATROL || Mode == EM_WALK_ALONG_PATH)
		patrol(node, timeMs);
}

// Attacks an enemy that is near enough and in sight, otherwise walks to where it stands now. No
// search takes place while moving, so the enemy is looked for again once that walk has ended.
void CVindelAnimatorGameAI::meetEnemy(scene::ISceneNode* node, scene::ISceneNode* enemy, u32 timeMs)
{
	if (!Activated)
	{
		// Set before the list runs, so the activation list is run once even if the list leads back
		// here.
		Activated = true;
		// The list may delete the enemy: it is held until the decision below is made.
		enemy->grab();
		runActionList(Lists[EL_ACTIVATE], node, SceneManager);
		// Tested while the enemy is still held, as its pointer may be dangling after the drop. A
		// list that started a move, an attack or a death has already decided, so that state is
		// left alone.
		const bool present = isInScene(enemy) && isInScene(node);
		enemy->drop();
		if (!present || State != ES_IDLE)
			return;
	}
	const core::vector3df position = node->getAbsolutePosition();
	const f32 distance = f32(enemy->getAbsolutePosition().getDistanceFrom(position));
	if (distance < getAttackRange() && hasLineOfSight(node, enemy))
	{
		recordShotLine(node, enemy);
		startAttacking(node, enemy, timeMs);
	}
	else
		startMoving(node, enemy->getAbsolutePosition(), timeMs);
}

void CVindelAnimatorGameAI::patrol(scene::ISceneNode* node, u32 timeMs)
{
	// 64-bit sums cannot wrap near the end of the u32 clock. With the last patrol at 10000 and a
	// wait of 4000, the next target is drawn from 14001 on.
	if (HasLastPatrolTime && s64(LastPatrolTime) + s64(PatrolWaitTimeMs) >= s64(timeMs))
		return;
	core::vector3df target;
	if (Mode == EM_WALK_ALONG_PATH)
		target = nextPathPoint();
	else
	{
		HasLastPatrolTime = true;
		LastPatrolTime = timeMs;
		// Each offset spans half of PatrolRadius either way: 150 gives -75 to 74.85. Targets
		// surround PatrolCentre, not the current position, so the character does not drift away
		// over time.
		const f32 z = (f32(drawRandom() % 1000) / 1000.f - 0.5f) * PatrolRadius;
		const f32 y = (f32(drawRandom() % 1000) / 1000.f - 0.5f) * PatrolRadius;
		const f32 x = (f32(drawRandom() % 1000) / 1000.f - 0.5f) * PatrolRadius;
		target = PatrolCentre + core::vector3df(x, CanFly ? y : 0.f, z);
	}
	// Such a target would count as reached at once. A random patroller then waits for its next
	// draw, while a path walker tries the following point in the next idle step.
	if (f32(target.getDistanceFrom(node->getAbsolutePosition())) < getHorizontalSize(node))
		return;
	startMoving(node, target, timeMs);
}

// Hands out the path's points in turn, moving the index on with each call. Without a path node, or
// with one that has no points, the result is the world origin.
core::vector3df CVindelAnimatorGameAI::nextPathPoint()
{
	core::vector3df point(0.f, 0.f, 0.f);
	scene::ISceneNode* found = SceneManager ? SceneManager->getSceneNodeFromId(PathToFollow) : nullptr;
	CVindelPathSceneNode* path =
	    found && u32(found->getType()) == EVNT_PATH ? dynamic_cast<CVindelPathSceneNode*>(found) : nullptr;
	if (path)
	{
		const core::array<core::vector3df>& points = path->getPoints();
		// Checked before use rather than after the increment, as the path may have changed since.
		// With three points the index runs 0, 1, 2, and 3 becomes 0 again.
		if (PathPointIndex >= points.size())
			PathPointIndex = 0;
		if (!points.empty())
		{
			point = points[PathPointIndex];
			// Points are stored relative to the path node; walking targets are in world space.
			path->getAbsoluteTransformation().transformVect(point);
		}
	}
	++PathPointIndex;
	return point;
}

// Limits how often an idle character searches. The pause starts after a successful search too, so
// one that has just found an enemy also waits before looking again.
scene::ISceneNode* CVindelAnimatorGameAI::searchEnemy(scene::ISceneNode* node, u32 timeMs)
{
	if (ActivationRadius <= 0.f || AttacksTags.empty() || !SceneManager)
		return nullptr;
	// The signed difference stays right when the clock wraps: a next search at 100 seen from
	// 4294967290 gives -106, still to come.
	if (HasNextSearchTime && s32(timeMs - NextSearchTime) < 0)
		return nullptr;
	scene::ISceneNode* enemy = findEnemy(node);
	HasNextSearchTime = true;
	// The next search follows in 500 to 1499 ms. The random part keeps characters that started
	// together from searching in the same frame.
	NextSearchTime = timeMs + SEARCH_PAUSE_MS + u32(drawRandom()) % SEARCH_SPREAD_MS;
	return enemy;
}

// Searches at once, without the pause kept by searchEnemy. The radius test is written negated so
// that a NaN is refused as well.
scene::ISceneNode* CVindelAnimatorGameAI::findEnemy(scene::ISceneNode* node)
{
	if (!node || !SceneManager || !(ActivationRadius > 0.f) || AttacksTags.empty())
		return nullptr;
	if (!Index)
		Index = CVindelActorIndex::grabFor(SceneManager);
	if (Index && CVindelSceneContext::get(SceneManager))
		return Index->findNearest(this, node, ActivationRadius, AttacksTags);
	return findEnemyByWalk(node);
}

scene::ISceneNode* CVindelAnimatorGameAI::findEnemyByWalk(scene::ISceneNode* node) const
{
	if (!node || !SceneManager || !(ActivationRadius > 0.f) || AttacksTags.empty())
		return nullptr;
	const core::vector3df position = node->getAbsolutePosition();
	// Starts at the radius and shrinks with each match, so one comparison checks both range and
	// nearness. Of two equally near actors the first visited stays.
	f32 best = ActivationRadius;
	scene::ISceneNode* enemy = nullptr;
	const c8* wanted = AttacksTags.c_str();
	forEachVisibleNode(
	    SceneManager->getRootSceneNode(),
	    [&](scene::ISceneNode* candidate)
	    {
		    const f32 distance = f32(candidate->getAbsolutePosition().getDistanceFrom(position));
		    if (distance >= best)
			    return;
		    CVindelAnimatorGameAI* other = getActor(candidate);
		    // The wanted text is matched as one piece anywhere in the other's tags: "actor"
		    // matches "anyactor", but two words match only if they stand side by side in the same
		    // order. This is why an empty text is refused above: it would match every actor.
		    if (!other || other == this || !other->isAlive() || !std::strstr(other->Tags.c_str(), wanted))
			    return;
		    best = distance;
		    enemy = candidate;
	    });
	return enemy;
}

bool CVindelAnimatorGameAI::hasLineOfSight(scene::ISceneNode* from, scene::ISceneNode* to) const
{
	// The segment ends inside the other node: its own triangles do not hide it.
	const core::line3df line(from->getTransformedBoundingBox().getCenter(),
	                         to->getTransformedBoundingBox().getCenter());
	core::vector3df hit;
	scene::ISceneNode* hitNode = nullptr;
	return !getWorldCollisionPoint(SceneManager, World, line, from, hit, &hitNode) || hitNode == to;
}

// The range comes from the shooting action in the attack list. A missing list, no such action or
// one without damage support all end in a null cast and the default of 1000.
f32 CVindelAnimatorGameAI::getAttackRange()
{
	IOrvAction* action = Lists[EL_ATTACK] ? Lists[EL_ATTACK]->findActionByType(EOAT_SHOOT) : nullptr;
	const IOrvDamageSupport* shoot = dynamic_cast<IOrvDamageSupport*>(action);
	return shoot ? shoot->getWeaponRange() : DEFAULT_ATTACK_RANGE;
}

void CVindelAnimatorGameAI::animateMoving(scene::ISceneNode* node, u32 timeMs, u32 dt)
{
	const core::vector3df position = node->getAbsolutePosition();
	if (f32(Target.getDistanceFrom(position)) < getHorizontalSize(node))
	{
		stand(node);
		return;
	}
	// Compares the distance the walk should have covered with the straight distance from its
	// start. At speed 50 after 400 ms 20 units are expected, so under 16.7 moved counts as slow,
	// or under 9.1 with physics. Slow frames add up over the walk and are not reset by good ones.
	if (Elapsed > 2)
	{
		const f32 expected = MovementSpeed / 1000.f * f32(Elapsed);
		const f32 moved = f32(StartPosition.getDistanceFrom(position));
		const f32 factor = hasPhysicsSimulation() ? STUCK_FACTOR_WITH_PHYSICS : STUCK_FACTOR;
		if (expected > factor * moved && ++StuckCounter > STUCK_FRAMES)
		{
			stand(node);
			return;
		}
	}
	// Sums the capped steps, not clock time, so that a long frame does not make the character look
	// stuck.
	Elapsed += dt;
	// Speed is in units per second: 50 over a 20 ms frame gives a step of 1 unit. Zeroing Y keeps
	// a walker at its height and leaves vertical movement to others.
	core::vector3df step = (Target - position).normalize() * (MovementSpeed / 1000.f * f32(dt));
	if (!CanFly)
		step.Y = 0.f;
	node->setPosition(node->getPosition() + step);
	turn(node, timeMs, u32(core::max_(TurnTime, 0)));
}

void CVindelAnimatorGameAI::animateAttacking(scene::ISceneNode* node, u32 timeMs, u32 dt)
{
	Elapsed += dt;
	// The list runs once, in the first step past half the duration: with 500 ms, when Elapsed
	// exceeds 250. A step that passes the end as well still fires before the attack ends below.
	if (!AttackFired && Elapsed > Duration / 2)
	{
		AttackFired = true;
		// True just while the attack list runs, so its actions can be told apart from those of the
		// other lists.
		Aiming = true;
		runActionList(Lists[EL_ATTACK], node, SceneManager);
		Aiming = false;
		// The list may have ended the attack (a death, a command) or removed the node.
		if (State != ES_ATTACKING || !isInScene(node))
			return;
	}
	if (Elapsed > Duration)
	{
		State = ES_IDLE;
		return;
	}
	// Turning is limited to the attack's length, or a slow turner would not face the enemy before
	// it ends.
	turn(node, timeMs, core::min_(u32(core::max_(TurnTime, 0)), Duration));
}

// Also replaces a walk or attack under way. Start position, elapsed time and stuck counter must be
// reset together, since the stuck check compares them.
void CVindelAnimatorGameAI::startMoving(scene::ISceneNode* node, const core::vector3df& target, u32 timeMs)
{
	State = ES_MOVING;
	Target = target;
	StartPosition = node->getAbsolutePosition();
	StateStartTime = timeMs;
	Elapsed = 0;
	Duration = 0;
	StuckCounter = 0;
	play(node, EAK_WALK);
}

// Target is where the enemy stands now; the character does not follow it with its turn during the
// attack. AttackedNode is not counted and relies on forgetEnemy when the enemy is deleted.
void CVindelAnimatorGameAI::startAttacking(scene::ISceneNode* node, scene::ISceneNode* enemy, u32 timeMs)
{
	State = ES_ATTACKING;
	AttackedNode = enemy;
	Target = enemy->getAbsolutePosition();
	StartPosition = node->getAbsolutePosition();
	StateStartTime = timeMs;
	Elapsed = 0;
	StuckCounter = 0;
	AttackFired = false;
	const u32 duration = play(node, EAK_ATTACK);
	// A length of 0 means no playable range was found; the default still leaves time for the list
	// to run at half of it.
	Duration = duration ? duration : DEFAULT_ATTACK_MS;
}

void CVindelAnimatorGameAI::startDying(scene::ISceneNode* node)
{
	// The state changes before the die list runs, so damage dealt by that list is ignored. No
	// method here leads out of this state again.
	State = ES_DEAD;
	StateStartTime = LastTime;
	Elapsed = 0;
	Duration = DYING_MS;
	AttackedNode = nullptr;
	play(node, EAK_DIE);
}

void CVindelAnimatorGameAI::stand(scene::ISceneNode* node)
{
	State = ES_IDLE;
	play(node, EAK_STAND);
}

// Turns the node towards Target by a growing share of the angle still left. With 500 ms and steps
// at 100 and 200 ms, an angle of 90 degrees shrinks to 72 and then 43.2. At the end of the turn
// time the share is 1 and the goal is met exactly.
void CVindelAnimatorGameAI::turn(scene::ISceneNode* node, u32 timeMs, u32 turnTime) const
{
	if (getCameraNode(node))
		return;
	core::vector3df direction = Target - node->getAbsolutePosition();
	// Without this a walker would tilt up or down towards a target at another height.
	if (!CanFly)
		direction.Y = 0.f;
	core::matrix4 facing, additional;
	facing.setRotationDegrees(direction.getHorizontalAngle());
	additional.setRotationDegrees(AdditionalRotation);
	// The right-hand matrix acts first: the additional rotation corrects the model in its own
	// space, then the result is turned to face the target.
	const core::vector3df goal = (facing * additional).getRotationDegrees();
	f32 t = 1.f;
	// A turn time of 0 skips this and faces the goal at once. A start time later than timeMs wraps
	// to a large difference and also gives 1.
	if (turnTime > 0)
		t = core::clamp(f32(core::min_(timeMs - StateStartTime, turnTime)) / f32(turnTime), 0.f, 1.f);
	core::quaternion from(node->getRotation() * core::DEGTORAD);
	core::quaternion to(goal * core::DEGTORAD);
	core::quaternion turned;
	turned.slerp(from, to, t);
	core::vector3df euler;
	turned.toEuler(euler);
	node->setRotation(euler * core::RADTODEG);
}

// Starts the animation named for this kind and returns its length in ms, or 0 when there is no
// animated node, no such range or no usable length.
u32 CVindelAnimatorGameAI::play(scene::ISceneNode* node, EAnimationKind kind) const
{
	scene::IAnimatedMeshSceneNode* animated = node ? getSkinnedNode(node) : nullptr;
	if (!animated)
		return 0;
	const SVindelAnimationRange* found = findNamedRange(animated, AnimationNames[kind]);
	if (!found)
	{
		// An unknown name freezes the mesh at frame 0 instead of leaving the previous animation
		// running.
		animated->setFrameLoop(0, 0);
		animated->setLoopMode(false);
		return 0;
	}
	const SVindelAnimationRange& range = *found;
	animated->setFrameLoop(CVindelAnimatedMeshSceneNode::toWholeFrame(range.FirstFrame),
	                       CVindelAnimatedMeshSceneNode::toWholeFrame(range.LastFrame));
	if (range.FramesPerSecond != 0.f)
		animated->setAnimationSpeed(range.FramesPerSecond);
	// Standing and walking last for an unknown time and repeat; attacking and dying play once.
	animated->setLoopMode(kind == EAK_STAND || kind == EAK_WALK);
	// Ranges play at frames per second: the frames over the speed, a range without a speed at the
	// node's own.
	const f32 speed =
	    std::fabs(range.FramesPerSecond != 0.f ? range.FramesPerSecond : animated->getAnimationSpeed());
	// Frames 10 to 40 at 30 per second give 1000 ms. The bounds keep the conversion to u32
	// defined, and a NaN fails them too.
	const f64 ms = speed > 0.f ? f64(range.LastFrame - range.FirstFrame) / f64(speed) * 1000.0 : 0.0;
	return ms > 0.0 && ms < 4294967295.0 ? u32(ms) : 0;
}

// Stores box centres as they are when the attack starts. The list runs later, so getShotLine does
// not reflect movement since then.
void CVindelAnimatorGameAI::recordShotLine(scene::ISceneNode* from, scene::ISceneNode* to)
{
	ShotLine.start = from->getTransformedBoundingBox().getCenter();
	ShotLine.end = to->getTransformedBoundingBox().getCenter();
}

void CVindelAnimatorGameAI::getShotLine(core::vector3df& start, core::vector3df& end) const
{
	start = ShotLine.start;
	end = ShotLine.end;
}

// Lowering health goes through takeDamage and so runs the hit or die list; raising it just stores
// the value, and a dead character is not revived by it. Without a known node a lower value has no
// effect.
void CVindelAnimatorGameAI::setHealth(s32 health)
{
	if (State == ES_DEAD || health >= Health)
	{
		Health = health;
		return;
	}
	// Subtracted in 64 bits, as two s32 values can lie further apart than an s32 holds: from
	// 2000000000 to -2000000000 the amount is capped at 2147483647.
	takeDamage(s32(core::min_(s64(Health) - s64(health), s64(0x7fffffff))), Node);
}

void CVindelAnimatorGameAI::takeDamage(s32 amount, scene::ISceneNode* node)
{
	if (!node || Health <= 0 || State == ES_DEAD)
		return;
	// Health stops at 0: 30 less 50 gives 0 and death. An amount of 0 or less changes nothing but
	// still runs the hit list.
	Health = amount > 0 ? core::max_(Health - amount, 0) : Health;
	// A list may delete the node and with it the last reference to this behaviour; the grab keeps
	// it alive until the end.
	grab();
	if (Health == 0)
	{
		startDying(node);
		runActionList(Lists[EL_DIE], node, SceneManager);
	}
	else
		runActionList(Lists[EL_HIT], node, SceneManager);
	drop();
}

// Returns to idle at once. An attack cancelled before its half-way point does not run its list, as
// animateAttacking is no longer reached.
void CVindelAnimatorGameAI::cancelCommand(scene::ISceneNode* node)
{
	if (State == ES_DEAD)
		return;
	State = ES_IDLE;
	if (node && node == Node)
		play(node, EAK_STAND);
}

void CVindelAnimatorGameAI::moveTo(scene::ISceneNode* node, const core::vector3df& point)
{
	if (!node || State == ES_DEAD)
		return;
	startMoving(node, point, getVirtualTime());
}

// A command attacks without testing range or line of sight, unlike meetEnemy.
void CVindelAnimatorGameAI::attack(scene::ISceneNode* node, scene::ISceneNode* enemy)
{
	if (!node || !enemy || State == ES_DEAD)
		return;
	recordShotLine(node, enemy);
	startAttacking(node, enemy, getVirtualTime());
}

// Ends an attack on this enemy, also before its list has run. The pointer is compared and not
// followed, so it may belong to a node being deleted.
bool CVindelAnimatorGameAI::forgetEnemy(scene::ISceneNode* enemy)
{
	if (AttackedNode != enemy)
		return false;
	AttackedNode = nullptr;
	if (State == ES_ATTACKING)
		State = ES_IDLE;
	return true;
}

// Tells the actors in the scene, hidden ones included, to let go of this node, since their
// AttackedNode holds no reference. The cost is one walk over the whole tree per deleted character.
void CVindelAnimatorGameAI::onSceneNodeDeleted()
{
	scene::ISceneNode* node = Node;
	Node = nullptr;
	if (!node || !SceneManager)
		return;
	forEachNode(SceneManager->getRootSceneNode(),
	            [node](scene::ISceneNode* other)
	            {
		            if (CVindelAnimatorGameAI* actor = getActor(other))
			            actor->forgetEnemy(node);
	            });
}

// Clearing Node makes the next step learn it again, which moves the patrol centre to its present
// place. State and health are kept.
void CVindelAnimatorGameAI::restart()
{
	Node = nullptr;
	LastTime = getVirtualTime();
}

// Borrowed. Lists are searched in the order attack, activate, hit, die, and the first match wins.
IOrvAction* CVindelAnimatorGameAI::findActionByType(s32 actionType)
{
	for (IOrvActionHandler* list : Lists)
		if (IOrvAction* action = list ? list->findActionByType(actionType) : nullptr)
			return action;
	return nullptr;
}

void CVindelAnimatorGameAI::remapReferencedNodeId(s32 oldId, s32 newId)
{
	// -1 means no path, so it must not be mapped to a real node.
	if (PathToFollow == oldId && oldId != -1)
		PathToFollow = newId;
	for (IOrvActionHandler* list : Lists)
		if (list)
			list->remapReferencedNodeId(oldId, newId);
}

// Copies the settings and gives the clone its own copies of the lists. State, activation and
// timers start fresh from the constructor, so the clone of a fighting character begins idle.
scene::ISceneNodeAnimator* CVindelAnimatorGameAI::createClone(scene::ISceneNode* node,
                                                              scene::ISceneManager* newManager)
{
	CVindelAnimatorGameAI* clone = new CVindelAnimatorGameAI(newManager ? newManager : SceneManager);
	clone->Mode = Mode;
	clone->MovementSpeed = MovementSpeed;
	clone->ActivationRadius = ActivationRadius;
	clone->CanFly = CanFly;
	clone->Health = Health;
	clone->Tags = Tags;
	clone->AttacksTags = AttacksTags;
	clone->PatrolRadius = PatrolRadius;
	clone->PatrolWaitTimeMs = PatrolWaitTimeMs;
	clone->PathToFollow = PathToFollow;
	clone->TurnTime = TurnTime;
	clone->AdditionalRotation = AdditionalRotation;
	for (u32 i = 0; i < EAK_COUNT; ++i)
		clone->AnimationNames[i] = AnimationNames[i];
	for (u32 i = 0; i < EL_COUNT; ++i)
	{
		IOrvActionHandler* list = cloneActionList(Lists[i]);
		clone->setList(EList(i), list);
		// Gives up the reference from cloneActionList now that the clone has the list.
		if (list)
			list->drop();
	}
	// The selector is shared, not copied. This also sets the clone's LastTime.
	clone->setWorld(World);
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorGameAI::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_GAME_AI);
}

void CVindelAnimatorGameAI::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
	if (!out)
		return;
	// A mode outside the names, possible after reading a record, is written as an empty choice
	// instead of indexing past the array.
	out->addEnum("Mode", Mode >= 0 && Mode < EM_COUNT ? MODE_NAMES[Mode] : "", MODE_NAMES);
	if (Mode == EM_RANDOMLY_PATROL)
		out->addFloat("PatrolRadius", PatrolRadius);
	if (Mode == EM_RANDOMLY_PATROL || Mode == EM_WALK_ALONG_PATH)
		out->addInt("PatrolWaitTimeMs", PatrolWaitTimeMs);
	if (Mode == EM_WALK_ALONG_PATH)
	{
		// The scene's path nodes by name, with the empty choice for none.
		core::array<core::stringc> names;
		names.push_back("");
		const c8* current = "";
		if (SceneManager)
			forEachNode(SceneManager->getRootSceneNode(),
			            [&](scene::ISceneNode* node)
			            {
				            if (u32(node->getType()) != EVNT_PATH)
					            return;
				            names.push_back(node->getName());
				            // The first named path node with the wanted id is shown as chosen; -1
				            // selects none.
				            if (node->getID() == PathToFollow && PathToFollow != -1 && !current[0])
					            current = node->getName();
			            });
		if (SceneManager)
		{
			// Pointers are taken after names is complete, because a growing array moves its
			// strings and would leave earlier pointers dangling.
			core::array<const c8*> choices;
			for (u32 i = 0; i < names.size(); ++i)
				choices.push_back(names[i].c_str());
			choices.push_back(nullptr);
			out->addEnum("PathToFollow", current, choices.pointer());
		}
		else
			out->addInt("PathToFollow", PathToFollow);
	}
	out->addInt("Health", Health);
	out->addFloat("MovementSpeed", MovementSpeed);
	out->addString("Tags", Tags.c_str());
	out->addString("AttacksActorsWithTags", AttacksTags.c_str());
	out->addBool("CanFly", CanFly);
	out->addFloat("ActivationRadius", ActivationRadius);
	const CVindelSkinnedMesh* mesh = nullptr;
	// The ranges of a skinned mesh become a list of choices. Without a node in the scene or such a
	// mesh the names are written as plain text, so none is lost.
	if (Node && isInScene(Node))
		if (scene::IAnimatedMeshSceneNode* animated = getSkinnedNode(Node))
			mesh = CVindelSkinnedMesh::fromMesh(animated->getMesh());
	core::array<const c8*> ranges;
	ranges.push_back("");
	for (u32 i = 0; mesh && i < mesh->getAnimationRangeCount(); ++i)
		ranges.push_back(mesh->getAnimationRange(i).Name.c_str());
	ranges.push_back(nullptr);
	for (u32 kind = 0; kind < EAK_COUNT; ++kind)
	{
		if (mesh)
			out->addEnum(ANIMATION_ATTRIBUTES[kind], AnimationNames[kind].c_str(), ranges.pointer());
		else
			out->addString(ANIMATION_ATTRIBUTES[kind], AnimationNames[kind].c_str());
	}
	for (u32 i = 0; i < EL_COUNT; ++i)
		addOrvActionListAttribute(out, LIST_ATTRIBUTES[i], Lists[i]);
	out->addVector3d("AdditionalRotationForLooking", AdditionalRotation);
}

// An attribute that is absent leaves its setting as it was, so a partial set can be applied.
void CVindelAnimatorGameAI::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
	if (!in)
		return;
	Mode = readOrvChoiceAttribute(in, "Mode", MODE_NAMES, Mode);
	readFloatAttribute(in, "PatrolRadius", PatrolRadius);
	if (in->existsAttribute("PatrolWaitTimeMs"))
		PatrolWaitTimeMs = in->getAttributeAsInt("PatrolWaitTimeMs");
	if (in->existsAttribute("PathToFollow"))
	{
		// Mirrors the two written forms: an integer is the id itself, other types are taken as a
		// node name. A name that leads to no path node resets the choice to -1.
		const io::E_ATTRIBUTE_TYPE kind = in->getAttributeType("PathToFollow");
		if (kind == io::EAT_INT)
			PathToFollow = in->getAttributeAsInt("PathToFollow");
		else
		{
			const core::stringc name = in->getAttributeAsString("PathToFollow");
			scene::ISceneNode* path =
			    SceneManager && !name.empty() ? SceneManager->getSceneNodeFromName(name.c_str()) : nullptr;
			PathToFollow = path && u32(path->getType()) == EVNT_PATH ? path->getID() : -1;
		}
	}
	if (in->existsAttribute("Health"))
		Health = in->getAttributeAsInt("Health");
	readFloatAttribute(in, "MovementSpeed", MovementSpeed);
	if (in->existsAttribute("Tags"))
		Tags = in->getAttributeAsString("Tags");
	// Trimmed because the text is searched for as it stands; a stray blank at an end would keep it
	// from matching.
	if (in->existsAttribute("AttacksActorsWithTags"))
		AttacksTags = trimmed(in->getAttributeAsString("AttacksActorsWithTags"));
	readBoolAttribute(in, "CanFly", CanFly);
	readFloatAttribute(in, "ActivationRadius", ActivationRadius);
	for (u32 kind = 0; kind < EAK_COUNT; ++kind)
		if (in->existsAttribute(ANIMATION_ATTRIBUTES[kind]))
			AnimationNames[kind] = in->getAttributeAsString(ANIMATION_ATTRIBUTES[kind]);
	for (u32 i = 0; i < EL_COUNT; ++i)
		readOrvActionListAttribute(in, LIST_ATTRIBUTES[i], Lists[i]);
	readVectorAttribute(in, "AdditionalRotationForLooking", AdditionalRotation);
}

// The order of these writes is the record format and must match readRecord. Mode comes first
// because it decides whether a path id is present.
void CVindelAnimatorGameAI::writeRecord(CVindelSerializer* writer)
{
	if (!writer)
		return;
	writer->writeS32(Mode);
	writer->writeF32(MovementSpeed);
	writer->writeF32(ActivationRadius);
	writer->writeBool(CanFly);
	writer->writeS32(Health);
	writer->writeString(Tags);
	writer->writeString(AttacksTags);
	writer->writeF32(PatrolRadius);
	writer->writeS32(TurnTime);
	writer->writeVector3(AdditionalRotation);
	writer->writeString(AnimationNames[EAK_STAND]);
	writer->writeString(AnimationNames[EAK_WALK]);
	writer->writeString(AnimationNames[EAK_DIE]);
	writer->writeString(AnimationNames[EAK_ATTACK]);
	if (Mode == EM_WALK_ALONG_PATH)
		writer->writeS32(PathToFollow);
	writer->writeU32(FLAG_PATROL_WAIT_TIME);
	writer->writeS32(PatrolWaitTimeMs);
	for (IOrvActionHandler* list : Lists)
		writeActionListSlot(writer, list);
}

void CVindelAnimatorGameAI::readRecord(CVindelDeserializer* reader)
{
	if (!reader)
		return;
	Mode = reader->readS32();
	readFiniteF32(reader, MovementSpeed);
	readFiniteF32(reader, ActivationRadius);
	CanFly = reader->readBool();
	Health = reader->readS32();
	Tags = reader->readString();
	AttacksTags = reader->readString();
	readFiniteF32(reader, PatrolRadius);
	TurnTime = reader->readS32();
	readFiniteVector3(reader, AdditionalRotation);
	AnimationNames[EAK_STAND] = reader->readString();
	AnimationNames[EAK_WALK] = reader->readString();
	AnimationNames[EAK_DIE] = reader->readString();
	AnimationNames[EAK_ATTACK] = reader->readString();
	if (Mode == EM_WALK_ALONG_PATH)
		PathToFollow = reader->readS32();
	// Records without the flag carry no wait time, so one is derived: radius 150 at speed 50 gives
	// 3000 ms.
	if (reader->readU32() & FLAG_PATROL_WAIT_TIME)
		PatrolWaitTimeMs = reader->readS32();
	else if (MovementSpeed != 0.f)
	{
		// The time to walk the patrol radius.
		const f64 ms = f64(PatrolRadius) / (f64(MovementSpeed) / 1000.0);
		// A very small speed can give a time beyond s32, whose conversion would be undefined; the
		// default of 10000 is used then, as for speed 0.
		PatrolWaitTimeMs =
		    std::isfinite(ms) && std::fabs(ms) < 2147483647.0 ? s32(ms) : DEFAULT_PATROL_WAIT_MS;
	}
	else
		PatrolWaitTimeMs = DEFAULT_PATROL_WAIT_MS;
	// One slot per list, in the order written; a skipped slot would shift the reading of what
	// follows.
	for (IOrvActionHandler*& list : Lists)
		readActionListSlot(reader, list);
}
