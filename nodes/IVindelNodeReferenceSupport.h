#ifndef I_VINDEL_NODE_REFERENCE_SUPPORT_H_INCLUDED
#define I_VINDEL_NODE_REFERENCE_SUPPORT_H_INCLUDED

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! Nodes whose record stores ids of other nodes implement this beside the engine's node interface.
class IVindelNodeReferenceSupport
{
public:
	virtual ~IVindelNodeReferenceSupport() {}
	//! Called once the node's record has been read with its whole subtree: turns the stored ids
	//! into grabbed pointers found in the node's own subtree. Ids that name no node keep nothing.
	virtual void resolveNodeReferences() {}
	//! Replaces a stored reference to oldNode by newNode (grab and drop).
	virtual void replaceNodeReference(irr::scene::ISceneNode* oldNode, irr::scene::ISceneNode* newNode) {}
};

#endif
