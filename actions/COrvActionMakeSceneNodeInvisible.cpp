/*
 * Hides, shows or toggles one scene node, depending on a stored mode. execute resolves the target
 * through the base class and changes nothing but the node's visible flag. Mode and target are the
 * settings that attributes and records carry, with the mode first in both.
 */
#include "actions/COrvActionMakeSceneNodeInvisible.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include "actions/OrvActionAttributes.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

// The order is tied to the mode numbers, since the attribute methods pair VisibilityMode with this
// table; a new mode needs its name at the matching place. The null pointer marks the end.
const c8* const COrvActionMakeSceneNodeInvisible::VISIBILITY_MODE_NAMES[] = {"Make Invisible", "Make Visible",
                                                                             "Toggle Visibility", nullptr};

s32 COrvActionMakeSceneNodeInvisible::getType() const
{
	return EOAT_MAKE_SCENE_NODE_INVISIBLE;
}

IOrvAction* COrvActionMakeSceneNodeInvisible::createClone()
{
	return createAssignedClone(*this);
}

void COrvActionMakeSceneNodeInvisible::execute(scene::ISceneNode* currentNode,
                                               scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	if (!node)
		return;
	switch (VisibilityMode)
	{
	case VISIBILITY_MAKE_INVISIBLE:
		node->setVisible(false);
		break;
	case VISIBILITY_MAKE_VISIBLE:
		node->setVisible(true);
		break;
	case VISIBILITY_TOGGLE:
		// isVisible reports the node's own flag, not that of its parents. A node that is unseen
		// only because its parent is hidden therefore has its own flag switched off here.
		node->setVisible(!node->isVisible());
		break;
	// readRecord stores the number unchecked, so a value outside the three modes can arrive here;
	// the node is then left alone.
	default:
		break;
	}
}

void COrvActionMakeSceneNodeInvisible::serializeAttributes(io::IAttributes* out,
                                                           scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	addOrvChoiceAttribute(out, "Visibility change type", VisibilityMode, VISIBILITY_MODE_NAMES);
	Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
}

void COrvActionMakeSceneNodeInvisible::deserializeAttributes(io::IAttributes* in,
                                                             scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	VisibilityMode =
	    readOrvChoiceAttribute(in, "Visibility change type", VISIBILITY_MODE_NAMES, VisibilityMode);
	Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
}

void COrvActionMakeSceneNodeInvisible::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(VisibilityMode);
	Target.writeRecord(writer);
	// A closing field that readRecord consumes without using its value; both sides must keep it
	// for the next record to line up.
	writer->writeS32(0);
}

void COrvActionMakeSceneNodeInvisible::readRecord(CVindelDeserializer* reader)
{
	VisibilityMode = reader->readS32();
	Target.readRecord(reader);
	reader->readS32();
}
