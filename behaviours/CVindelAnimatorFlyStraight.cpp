/*
 * Flies a node, or a camera's target, along a straight way as a function of the time since
 * StartTime, and ends the flight on arrival or on a bullet's hit. Each frame animateNode takes the
 * place from getPointAt, sets it through placeNode, lets hitsCharacter test a bullet's way and
 * hands over to arrive once the flight is over. Direction, Length and Speed are derived, so code
 * that changes Start, End or TimeForWay must call recalculateWay afterwards. A bullet also carries
 * its last box centre and a character index from frame to frame.
 */
#include "behaviours/CVindelAnimatorFlyStraight.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <irrArray.h>

#include "actions/IOrvActionHandler.h"
#include "actions/IVindelGameCharacterSupport.h"
#include "behaviours/CVindelActorIndex.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "engine/VindelWorldQueries.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

const c8* const CVindelAnimatorFlyStraight::IMPACT_PARAMETER = "BulletPositionImpact";

namespace
{
const u32 DEFAULT_TIME_FOR_WAY = 10000;

// Two type values count as a camera, the engine's own and EVNT_CAMERA; both are compared as plain
// numbers.
bool isCamera(scene::ISceneNode* node)
{
	const u32 type = u32(node->getType());
	return type == scene::ESNT_CAMERA || type == EVNT_CAMERA;
}
} // namespace

u32 CVindelAnimatorFlyStraight::getVirtualTime(scene::ISceneManager* sceneManager)
{
	CVindelSceneContext* context = CVindelSceneContext::get(sceneManager);
	return context && context->getTimer() ? context->getTimer()->getTime() : 0;
}

scene::ISceneNodeAnimator* CVindelAnimatorFlyStraight::create(scene::ISceneManager* sceneManager,
                                                              gui::ICursorControl* cursorControl)
{
	// The manager supplies the start time alone. With none passed on, arrive publishes no impact
	// point, and as the way loops, it does not finish by itself.
	return new CVindelAnimatorFlyStraight(core::vector3df(0.f, 0.f, 0.f),
	                                      core::vector3df(100.f, 100.f, 100.f), DEFAULT_TIME_FOR_WAY, true,
	                                      getVirtualTime(sceneManager), false, false, nullptr);
}

CVindelAnimatorFlyStraight::CVindelAnimatorFlyStraight(const core::vector3df& start,
                                                       const core::vector3df& end, u32 timeForWay, bool loop,
                                                       u32 startTime, bool removeWhenDone, bool moveTarget,
                                                       scene::ISceneManager* sceneManager)
    : CVindelBehaviour(sceneManager), Start(start), End(end), TimeForWay(timeForWay), Loop(loop),
      StartTime(startTime), RemoveWhenDone(removeWhenDone), MoveTarget(moveTarget), DeleteNodeWhenDone(true),
      Length(0.f), Speed(0.f), BulletMode(false), Shooter(nullptr), Damage(0), ImpactActions(nullptr),
      ImpactTimeLimit(0), HasFlown(false), Index(nullptr)
{
	recalculateWay();
}

CVindelAnimatorFlyStraight::~CVindelAnimatorFlyStraight()
{
	// Both pointers stay null until first use: setImpactActions fills one, the first hit test of a
	// bullet the other.
	if (ImpactActions)
		ImpactActions->drop();
	if (Index)
		Index->drop();
}

void CVindelAnimatorFlyStraight::setWay(const core::vector3df& start, const core::vector3df& end,
                                        u32 timeForWay)
{
	Start = start;
	End = end;
	TimeForWay = timeForWay;
	recalculateWay();
}

void CVindelAnimatorFlyStraight::recalculateWay()
{
	// From (0,0,0) to (100,100,100) in 10000 ms, Length is about 173.2 and Speed about 0.0173
	// units per ms. Length must be taken before normalize, which leaves a vector of length 1. A
	// time of 0 gives Speed 0 instead of a division by zero.
	Direction = End - Start;
	Length = f32(Direction.getLength());
	Direction.normalize();
	Speed = TimeForWay > 0 ? Length / f32(TimeForWay) : 0.f;
}

core::vector3df CVindelAnimatorFlyStraight::getPointAt(u32 elapsedMs, bool& finished) const
{
	// A way without time is done at once; a looping one rests at its end, never finished.
	if (TimeForWay == 0)
	{
		finished = !Loop;
		return End;
	}
	// The remainder wraps a looping way: with TimeForWay 10000, an elapsed time of 12500 is placed
	// at 2500, a quarter of the way. Without a loop the time is below TimeForWay here, so the
	// remainder changes nothing.
	if (Loop || elapsedMs < TimeForWay)
	{
		finished = false;
		return Start + Direction * (f32(elapsedMs % TimeForWay) * Speed);
	}
	// End itself is returned, not a computed point, so rounding cannot leave the node just short
	// of it.
	finished = true;
	return End;
}

void CVindelAnimatorFlyStraight::placeNode(scene::ISceneNode* node, const core::vector3df& point) const
{
	if (!MoveTarget)
	{
		node->setPosition(point);
		return;
	}
	// With MoveTarget set, a node that is no camera stays where it is; its position is not used as
	// a substitute.
	if (!isCamera(node))
		return;
	scene::ICameraSceneNode* camera = dynamic_cast<scene::ICameraSceneNode*>(node);
	if (camera)
		camera->setTarget(point);
}

void CVindelAnimatorFlyStraight::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (!node)
		return;
	// Unsigned subtraction stays right when the timer wraps round: a start at 4294967000 and a
	// time of 204 give 500 ms.
	const u32 elapsed = timeMs - StartTime;
	bool finished = false;
	// The node is placed before the hit test, which reads the new position from the node. In the
	// frame of the start time itself a bullet has flown no way yet, so it is not tested.
	placeNode(node, getPointAt(elapsed, finished));
	if (finished || (BulletMode && timeMs != StartTime && hitsCharacter(node)))
		arrive(node, elapsed);
}

void CVindelAnimatorFlyStraight::arrive(scene::ISceneNode* node, u32 elapsedMs)
{
	// The impact list or the removal below may release the node's reference on this behaviour.
	grab();
	// Published before the list runs, so that its actions can already read the point of this
	// impact.
	if (SceneManager)
		SceneManager->getParameters()->setAttribute(IMPACT_PARAMETER, node->getPosition());
	// With a limit of 2000, an arrival after 1500 ms runs the list and one after 2500 ms does not.
	if (ImpactTimeLimit < 1 || u32(ImpactTimeLimit) >= elapsedMs)
		runActionList(ImpactActions, node, SceneManager);
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	// The node is queued, not removed here, because it is still in the middle of its own animation
	// step.
	if (DeleteNodeWhenDone && context)
		context->addToDeletionQueue(node, 0);
	if (RemoveWhenDone)
		node->removeAnimator(this);
	// This may release the last reference, so no member may be touched after it.
	drop();
}

// Sweeps the bullet's box along the way since the last frame. Instead of moving a box, it moves
// the box's centre as a line and grows each character's box by half the bullet's size; the
// character whose grown box is entered earliest on the line is the one hit.
bool CVindelAnimatorFlyStraight::hitsCharacter(scene::ISceneNode* node)
{
	scene::ISceneManager* sceneManager = node->getSceneManager();
	if (!sceneManager)
		return false;
	// placeNode set just the relative position; without this update the box would still be that of
	// the place before.
	node->updateAbsolutePosition();
	const core::aabbox3df box = node->getTransformedBoundingBox();
	// The whole way flown since the last frame is tested: a fast bullet moves further in a frame
	// than a character is wide.
	const core::vector3df centre = box.getCenter();
	const core::vector3df half = box.getExtent() * 0.5f;
	// The box centre need not be the node's origin. The offset between them is added to Start for
	// the first line and taken off again when the impact is turned back into a node position.
	const core::vector3df offset = centre - node->getAbsolutePosition();
	const core::line3df flown(HasFlown ? LastFlownCentre : Start + offset, centre);
	LastFlownCentre = centre;
	HasFlown = true;
	// The scene's characters come from its index; only a scene without a context is walked.
	if (!Index)
		Index = CVindelActorIndex::grabFor(sceneManager);
	// When the index cannot be had or refreshed, the characters are collected by a walk through
	// the scene tree for this frame.
	const bool indexed = Index && Index->refresh(node);
	core::array<scene::ISceneNode*> characters;
	if (!indexed)
		collectCharacters(sceneManager->getRootSceneNode(), characters);
	const u32 count = indexed ? Index->getCharacterCount() : characters.size();
	IVindelGameCharacterSupport* hit = nullptr;
	scene::ISceneNode* hitNode = nullptr;
	// Starts above 1, the far end of the line, so that the first entry found replaces it.
	f32 hitFraction = 2.f;
	for (u32 i = 0; i < count; ++i)
	{
		scene::ISceneNode* candidate = indexed ? Index->getCharacter(i) : characters[i];
		// A bullet cloned from a character must not hit itself.
		if (candidate == Shooter || candidate == node)
			continue;
		// A candidate without such a behaviour, or with one of another class, gives null here and
		// is passed over below.
		IVindelGameCharacterSupport* character =
		    dynamic_cast<IVindelGameCharacterSupport*>(getAnimatorOfType(candidate, EVBT_GAME_AI));
		if (!character || !character->isAlive())
			continue;
		// A character from 0 to 10 on an axis and a bullet 2 wide give a reach from -1 to 11: the
		// bullet's centre crosses that border just when the two boxes touch.
		core::aabbox3df reach = candidate->getTransformedBoundingBox();
		reach.MinEdge -= half;
		reach.MaxEdge += half;
		f32 fraction = 0.f;
		// The comparison is strict, so of two characters entered at the same fraction the one
		// listed first is hit.
		if (getLineBoxEntry(flown, reach, fraction) && fraction < hitFraction)
		{
			hit = character;
			hitNode = candidate;
			hitFraction = fraction;
		}
	}
	if (!hit)
		return false;
	// The bullet rests where it met the character, which is the point of impact.
	const core::vector3df impact = flown.start + flown.getVector() * hitFraction - offset;
	// setPosition takes a place relative to the parent, while the impact is in scene coordinates.
	node->setPosition(node->getParent() ? impact - node->getParent()->getAbsolutePosition() : impact);
	node->updateAbsolutePosition();
	// The extra reference keeps the character's node alive through takeDamage, whatever the damage
	// sets off.
	hitNode->grab();
	hit->takeDamage(Damage, hitNode);
	hitNode->drop();
	return true;
}

// Adds node itself, then its children depth first. node must not be null.
void CVindelAnimatorFlyStraight::collectCharacters(scene::ISceneNode* node,
                                                   core::array<scene::ISceneNode*>& found) const
{
	if (getAnimatorOfType(node, EVBT_GAME_AI))
		found.push_back(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		collectCharacters(*it, found);
}

void CVindelAnimatorFlyStraight::setBulletMode(scene::ISceneNode* shooter, s32 damage)
{
	BulletMode = true;
	Shooter = shooter;
	Damage = damage;
}

void CVindelAnimatorFlyStraight::setImpactActions(IOrvActionHandler* list, s32 timeLimitMs)
{
	setActionList(ImpactActions, list);
	ImpactTimeLimit = timeLimitMs;
}

scene::ISceneNodeAnimator* CVindelAnimatorFlyStraight::createClone(scene::ISceneNode* node,
                                                                   scene::ISceneManager* newManager)
{
	CVindelAnimatorFlyStraight* clone = new CVindelAnimatorFlyStraight(
	    Start, End, TimeForWay, Loop, StartTime, RemoveWhenDone, MoveTarget, nullptr);
	// Not a constructor parameter, so it has to be copied separately.
	clone->DeleteNodeWhenDone = DeleteNodeWhenDone;
	return clone;
}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindelAnimatorFlyStraight::getType() const
{
	return scene::ESCENE_NODE_ANIMATOR_TYPE(EVBT_FLY_STRAIGHT);
}

IOrvAction* CVindelAnimatorFlyStraight::findActionByType(s32 actionType)
{
	return ImpactActions ? ImpactActions->findActionByType(actionType) : nullptr;
}

void CVindelAnimatorFlyStraight::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (ImpactActions)
		ImpactActions->remapReferencedNodeId(oldId, newId);
}

void CVindelAnimatorFlyStraight::serializeAttributes(io::IAttributes* out,
                                                     io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	out->addVector3d("Start", Start);
	out->addVector3d("End", End);
	// Attributes hold signed integers, hence the cast; reading turns a negative value into 0.
	out->addInt("TimeForWay", s32(TimeForWay));
	out->addBool("Loop", Loop);
}

void CVindelAnimatorFlyStraight::deserializeAttributes(io::IAttributes* in,
                                                       io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	// An attribute that is missing leaves the present value as it is.
	if (in->existsAttribute("Start"))
		Start = in->getAttributeAsVector3d("Start");
	if (in->existsAttribute("End"))
		End = in->getAttributeAsVector3d("End");
	if (in->existsAttribute("TimeForWay"))
	{
		// Cast directly, a time of -5 would become a way of more than four billion ms; it becomes
		// 0, a way that is done at once.
		const s32 time = in->getAttributeAsInt("TimeForWay");
		TimeForWay = time > 0 ? u32(time) : 0;
	}
	if (in->existsAttribute("Loop"))
		Loop = in->getAttributeAsBool("Loop");
	recalculateWay();
}

void CVindelAnimatorFlyStraight::writeRecord(CVindelSerializer* writer)
{
	// The order and types of these four values are the record's layout, and readRecord must take
	// them in the same order.
	writer->writeVector3(Start);
	writer->writeVector3(End);
	writer->writeU32(TimeForWay);
	writer->writeBool(Loop);
}

void CVindelAnimatorFlyStraight::readRecord(CVindelDeserializer* reader)
{
	Start = reader->readVector3();
	End = reader->readVector3();
	TimeForWay = reader->readU32();
	Loop = reader->readBool();
	recalculateWay();
}
