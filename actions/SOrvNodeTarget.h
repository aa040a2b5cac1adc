#ifndef S_ORV_NODE_TARGET_H_INCLUDED
#define S_ORV_NODE_TARGET_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace io
{
class IAttributes;
}
namespace scene
{
class ISceneNode;
class ISceneManager;
} // namespace scene
} // namespace irr
class CVindelDeserializer;
class CVindelSerializer;

//! The node an action acts on: a node id, or the current node the list runs for.
struct SOrvNodeTarget
{
	//! Ids below this are never given to nodes by the system, so the attribute forms read a
	//! smaller number as a name, never as an id.
	static constexpr irr::s32 FIRST_NODE_ID = 10;

	//! The attribute choices in front of the target's own name.
	static const irr::c8* const NO_CHOICE;
	static const irr::c8* const SELECT_CHOICE;
	static const irr::c8* const CURRENT_NODE_CHOICE;

	//! -1: no node chosen.
	irr::s32 SceneNodeId = -1;
	bool UseCurrentNode = false;

	//! Borrowed; the current node when chosen, else the node with SceneNodeId searched from the
	//! root, or none.
	irr::scene::ISceneNode* resolve(irr::scene::ISceneNode* currentNode,
	                                irr::scene::ISceneManager* sceneManager) const;
	//! Follows a node that was cloned: oldId becomes newId.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId);

	//! An enumeration of "", "<select>", "[the current scene node]" and the target's name, the
	//! current node or the named target selected.
	void serializeAttribute(irr::io::IAttributes* out, const irr::c8* name,
	                        irr::scene::ISceneManager* sceneManager) const;
	//! A text of FIRST_NODE_ID or more is a node id; the name of the present target keeps it;
	//! anything else clears the id and chooses the current node exactly for its choice text.
	//! Absent: unchanged.
	void deserializeAttribute(irr::io::IAttributes* in, const irr::c8* name,
	                          irr::scene::ISceneManager* sceneManager);

	//! The two record fields: the node id, then the current-node switch.
	void writeRecord(CVindelSerializer* writer) const;
	void readRecord(CVindelDeserializer* reader);
};

#endif
