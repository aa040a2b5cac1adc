#ifndef I_VINDEL_ANIMATOR_EXTRAS_H_INCLUDED
#define I_VINDEL_ANIMATOR_EXTRAS_H_INCLUDED

#include <irrTypes.h>
#include <ISceneNodeAnimator.h>

class IOrvAction;

//! The operations this system adds to every behaviour, beside the engine's animator interfaces.
class IVindelAnimatorExtras
{
public:
	virtual ~IVindelAnimatorExtras() {}
	//! Back to the state of a freshly loaded behaviour.
	virtual void restart() {}
	//! Borrowed; the first action of that type in the behaviour's action lists.
	virtual IOrvAction* findActionByType(irr::s32 actionType) { return nullptr; }
	virtual void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) {}
	//! The behaviour's node is being deleted for good.
	virtual void onSceneNodeDeleted() {}
};

//! The extras of an animator, or none for the engine's own animators.
inline IVindelAnimatorExtras* getAnimatorExtras(irr::scene::ISceneNodeAnimator* animator)
{
	return dynamic_cast<IVindelAnimatorExtras*>(animator);
}

#endif
