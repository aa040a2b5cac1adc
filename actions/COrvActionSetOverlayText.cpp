/*
 * Puts a text into a 2D overlay node, expanding variable names between dollar signs at the moment
 * the action runs. execute resolves the target, checks that it is an overlay, and sends the text
 * through substituteVariables only when it contains a sign. The stored Text keeps its names, so a
 * later run picks up the values of that time.
 */
#include "actions/COrvActionSetOverlayText.h"

#include <IAttributes.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <string>

#include "actions/IOrvVariable.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/IVindel2DOverlaySupport.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
const c8 VARIABLE_SIGN = '$';

} // namespace

s32 COrvActionSetOverlayText::getType() const
{
	return EOAT_SET_OVERLAY_TEXT;
}

IOrvAction* COrvActionSetOverlayText::createClone()
{
	return createAssignedClone(*this);
}

core::stringc COrvActionSetOverlayText::substituteVariables(const core::stringc& text,
                                                            IOrvControlInterface* control)
{
	if (!control)
		return text;
	std::string result(text.c_str(), text.size());
	std::string::size_type position = 0;
	for (;;)
	{
		// For "a$hp$b" with hp at 10, open is 1 and close is 4, the name is "hp", the four
		// characters become "10", and the search goes on at 3, the "b".
		const std::string::size_type open = result.find(VARIABLE_SIGN, position);
		if (open == std::string::npos)
			break;
		const std::string::size_type close = result.find(VARIABLE_SIGN, open + 1);
		if (close == std::string::npos)
			break;
		const std::string name = result.substr(open + 1, close - open - 1);
		IOrvVariable* variable = control->getVariable(name.c_str(), false);
		if (!variable)
		{
			// Only the opening sign is skipped: in "$5 and $hp$" the name "5 and " is unknown, and
			// the second sign then opens "hp".
			position = open + 1;
			continue;
		}
		const c8* valueText = variable->getValueAsString();
		// Copied before the drop, since the text may belong to the variable; a null text counts as
		// empty.
		const std::string value = valueText ? valueText : "";
		variable->drop();
		result.replace(open, close - open + 1, value);
		// Continuing behind the inserted value keeps a sign inside it from being expanded again,
		// which could otherwise loop forever.
		position = open + value.size();
	}
	return core::stringc(result.c_str(), u32(result.size()));
}

void COrvActionSetOverlayText::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	// The cast of a null node is null, so the type test after it never touches a missing node.
	IVindel2DOverlaySupport* overlay = dynamic_cast<IVindel2DOverlaySupport*>(node);
	if (!overlay || u32(node->getType()) != EVNT_2D_OVERLAY)
		return;
	if (Text.findFirst(VARIABLE_SIGN) < 0)
		overlay->setText(Text.c_str());
	else
		overlay->setText(substituteVariables(Text, kavrin::getKavrinControlInterface()).c_str());
}

void COrvActionSetOverlayText::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	Target.serializeAttribute(out, "Change which Overlay", sceneManager);
	out->addString("Text", Text.c_str());
}

void COrvActionSetOverlayText::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	Target.deserializeAttribute(in, "Change which Overlay", sceneManager);
	if (in->existsAttribute("Text"))
		Text = in->getAttributeAsString("Text");
}

void COrvActionSetOverlayText::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(0);
	Target.writeRecord(writer);
	writer->writeString(Text);
}

void COrvActionSetOverlayText::readRecord(CVindelDeserializer* reader)
{
	reader->readS32();
	Target.readRecord(reader);
	reader->readString(Text);
}
