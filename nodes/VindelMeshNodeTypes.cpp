#include "document/CVindelNodeFactory.h"
#include "document/VindelSkinnedMeshRecord.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"

using namespace irr;

namespace
{
scene::ISceneNode* createMeshNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                  const core::vector3df& position)
{
	return new CVindelMeshSceneNode(parent, sceneManager, id, position);
}

scene::ISceneNode* createAnimatedMeshNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                          s32 id, const core::vector3df& position)
{
	// Made at the origin; the record's position is set afterwards.
	CVindelAnimatedMeshSceneNode* node = new CVindelAnimatedMeshSceneNode(parent, sceneManager, id);
	node->setPosition(position);
	return node;
}
} // namespace

//! The mesh node types and the reader of embedded skinned meshes.
void registerVindelMeshNodeTypes()
{
	CVindelNodeFactory::registerNodeType(EVNT_MESH, &createMeshNode);
	CVindelNodeFactory::registerNodeType(EVNT_ANIMATED_MESH, &createAnimatedMeshNode);
	installVindelSkinnedMeshRecordReader();
}
