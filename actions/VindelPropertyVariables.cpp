/*
 * Connects variable names such as "#cube.health" to live state. resolvePropertyVariableName splits
 * the name and finds the node or the system object; readPropertyVariable then copies the property
 * into a variable, and writePropertyVariable carries the variable's value back. Node properties
 * are reached through the node's animators, found by behaviour type and cast to the interface
 * needed, so a node without the behaviour reads as 0 and ignores writes. Nothing here grabs the
 * node, so reading or writing has to happen while it still exists.
 */
#include "actions/VindelPropertyVariables.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimatorCameraFPS.h>
#include <cstring>

#include "actions/IOrvAction.h"
#include "actions/IOrvDamageSupport.h"
#include "actions/IOrvVariable.h"
#include "actions/IVindelGameCharacterSupport.h"
#include "actions/IVindelMoveSpeedSupport.h"
#include "actions/IVindelSlidingValueSupport.h"
#include "engine/IVindelAnimatorExtras.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

namespace
{
const c8* const SYSTEM_OBJECT = "system";

template <class T> T* findBehaviour(scene::ISceneNode* node, s32 type)
{
	// The support interfaces do not derive from the animator class, so this needs a run-time cast
	// across the object. A missing behaviour and one without the interface both come out as null.
	return dynamic_cast<T*>(getAnimatorOfType(node, type));
}

IVindelGameCharacterSupport* findGameCharacter(scene::ISceneNode* node)
{
	return findBehaviour<IVindelGameCharacterSupport>(node, EVBT_GAME_AI);
}

//! The camera of the system may speak the engine's own camera interface or the move-speed one.
bool readCameraMoveSpeed(scene::ISceneNode* node, f32& speed)
{
	scene::ISceneNodeAnimator* camera = getAnimatorOfType(node, EVBT_CAMERA_FPS);
	if (scene::ISceneNodeAnimatorCameraFPS* fps = dynamic_cast<scene::ISceneNodeAnimatorCameraFPS*>(camera))
	{
		speed = fps->getMoveSpeed();
		return true;
	}
	if (IVindelMoveSpeedSupport* support = dynamic_cast<IVindelMoveSpeedSupport*>(camera))
	{
		speed = support->getMoveSpeed();
		return true;
	}
	return false;
}

bool writeCameraMoveSpeed(scene::ISceneNode* node, f32 speed)
{
	scene::ISceneNodeAnimator* camera = getAnimatorOfType(node, EVBT_CAMERA_FPS);
	// Tries the interfaces in the same order as readCameraMoveSpeed, so a camera that offers both
	// is read and written through the same one.
	if (scene::ISceneNodeAnimatorCameraFPS* fps = dynamic_cast<scene::ISceneNodeAnimatorCameraFPS*>(camera))
	{
		fps->setMoveSpeed(speed);
		return true;
	}
	if (IVindelMoveSpeedSupport* support = dynamic_cast<IVindelMoveSpeedSupport*>(camera))
	{
		support->setMoveSpeed(speed);
		return true;
	}
	return false;
}

//! First-person camera, else keyboard-controlled character, else game character.
bool readMovementSpeed(scene::ISceneNode* node, f32& speed)
{
	if (readCameraMoveSpeed(node, speed))
		return true;
	if (IVindelMoveSpeedSupport* keyboard =
	        findBehaviour<IVindelMoveSpeedSupport>(node, EVBT_KEYBOARD_CONTROLLED))
	{
		speed = keyboard->getMoveSpeed();
		return true;
	}
	if (IVindelGameCharacterSupport* character = findGameCharacter(node))
	{
		speed = character->getMovementSpeed();
		return true;
	}
	return false;
}

// Must keep the order of readMovementSpeed. On a node with several of these behaviours, another
// order would change a different speed from the one that was read.
void writeMovementSpeed(scene::ISceneNode* node, f32 speed)
{
	if (writeCameraMoveSpeed(node, speed))
		return;
	if (IVindelMoveSpeedSupport* keyboard =
	        findBehaviour<IVindelMoveSpeedSupport>(node, EVBT_KEYBOARD_CONTROLLED))
		keyboard->setMoveSpeed(speed);
	else if (IVindelGameCharacterSupport* character = findGameCharacter(node))
		character->setMovementSpeed(speed);
}

//! Calls visit with every shoot action found first in one of the node's behaviours, in order.
template <class F> void forEachShootAction(scene::ISceneNode* node, F visit)
{
	// The node's own list is walked while visit runs, so visit must not add or remove animators of
	// this node.
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end();
	     ++it)
	{
		IVindelAnimatorExtras* extras = getAnimatorExtras(*it);
		IOrvAction* action = extras ? extras->findActionByType(EOAT_SHOOT) : nullptr;
		if (IOrvDamageSupport* shoot = dynamic_cast<IOrvDamageSupport*>(action))
			visit(shoot);
	}
}

void writeHealth(scene::ISceneNode* node, s32 health)
{
	IVindelGameCharacterSupport* character = findGameCharacter(node);
	if (!character)
		return;
	// With a current health of 100, writing 70 gives a difference of 30 and becomes
	// takeDamage(30); writing 100 or 120 gives 0 or -20 and sets the value directly.
	const s32 current = character->getHealth();
	// A loss goes through the damage operation, so that the character's hit and death follow.
	if (s64(current) - s64(health) < 1)
		character->setHealth(health);
	else
		character->takeDamage(current - health, node);
}

f32 clamp(f32 value, f32 low, f32 high)
{
	return value < low ? low : (value > high ? high : value);
}

// Property names are matched exactly, in lower case. An unknown one leaves the variable as
// readPropertyVariable prepared it, at integer 0.
void readNodeProperty(scene::ISceneNode* node, const core::stringc& property, IOrvVariable* variable)
{
	if (property == "health")
	{
		if (IVindelGameCharacterSupport* character = findGameCharacter(node))
			variable->setValueAsInt(character->getHealth());
	}
	else if (property == "movementspeed")
	{
		f32 speed = 0.f;
		// Without a behaviour that has a speed the variable stays an integer 0 and does not become
		// a float.
		if (readMovementSpeed(node, speed))
			variable->setValueAsFloat(speed);
	}
	else if (property == "damage")
	{
		// Each visit overwrites the one before, so the last shoot action counts: damages of 10 and
		// 25 read as 25.
		forEachShootAction(node, [variable](IOrvDamageSupport* shoot)
		                   { variable->setValueAsInt(shoot->getDamage()); });
	}
	else if (property == "colsmalldistance")
	{
		if (IVindelSlidingValueSupport* response =
		        findBehaviour<IVindelSlidingValueSupport>(node, EVBT_COLLISION_RESPONSE))
			variable->setValueAsFloat(response->getSlidingValue());
	}
}

void writeNodeProperty(scene::ISceneNode* node, const core::stringc& property, IOrvVariable* variable)
{
	if (property == "health")
	{
		writeHealth(node, variable->getValueAsInt());
	}
	else if (property == "movementspeed")
	{
		writeMovementSpeed(node, variable->getValueAsFloat());
	}
	else if (property == "damage")
	{
		const s32 damage = variable->getValueAsInt();
		// Writing reaches every action visited, not just the one whose damage was read: after
		// writing 40, both hold 40.
		forEachShootAction(node, [damage](IOrvDamageSupport* shoot) { shoot->setDamage(damage); });
	}
	else if (property == "colsmalldistance")
	{
		if (IVindelSlidingValueSupport* response =
		        findBehaviour<IVindelSlidingValueSupport>(node, EVBT_COLLISION_RESPONSE))
		{
			// Without the lock the behaviour's own default could replace the value written here.
			response->lockSlidingValue();
			response->setSlidingValue(variable->getValueAsFloat());
		}
	}
}
} // namespace

bool hasPropertyVariableForm(const c8* name)
{
	// Checks the form alone, not whether the object exists: "#cube.health" passes, "#cube" and
	// "#cube." do not.
	if (!name || name[0] != '#')
		return false;
	const c8* dot = strchr(name, '.');
	return dot && dot[1] != 0;
}

bool resolvePropertyVariableName(const c8* name, scene::ISceneManager* sceneManager,
                                SVindelPropertyVariableTarget& target)
{
	if (!sceneManager || !hasPropertyVariableForm(name))
		return false;
	// The first dot separates the parts, so "#door.left.health" means object "door" and property
	// "left.health".
	const c8* dot = strchr(name, '.');
	// For "#cube.health" the dot is at offset 5, so 5 - 1 = 4 characters are taken after the "#",
	// giving "cube".
	const core::stringc object(name + 1, u32(dot - name - 1));
	target.Property = dot + 1;
	// The system name is tested before the scene is searched, so a node called "system" cannot be
	// reached this way.
	target.IsSystem = object == SYSTEM_OBJECT;
	target.Node = target.IsSystem ? nullptr : sceneManager->getSceneNodeFromName(object.c_str());
	// By now target has been overwritten even if no node was found, so its contents count only
	// after a true result.
	return target.IsSystem || target.Node;
}

void readPropertyVariable(const SVindelPropertyVariableTarget& target, IOrvSoundEngine* soundEngine,
                         IOrvVariable* variable)
{
	if (!variable)
		return;
	// Clears the old value and type first, so that whatever matches nothing below reads as integer
	// 0.
	variable->setValueAsInt(0);
	// The sound engine's volume is scaled to a percentage: 0.5 reads as 50.
	if (target.Node)
		readNodeProperty(target.Node, target.Property, variable);
	else if (target.IsSystem && target.Property == "soundvolume" && soundEngine)
		variable->setValueAsFloat(clamp(soundEngine->getSoundVolume() * 100.f, 0.f, 100.f));
}

void writePropertyVariable(const SVindelPropertyVariableTarget& target, IOrvSoundEngine* soundEngine,
                          IOrvVariable* variable)
{
	if (!variable)
		return;
	// A percentage is scaled back and limited: 50 sets 0.5, and 150 gives 1.5, which becomes 1.
	// The variable itself is not adjusted and still holds 150.
	if (target.Node)
		writeNodeProperty(target.Node, target.Property, variable);
	else if (target.IsSystem && target.Property == "soundvolume" && soundEngine)
		soundEngine->setSoundVolume(clamp(variable->getValueAsFloat() / 100.f, 0.f, 1.f));
}
