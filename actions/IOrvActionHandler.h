#ifndef I_ORV_ACTION_HANDLER_H_INCLUDED
#define I_ORV_ACTION_HANDLER_H_INCLUDED

#include "actions/IOrvAction.h"

//! An ordered action list, executed as a whole for one current node.
class IOrvActionHandler : public virtual irr::IReferenceCounted, public IVindelSerializationSupport
{
public:
	//! A new list holding a clone of every action; the caller drops it.
	virtual IOrvActionHandler* createClone() = 0;
	//! Runs the list; both arguments must be set.
	virtual void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) = 0;
	virtual irr::s32 getActionCount() const = 0;
	//! Borrowed; none outside [0, count).
	virtual IOrvAction* getAction(irr::s32 index) = 0;
	virtual void addAction(IOrvAction* action) = 0;
	virtual void removeAction(IOrvAction* action) = 0;
	virtual void removeActionByIndex(irr::s32 index) = 0;
	//! Borrowed; the first action of that type, or none.
	virtual IOrvAction* findActionByType(irr::s32 type) = 0;
	//! A new action with default settings; the caller drops it. None for unknown types.
	virtual IOrvAction* createActionByType(irr::s32 type) = 0;
	virtual void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) = 0;
};

#endif
