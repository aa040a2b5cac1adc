#ifndef C_VINDEL_BEHAVIOUR_H_INCLUDED
#define C_VINDEL_BEHAVIOUR_H_INCLUDED

#include <ISceneNodeAnimator.h>

#include "behaviours/IVindelAnimationDrawerSupport.h"
#include "engine/IVindelAnimatorExtras.h"
#include "format/IVindelSerializationSupport.h"

class IOrvActionHandler;

//! What the system's behaviours share: the engine's animator with the record, editor drawing and
//! extra operations beside it, the scene manager the behaviour was made for (kept without a
//! reference, the manager owns the tree the behaviour lives in), and the checks and action-list
//! handling every trigger needs.
class CVindelBehaviour : public irr::scene::ISceneNodeAnimator,
                         public IVindelSerializationSupport,
                         public IVindelAnimationDrawerSupport,
                         public IVindelAnimatorExtras
{
public:
	explicit CVindelBehaviour(irr::scene::ISceneManager* sceneManager) : SceneManager(sceneManager) {}

	//! Borrowed; may be none.
	irr::scene::ISceneManager* getSceneManager() const { return SceneManager; }

	//! Behaviours draw no guide figure in the player.
	void drawEditorVisualization(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* node,
	                             irr::u32 flags) override
	{
	}

	//! The engine timer's real time in ms through the manager's scene context; a monotonic clock
	//! of the process when the manager has no context or the context no timer.
	static irr::u32 getRealTime(irr::scene::ISceneManager* sceneManager);

	//! Reads a has-list flag and, when it is not 0, the list record that follows into a new list,
	//! which replaces list (the old one is dropped). A zero flag leaves list as it was.
	static void readActionListSlot(CVindelDeserializer* reader, IOrvActionHandler*& list);
	//! Writes the has-list flag (1 or 0) and the list record when there is a list.
	static void writeActionListSlot(CVindelSerializer* writer, IOrvActionHandler* list);
	//! A deep copy of list for a clone, or none for none; the caller owns the copy.
	static IOrvActionHandler* cloneActionList(IOrvActionHandler* list);
	//! Makes list hold given (grabbed), dropping what it held.
	static void setActionList(IOrvActionHandler*& list, IOrvActionHandler* given);
	//! Runs list for the current node; nothing without a list, node or manager.
	static void runActionList(IOrvActionHandler* list, irr::scene::ISceneNode* currentNode,
	                          irr::scene::ISceneManager* sceneManager);

protected:
	//! True when there is a manager and its "IRR_Editor" parameter is off.
	bool isPlayerScene() const;
	//! True when node is part of the manager's tree; compares pointers only, so a node that was
	//! removed and freed is never touched.
	bool isInScene(const irr::scene::ISceneNode* node) const;
	//! The firing check of the input triggers: a player scene, the node in its tree and still
	//! carrying this behaviour, the node and all its ancestors visible.
	bool mayFireFor(irr::scene::ISceneNode* node) const;
	//! True when this behaviour is in the animator list of node, which must be alive.
	bool isAttachedTo(irr::scene::ISceneNode* node) const;
	//! Joins the manager's event receivers (which grab it); false without a scene context. A
	//! behaviour that never acts on a mouse move says so, and is not handed them.
	bool registerForEvents(bool mouseMoves = true);
	//! Leaves them; the caller holds a reference of its own, as the list's may be let go here.
	void unregisterFromEvents();
	irr::u32 getRealTime() const { return getRealTime(SceneManager); }

	irr::scene::ISceneManager* SceneManager;
};

#endif
