/*
 * Holds which node an action works on, as an id and a switch for the current node, and converts
 * the pair to a live node, to an attribute text and to a two-field record. The switch wins over
 * the id both in resolving and in the choice written out. The node is looked up by id on each use,
 * so no pointer is kept that could outlive it.
 */
#include "actions/SOrvNodeTarget.h"

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

#include <IAttributes.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <cstdlib>
#include <cstring>

using namespace irr;

const c8* const SOrvNodeTarget::NO_CHOICE = "";
const c8* const SOrvNodeTarget::SELECT_CHOICE = "<select>";
const c8* const SOrvNodeTarget::CURRENT_NODE_CHOICE = "[the current scene node]";

namespace
{
// Positions in the array that serializeAttribute builds; position 1, the select text, is offered
// but not chosen by it.
enum EChoice
{
	CHOICE_NONE = 0,
	CHOICE_CURRENT_NODE = 2,
	CHOICE_TARGET = 3
};

//! atoi's reading, with overflow clamped instead of undefined.
s32 readInteger(const c8* text)
{
	const long value = strtol(text, nullptr, 10);
	// Matters where long has 64 bits: 3000000000 becomes 2147483647. Text without a leading number
	// gives 0, which is below FIRST_NODE_ID and so goes on to be read as a name.
	return value > 0x7fffffffL ? 0x7fffffff : (value < -0x7fffffffL ? -0x7fffffff : s32(value));
}

scene::ISceneNode* findNode(scene::ISceneManager* sceneManager, s32 id)
{
	// Irrlicht nodes that were given no id carry -1, so a search for it could return an unrelated
	// node.
	return sceneManager && id != -1 ? sceneManager->getSceneNodeFromId(id) : nullptr;
}
} // namespace

scene::ISceneNode* SOrvNodeTarget::resolve(scene::ISceneNode* currentNode,
                                           scene::ISceneManager* sceneManager) const
{
	if (UseCurrentNode)
		return currentNode;
	return findNode(sceneManager, SceneNodeId);
}

void SOrvNodeTarget::remapReferencedNodeId(s32 oldId, s32 newId)
{
	if (SceneNodeId == oldId)
		SceneNodeId = newId;
}

void SOrvNodeTarget::serializeAttribute(io::IAttributes* out, const c8* name,
                                        scene::ISceneManager* sceneManager) const
{
	if (!out)
		return;
	scene::ISceneNode* target = findNode(sceneManager, SceneNodeId);
	// Without a target the fourth entry is null and ends the list early, after the three fixed
	// choices.
	const c8* choices[] = {NO_CHOICE, SELECT_CHOICE, CURRENT_NODE_CHOICE,
	                       target ? target->getName() : nullptr, nullptr};
	s32 selected = CHOICE_NONE;
	if (UseCurrentNode)
		selected = CHOICE_CURRENT_NODE;
	else if (target)
		selected = CHOICE_TARGET;
	out->addEnum(name, selected, choices);
}

void SOrvNodeTarget::deserializeAttribute(io::IAttributes* in, const c8* name,
                                          scene::ISceneManager* sceneManager)
{
	if (!in || !in->existsAttribute(name))
		return;
	const core::stringc text = in->getAttributeAsString(name);
	const s32 id = readInteger(text.c_str());
	// The text "12" selects node 12, while "7" falls through and is compared as a name.
	if (id >= FIRST_NODE_ID)
	{
		SceneNodeId = id;
		UseCurrentNode = false;
		return;
	}
	// A name is compared with the node already held, not searched for in the scene, so an
	// unchanged attribute does not lose the id.
	scene::ISceneNode* present = findNode(sceneManager, SceneNodeId);
	if (present && text == present->getName())
		return;
	SceneNodeId = -1;
	UseCurrentNode = text == CURRENT_NODE_CHOICE;
}

void SOrvNodeTarget::writeRecord(CVindelSerializer* writer) const
{
	writer->writeS32(SceneNodeId);
	writer->writeBool(UseCurrentNode);
}

void SOrvNodeTarget::readRecord(CVindelDeserializer* reader)
{
	SceneNodeId = reader->readS32();
	UseCurrentNode = reader->readBool();
}
