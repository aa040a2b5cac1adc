// Node type of the sound node. Nodes made by the table have no sound engine yet: a document's
// reader hands them its own.
#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindel3DSoundSceneNode.h"

using namespace irr;

void registerVindelSoundNodeTypes();

namespace
{
scene::ISceneNode* createSound(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                               const core::vector3df& headerPosition)
{
	return new CVindel3DSoundSceneNode(nullptr, parent, sceneManager, id, headerPosition);
}
} // namespace

void registerVindelSoundNodeTypes()
{
	CVindelNodeFactory::registerNodeType(EVNT_3D_SOUND, &createSound);
}
