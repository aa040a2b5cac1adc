#include "engine/CVindelSceneContext.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <IMetaTriangleSelector.h>
#include <IVideoDriver.h>
#include <IAttributes.h>
#include <ITimer.h>

#include "engine/ISceneNodeDeletionQueueClearCallback.h"
#include "engine/IVindelAnimatorExtras.h"

using namespace irr;

namespace
{
const c8* const CONTEXT_PARAMETER = "OrvSceneContext";
}

CVindelSceneContext* CVindelSceneContext::attach(scene::ISceneManager* sceneManager, ITimer* timer)
{
	if (!sceneManager)
		return nullptr;
	CVindelSceneContext* context = new CVindelSceneContext(sceneManager, timer);
	sceneManager->getParameters()->setAttribute(CONTEXT_PARAMETER, static_cast<void*>(context));
	return context;
}

CVindelSceneContext* CVindelSceneContext::get(scene::ISceneManager* sceneManager)
{
	if (!sceneManager)
		return nullptr;
	io::IAttributes* parameters = sceneManager->getParameters();
	if (!parameters->existsAttribute(CONTEXT_PARAMETER))
		return nullptr;
	return static_cast<CVindelSceneContext*>(parameters->getAttributeAsUserPointer(CONTEXT_PARAMETER));
}

void CVindelSceneContext::drawScene(scene::ISceneManager* sceneManager)
{
	if (!sceneManager)
		return;
	if (CVindelSceneContext* context = get(sceneManager))
		context->drawAll();
	else
		sceneManager->drawAll();
}

bool CVindelSceneContext::postSceneEvent(scene::ISceneManager* sceneManager, const SEvent& event)
{
	if (!sceneManager)
		return false;
	if (CVindelSceneContext* context = get(sceneManager))
		return context->postEventFromUser(event);
	return sceneManager->postEventFromUser(event);
}

CVindelSceneContext::CVindelSceneContext(scene::ISceneManager* sceneManager, ITimer* timer)
	: SceneManager(sceneManager), Timer(timer), BackgroundColor(0x80414141), Gravity(10.f),
	  FogEnabled(false), FogDensity(0.007f), FogColor(0xFFC8C8C8), WorldSelector(nullptr),
	  DeletionCallback(nullptr), SceneStartTime(0), Started(false)
{
	if (Timer)
		Timer->grab();
}

CVindelSceneContext::~CVindelSceneContext()
{
	detach();
	for (u32 i = 0; i < EventBehaviours.size(); ++i)
		EventBehaviours[i]->drop();
	EventBehaviours.clear();
	setWorldSelector(nullptr);
	if (Timer)
		Timer->drop();
}

void CVindelSceneContext::detach()
{
	if (!SceneManager)
		return;
	processDeletionQueue(true);
	if (get(SceneManager) == this)
		SceneManager->getParameters()->setAttribute(CONTEXT_PARAMETER, static_cast<void*>(nullptr));
	SceneManager = nullptr;
}

void CVindelSceneContext::setFog(bool enabled, f32 density, video::SColor color)
{
	FogEnabled = enabled;
	FogDensity = density;
	FogColor = color;
}

void CVindelSceneContext::setWorldSelector(scene::IMetaTriangleSelector* selector)
{
	if (selector == WorldSelector)
		return;
	if (selector)
		selector->grab();
	if (WorldSelector)
		WorldSelector->drop();
	WorldSelector = selector;
}

void CVindelSceneContext::applyFog()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver)
		return;
	driver->setFog(FogColor, video::EFT_FOG_EXP, 50.f, 100.f, FogDensity, false, false);
	// The scene-wide switch: every material drawn in this pass follows the scene's fog flag.
	driver->getOverrideMaterial().Material.FogEnable = FogEnabled;
	driver->getOverrideMaterial().EnableFlags |= video::EMF_FOG_ENABLE;
	driver->getOverrideMaterial().EnablePasses |= scene::ESNRP_SOLID | scene::ESNRP_TRANSPARENT |
		scene::ESNRP_TRANSPARENT_EFFECT | scene::ESNRP_SKY_BOX;
}

void CVindelSceneContext::drawAll()
{
	if (!SceneManager)
		return;
	if (!Started)
	{
		Started = true;
		SceneStartTime = Timer ? Timer->getTime() : 0;
	}
	// Keep the manager alive through a drawing pass that may switch scenes.
	scene::ISceneManager* manager = SceneManager;
	manager->grab();
	video::IVideoDriver* driver = manager->getVideoDriver();
	video::SOverrideMaterial savedOverride;
	if (driver)
		savedOverride = driver->getOverrideMaterial();
	applyFog();
	manager->drawAll();
	if (driver)
		driver->getOverrideMaterial() = savedOverride;
	processDeletionQueue(false);
	manager->drop();
}

bool CVindelSceneContext::postEventFromUser(const SEvent& event)
{
	if (!SceneManager)
		return false;
	if (SceneManager->postEventFromUser(event))
		return true;
	// A behaviour may register or unregister others while it handles the event.
	core::array<scene::ISceneNodeAnimator*> receivers(EventBehaviours);
	for (u32 i = 0; i < receivers.size(); ++i)
		receivers[i]->grab();
	bool absorbed = false;
	for (u32 i = 0; i < receivers.size() && !absorbed; ++i)
		absorbed = receivers[i]->OnEvent(event);
	for (u32 i = 0; i < receivers.size(); ++i)
		receivers[i]->drop();
	return absorbed;
}

void CVindelSceneContext::registerEventBehaviour(scene::ISceneNodeAnimator* behaviour)
{
	if (!behaviour || isEventBehaviourRegistered(behaviour))
		return;
	behaviour->grab();
	EventBehaviours.push_back(behaviour);
}

void CVindelSceneContext::unregisterEventBehaviour(scene::ISceneNodeAnimator* behaviour)
{
	for (u32 i = 0; i < EventBehaviours.size(); ++i)
	{
		if (EventBehaviours[i] == behaviour)
		{
			EventBehaviours.erase(i);
			behaviour->drop();
			return;
		}
	}
}

bool CVindelSceneContext::isEventBehaviourRegistered(scene::ISceneNodeAnimator* behaviour) const
{
	for (u32 i = 0; i < EventBehaviours.size(); ++i)
		if (EventBehaviours[i] == behaviour)
			return true;
	return false;
}

void CVindelSceneContext::addToDeletionQueue(scene::ISceneNode* node, u32 delayMs)
{
	if (!node)
		return;
	node->grab();
	SDeletionEntry entry;
	entry.Node = node;
	entry.DueTime = (Timer ? Timer->getTime() : 0) + delayMs;
	DeletionQueue.push_back(entry);
}

void CVindelSceneContext::processDeletionQueue(bool force)
{
	const u32 now = Timer ? Timer->getTime() : 0;
	u32 i = 0;
	while (i < DeletionQueue.size())
	{
		if (!force && DeletionQueue[i].DueTime >= now)
		{
			++i;
			continue;
		}
		scene::ISceneNode* node = DeletionQueue[i].Node;
		DeletionQueue.erase(i);
		deleteNode(node);
		node->drop();
	}
}

void CVindelSceneContext::deleteNode(scene::ISceneNode* node)
{
	scene::ITriangleSelector* selector = node->getTriangleSelector();
	if (selector && WorldSelector)
		WorldSelector->removeTriangleSelector(selector);
	if (DeletionCallback)
		DeletionCallback->onSceneNodeDeleted(selector, node);
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end(); ++it)
		if (IVindelAnimatorExtras* extras = getAnimatorExtras(*it))
			extras->onSceneNodeDeleted();
	node->remove();
}
