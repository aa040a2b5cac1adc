/*
 * Closes the Irrlicht device when the action runs; the device is not part of the record, so a
 * loaded action needs setDevice before it can end anything.
 */
#include "actions/COrvActionQuitApplication.h"

#include <IrrlichtDevice.h>

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

s32 COrvActionQuitApplication::getType() const
{
	return EOAT_QUIT_APPLICATION;
}

IOrvAction* COrvActionQuitApplication::createClone()
{
	COrvActionQuitApplication* clone = new COrvActionQuitApplication();
	clone->Device = Device;
	return clone;
}

void COrvActionQuitApplication::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (Device)
		Device->closeDevice();
}

void COrvActionQuitApplication::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(0);
}

void COrvActionQuitApplication::readRecord(CVindelDeserializer* reader)
{
	// Steps past the one integer of the record, keeping the reader in place.
	reader->readS32();
}
