/*
 * Maps behaviour type numbers to creator functions and moves single behaviours between nodes and
 * the chunk format. Reading takes the type number, creates the behaviour with its defaults, lets
 * it read its own record and then hands it to the node. Writing mirrors this, with the type number
 * in front of the record.
 */
#include "document/CVindelBehaviourFactory.h"

#include <IrrlichtDevice.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/IVindelSerializationSupport.h"

using namespace irr;

namespace
{
// Indexed by type minus FIRST_TYPE: 100 uses slot 0 and 118 uses slot 18. Null slots are types
// without a creator.
VindelBehaviourCreator
    Creators[CVindelBehaviourFactory::LAST_TYPE - CVindelBehaviourFactory::FIRST_TYPE + 1] = {};

bool isBehaviourType(s32 typeId)
{
	return typeId >= CVindelBehaviourFactory::FIRST_TYPE && typeId <= CVindelBehaviourFactory::LAST_TYPE;
}
} // namespace

bool CVindelBehaviourFactory::registerBehaviourType(s32 typeId, VindelBehaviourCreator creator)
{
	if (!isBehaviourType(typeId))
		return false;
	Creators[typeId - FIRST_TYPE] = creator;
	return true;
}

VindelBehaviourCreator CVindelBehaviourFactory::getCreator(s32 typeId)
{
	return isBehaviourType(typeId) ? Creators[typeId - FIRST_TYPE] : nullptr;
}

scene::ISceneNodeAnimator* CVindelBehaviourFactory::createBehaviour(s32 typeId,
                                                                    scene::ISceneManager* sceneManager,
                                                                    gui::ICursorControl* cursorControl)
{
	VindelBehaviourCreator creator = getCreator(typeId);
	return creator ? creator(sceneManager, cursorControl) : nullptr;
}

void CVindelBehaviourFactory::readBehaviourChunk(CVindelDeserializer* reader, scene::ISceneNode* node,
                                                 scene::ISceneManager* sceneManager)
{
	if (!node)
	{
		reader->skipChunk();
		return;
	}
	// The number is stored unsigned. A value too large for s32 turns negative here, for example
	// 0xFFFFFFFF into -1, and fails the range check like any unknown type.
	const s32 typeId = s32(reader->readU32());
	// Stays null when the reader has no device, so creators must accept a missing cursor control.
	gui::ICursorControl* cursorControl =
	    reader->getDevice() ? reader->getDevice()->getCursorControl() : nullptr;
	scene::ISceneNodeAnimator* behaviour = createBehaviour(typeId, sceneManager, cursorControl);
	IVindelSerializationSupport* record = getSerializationSupport(behaviour);
	// Covers both an unknown type and a behaviour that has no record; just the second leaves an
	// object to drop.
	if (!record)
	{
		if (behaviour)
			behaviour->drop();
		reader->skipChunk();
		return;
	}
	// Reading goes on where the behaviour's own record stops, never past its chunk.
	const bool confined = reader->beginChunkRecord();
	record->readRecord(reader);
	reader->endChunkRecord(confined);
	// Added after its record is read, so the node gets a behaviour that is already set up. The
	// node then holds it, and the drop releases the reference from creation.
	node->addAnimator(behaviour);
	behaviour->drop();
}

bool CVindelBehaviourFactory::writeBehaviourChunk(CVindelSerializer* writer,
                                                  scene::ISceneNodeAnimator* behaviour)
{
	// Checked before beginChunk, so a refusal leaves no half-written chunk behind.
	IVindelSerializationSupport* record = getSerializationSupport(behaviour);
	if (!record)
		return false;
	writer->beginChunk(EVCT_BEHAVIOUR);
	writer->writeU32(u32(behaviour->getType()));
	record->writeRecord(writer);
	writer->endChunk();
	return true;
}
