#ifndef C_VINDEL_SCENE_CONTEXT_H_INCLUDED
#define C_VINDEL_SCENE_CONTEXT_H_INCLUDED

#include <IReferenceCounted.h>
#include <IEventReceiver.h>
#include <irrArray.h>
#include <SColor.h>

namespace irr
{
class ITimer;
namespace scene { class ISceneManager; class ISceneNode; class ISceneNodeAnimator; class IMetaTriangleSelector; }
}
class ISceneNodeDeletionQueueClearCallback;

//! What this system keeps per scene manager beside the engine's own state: the scene-wide values,
//! the event-receiving behaviours, the scene start time and the delayed deletion queue.
//! Reached from its manager through a user-pointer parameter; drawAll and postEventFromUser here
//! are the only ways a scene is drawn or handed an event.
class CVindelSceneContext : public virtual irr::IReferenceCounted
{
public:
	//! Creates a context for the manager and attaches it; the caller owns the returned reference
	//! and calls detach() before dropping it.
	static CVindelSceneContext* attach(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	//! The context attached to a manager, or none. Borrowed.
	static CVindelSceneContext* get(irr::scene::ISceneManager* sceneManager);
	//! Draws through the context when the manager has one, through the engine otherwise.
	static void drawScene(irr::scene::ISceneManager* sceneManager);
	//! Hands an event to the manager's active camera and then to its registered behaviours.
	static bool postSceneEvent(irr::scene::ISceneManager* sceneManager, const irr::SEvent& event);

	~CVindelSceneContext() override;

	//! Processes the whole deletion queue and removes the manager's link to this context.
	void detach();

	irr::scene::ISceneManager* getSceneManager() const { return SceneManager; }

	//! Start time, fog, the engine's drawAll, the overlay pass, then the due deletions.
	void drawAll();
	bool postEventFromUser(const irr::SEvent& event);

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
	void setWorldSelector(irr::scene::IMetaTriangleSelector* selector);

	void setDeletionCallback(ISceneNodeDeletionQueueClearCallback* callback) { DeletionCallback = callback; }

	//! Virtual time of the scene's first drawing pass; 0 before it.
	irr::u32 getSceneStartTime() const { return SceneStartTime; }

	//! Event behaviours, in registration order; each registered one is grabbed.
	void registerEventBehaviour(irr::scene::ISceneNodeAnimator* behaviour);
	void unregisterEventBehaviour(irr::scene::ISceneNodeAnimator* behaviour);
	bool isEventBehaviourRegistered(irr::scene::ISceneNodeAnimator* behaviour) const;

	//! Queues a node for deletion after delayMs of virtual time; the entry grabs the node.
	void addToDeletionQueue(irr::scene::ISceneNode* node, irr::u32 delayMs);
	//! Processes due entries (all of them when force is set).
	void processDeletionQueue(bool force);
	irr::u32 getDeletionQueueSize() const { return DeletionQueue.size(); }

private:
	CVindelSceneContext(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	void applyFog();
	void deleteNode(irr::scene::ISceneNode* node);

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
	bool Started;
	irr::core::array<irr::scene::ISceneNodeAnimator*> EventBehaviours;
	irr::core::array<SDeletionEntry> DeletionQueue;
};

#endif
