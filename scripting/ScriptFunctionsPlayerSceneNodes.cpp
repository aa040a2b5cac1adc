/*
 * Gives scripts natives that copy scene nodes, switch or read the active camera, push physics
 * velocities, refresh static collision geometry and command game characters. Those that act on a
 * node resolve it from argument 0 first and stop if it is invalid. Velocity and character calls
 * then look up the node's animator by behaviour type and cast it to a support interface, so a node
 * without a fitting behaviour is left untouched. Only the clone and camera query natives set a
 * return value.
 */
#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionSetActiveCamera.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "physics/IPhysicsSimulation.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"
#include "scripting/CScriptArguments.h"
#include "scripting/IVindelAICommandSupport.h"
#include "scripting/IVindelPhysicsVelocitySupport.h"
#include "scripting/ScriptNodeArguments.h"

using namespace irr;

// These functions report nothing: wrong arguments, invalid nodes and missing behaviours are ignored.

namespace
{
//! The extent every caller passes, which covers any scene.
const f32 WHOLE_WORLD_EXTENT = 1000000.f;

void orvCloneSceneNode(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return;
	// Unlike the clone action, a script's copy keeps the visibility of its source.
	scene::ISceneNode* copy =
	    COrvActionCloneSceneNode::cloneSceneNode(node, engine->getSceneManager(), false);
	// With no copy, no return value is set at all.
	if (copy)
		engine->setReturnValueSceneNode(copy);
}

// ---------------------------------------------------------------- camera

void orvSetActiveCamera(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	// At once, unlike the player's deferred switch of the camera action.
	if (scene::ICameraSceneNode* camera = COrvActionSetActiveCamera::asCamera(node))
		engine->getSceneManager()->setActiveCamera(camera);
}

void orvGetActiveCamera(IScriptEngine* engine)
{
	// Without a camera the object holds no node, which every node function refuses.
	if (scene::ISceneManager* sceneManager = engine->getSceneManager())
		engine->setReturnValueSceneNode(sceneManager->getActiveCamera());
}

// ---------------------------------------------------------------- physics

void giveVelocity(scene::ISceneNode* node, s32 behaviourType, const core::vector3df& velocity)
{
	// The cast both tests and converts: a missing animator, or one without velocity support, ends
	// as null.
	IVindelPhysicsVelocitySupport* support =
	    dynamic_cast<IVindelPhysicsVelocitySupport*>(getAnimatorOfType(node, behaviourType));
	if (support)
		support->setPhysicsVelocity(velocity);
}

void orvSetPhysicsVelocity(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	// The count is tested first, so the node is resolved only for exactly four arguments: the node
	// and three separate numbers, not a vector.
	scene::ISceneNode* node = arguments.count() == 4 ? getValidSceneNode(engine, arguments, 0) : nullptr;
	if (!node)
		return;
	const core::vector3df velocity(arguments.getFloat(1), arguments.getFloat(2), arguments.getFloat(3));
	// Both behaviour types are tried, as the script does not say which one drives the node; a node
	// carrying both gets the velocity on each.
	giveVelocity(node, EVBT_COLLISION_RESPONSE, velocity);
	giveVelocity(node, EVBT_RIGID_PHYSICS_BODY, velocity);
}

void orvUpdatePhysicsGeometry(IScriptEngine* engine)
{
	// Script arguments are not read here. The control interface or its physics world may be
	// absent, and the call then does nothing.
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	irr::physics::IPhysicsSimulation* world = control ? control->getPhysicsWorld() : nullptr;
	if (world)
		world->updateStaticGeometry(core::vector3df(0.f, 0.f, 0.f), WHOLE_WORLD_EXTENT);
}

// ---------------------------------------------------------------- game characters

void orvAICommand(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	// Two arguments are the minimum because "cancel" needs only node and command; "moveto" and
	// "attack" also read argument 2.
	scene::ISceneNode* node = arguments.count() >= 2 ? getValidSceneNode(engine, arguments, 0) : nullptr;
	IVindelAICommandSupport* character =
	    node ? dynamic_cast<IVindelAICommandSupport*>(getAnimatorOfType(node, EVBT_GAME_AI)) : nullptr;
	if (!character)
		return;
	const core::stringc command = arguments.getString(1);
	// Matching is exact and case-sensitive, so "MoveTo" fits no branch and is silently ignored.
	if (command == "cancel")
	{
		character->cancelCommand(node);
	}
	else if (command == "moveto")
	{
		character->moveTo(node, arguments.getVector(2));
	}
	else if (command == "attack")
	{
		// The target passes the same validity check as the character; if it fails, attack is not
		// called and no other command is issued.
		if (scene::ISceneNode* enemy = getValidSceneNode(engine, arguments, 2))
			character->attack(node, enemy);
	}
}
} // namespace

void registerPlayerSceneNodeScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvCloneSceneNode, "orvCloneSceneNode");
	engine->registerFunction(&orvSetActiveCamera, "orvSetActiveCamera");
	engine->registerFunction(&orvGetActiveCamera, "orvGetActiveCamera");
	engine->registerFunction(&orvSetPhysicsVelocity, "orvSetPhysicsVelocity");
	engine->registerFunction(&orvUpdatePhysicsGeometry, "orvUpdatePhysicsGeometry");
	engine->registerFunction(&orvAICommand, "orvAICommand");
}
