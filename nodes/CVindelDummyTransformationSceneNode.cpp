/*
 * Gives the scene graph a node that draws nothing and whose transform relative to its parent is a
 * matrix kept as given. A record holds the box and then the matrix, and reading takes them in that
 * order before the absolute transform is refreshed. Cloning adds both to what the engine's
 * cloneMembers carries over.
 */
#include "nodes/CVindelDummyTransformationSceneNode.h"

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

CVindelDummyTransformationSceneNode::CVindelDummyTransformationSceneNode(scene::ISceneNode* parent,
                                                                         scene::ISceneManager* sceneManager,
                                                                         s32 id)
    : IDummyTransformationSceneNode(parent, sceneManager, id), Box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f)
{
	setAutomaticCulling(scene::EAC_OFF);
}

scene::ESCENE_NODE_TYPE CVindelDummyTransformationSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_DUMMY_TRANSFORMATION);
}

void CVindelDummyTransformationSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeMatrix(RelativeTransformationMatrix);
}

void CVindelDummyTransformationSceneNode::readRecord(CVindelDeserializer* reader)
{
	Box = reader->readBox();
	RelativeTransformationMatrix = reader->readMatrix();
	// Stored values are never taken for an identity, whatever they hold.
	RelativeTransformationMatrix.setDefinitelyIdentityMatrix(false);
	// The absolute transform is a cached product of the parent's and this matrix, so it stays
	// stale until recomputed here.
	updateAbsolutePosition();
}

scene::ISceneNode* CVindelDummyTransformationSceneNode::clone(scene::ISceneNode* newParent,
                                                              scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelDummyTransformationSceneNode* copy =
	    new CVindelDummyTransformationSceneNode(newParent, newManager, ID);
	// cloneMembers knows only the base node's state, so the matrix and box are copied separately
	// below.
	copy->cloneMembers(this, newManager);
	copy->RelativeTransformationMatrix = RelativeTransformationMatrix;
	copy->Box = Box;
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}
