#ifndef C_VINDEL_NODE_FACTORY_H_INCLUDED
#define C_VINDEL_NODE_FACTORY_H_INCLUDED

#include <irrTypes.h>
#include <vector3d.h>

namespace irr
{
namespace scene
{
class ISceneNode;
class ISceneManager;
} // namespace scene
} // namespace irr

//! Makes a node of one type under parent with the record's id and the constructor defaults of its
//! type; headerPosition is the record's position, applied by the types that take it at
//! construction. The caller drops the result.
typedef irr::scene::ISceneNode* (*VindelNodeCreator)(irr::scene::ISceneNode* parent,
                                                     irr::scene::ISceneManager* sceneManager, irr::s32 id,
                                                     const irr::core::vector3df& headerPosition);

//! The process-wide table from node type code to creator, filled by the node classes as the
//! player starts. Types not in the table are not created from documents.
class CVindelNodeFactory
{
public:
	//! Installs the creator of a type, replacing an earlier one; none removes the type.
	static void registerNodeType(irr::u32 typeId, VindelNodeCreator creator);
	//! The creator of a type, or none.
	static VindelNodeCreator getCreator(irr::u32 typeId);
	static bool isRegistered(irr::u32 typeId) { return getCreator(typeId) != nullptr; }
	//! A new node of the type, or none for an unregistered type; the caller drops it.
	static irr::scene::ISceneNode* createNode(irr::u32 typeId, irr::scene::ISceneNode* parent,
	                                          irr::scene::ISceneManager* sceneManager, irr::s32 id,
	                                          const irr::core::vector3df& headerPosition);
};

#endif
