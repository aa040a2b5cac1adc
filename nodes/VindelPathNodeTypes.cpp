// Node type of the path, with the constructor defaults documents rely on.
#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelPathSceneNode.h"

using namespace irr;

void registerVindelPathNodeTypes();

namespace
{
scene::ISceneNode* createPath(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                              const core::vector3df& headerPosition)
{
	return new CVindelPathSceneNode(parent, sceneManager, id, headerPosition);
}
} // namespace

void registerVindelPathNodeTypes()
{
	CVindelNodeFactory::registerNodeType(EVNT_PATH, &createPath);
}
