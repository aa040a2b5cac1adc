/*
 * Passes a scene name to the control interface, which does the switching. The two static helpers
 * write and read the name as the "Scene" attribute and work on whatever string they are given, so
 * they need no action object. In the record the name comes first and a fixed integer follows.
 */
#include "actions/COrvActionSwitchToScene.h"

#include <IAttributes.h>
#include <irrArray.h>

#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/CPlayer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
const c8* const SCENE_ATTRIBUTE = "Scene";
} // namespace

void COrvActionSwitchToScene::addSceneAttribute(io::IAttributes* out, const core::stringc& sceneName)
{
	if (!out)
		return;
	CPlayer* player = CPlayer::getInstance();
	CVindelDocument* document = player ? player->getDocument() : nullptr;
	// Without scenes there is nothing to choose from, so the name is kept as free text.
	if (!document || document->getSceneCount() == 0)
	{
		out->addString(SCENE_ATTRIBUTE, sceneName.c_str());
		return;
	}
	core::array<const c8*> choices;
	for (s32 i = 0; i < document->getSceneCount(); ++i)
		choices.push_back(document->getScene(i)->getName().c_str());
	// addEnum finds the end of the list by this null.
	choices.push_back(nullptr);
	// The choice is set by its text, not by an index, so reordering the scenes doesn't change
	// which one is meant.
	out->addEnum(SCENE_ATTRIBUTE, sceneName.c_str(), choices.pointer());
}

void COrvActionSwitchToScene::readSceneAttribute(io::IAttributes* in, core::stringc& sceneName)
{
	// Reading as a string gives the scene name for both forms, the choice and the plain text.
	if (in && in->existsAttribute(SCENE_ATTRIBUTE))
		sceneName = in->getAttributeAsString(SCENE_ATTRIBUTE);
}

s32 COrvActionSwitchToScene::getType() const
{
	return EOAT_SWITCH_TO_SCENE;
}

IOrvAction* COrvActionSwitchToScene::createClone()
{
	COrvActionSwitchToScene* clone = new COrvActionSwitchToScene();
	clone->SceneName = SceneName;
	return clone;
}

void COrvActionSwitchToScene::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager)
		return;
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (control)
		control->switchToScene(SceneName.c_str());
}

void COrvActionSwitchToScene::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	addSceneAttribute(out, SceneName);
}

void COrvActionSwitchToScene::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	readSceneAttribute(in, SceneName);
}

void COrvActionSwitchToScene::writeRecord(CVindelSerializer* writer)
{
	writer->writeString(SceneName);
	writer->writeS32(0);
}

void COrvActionSwitchToScene::readRecord(CVindelDeserializer* reader)
{
	reader->readString(SceneName);
	// Discarded, but it must be read so that the reader stands at the end of this record.
	reader->readS32();
}
