// Behaviour types of the event triggers, with the constructor defaults documents rely on.
#include "behaviours/CVindelAnimatorExtensionScript.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnCollide.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "behaviours/CVindelAnimatorOnMouseMove.h"
#include "behaviours/CVindelAnimatorRotation.h"
#include "behaviours/CVindelAnimatorTimer.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"

using namespace irr;

// Ties each of nine trigger and movement types to a function that makes its animator. Six of those
// functions are defined here, because the factory takes one creator signature while the
// constructors differ in their arguments; the other three classes bring a matching create of their
// own. Registering stores function pointers and builds no animator; a creator does its work only
// when it is called through its pointer.
void registerVindelTriggerBehaviourTypes();

namespace
{
// The cursor control is part of the common signature and is left unnamed because this constructor
// has no use for it. The new animator carries one reference, which passes to the caller.
scene::ISceneNodeAnimator* createOnClick(scene::ISceneManager* sceneManager, gui::ICursorControl*)
{
	return new CVindelAnimatorOnClick(sceneManager);
}

scene::ISceneNodeAnimator* createOnCollide(scene::ISceneManager* sceneManager, gui::ICursorControl*)
{
	return new CVindelAnimatorOnCollide(sceneManager);
}

scene::ISceneNodeAnimator* createOnMouseMove(scene::ISceneManager* sceneManager,
                                             gui::ICursorControl* cursorControl)
{
	// Of the creators defined here, this one alone hands the cursor control on.
	return new CVindelAnimatorOnMouseMove(sceneManager, cursorControl);
}

scene::ISceneNodeAnimator* createTimer(scene::ISceneManager* sceneManager, gui::ICursorControl*)
{
	return new CVindelAnimatorTimer(sceneManager);
}

scene::ISceneNodeAnimator* createOnKeyPress(scene::ISceneManager* sceneManager, gui::ICursorControl*)
{
	return new CVindelAnimatorOnKeyPress(sceneManager);
}

scene::ISceneNodeAnimator* createOnFirstFrame(scene::ISceneManager* sceneManager, gui::ICursorControl*)
{
	return new CVindelAnimatorOnFirstFrame(sceneManager);
}
} // namespace

void registerVindelTriggerBehaviourTypes()
{
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ON_CLICK, &createOnClick);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ON_COLLIDE, &createOnCollide);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ON_MOUSE_MOVE, &createOnMouseMove);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_TIMER, &createTimer);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ON_KEY_PRESS, &createOnKeyPress);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ON_FIRST_FRAME, &createOnFirstFrame);
	// These classes already have a static create with the factory's signature, so no wrapper is
	// needed.
	CVindelBehaviourFactory::registerBehaviourType(EVBT_FLY_STRAIGHT, &CVindelAnimatorFlyStraight::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_ROTATION, &CVindelAnimatorRotation::create);
	CVindelBehaviourFactory::registerBehaviourType(EVBT_EXTENSION_SCRIPT,
	                                               &CVindelAnimatorExtensionScript::create);
}
