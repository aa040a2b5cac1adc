/*
 * Passes a stored script text to the script engine reached through the global control interface.
 * The text is the only state of the action, so cloning, attributes and records deal with nothing
 * else.
 */
#include "actions/COrvActionExecuteJavaScript.h"

#include <IAttributes.h>

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"
#include "scripting/IScriptEngine.h"

using namespace irr;

namespace
{
const c8* const CODE_ATTRIBUTE = "JavaScript";
} // namespace

s32 COrvActionExecuteJavaScript::getType() const
{
	return EOAT_EXECUTE_JAVASCRIPT;
}

IOrvAction* COrvActionExecuteJavaScript::createClone()
{
	COrvActionExecuteJavaScript* clone = new COrvActionExecuteJavaScript();
	clone->Code = Code;
	return clone;
}

void COrvActionExecuteJavaScript::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (Code.empty())
		return;
	// Looked up again on each run, so no engine pointer is kept between runs. If either the
	// interface or its engine is missing, the script is skipped silently.
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	IScriptEngine* engine = control ? control->getScriptEngine() : nullptr;
	if (engine)
		engine->executeCode(Code.c_str());
}

void COrvActionExecuteJavaScript::serializeAttributes(io::IAttributes* out,
                                                      scene::ISceneManager* sceneManager)
{
	if (out)
		out->addString(CODE_ATTRIBUTE, Code.c_str());
}

void COrvActionExecuteJavaScript::deserializeAttributes(io::IAttributes* in,
                                                        scene::ISceneManager* sceneManager)
{
	// Without the attribute the present text stays; an attribute that exists but is empty clears
	// it, and execute then does nothing.
	if (in && in->existsAttribute(CODE_ATTRIBUTE))
		Code = in->getAttributeAsString(CODE_ATTRIBUTE);
}

void COrvActionExecuteJavaScript::writeRecord(CVindelSerializer* writer)
{
	// This field comes before the text, and readRecord skips it by position, so both methods must
	// keep the same order.
	writer->writeS32(0);
	writer->writeString(Code);
}

void COrvActionExecuteJavaScript::readRecord(CVindelDeserializer* reader)
{
	reader->readS32();
	reader->readString(Code);
}
