/*
 * Maps node type codes to creator functions and makes nodes through them. Registration, lookup and
 * creation share one table, searched from front to back by findNodeType; an unregistered type
 * gives -1 there, a null creator and then a null node.
 */
#include "document/CVindelNodeFactory.h"

#include <irrArray.h>
#include <ISceneNode.h>

using namespace irr;

namespace
{
struct SNodeType
{
	u32 TypeId;
	VindelNodeCreator Creator;
};

core::array<SNodeType>& nodeTypes()
{
	// Built on first use, so static initialisers in other files can register types whatever order
	// they run in.
	static core::array<SNodeType> Types;
	return Types;
}

s32 findNodeType(u32 typeId)
{
	const core::array<SNodeType>& types = nodeTypes();
	for (u32 i = 0; i < types.size(); ++i)
		if (types[i].TypeId == typeId)
			return s32(i);
	return -1;
}
} // namespace

void CVindelNodeFactory::registerNodeType(u32 typeId, VindelNodeCreator creator)
{
	// A known code gets the new creator or, with a null one, is erased; a new code is added only
	// with a creator. So a code has at most one entry.
	const s32 index = findNodeType(typeId);
	if (index >= 0 && creator)
		nodeTypes()[u32(index)].Creator = creator;
	else if (index >= 0)
		nodeTypes().erase(u32(index));
	else if (creator)
		nodeTypes().push_back(SNodeType{typeId, creator});
}

VindelNodeCreator CVindelNodeFactory::getCreator(u32 typeId)
{
	const s32 index = findNodeType(typeId);
	return index >= 0 ? nodeTypes()[u32(index)].Creator : nullptr;
}

scene::ISceneNode* CVindelNodeFactory::createNode(u32 typeId, scene::ISceneNode* parent,
                                                  scene::ISceneManager* sceneManager, s32 id,
                                                  const core::vector3df& headerPosition)
{
	VindelNodeCreator creator = getCreator(typeId);
	return creator ? creator(parent, sceneManager, id, headerPosition) : nullptr;
}
