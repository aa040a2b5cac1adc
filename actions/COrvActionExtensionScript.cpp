/*
 * Runs an author's script class by building JavaScript source and feeding it to the engine in
 * three steps: create the instance, assign its properties, call its execute method. The steps
 * share no C++ state; they meet in one script global, so their order is fixed. Class name and
 * properties make up the action's state, and the property object does its own copying, remapping
 * and storing.
 */
#include "actions/COrvActionExtensionScript.h"

#include <ISceneNode.h>
#include <IrrlichtDevice.h>

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CExtensionScriptCode.h"
#include "scripting/CKavrinServices.h"
#include "scripting/IScriptEngine.h"

using namespace irr;

namespace
{
//! The global that holds the instance of the last run.
const c8* const INSTANCE_PREFIX = "_orvScriptTmp.";
} // namespace

s32 COrvActionExtensionScript::getType() const
{
	return EOAT_EXTENSION_SCRIPT;
}

IOrvAction* COrvActionExtensionScript::createClone()
{
	COrvActionExtensionScript* clone = new COrvActionExtensionScript();
	clone->ClassName = ClassName;
	clone->Properties.copyFrom(Properties);
	return clone;
}

void COrvActionExtensionScript::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager || ClassName.empty())
		return;
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	IScriptEngine* engine = control ? control->getScriptEngine() : nullptr;
	if (!engine)
		return;
	// The logger may be null when the engine has no device; it is only handed on to the code that
	// builds the assignments.
	ILogger* logger = engine->getDevice() ? engine->getDevice()->getLogger() : nullptr;
	// With ClassName "Foo" this runs "_orvScriptTmp = new Foo();". The global is overwritten on
	// each run, so values set on an earlier instance do not carry over.
	engine->executeCode((core::stringc("_orvScriptTmp = new ") + ClassName + "();").c_str());
	// Not wrapped in a try block: a failing assignment stops the ones after it, and is reported.
	const core::stringc assignments =
	    CExtensionScriptCode::createAssignmentCode(Properties, INSTANCE_PREFIX, control, logger);
	engine->executeCode(assignments.c_str());
	// The node crosses into the script as its id: for id 12 the text is
	// "_orvScriptTmp.execute(orvGetSceneNodeFromId(12));".
	const core::stringc call = core::stringc("_orvScriptTmp.execute(orvGetSceneNodeFromId(") +
	                           core::stringc(currentNode->getID()) + "));";
	engine->executeCode(call.c_str(), ClassName.c_str());
}

void COrvActionExtensionScript::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	// The class name is not put among the attributes; the record and createClone carry it.
	Properties.serializeAttributes(out);
}

void COrvActionExtensionScript::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	Properties.deserializeAttributes(in);
}

void COrvActionExtensionScript::remapReferencedNodeId(s32 oldId, s32 newId)
{
	Properties.remapReferencedNodeId(oldId, newId);
}

void COrvActionExtensionScript::writeRecord(CVindelSerializer* writer)
{
	writer->writeString(ClassName);
	writer->writeS32(0);
	Properties.writeRecord(writer);
}

void COrvActionExtensionScript::readRecord(CVindelDeserializer* reader)
{
	reader->readString(ClassName);
	// Skips the field that writeRecord sets to 0 between the class name and the properties.
	reader->readS32();
	Properties.readRecord(reader);
}
