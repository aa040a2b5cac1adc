/*
 * Gives scripts their calls for finding scene nodes, changing the tree, reading and writing node
 * properties, steering animated meshes and testing lines for hits. A typical call wraps the engine
 * in a CScriptArguments, checks the argument count, turns the node argument into a living node
 * through getValidSceneNode and only then touches it. Results go back through the engine's
 * setReturnValue functions. Changes to the tree are handed to the CVindelSceneContext where there
 * is one, because a script may run while the tree is being walked. Scripts can reach none of this
 * until registerSceneNodeScriptFunctions has run.
 */
#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "actions/COrvActionSetSceneNodeAnimation.h"
#include "engine/CVindelSceneContext.h"
#include "engine/IVindelAnimatorExtras.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "scripting/CScriptArguments.h"
#include "scripting/ScriptAttributeResults.h"
#include "scripting/ScriptNodeArguments.h"
#include "scripting/ScriptNodeProperties.h"

using namespace irr;

namespace
{
// ---------------------------------------------------------------- finding nodes and the tree

void orvGetSceneNodeFromName(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneManager* sceneManager = engine->getSceneManager();
	if (!sceneManager || arguments.count() < 1)
		return;
	const core::stringc name = arguments.getString(0);
	// The search goes depth first from the root, so of several nodes with the same name the first
	// one met is returned. No match sets no return value.
	scene::ISceneNode* node =
	    sceneManager->getSceneNodeFromName(name.c_str(), sceneManager->getRootSceneNode());
	if (node)
		engine->setReturnValueSceneNode(node);
}

void orvGetSceneNodeFromId(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneManager* sceneManager = engine->getSceneManager();
	if (!sceneManager || arguments.count() < 1)
		return;
	// Ids need not be unique: the first match from the root wins. Irrlicht gives nodes made
	// without an id the number -1, so asking for -1 finds such a node.
	scene::ISceneNode* node =
	    sceneManager->getSceneNodeFromId(arguments.getInt(0), sceneManager->getRootSceneNode());
	if (node)
		engine->setReturnValueSceneNode(node);
}

void orvGetRootSceneNode(IScriptEngine* engine)
{
	if (scene::ISceneManager* sceneManager = engine->getSceneManager())
		engine->setReturnValueSceneNode(sceneManager->getRootSceneNode());
}

// Counts direct children only. Both failures answer 0, so a script looping up to the count simply
// does nothing.
void orvGetSceneNodeChildCount(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
	{
		arguments.log("Could not get child count, wrong amount of parameters.");
		return engine->setReturnValueInt(0);
	}
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
	{
		arguments.log("Could not get child count, provided scene node is invalid.");
		return engine->setReturnValueInt(0);
	}
	engine->setReturnValueInt(s32(node->getChildren().size()));
}

void orvGetChildSceneNode(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 2)
		return arguments.log("Could not get child, wrong amount of parameters.");
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return arguments.log("Could not get child, provided scene node is invalid.");
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	const s32 index = arguments.getInt(1);
	// The index counts from zero: with three children 0 to 2 pass, while -1 and 3 are refused.
	// This must stand before the iterator is moved, because the result is dereferenced without
	// another test.
	if (index < 0 || index >= s32(children.size()))
		return arguments.log("Could not get child, provided index is invalid.");
	core::list<scene::ISceneNode*>::ConstIterator it = children.begin();
	// The children form a linked list, so index n takes n steps. A script visiting four children
	// by index makes 0 + 1 + 2 + 3 = 6 steps, which grows quickly for nodes with many children.
	it += index;
	engine->setReturnValueSceneNode(*it);
}

void orvSetSceneNodeParent(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 2)
		return arguments.log("Could not change parent, wrong amount of parameters.");
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	// A null parent is refused below, so this call cannot detach a node. Every valid parent lies
	// in the root's own tree, so the root cannot be moved either.
	scene::ISceneNode* parent = getValidSceneNode(engine, arguments, 1);
	// A node moved below itself would leave the tree as a cycle nobody can reach or release.
	if (!node || !parent || isNodeInTree(node, parent))
		return arguments.log("Could not change parent, provided scene node is invalid.");
	// Moving a node during a walk would change a child list under its iterator, so the context
	// decides when the move happens. The plain setParent takes effect at once.
	if (CVindelSceneContext* context = CVindelSceneContext::get(node->getSceneManager()))
		context->setParentWhenSafe(node, parent);
	else
		node->setParent(parent);
}

void orvRemoveSceneNode(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not remove node, wrong amount of parameters.");
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return arguments.log("Could not remove node, provided scene node is invalid.");
	// Needs no null test: getValidSceneNode gives no node when the engine has no scene manager.
	scene::ISceneManager* sceneManager = engine->getSceneManager();
	// The root is the scene itself and never leaves it.
	if (node == sceneManager->getRootSceneNode())
		return;
	// Scripts may run while the tree is walked: the node goes once the drawing is over.
	if (CVindelSceneContext* context = CVindelSceneContext::get(sceneManager))
		context->addToDeletionQueue(node, 0);
	else
		sceneManager->addToDeletionQueue(node);
}

void orvGetSceneNodeType(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not get scene node type, wrong amount of parameters.");
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return arguments.log("Could not get scene node type, provided scene node is invalid.");
	// The engine's factory names only its own types; the system's give the empty string.
	engine->setReturnValueString(engine->getSceneManager()->getSceneNodeTypeName(node->getType()));
}

// ---------------------------------------------------------------- properties

void orvGetSceneNodeProperty(IScriptEngine* engine)
{
	// There are two routes to the value. The nine common names are answered from the node itself,
	// provided its class is known to write them first and unchanged; any other name has the node
	// write out its whole attribute list, in which the name is then looked up. Failures answer
	// false, just as a boolean property that is false does.
	CScriptArguments arguments(engine);
	if (arguments.count() != 2)
	{
		arguments.log("Could get property, wrong amount of parameters.");
		return engine->setReturnValueBool(false);
	}
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
	{
		arguments.log("Could not get property, provided scene node is invalid.");
		return engine->setReturnValueBool(false);
	}
	// The common properties most scripts read every frame come from the node itself.
	const c8* text = arguments.getText(1);
	if (text && returnCommonNodeProperty(engine, node, text))
		return;
	const core::stringc name = arguments.getString(1);
	// Without a device there is no attribute list. Leaving here keeps that case from being logged
	// as a missing property.
	if (!engine->getDevice())
		return engine->setReturnValueBool(false);
	if (!returnNodePropertyFromAttributes(engine, node, name.c_str()))
	{
		arguments.log("Property does not exist", name.c_str());
		engine->setReturnValueBool(false);
	}
}

void orvSetSceneNodeProperty(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	// Three arguments carry one value, five carry three numbers: (node, "Visible", false) or
	// (node, "Position", 1, 2, 3). On the list route the numbers also fill colours, given as 0 to
	// 255; a floating-point channel of 51 becomes 51 / 255 = 0.2.
	if (arguments.count() != 3 && arguments.count() != 5)
		return arguments.log("Could not set property, wrong amount of parameters.");
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return arguments.log("Could not set property, provided scene node is invalid.");
	// Tested before the short route, which needs no device itself, so that both routes do nothing
	// without one.
	if (!engine->getDevice())
		return;
	// Moving, turning, scaling and hiding nodes every frame need not write and read back all
	// their attributes where that changes nothing else.
	const c8* text = arguments.getText(1);
	// The short route takes only three-number vectors and real booleans for Visible, on two exact
	// node classes. It answers false before it has changed anything, so going on to the list never
	// applies a value twice.
	if (text && setCommonNodeProperty(node, text, arguments))
		return;
	const core::stringc name = arguments.getString(1);
	// The node writes all its attributes, one is replaced, and all are read back. A class that
	// reacts to reading its attributes therefore does so even when another property was named.
	if (!setNodePropertyFromAttributes(engine, node, name.c_str(), arguments))
		arguments.log("Property does not exist", name.c_str());
}

void orvSetSceneNodePositionWithoutCollision(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 4)
		return arguments.log("Could not set property, wrong amount of parameters.");
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return arguments.log("Could not set property, provided scene node is invalid.");
	// A collision response would otherwise slide the node from its old place to the new one.
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	// Each collision response is restarted before the node moves. The type is compared as a number
	// because the system's behaviour types are an enumeration apart from Irrlicht's animator
	// types.
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end();
	     ++it)
	{
		IVindelAnimatorExtras* extras = getAnimatorExtras(*it);
		if (extras && s32((*it)->getType()) == EVBT_COLLISION_RESPONSE)
			extras->restart();
	}
	// The position is relative to the parent, not to the world.
	node->setPosition(core::vector3df(arguments.getFloat(1), arguments.getFloat(2), arguments.getFloat(3)));
	// Irrlicht otherwise works out the absolute transformation when the node is next animated.
	// Doing it here lets later calls in the same script, such as the line test against the box,
	// see the new place.
	node->updateAbsolutePosition();
}

// ---------------------------------------------------------------- animated meshes

//! The valid node of argument 0 as an animated mesh node; none, after the message, for a wrong
//! count or an invalid node, and none without one for nodes of other types.
scene::IAnimatedMeshSceneNode* getAnimatedNode(IScriptEngine* engine, const CScriptArguments& arguments)
{
	if (arguments.count() != 2)
	{
		arguments.log("Could not set animation, wrong amount of parameters.");
		return nullptr;
	}
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
	{
		arguments.log("Could not set animation, provided scene node is invalid.");
		return nullptr;
	}
	// Both Irrlicht's animated mesh type and the system's own count, and they come from different
	// enumerations, hence the plain number.
	const u32 type = u32(node->getType());
	if (type != scene::ESNT_ANIMATED_MESH && type != EVNT_ANIMATED_MESH)
		return nullptr;
	// The type number is only what the node says of itself. The cast checks the real class and
	// gives null where the two disagree, which the callers treat as no node.
	return dynamic_cast<scene::IAnimatedMeshSceneNode*>(node);
}

void orvSetSceneNodeAnimation(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IAnimatedMeshSceneNode* node = getAnimatedNode(engine, arguments);
	// A node can be without a mesh, and named animations are played for skinned meshes only; other
	// cases end without a message.
	scene::IAnimatedMesh* mesh = node ? node->getMesh() : nullptr;
	if (!mesh || mesh->getMeshType() != scene::EAMT_SKINNED)
		return;
	COrvActionSetSceneNodeAnimation::playAnimation(node, arguments.getString(1));
}

void orvSetSceneNodeAnimationLoop(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (scene::IAnimatedMeshSceneNode* node = getAnimatedNode(engine, arguments))
		node->setLoopMode(arguments.getBool(1));
}

void orvSetSceneNodeAnimationSpeed(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	// Irrlicht takes the speed in frames per second: at 25, a range of 50 frames lasts two
	// seconds.
	if (scene::IAnimatedMeshSceneNode* node = getAnimatedNode(engine, arguments))
		node->setAnimationSpeed(arguments.getFloat(1));
}

// ---------------------------------------------------------------- lines and collision

core::line3df getLine(const CScriptArguments& arguments, u32 first)
{
	// Six numbers from argument first on: x, y, z of the start, then of the end. The caller checks
	// the count beforehand: first = 1 reads arguments 1 to 6 and needs seven, first = 0 needs six.
	return core::line3df(arguments.getFloat(first), arguments.getFloat(first + 1),
	                     arguments.getFloat(first + 2), arguments.getFloat(first + 3),
	                     arguments.getFloat(first + 4), arguments.getFloat(first + 5));
}

void orvDoesLineCollideWithBoundingBoxOfSceneNode(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	// The count is tested first, so the node is looked up only for a complete call. Neither
	// failure is logged or sets a return value.
	scene::ISceneNode* node = arguments.count() == 7 ? getValidSceneNode(engine, arguments, 0) : nullptr;
	if (!node)
		return;
	// The box is in world space and parallel to the axes, so it is larger than a turned mesh: a
	// cube turned by 45 degrees gets a box about 1.41 times as wide. A hit therefore does not
	// prove that the mesh is touched. The line ends at its two points.
	engine->setReturnValueBool(node->getTransformedBoundingBox().intersectsWithLine(getLine(arguments, 1)));
}

void orvGetCollisionPointOfWorldWithLine(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneManager* sceneManager = engine->getSceneManager();
	CVindelSceneContext* context = sceneManager ? CVindelSceneContext::get(sceneManager) : nullptr;
	// A world selector implies a context and a scene manager, so testing it alone covers all three
	// pointers.
	scene::ITriangleSelector* world = context ? context->getWorldSelector() : nullptr;
	if (arguments.count() != 6 || !world)
		return;
	core::vector3df point;
	core::triangle3df triangle;
	scene::ISceneNode* hitNode = nullptr;
	// The hit nearest to the start of the line is returned. The triangle and the node are outputs
	// the call requires, but only the point goes to the script; without a hit no return value is
	// set.
	if (sceneManager->getSceneCollisionManager()->getCollisionPoint(getLine(arguments, 0), world, point,
	                                                                triangle, hitNode))
		engine->setReturnValueVector3d(point.X, point.Y, point.Z);
}
} // namespace

// The strings are the names scripts use, so changing one breaks existing scripts, while the C++
// functions are private to this unit and can be renamed freely.
void registerSceneNodeScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvGetSceneNodeFromName, "orvGetSceneNodeFromName");
	engine->registerFunction(&orvGetSceneNodeFromId, "orvGetSceneNodeFromId");
	engine->registerFunction(&orvGetRootSceneNode, "orvGetRootSceneNode");
	engine->registerFunction(&orvGetSceneNodeChildCount, "orvGetSceneNodeChildCount");
	engine->registerFunction(&orvGetChildSceneNode, "orvGetChildSceneNode");
	engine->registerFunction(&orvSetSceneNodeParent, "orvSetSceneNodeParent");
	engine->registerFunction(&orvRemoveSceneNode, "orvRemoveSceneNode");
	engine->registerFunction(&orvGetSceneNodeType, "orvGetSceneNodeType");
	engine->registerFunction(&orvGetSceneNodeProperty, "orvGetSceneNodeProperty");
	engine->registerFunction(&orvSetSceneNodeProperty, "orvSetSceneNodeProperty");
	engine->registerFunction(&orvSetSceneNodePositionWithoutCollision,
	                         "orvSetSceneNodePositionWithoutCollision");
	engine->registerFunction(&orvSetSceneNodeAnimation, "orvSetSceneNodeAnimation");
	engine->registerFunction(&orvSetSceneNodeAnimationLoop, "orvSetSceneNodeAnimationLoop");
	engine->registerFunction(&orvSetSceneNodeAnimationSpeed, "orvSetSceneNodeAnimationSpeed");
	engine->registerFunction(&orvDoesLineCollideWithBoundingBoxOfSceneNode,
	                         "orvDoesLineCollideWithBoundingBoxOfSceneNode");
	engine->registerFunction(&orvGetCollisionPointOfWorldWithLine, "orvGetCollisionPointOfWorldWithLine");
}
