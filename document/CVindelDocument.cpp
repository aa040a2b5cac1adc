#include "document/CVindelDocument.h"

#include <IrrlichtDevice.h>
#include <IReadFile.h>

#include "document/CVindelScene.h"
#include "platform/IOrvSoundEngine.h"
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;

CVindelDocument::CVindelDocument(IrrlichtDevice* device, IOrvSoundEngine* soundEngine)
	: Device(device), SoundEngine(soundEngine), WarningReceiver(nullptr), StartSceneIndex(-1)
{
	if (Device)
		Device->grab();
	if (SoundEngine)
		SoundEngine->grab();
}

CVindelDocument::~CVindelDocument()
{
	for (u32 i = 0; i < Scenes.size(); ++i)
		Scenes[i]->drop();
	setWarningReceiver(nullptr);
	if (SoundEngine)
		SoundEngine->drop();
	if (Device)
		Device->drop();
}

s32 CVindelDocument::load(io::IReadFile* file, const c8* scriptOutputDirectory)
{
	if (!file)
		return LOAD_NO_FILE;
	return LOAD_NOT_A_DOCUMENT;
}

s32 CVindelDocument::reloadScene(io::IReadFile* file, CVindelScene* scene)
{
	if (!file)
		return LOAD_NO_FILE;
	return LOAD_CANNOT_RELOAD;
}

CVindelScene* CVindelDocument::getScene(s32 index) const
{
	if (index < 0 || index >= getSceneCount())
		return nullptr;
	return Scenes[u32(index)];
}

void CVindelDocument::addScene(CVindelScene* scene, s32 index)
{
	if (!scene)
		return;
	scene->grab();
	const s32 count = getSceneCount();
	if (index == -1 || index == count)
		Scenes.push_back(scene);
	else if (index > 0 && index < count)
		Scenes.insert(scene, u32(index));
	else
		Scenes.insert(scene, 0);
}

void CVindelDocument::setWarningReceiver(CVindelWarningAndErrorReceiver* receiver)
{
	if (receiver == WarningReceiver)
		return;
	if (receiver)
		receiver->grab();
	if (WarningReceiver)
		WarningReceiver->drop();
	WarningReceiver = receiver;
}
