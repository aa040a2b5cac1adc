#ifndef I_ORV_ACTION_H_INCLUDED
#define I_ORV_ACTION_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>
#include "format/IVindelSerializationSupport.h"

namespace irr
{
namespace io { class IAttributes; }
namespace scene { class ISceneNode; class ISceneManager; }
}

//! One command of an action list, run for a current scene node.
class IOrvAction : public virtual irr::IReferenceCounted, public IVindelSerializationSupport
{
public:
	virtual irr::s32 getType() const = 0;
	//! A new action of the same class with every setting copied; the caller drops it.
	virtual IOrvAction* createClone() = 0;
	virtual void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) = 0;
	virtual void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) = 0;
	virtual void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) = 0;
	//! Where the action refers to node oldId, refer to newId instead.
	virtual void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) {}
};

#endif
