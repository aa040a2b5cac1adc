#ifndef I_SCENE_NODE_DELETION_QUEUE_CLEAR_CALLBACK_H_INCLUDED
#define I_SCENE_NODE_DELETION_QUEUE_CLEAR_CALLBACK_H_INCLUDED

namespace irr { namespace scene { class ISceneNode; class ITriangleSelector; } }

//! Told by a scene's deletion queue about each node it deletes.
class ISceneNodeDeletionQueueClearCallback
{
public:
	virtual ~ISceneNodeDeletionQueueClearCallback() {}
	virtual void onSceneNodeDeleted(irr::scene::ITriangleSelector* selector, irr::scene::ISceneNode* node) = 0;
};

#endif
