/*
 * Fires one shot, either as an immediate hit or as a cloned node that flies along the shot line.
 * execute gathers the scene's characters, findShotLine chooses shooter and direction, and the line
 * is stretched to WeaponRange and then cut at the world. A direct hit is further cut at the
 * nearest living character, which takes the damage; a bullet gets a fly-straight animator that
 * carries the shooter, damage and impact actions. The order matters: clipAtWorld takes the world
 * from the gathered characters, and stretching after clipping would undo the cut.
 */
#include "actions/COrvActionShoot.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "actions/IOrvActionHandler.h"
#include "actions/IVindelGameCharacterSupport.h"
#include "actions/OrvActionAttributes.h"
#include "actions/SOrvNodeTarget.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "behaviours/CVindelBehaviour.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelWorldQueries.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

const c8* const COrvActionShoot::BULLET_MODE_NAMES[] = {"Directly hit, no bullet",
                                                        "Use a scene node clone as bullet", nullptr};
// Stands for a ShooterNodeId of -1. Read back, it is neither a number nor normally a node's name,
// so readNodeChoice turns it into -1 again.
const c8* const COrvActionShoot::CURRENT_SHOOTER_CHOICE = "[the current AI or camera]";

namespace
{
const f32 EPSILON = 0.000001f;

// Bits of the record's flags field, each saying that an optional block follows. Stored records
// depend on these values.
enum
{
	FLAG_SHOOTER = 1,
	FLAG_IMPACT_ACTIONS = 2,
	FLAG_DISPLACEMENT = 4
};

IVindelGameCharacterSupport* getCharacter(scene::ISceneNode* node)
{
	return dynamic_cast<IVindelGameCharacterSupport*>(getAnimatorOfType(node, EVBT_GAME_AI));
}

// Walks depth first with a parent before its children, so the first entry found is the first
// character in tree order. The node must not be null.
void collectCharacters(scene::ISceneNode* node, core::array<scene::ISceneNode*>& found)
{
	if (getCharacter(node))
		found.push_back(node);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		collectCharacters(*it, found);
}

// Keeps the start and direction and replaces the length: a line from 0 to 5 along Z with length
// 100 ends at 100.
core::line3df scaledTo(const core::line3df& line, f32 length)
{
	core::vector3df direction = line.getVector();
	direction.normalize();
	return core::line3df(line.start, line.start + direction * length);
}

bool isDisplaced(const core::vector3df& v)
{
	return std::fabs(v.X) > EPSILON || std::fabs(v.Y) > EPSILON || std::fabs(v.Z) > EPSILON;
}

//! A node reference as an enumeration of the leading choices and the names of the scene's nodes.
void addNodeChoice(io::IAttributes* out, const c8* name, s32 id, const c8* const* leading, const c8* none,
                   scene::ISceneManager* sceneManager)
{
	core::array<const c8*> choices;
	for (u32 i = 0; leading[i]; ++i)
		choices.push_back(leading[i]);
	scene::ISceneNode* chosen = sceneManager && id != -1 ? sceneManager->getSceneNodeFromId(id) : nullptr;
	// A worklist replaces recursion here. Unnamed nodes are left out of the choices, but their
	// children are still visited.
	core::array<scene::ISceneNode*> pending;
	if (sceneManager)
		pending.push_back(sceneManager->getRootSceneNode());
	while (!pending.empty())
	{
		scene::ISceneNode* node = pending.getLast();
		pending.erase(pending.size() - 1);
		if (node->getName()[0])
			choices.push_back(node->getName());
		const core::list<scene::ISceneNode*>& children = node->getChildren();
		for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
			pending.push_back(*it);
	}
	choices.push_back(nullptr);
	// An id whose node is not found or has no name is written as the none text.
	out->addEnum(name, chosen && chosen->getName()[0] ? chosen->getName() : none, choices.const_pointer());
}

//! A number of SOrvNodeTarget::FIRST_NODE_ID or more is an id, a node name its node's id,
//! anything else none.
void readNodeChoice(io::IAttributes* in, const c8* name, s32& id, scene::ISceneManager* sceneManager)
{
	if (!in->existsAttribute(name))
		return;
	const core::stringc text = in->getAttributeAsString(name);
	const long number = std::strtol(text.c_str(), nullptr, 10);
	// The upper bound keeps the cast to s32 exact on platforms where long is wider than 32 bits.
	if (number >= SOrvNodeTarget::FIRST_NODE_ID && number <= 0x7fffffffL)
	{
		id = s32(number);
		return;
	}
	scene::ISceneNode* node =
	    sceneManager && !text.empty() ? sceneManager->getSceneNodeFromName(text.c_str()) : nullptr;
	id = node ? node->getID() : -1;
}
} // namespace

COrvActionShoot::~COrvActionShoot()
{
	// Setting null releases the list through the same path that replaces one.
	setImpactActions(nullptr);
}

s32 COrvActionShoot::getType() const
{
	return EOAT_SHOOT;
}

void COrvActionShoot::setImpactActions(IOrvActionHandler* list)
{
	CVindelBehaviour::setActionList(ImpactActions, list);
}

IOrvAction* COrvActionShoot::createClone()
{
	COrvActionShoot* clone = new COrvActionShoot();
	clone->BulletMode = BulletMode;
	clone->Damage = Damage;
	clone->BulletSpeed = BulletSpeed;
	clone->BulletNodeId = BulletNodeId;
	clone->WeaponRange = WeaponRange;
	clone->ShooterNodeId = ShooterNodeId;
	clone->ShootToCameraTarget = ShootToCameraTarget;
	clone->AdditionalShootRotation = AdditionalShootRotation;
	clone->ShootPositionDisplacement = ShootPositionDisplacement;
	IOrvActionHandler* list = CVindelBehaviour::cloneActionList(ImpactActions);
	// The setter has to keep its own reference, because the one that came with the cloned list is
	// dropped right after.
	clone->setImpactActions(list);
	if (list)
		list->drop();
	return clone;
}

// The range test is written as a negated comparison, so a NaN range ends the shot as well as zero
// or a negative one.
void COrvActionShoot::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	// A shot of no length hits nothing.
	if (!currentNode || !sceneManager || !(WeaponRange > 0.f))
		return;
	core::array<scene::ISceneNode*> characters;
	collectCharacters(sceneManager->getRootSceneNode(), characters);
	SShot shot;
	if (!findShotLine(currentNode, sceneManager, characters, shot) || shot.Line.getLengthSQ() <= 0.f)
		return;
	// The aim point gives only a direction: a target 10 units away with a range of 100 yields a
	// line of 100 units, so the shot carries on past the target.
	shot.Line = scaledTo(shot.Line, WeaponRange);
	clipAtWorld(sceneManager, characters, shot);
	if (BulletMode == EBM_BULLET)
	{
		// The line is not cut at characters for a bullet; the animator is given the shooter and
		// the damage instead.
		fireBullet(sceneManager, shot);
		return;
	}
	if (BulletMode != EBM_DIRECT)
		return;
	scene::ISceneNode* hit = clipAtCharacters(characters, shot);
	if (!hit)
		return;
	// Published before the damage is dealt, so the impact point is already there when the
	// character's reactions run.
	sceneManager->getParameters()->setAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER, shot.Line.end);
	// The character's reactions may delete it or release this action's list.
	grab();
	hit->grab();
	if (IVindelGameCharacterSupport* character = getCharacter(hit))
		character->takeDamage(Damage, hit);
	hit->drop();
	drop();
}

bool COrvActionShoot::findShotLine(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager,
                                   const core::array<scene::ISceneNode*>& characters, SShot& shot) const
{
	// The configured shooter comes first, then the current node if it is an aiming character, then
	// the active camera. A configured id that finds no node goes straight to the camera, because
	// the current node is considered only for -1.
	scene::ISceneNode* shooter =
	    ShooterNodeId != -1 ? sceneManager->getSceneNodeFromId(ShooterNodeId) : nullptr;
	if (shooter)
	{
		aimFromNode(shooter, sceneManager, characters, shot);
		return true;
	}
	IVindelGameCharacterSupport* character = ShooterNodeId == -1 ? getCharacter(currentNode) : nullptr;
	if (character && character->isAiming())
	{
		character->getShotLine(shot.Line.start, shot.Line.end);
		shot.Shooter = currentNode;
		return true;
	}
	scene::ICameraSceneNode* camera = sceneManager->getActiveCamera();
	if (!camera)
		return false;
	shot.Line = core::line3df(camera->getAbsolutePosition(), camera->getTarget());
	shot.Shooter = camera;
	return true;
}

void COrvActionShoot::aimFromNode(scene::ISceneNode* shooter, scene::ISceneManager* sceneManager,
                                  const core::array<scene::ISceneNode*>& characters, SShot& shot) const
{
	const core::matrix4& transformation = shooter->getAbsoluteTransformation();
	// The displacement is added in the node's own space, before the transformation, so it turns
	// and scales with the shooter.
	core::vector3df start = shooter->getBoundingBox().getCenter() + ShootPositionDisplacement;
	transformation.transformVect(start);
	shot.Shooter = shooter;
	scene::ICameraSceneNode* camera = sceneManager->getActiveCamera();
	if (ShootToCameraTarget && camera)
	{
		// Fires at what the camera looks at: the camera's own line, stopped as a shot would be.
		SShot view;
		view.Line = scaledTo(core::line3df(camera->getAbsolutePosition(), camera->getTarget()), WeaponRange);
		// Naming the shooter here lets the view line pass through it; a camera behind the shooter
		// would otherwise aim at the shooter's own back.
		view.Shooter = shooter;
		clipAtWorld(sceneManager, characters, view);
		clipAtCharacters(characters, view);
		// The line runs from the shooter to the point the camera sees, so its direction differs
		// from the camera's whenever the two stand apart.
		shot.Line = core::line3df(start, view.Line.end);
		return;
	}
	core::matrix4 additional;
	additional.setRotationDegrees(AdditionalShootRotation);
	// The local X axis is the firing direction. The additional rotation is applied first and the
	// node's own after it; with neither, the shot goes along (1, 0, 0). The length is of no
	// account, as execute rescales the line.
	core::vector3df direction(1.f, 0.f, 0.f);
	(transformation * additional).rotateVect(direction);
	shot.Line = core::line3df(start, start + direction);
}

void COrvActionShoot::clipAtWorld(scene::ISceneManager* sceneManager,
                                  const core::array<scene::ISceneNode*>& characters, SShot& shot) const
{
	// The world selector is taken from the first character. Without characters it is null, and the
	// collision query still runs with that.
	IVindelGameCharacterSupport* first = characters.empty() ? nullptr : getCharacter(characters[0]);
	scene::ITriangleSelector* world = first ? first->getWorld() : nullptr;
	core::vector3df hit;
	if (!getWorldCollisionPoint(sceneManager, world, shot.Line, shot.Shooter, hit))
		return;
	// A hit can only shorten the line: at a range of 100, a wall at 40 moves the end to 40, while
	// one at 100 or beyond changes nothing.
	if (hit.getDistanceFrom(shot.Line.start) < WeaponRange)
		shot.Line.end = hit;
}

scene::ISceneNode* COrvActionShoot::clipAtCharacters(const core::array<scene::ISceneNode*>& characters,
                                                     SShot& shot)
{
	scene::ISceneNode* nearest = nullptr;
	// Fractions are measured along the line, so 2 lies beyond its end and the first box entered is
	// taken. On a line of 40 units with entries at 0.5 and 0.25, the second wins and the end moves
	// to 10 units from the start.
	f32 nearestFraction = 2.f;
	for (u32 i = 0; i < characters.size(); ++i)
	{
		scene::ISceneNode* node = characters[i];
		IVindelGameCharacterSupport* character = getCharacter(node);
		// The shooter is passed over because its own box usually surrounds the start of the line.
		if (node == shot.Shooter || !character || !character->isAlive())
			continue;
		f32 fraction = 0.f;
		if (getLineBoxEntry(shot.Line, node->getTransformedBoundingBox(), fraction) &&
		    fraction < nearestFraction)
		{
			nearest = node;
			nearestFraction = fraction;
		}
	}
	if (nearest)
		shot.Line.end = shot.Line.start + shot.Line.getVector() * nearestFraction;
	return nearest;
}

void COrvActionShoot::fireBullet(scene::ISceneManager* sceneManager, const SShot& shot) const
{
	scene::ISceneNode* source = BulletNodeId != -1 ? sceneManager->getSceneNodeFromId(BulletNodeId) : nullptr;
	if (!source)
		return;
	// Parented to the root, so the shot line's world coordinates can serve directly as its
	// position.
	scene::ISceneNode* bullet = source->clone(sceneManager->getRootSceneNode(), sceneManager);
	if (!bullet)
		return;
	// The engine's copy shares the source's selectors; the bullet's deletion would take the source's
	// geometry out of the world with them. Bullets collide with nothing.
	std::vector<scene::ISceneNode*> pending(1, bullet);
	while (!pending.empty())
	{
		scene::ISceneNode* node = pending.back();
		pending.pop_back();
		node->setTriangleSelector(nullptr);
		for (scene::ISceneNode* child : node->getChildren())
			pending.push_back(child);
	}
	bullet->setPosition(shot.Line.start);
	bullet->updateAbsolutePosition();
	// The source may be a hidden template, so its copy is shown explicitly.
	bullet->setVisible(true);
	// Id and name are cleared so that lookups by either keep finding the source and not a bullet
	// in flight.
	bullet->setID(-1);
	bullet->setName("");
	// Yields the angles that turn the Z axis onto the line, so a bullet model has to point along
	// Z.
	bullet->setRotation(shot.Line.getVector().getHorizontalAngle());
	// Speed is distance per millisecond: 100 units at 0.5 take 200 ms. A speed of practically zero
	// becomes 1, which also avoids the division by zero.
	const f32 speed = std::fabs(BulletSpeed) <= EPSILON ? 1.f : BulletSpeed;
	const f64 flight = f64(shot.Line.getLength()) / f64(speed);
	const f64 limit = f64(WeaponRange) / f64(speed);
	// The quotient is checked as f64 before the cast, since converting a value out of range is
	// undefined. A negative speed or an oversized time gives 0.
	const u32 flightMs = flight > 0.0 && flight < 4294967295.0 ? u32(flight) : 0;
	// Measured over the full WeaponRange, not the clipped line: a shot stopped at 100 of 300 units
	// at speed 0.5 has a flight of 200 ms and a limit of 600 ms.
	const s32 limitMs = limit > 0.0 && limit < 2147483647.0 ? s32(limit) : 0;
	CVindelAnimatorFlyStraight* flyer = new CVindelAnimatorFlyStraight(
	    shot.Line.start, shot.Line.end, flightMs, false,
	    CVindelAnimatorFlyStraight::getVirtualTime(sceneManager), true, false, sceneManager);
	flyer->setDeleteNodeWhenDone(true);
	flyer->setBulletMode(shot.Shooter, Damage);
	flyer->setImpactActions(ImpactActions, limitMs);
	bullet->addAnimator(flyer);
	// The node holds its own reference to the animator, so the creating one is released.
	flyer->drop();
}

void COrvActionShoot::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Bullet", BulletMode, BULLET_MODE_NAMES);
	out->addInt("Damage", Damage);
	if (BulletMode == EBM_BULLET)
	{
		out->addFloat("BulletSpeed", BulletSpeed);
		const c8* const leading[] = {"", nullptr};
		addNodeChoice(out, "Which SceneNode as Bullet", BulletNodeId, leading, "", sceneManager);
	}
	out->addFloat("WeaponRange", WeaponRange);
	if (BulletMode == EBM_BULLET)
		addOrvActionListAttribute(out, "ActionOnImpact", ImpactActions);
	const c8* const leading[] = {SOrvNodeTarget::SELECT_CHOICE, CURRENT_SHOOTER_CHOICE, nullptr};
	addNodeChoice(out, "Shoot from which SceneNode", ShooterNodeId, leading, CURRENT_SHOOTER_CHOICE,
	              sceneManager);
	// The remaining settings are used only by aimFromNode, which runs only for a configured
	// shooter.
	if (ShooterNodeId == -1)
		return;
	out->addBool("Shoot to camera target", ShootToCameraTarget);
	if (!ShootToCameraTarget)
		out->addVector3d("Additional Shoot Rotation", AdditionalShootRotation);
	out->addVector3d("ShootPositionDisplacement", ShootPositionDisplacement);
}

void COrvActionShoot::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	BulletMode = readOrvChoiceAttribute(in, "Bullet", BULLET_MODE_NAMES, BulletMode);
	if (in->existsAttribute("Damage"))
		Damage = in->getAttributeAsInt("Damage");
	if (in->existsAttribute("BulletSpeed"))
		BulletSpeed = in->getAttributeAsFloat("BulletSpeed");
	readNodeChoice(in, "Which SceneNode as Bullet", BulletNodeId, sceneManager);
	if (in->existsAttribute("WeaponRange"))
		WeaponRange = in->getAttributeAsFloat("WeaponRange");
	readOrvActionListAttribute(in, "ActionOnImpact", ImpactActions);
	readNodeChoice(in, "Shoot from which SceneNode", ShooterNodeId, sceneManager);
	if (in->existsAttribute("Shoot to camera target"))
		ShootToCameraTarget = in->getAttributeAsBool("Shoot to camera target");
	if (in->existsAttribute("Additional Shoot Rotation"))
		AdditionalShootRotation = in->getAttributeAsVector3d("Additional Shoot Rotation");
	if (in->existsAttribute("ShootPositionDisplacement"))
		ShootPositionDisplacement = in->getAttributeAsVector3d("ShootPositionDisplacement");
}

void COrvActionShoot::remapReferencedNodeId(s32 oldId, s32 newId)
{
	// An id of -1 means no shooter and not a node, so it is never remapped.
	if (ShooterNodeId == oldId && oldId != -1)
		ShooterNodeId = newId;
}

void COrvActionShoot::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(BulletMode);
	writer->writeS32(Damage);
	writer->writeF32(BulletSpeed);
	writer->writeS32(BulletNodeId);
	writer->writeF32(WeaponRange);
	// The flags are complete before anything optional is written, as the reader needs them to know
	// what follows. A shooter and a displacement without impact actions give 1 + 4 = 5.
	s32 flags = 0;
	if (ShooterNodeId != -1)
		flags |= FLAG_SHOOTER;
	if (ImpactActions)
		flags |= FLAG_IMPACT_ACTIONS;
	// A displacement within EPSILON on all axes counts as none and takes no space in the record.
	if (isDisplaced(ShootPositionDisplacement))
		flags |= FLAG_DISPLACEMENT;
	writer->writeS32(flags);
	if (flags & FLAG_SHOOTER)
	{
		writer->writeS32(ShooterNodeId);
		writer->writeBool(ShootToCameraTarget);
		writer->writeVector3(AdditionalShootRotation);
	}
	if (flags & FLAG_IMPACT_ACTIONS)
		CVindelBehaviour::writeActionListSlot(writer, ImpactActions);
	if (flags & FLAG_DISPLACEMENT)
		writer->writeVector3(ShootPositionDisplacement);
}

void COrvActionShoot::readRecord(CVindelDeserializer* reader)
{
	BulletMode = reader->readS32();
	Damage = reader->readS32();
	BulletSpeed = reader->readF32();
	BulletNodeId = reader->readS32();
	WeaponRange = reader->readF32();
	const s32 flags = reader->readS32();
	// The blocks must be read in the order they were written. A cleared bit leaves its fields
	// untouched, so they keep what this action held before.
	if (flags & FLAG_SHOOTER)
	{
		ShooterNodeId = reader->readS32();
		ShootToCameraTarget = reader->readBool();
		AdditionalShootRotation = reader->readVector3();
	}
	if (flags & FLAG_IMPACT_ACTIONS)
		CVindelBehaviour::readActionListSlot(reader, ImpactActions);
	if (flags & FLAG_DISPLACEMENT)
		ShootPositionDisplacement = reader->readVector3();
}
