#include "engine/CVindelSceneContext.h"

#include "engine/VindelNodeOperations.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <IMetaTriangleSelector.h>
#include <IVideoDriver.h>
#include <IAttributes.h>
#include <ITimer.h>

#include "engine/CVindelDrawCallbackNode.h"
#include "engine/CVindelVideoDriverExtras.h"
#include "engine/ISceneDrawCallbacks.h"
#include "engine/ISceneNodeDeletionQueueClearCallback.h"
#include "engine/IVindelAnimatorExtras.h"

using namespace irr;

namespace
{
const c8* const CONTEXT_PARAMETER = "OrvSceneContext";
const f32 FOG_START = 50.f;
const f32 FOG_END = 100.f;
//! Counts changes of any tree made outside a context; an index built at another count is stale.
u32 TreeGeneration = 1;
//! Trusted walks in progress, over all contexts.
u32 TrustedWalks = 0;
u32 PickEpoch = 0;
bool PickEpochOpen = false;
bool PickEpochKept = false;

bool getBoolParameter(scene::ISceneManager* sceneManager, const c8* name)
{
	if (!sceneManager)
		return false;
	io::IAttributes* parameters = sceneManager->getParameters();
	return parameters->existsAttribute(name) && parameters->getAttributeAsBool(name);
}
} // namespace

const c8* const CVindelSceneContext::EDITOR_PARAMETER = "IRR_Editor";
const c8* const CVindelSceneContext::RELOADED_PARAMETER = "IRR_Reloaded";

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
	// One search: the engine answers null for a name it does not have.
	return static_cast<CVindelSceneContext*>(
	    sceneManager->getParameters()->getAttributeAsUserPointer(CONTEXT_PARAMETER));
}

void CVindelSceneContext::drawScene(scene::ISceneManager* sceneManager)
{
	if (!sceneManager)
		return;
	if (CVindelSceneContext* context = get(sceneManager))
	{
		context->drawAll();
		return;
	}
	// Behaviours may release the scene they animate.
	sceneManager->grab();
	sceneManager->drawAll();
	sceneManager->drop();
}

bool CVindelSceneContext::postSceneEvent(scene::ISceneManager* sceneManager, const SEvent& event)
{
	if (!sceneManager)
		return false;
	if (CVindelSceneContext* context = get(sceneManager))
		return context->postEventFromUser(event);
	sceneManager->grab();
	const bool absorbed = sceneManager->postEventFromUser(event);
	sceneManager->drop();
	return absorbed;
}

bool CVindelSceneContext::isEditorMode(scene::ISceneManager* sceneManager)
{
	return getBoolParameter(sceneManager, EDITOR_PARAMETER);
}

bool CVindelSceneContext::isReloaded(scene::ISceneManager* sceneManager)
{
	return getBoolParameter(sceneManager, RELOADED_PARAMETER);
}

void CVindelSceneContext::setReloaded(scene::ISceneManager* sceneManager, bool reloaded)
{
	if (sceneManager)
		sceneManager->getParameters()->setAttribute(RELOADED_PARAMETER, reloaded);
}

CVindelSceneContext::CVindelSceneContext(scene::ISceneManager* sceneManager, ITimer* timer)
    : SceneManager(sceneManager), Timer(timer), BackgroundColor(0x80414141), Gravity(10.f), FogEnabled(false),
      FogDensity(0.007f), FogColor(0xFFC8C8C8), WorldSelector(nullptr), DeletionCallback(nullptr),
      SceneStartTime(0), ProcessingQueue(false), OverlayPassRunning(false), PreRenderPassRunning(false),
      DrawingWithCallbacks(false), CallbackNode(nullptr)
{
	if (Timer)
		Timer->grab();
}

CVindelSceneContext::~CVindelSceneContext()
{
	detach();
	if (Timer)
		Timer->drop();
}

void CVindelSceneContext::detach()
{
	if (!SceneManager)
		return;
	if (DispatchDepth > 0)
	{
		// A scene reloaded by its own behaviours or actions: the drawing or event walk in progress
		// still uses this context and the nodes; the rest of the detach waits until it ends.
		if (get(SceneManager) == this)
			SceneManager->getParameters()->setAttribute(CONTEXT_PARAMETER, static_cast<void*>(nullptr));
		DetachRequested = true;
		return;
	}
	DetachRequested = false;
	applyParentChanges();
	processDeletionQueue(true);
	releaseNodes(OverlayNodes);
	releaseNodes(PreRenderNodes);
	releaseEventAnimators();
	dropEndedRegistrations();
	if (CallbackNode)
	{
		CallbackNode->drop();
		CallbackNode = nullptr;
	}
	setWorldSelector(nullptr);
	if (get(SceneManager) == this)
		SceneManager->getParameters()->setAttribute(CONTEXT_PARAMETER, static_cast<void*>(nullptr));
	SceneManager = nullptr;
}

u32 CVindelSceneContext::now() const
{
	return Timer ? Timer->getTime() : 0;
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

void CVindelSceneContext::applyFog(video::IVideoDriver* driver)
{
	driver->setFog(FogColor, video::EFT_FOG_EXP, FOG_START, FOG_END, FogDensity, false, false);
	CVindelVideoDriverExtras::get(driver)->setSceneFogEnabled(FogEnabled);
}

void CVindelSceneContext::drawAll()
{
	if (!SceneManager)
		return;
	// Keep the manager and this context alive through a drawing pass that may switch or reload
	// scenes.
	scene::ISceneManager* manager = SceneManager;
	manager->grab();
	beginDispatch();
	++DrawCount;
	video::IVideoDriver* driver = manager->getVideoDriver();
	if (driver && SceneStartTime == 0)
		SceneStartTime = now();
	// Registrations made by a drawing that did not come through here belong to no pass of ours.
	releaseNodes(OverlayNodes);
	releaseNodes(PreRenderNodes);
	if (driver)
		applyFog(driver);
	manager->drawAll();
	runPreRenderPass();
	runOverlayPass();
	processDeletionQueue(false);
	endDispatch();
	manager->drop();
}

void CVindelSceneContext::beginDispatch()
{
	grab();
	++DispatchDepth;
	beginTrustedWalk();
}

void CVindelSceneContext::endDispatch()
{
	endTrustedWalk();
	--DispatchDepth;
	if (DispatchDepth == 0)
		applyParentChanges();
	if (DispatchDepth == 0 && DetachRequested)
		detach();
	if (DispatchDepth == 0)
		dropEndedRegistrations();
	drop();
}

void CVindelSceneContext::setParentWhenSafe(scene::ISceneNode* node, scene::ISceneNode* parent)
{
	if (!node || !parent)
		return;
	if (DispatchDepth == 0)
	{
		moveNode(node, parent);
		return;
	}
	// The engine walks child lists while it animates: a move now would free the entry it stands on.
	node->grab();
	parent->grab();
	SParentChange change = {node, parent};
	ParentChanges.push_back(change);
}

void CVindelSceneContext::moveNode(scene::ISceneNode* node, scene::ISceneNode* parent)
{
	// A move inside the tree keeps its membership; one out of it or into it does not.
	const bool staysInTree = containsNode(node) && containsNode(parent);
	node->setParent(parent);
	if (!staysInTree)
		noteTreeChanged();
}

void CVindelSceneContext::applyParentChanges()
{
	core::array<SParentChange> changes(ParentChanges);
	ParentChanges.clear();
	for (u32 i = 0; i < changes.size(); ++i)
	{
		// A node deleted or moved into a cycle meanwhile stays where it is.
		if (containsNode(changes[i].Node) && containsNode(changes[i].Parent) &&
		    !isNodeInTree(changes[i].Node, changes[i].Parent))
			changes[i].Node->setParent(changes[i].Parent);
		changes[i].Node->drop();
		changes[i].Parent->drop();
	}
}

void CVindelSceneContext::clearScene()
{
	if (!SceneManager)
		return;
	processDeletionQueue(true);
	SceneManager->clear();
	noteTreeChanged();
}

void CVindelSceneContext::noteTreeChanged()
{
	++TreeGeneration;
	// Zero marks an index never built.
	if (TreeGeneration == 0)
		++TreeGeneration;
}

bool CVindelSceneContext::isPickEpochOpen()
{
	return PickEpochOpen;
}

u32 CVindelSceneContext::getPickEpoch()
{
	return PickEpoch;
}

void CVindelSceneContext::keepPickEpoch()
{
	PickEpochKept = true;
}

void CVindelSceneContext::beginTrustedWalk()
{
	++TrustedWalks;
}

void CVindelSceneContext::endTrustedWalk()
{
	if (TrustedWalks > 0 && --TrustedWalks == 0)
		noteTreeChanged();
}

bool CVindelSceneContext::containsNode(const scene::ISceneNode* node)
{
	if (!SceneManager || !node)
		return false;
	scene::ISceneNode* root = SceneManager->getRootSceneNode();
	if (node == root)
		return true;
	if (TrustedWalks == 0)
		return isNodeInTree(root, node);
	refreshMembers();
	if (Members.contains(node))
		return true;
	if (!isNodeInTree(root, node))
		return false;
	// Added without notice: the index is built again on the next question.
	MembersGeneration = 0;
	return true;
}

void CVindelSceneContext::refreshMembers()
{
	if (MembersGeneration == TreeGeneration)
		return;
	const u32 before = Members.size();
	Members.clear();
	Members.reserve(before);
	core::array<scene::ISceneNode*> pending;
	pending.push_back(SceneManager->getRootSceneNode());
	while (!pending.empty())
	{
		scene::ISceneNode* current = pending.getLast();
		pending.erase(pending.size() - 1);
		Members.insert(current);
		const core::list<scene::ISceneNode*>& children = current->getChildren();
		for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
			pending.push_back(*it);
	}
	MembersGeneration = TreeGeneration;
}

void CVindelSceneContext::forgetSubtree(scene::ISceneNode* node)
{
	// A stale index is built again anyway; a current one loses just what leaves the tree.
	if (MembersGeneration != TreeGeneration)
		return;
	core::array<scene::ISceneNode*> pending;
	pending.push_back(node);
	while (!pending.empty())
	{
		scene::ISceneNode* current = pending.getLast();
		pending.erase(pending.size() - 1);
		Members.erase(current);
		const core::list<scene::ISceneNode*>& children = current->getChildren();
		for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
			pending.push_back(*it);
	}
}

bool CVindelSceneContext::postEventFromUser(const SEvent& event)
{
	if (!SceneManager)
		return false;
	// The camera's behaviours and the registered ones may switch, reload or quit: the manager (and
	// with it the tree and the camera) and this context stay alive until the walk is over.
	scene::ISceneManager* manager = SceneManager;
	manager->grab();
	beginDispatch();
	const bool absorbed = manager->postEventFromUser(event) || postEventToAnimators(event);
	endDispatch();
	manager->drop();
	return absorbed;
}

bool CVindelSceneContext::postEventToAnimators(const SEvent& event)
{
	// A behaviour may register or unregister others while it handles the event: walk a copy, and
	// skip any that left the list in the meantime. Each stays alive, as the context keeps the
	// reference of a registration that ends during a walk until the walk is over. Mouse moves,
	// the most frequent event, go only to the receivers that act on them.
	const bool mouseMove = event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_MOUSE_MOVED;
	const core::array<scene::ISceneNodeAnimator*> receivers(mouseMove ? MouseMoveAnimators : EventAnimators);
	// Only after a removal during the walk is membership worth the search.
	const u32 removalsBefore = EventAnimatorRemovals;
	bool absorbed = false;
	const bool pickEpochWasOpen = PickEpochOpen;
	PickEpochKept = false;
	for (u32 i = 0; i < receivers.size() && !absorbed; ++i)
		if (EventAnimatorRemovals == removalsBefore || isEventAnimatorRegistered(receivers[i]))
		{
			if (!PickEpochKept)
				++PickEpoch;
			PickEpochKept = false;
			PickEpochOpen = true;
			absorbed = receivers[i]->OnEvent(event);
			PickEpochOpen = pickEpochWasOpen;
		}
	PickEpochKept = false;
	return absorbed;
}

void CVindelSceneContext::registerEventAnimator(scene::ISceneNodeAnimator* animator, bool mouseMoves)
{
	if (!animator || isEventAnimatorRegistered(animator))
		return;
	animator->grab();
	EventAnimators.push_back(animator);
	if (mouseMoves)
		MouseMoveAnimators.push_back(animator);
	RegisteredAnimators.insert(animator);
}

void CVindelSceneContext::unregisterEventAnimator(scene::ISceneNodeAnimator* animator)
{
	if (!isEventAnimatorRegistered(animator))
		return;
	removeFrom(MouseMoveAnimators, animator);
	removeFrom(EventAnimators, animator);
	RegisteredAnimators.erase(animator);
	++EventAnimatorRemovals;
	endRegistration(animator);
}

void CVindelSceneContext::removeFrom(core::array<scene::ISceneNodeAnimator*>& animators,
                                     scene::ISceneNodeAnimator* animator)
{
	for (u32 i = 0; i < animators.size(); ++i)
		if (animators[i] == animator)
		{
			animators.erase(i);
			return;
		}
}

void CVindelSceneContext::endRegistration(scene::ISceneNodeAnimator* animator)
{
	if (DispatchDepth > 0)
		EndedRegistrations.push_back(animator);
	else
		animator->drop();
}

void CVindelSceneContext::dropEndedRegistrations()
{
	// Dropping may end an animator whose destructor unregisters others: take the list first.
	while (!EndedRegistrations.empty())
	{
		core::array<scene::ISceneNodeAnimator*> ended(EndedRegistrations);
		EndedRegistrations.clear();
		for (u32 i = 0; i < ended.size(); ++i)
			ended[i]->drop();
	}
}

void CVindelSceneContext::releaseEventAnimators()
{
	core::array<scene::ISceneNodeAnimator*> released(EventAnimators);
	EventAnimators.clear();
	MouseMoveAnimators.clear();
	RegisteredAnimators.clear();
	++EventAnimatorRemovals;
	for (u32 i = 0; i < released.size(); ++i)
		endRegistration(released[i]);
}

void CVindelSceneContext::registerNodeForOverlayPass(scene::ISceneNode* node)
{
	if (!node || OverlayPassRunning || DrawingWithCallbacks)
		return;
	node->grab();
	OverlayNodes.push_back(node);
}

void CVindelSceneContext::runOverlayPass()
{
	OverlayPassRunning = true;
	for (u32 i = 0; i < OverlayNodes.size(); ++i)
		OverlayNodes[i]->render();
	OverlayPassRunning = false;
	releaseNodes(OverlayNodes);
}

void CVindelSceneContext::registerNodeForPreRenderPass(scene::ISceneNode* node)
{
	if (!node || PreRenderPassRunning || DrawingWithCallbacks)
		return;
	node->grab();
	PreRenderNodes.push_back(node);
}

void CVindelSceneContext::runPreRenderPass()
{
	PreRenderPassRunning = true;
	for (u32 i = 0; i < PreRenderNodes.size(); ++i)
		PreRenderNodes[i]->render();
	PreRenderPassRunning = false;
	releaseNodes(PreRenderNodes);
}

void CVindelSceneContext::releaseNodes(core::array<scene::ISceneNode*>& nodes)
{
	core::array<scene::ISceneNode*> released(nodes);
	nodes.clear();
	for (u32 i = 0; i < released.size(); ++i)
		released[i]->drop();
}

bool CVindelSceneContext::drawSceneWithCallbacks(scene::ISceneDrawCallbacks* callbacks)
{
	video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
	if (!driver || DrawingWithCallbacks)
		return false;
	DrawingWithCallbacks = true;
	if (callbacks)
		callbacks->OnPreDraw(driver);
	if (!CallbackNode)
		CallbackNode = new CVindelDrawCallbackNode(SceneManager);
	CallbackNode->arm(callbacks);
	// First in the sky box pass, which follows the camera and light passes.
	SceneManager->registerNodeForRendering(CallbackNode, scene::ESNRP_SKY_BOX);
	SceneManager->drawAll();
	CallbackNode->arm(nullptr);
	DrawingWithCallbacks = false;
	return true;
}

void CVindelSceneContext::addToDeletionQueue(scene::ISceneNode* node, u32 delayMs)
{
	if (!node)
		return;
	node->grab();
	const u32 start = now();
	SDeletionEntry entry;
	entry.Node = node;
	// A delay that would wrap the clock means "as late as the clock goes", never "at once".
	entry.DueTime = delayMs > 0xFFFFFFFFu - start ? 0xFFFFFFFFu : start + delayMs;
	DeletionQueue.push_back(entry);
}

void CVindelSceneContext::processDeletionQueue(bool force)
{
	// A deletion may lead back here (a behaviour that deletes more nodes); the outer walk sees
	// whatever the inner code queued.
	if (ProcessingQueue)
		return;
	ProcessingQueue = true;
	const u32 time = now();
	u32 i = 0;
	while (i < DeletionQueue.size())
	{
		if (!force && DeletionQueue[i].DueTime >= time)
		{
			++i;
			continue;
		}
		scene::ISceneNode* node = DeletionQueue[i].Node;
		DeletionQueue.erase(i);
		dropQueuedDuplicates(node);
		deleteNode(node);
		node->drop();
	}
	ProcessingQueue = false;
}

void CVindelSceneContext::dropQueuedDuplicates(scene::ISceneNode* node)
{
	// A node queued twice is deleted once, when its first entry is due: its behaviours and the
	// callback must not hear of one deletion twice.
	u32 i = 0;
	while (i < DeletionQueue.size())
	{
		if (DeletionQueue[i].Node != node)
		{
			++i;
			continue;
		}
		DeletionQueue.erase(i);
		node->drop();
	}
}

void CVindelSceneContext::removeSubtreeFromWorld(scene::ISceneNode* node)
{
	if (scene::ITriangleSelector* selector = node->getTriangleSelector())
		WorldSelector->removeTriangleSelector(selector);
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		removeSubtreeFromWorld(*it);
}

void CVindelSceneContext::deleteNode(scene::ISceneNode* node)
{
	scene::ITriangleSelector* selector = node->getTriangleSelector();
	// The children go with the node: none of their geometry may stay in the world.
	if (WorldSelector)
		removeSubtreeFromWorld(node);
	if (DeletionCallback)
		DeletionCallback->onSceneNodeDeleted(selector, node);
	// A behaviour may remove itself or others from the node while it hears of the deletion.
	core::array<scene::ISceneNodeAnimator*> animators;
	const core::list<scene::ISceneNodeAnimator*>& list = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = list.begin(); it != list.end(); ++it)
	{
		(*it)->grab();
		animators.push_back(*it);
	}
	for (u32 i = 0; i < animators.size(); ++i)
	{
		if (IVindelAnimatorExtras* extras = getAnimatorExtras(animators[i]))
			extras->onSceneNodeDeleted();
		animators[i]->drop();
	}
	forgetSubtree(node);
	node->remove();
}
