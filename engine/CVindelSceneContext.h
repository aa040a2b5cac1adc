#ifndef C_VINDEL_SCENE_CONTEXT_H_INCLUDED
#define C_VINDEL_SCENE_CONTEXT_H_INCLUDED

#include <IReferenceCounted.h>
#include <IEventReceiver.h>
#include <irrArray.h>
#include <SColor.h>
#include <unordered_set>

#include "engine/CVindelNodeSet.h"

namespace irr
{
class ITimer;
namespace video
{
class IVideoDriver;
}
namespace scene
{
class ISceneManager;
class ISceneNode;
class ISceneNodeAnimator;
class IMetaTriangleSelector;
class ISceneDrawCallbacks;
} // namespace scene
} // namespace irr
class ISceneNodeDeletionQueueClearCallback;
class CVindelDrawCallbackNode;

//! What this system keeps per scene manager beside the engine's own state: the scene-wide values,
//! the event-receiving behaviours, the scene start time, the overlay pass and the delayed deletion
//! queue. Reached from its manager through a user-pointer parameter; drawAll and postEventFromUser
//! here are the only ways a scene is drawn or handed an event.
class CVindelSceneContext : public virtual irr::IReferenceCounted
{
public:
	//! Scene manager parameters that switch behaviours: input, action and controller behaviours
	//! idle while "IRR_Editor" is set; the first-frame trigger reads "IRR_Reloaded".
	static const irr::c8* const EDITOR_PARAMETER;
	static const irr::c8* const RELOADED_PARAMETER;

	//! Creates a context for the manager and attaches it; the caller owns the returned reference
	//! and calls detach() before dropping it. The timer (grabbed) gives the virtual time.
	static CVindelSceneContext* attach(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	//! The context attached to a manager, or none. Borrowed.
	static CVindelSceneContext* get(irr::scene::ISceneManager* sceneManager);
	//! Draws through the context when the manager has one, through the engine otherwise.
	static void drawScene(irr::scene::ISceneManager* sceneManager);
	//! Hands an event to the manager's active camera and then to its registered behaviours.
	static bool postSceneEvent(irr::scene::ISceneManager* sceneManager, const irr::SEvent& event);

	//! True when the manager's "IRR_Editor" parameter is set; false without a manager.
	static bool isEditorMode(irr::scene::ISceneManager* sceneManager);
	//! True when the manager's "IRR_Reloaded" parameter is set; false without a manager.
	static bool isReloaded(irr::scene::ISceneManager* sceneManager);
	static void setReloaded(irr::scene::ISceneManager* sceneManager, bool reloaded);

	~CVindelSceneContext() override;

	//! Processes the whole deletion queue, lets go of everything registered here and removes the
	//! manager's link to this context.
	void detach();

	irr::scene::ISceneManager* getSceneManager() const { return SceneManager; }
	//! Borrowed; the timer the context was attached with, may be none. Behaviours that measure
	//! intervals in real time read its real-time clock.
	irr::ITimer* getTimer() const { return Timer; }

	//! Start time, fog, the engine's drawAll, the pre-render pass, the overlay pass, then the due
	//! deletions. The manager and this context stay alive until the pass is over, whatever the
	//! behaviours release.
	void drawAll();
	//! The active camera, then the registered behaviours in order; like drawAll, the walk holds
	//! what it walks until it is over.
	bool postEventFromUser(const irr::SEvent& event);
	//! Removes every node of the scene, processing the whole deletion queue first.
	void clearScene();

	irr::video::SColor getBackgroundColor() const { return BackgroundColor; }
	void setBackgroundColor(irr::video::SColor color) { BackgroundColor = color; }
	irr::f32 getGravity() const { return Gravity; }
	void setGravity(irr::f32 gravity) { Gravity = gravity; }
	bool getFogEnabled() const { return FogEnabled; }
	irr::f32 getFogDensity() const { return FogDensity; }
	irr::video::SColor getFogColor() const { return FogColor; }
	void setFog(bool enabled, irr::f32 density, irr::video::SColor color);

	//! Borrowed; the meta selector over the scene's collidable geometry, may be none.
	irr::scene::IMetaTriangleSelector* getWorldSelector() const { return WorldSelector; }
	//! Grabs the new selector and drops the old one.
	void setWorldSelector(irr::scene::IMetaTriangleSelector* selector);

	//! Told of every node the deletion queue deletes; not owned, may be none.
	void setDeletionCallback(ISceneNodeDeletionQueueClearCallback* callback) { DeletionCallback = callback; }
	ISceneNodeDeletionQueueClearCallback* getDeletionCallback() const { return DeletionCallback; }

	//! Virtual time at the start of the scene's first drawing pass with a video driver; 0 before it.
	irr::u32 getSceneStartTime() const { return SceneStartTime; }
	//! Drawing passes begun so far: what is cached for one pass is stale once this changes.
	irr::u32 getDrawCount() const { return DrawCount; }

	//! Appends a behaviour to the event receivers (grabbed); one already there or null is ignored.
	//! One that never acts on a mouse move says so, and moves, the most frequent event, pass it by.
	void registerEventAnimator(irr::scene::ISceneNodeAnimator* animator, bool mouseMoves = true);
	//! Removes it, dropping the registration's reference once no walk is in progress.
	void unregisterEventAnimator(irr::scene::ISceneNodeAnimator* animator);
	bool isEventAnimatorRegistered(irr::scene::ISceneNodeAnimator* animator) const
	{
		return RegisteredAnimators.count(animator) != 0;
	}
	irr::u32 getEventAnimatorCount() const { return EventAnimators.size(); }

	//! True when node is the manager's root or lies in its tree. Compares pointers only, so a node
	//! that was removed and freed is never touched. Inside a trusted walk the answer comes from an
	//! index of the tree, built once per walk and kept up to date by the changes the system makes,
	//! so its cost does not grow with the scene; a node added without notice is found by a walk of
	//! the tree. Outside one, the tree is walked.
	bool containsNode(const irr::scene::ISceneNode* node);
	//! Code that takes nodes out of a tree during a trusted walk other than through a context
	//! (removing a child, clearing, moving a node out of its tree) calls this, so that no index
	//! answers for a node that may be freed. Additions may call it too; they are found without it.
	static void noteTreeChanged();
	//! A stretch of work in which every change of a tree is made by the system itself, announced
	//! as above: a drawing pass, an event walk, a script run. Nothing may be known of what other
	//! code did before, so the indexes built inside the outermost such stretch end with it.
	static void beginTrustedWalk();
	static void endTrustedWalk();

	//! What the pick tests of one event may share: true only while an event walk hands the event
	//! to a receiver, and the epoch changes for each receiver unless the one before it changed
	//! nothing and said so with keepPickEpoch (a click trigger that did not fire).
	static bool isPickEpochOpen();
	static irr::u32 getPickEpoch();
	static void keepPickEpoch();

	//! Moves a node under a new parent now, or, while the scene is drawn or handed an event, once

	//! that is over (the engine walks child lists meanwhile).

	void setParentWhenSafe(irr::scene::ISceneNode* node, irr::scene::ISceneNode* parent);

	//! Queues a node for deletion once delayMs of virtual time have passed; the entry grabs the node.
	void addToDeletionQueue(irr::scene::ISceneNode* node, irr::u32 delayMs);
	//! Processes the entries whose due time has passed (all of them when force is set).
	void processDeletionQueue(bool force);
	irr::u32 getDeletionQueueSize() const { return DeletionQueue.size(); }

	//! Called by a node from its OnRegisterSceneNode: the node's render() is called in the overlay
	//! pass, after every 3D pass of this drawing. The node is held until the pass is over.
	void registerNodeForOverlayPass(irr::scene::ISceneNode* node);
	//! True while the overlay pass calls render(), so that a node registered for several passes can
	//! tell them apart.
	bool isOverlayPassRunning() const { return OverlayPassRunning; }

	//! Called by a node from its OnRegisterSceneNode: the node's render() is called in the
	//! pre-render pass, after the 3D passes of this drawing and before its overlay pass, to draw the
	//! scene into a texture (water reflections, used from the next frame on). The node is held
	//! until the pass is over.
	void registerNodeForPreRenderPass(irr::scene::ISceneNode* node);
	bool isPreRenderPassRunning() const { return PreRenderPassRunning; }

	//! Draws the scene's 3D passes once more for a node of the pre-render pass, telling the
	//! callbacks (not owned, may be none) when the drawing starts and when the camera has set its
	//! transformations. Registrations for the overlay and pre-render passes made during it are
	//! ignored and nothing is deleted. False, drawing nothing, without a manager or driver, or
	//! while such a drawing is already going on.
	bool drawSceneWithCallbacks(irr::scene::ISceneDrawCallbacks* callbacks);
	bool isDrawingWithCallbacks() const { return DrawingWithCallbacks; }

private:
	CVindelSceneContext(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	irr::u32 now() const;
	void applyFog(irr::video::IVideoDriver* driver);
	void runOverlayPass();
	void runPreRenderPass();
	static void releaseNodes(irr::core::array<irr::scene::ISceneNode*>& nodes);
	void releaseEventAnimators();
	//! Drops the context's reference of an animator whose registration ended, or keeps it until no
	//! walk is in progress.
	void endRegistration(irr::scene::ISceneNodeAnimator* animator);
	void dropEndedRegistrations();
	static void removeFrom(irr::core::array<irr::scene::ISceneNodeAnimator*>& animators,
	                       irr::scene::ISceneNodeAnimator* animator);
	bool postEventToAnimators(const irr::SEvent& event);
	void dropQueuedDuplicates(irr::scene::ISceneNode* node);
	void deleteNode(irr::scene::ISceneNode* node);
	void removeSubtreeFromWorld(irr::scene::ISceneNode* node);
	void beginDispatch();
	void endDispatch();
	void applyParentChanges();
	void moveNode(irr::scene::ISceneNode* node, irr::scene::ISceneNode* parent);
	void refreshMembers();
	void forgetSubtree(irr::scene::ISceneNode* node);

	struct SDeletionEntry
	{
		irr::scene::ISceneNode* Node;
		irr::u32 DueTime;
	};

	irr::scene::ISceneManager* SceneManager;
	irr::ITimer* Timer;
	irr::video::SColor BackgroundColor;
	irr::f32 Gravity;
	bool FogEnabled;
	irr::f32 FogDensity;
	irr::video::SColor FogColor;
	irr::scene::IMetaTriangleSelector* WorldSelector;
	ISceneNodeDeletionQueueClearCallback* DeletionCallback;
	irr::u32 SceneStartTime;
	bool ProcessingQueue;
	bool OverlayPassRunning;
	bool PreRenderPassRunning;
	bool DrawingWithCallbacks;
	CVindelDrawCallbackNode* CallbackNode;
	irr::core::array<irr::scene::ISceneNodeAnimator*> EventAnimators;
	//! Those of them that act on mouse moves, in the same order; the references are EventAnimators'.
	irr::core::array<irr::scene::ISceneNodeAnimator*> MouseMoveAnimators;
	//! The same animators, for a registration test that does not grow with their number.
	std::unordered_set<const irr::scene::ISceneNodeAnimator*> RegisteredAnimators;
	//! The nodes of the manager's tree, valid while MembersGeneration is the current tree generation.
	CVindelNodeSet Members;
	irr::u32 MembersGeneration = 0;
	//! Counts removals from EventAnimators, so that dispatch knows when membership may have changed.
	irr::u32 EventAnimatorRemovals = 0;
	//! Registrations ended while a walk was in progress: their references are dropped once no walk
	//! is, so the event walk need not hold each receiver itself.
	irr::core::array<irr::scene::ISceneNodeAnimator*> EndedRegistrations;
	//! Drawing passes and event walks in progress; a detach asked for meanwhile waits for them.
	irr::u32 DispatchDepth = 0;
	irr::u32 DrawCount = 0;
	bool DetachRequested = false;
	struct SParentChange
	{
		irr::scene::ISceneNode* Node;
		irr::scene::ISceneNode* Parent;
	};
	//! Parent changes asked for while the tree was walked, applied once the walk is over.
	irr::core::array<SParentChange> ParentChanges;
	irr::core::array<SDeletionEntry> DeletionQueue;
	irr::core::array<irr::scene::ISceneNode*> OverlayNodes;
	irr::core::array<irr::scene::ISceneNode*> PreRenderNodes;
};

#endif
