/*
 * Starts a sound through the sound engine with the stored volume, distances and place, then lets
 * go of it, so nothing here can stop or move it afterwards. execute picks the flat or the 3D call,
 * and only the latter asks getStartPosition for a point. The settings pass through attributes and
 * through the record, but not equally: attributes hold the volume as a whole percentage and have
 * no entry for MaxDistance, which the record keeps.
 */
#include "actions/COrvActionPlaySound.h"

#include <IAttributes.h>
#include <ISceneNode.h>

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

namespace
{
const c8* const FILE_ATTRIBUTE = "SoundFileName";
const c8* const LOOPED_ATTRIBUTE = "Looped";
const c8* const VOLUME_ATTRIBUTE = "Volume";
const c8* const FLAT_ATTRIBUTE = "PlayAs2D";
const c8* const RADIUS_ATTRIBUTE = "3DRadius";
const c8* const POSITION_ATTRIBUTE = "3DPosition";
const c8* const RELATIVE_ATTRIBUTE = "Relative to Scene Node";
const c8* const RELATIVE_NODE_ATTRIBUTE = "Relative to which SceneNode";
const u32 LOOPED_FLAG = 1;
} // namespace

s32 COrvActionPlaySound::getType() const
{
	return EOAT_PLAY_SOUND;
}

IOrvAction* COrvActionPlaySound::createClone()
{
	COrvActionPlaySound* clone = new COrvActionPlaySound();
	clone->setSoundEngine(SoundEngine);
	clone->SoundFileName = SoundFileName;
	clone->Looped = Looped;
	clone->Volume = Volume;
	clone->PlayAs2D = PlayAs2D;
	clone->MinDistance = MinDistance;
	clone->MaxDistance = MaxDistance;
	clone->Position = Position;
	clone->Relative = Relative;
	return clone;
}

core::vector3df COrvActionPlaySound::getStartPosition(scene::ISceneNode* currentNode,
                                                      scene::ISceneManager* sceneManager) const
{
	// Only the node's position is added, not its rotation or scale: Position (0, 10, 0) with a
	// node at (5, 0, 0) gives (5, 10, 0).
	scene::ISceneNode* relative = Relative.resolve(currentNode, sceneManager);
	return relative ? Position + relative->getAbsolutePosition() : Position;
}

void COrvActionPlaySound::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager || !SoundEngine || SoundFileName.size() == 0)
		return;
	IOrvSound* sound =
	    PlayAs2D ? SoundEngine->play2D(SoundFileName.c_str(), Looped, true, true)
	             : SoundEngine->play3D(SoundFileName.c_str(), getStartPosition(currentNode, sceneManager),
	                                   Looped, true, true);
	if (!sound)
		return;
	// Volume and distances are set before the pause is lifted, so that no part of the sound is
	// heard with other values.
	sound->setVolume(Volume);
	if (!PlayAs2D)
		sound->setMinMaxDistance(MinDistance, MaxDistance);
	sound->setIsPaused(false);
	// Gives up the reference that came with the play call; without this each run would keep a
	// sound object alive.
	sound->drop();
}

void COrvActionPlaySound::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	out->addString(FILE_ATTRIBUTE, SoundFileName.c_str());
	out->addBool(LOOPED_ATTRIBUTE, Looped);
	// The fraction is cut, not rounded: a volume of 0.875 is written as 87 and comes back as 0.87.
	out->addInt(VOLUME_ATTRIBUTE, s32(Volume * 100.f));
	out->addBool(FLAT_ATTRIBUTE, PlayAs2D);
	out->addFloat(RADIUS_ATTRIBUTE, MinDistance);
	out->addVector3d(POSITION_ATTRIBUTE, Position);
	out->addBool(RELATIVE_ATTRIBUTE, Relative.SceneNodeId != -1 || Relative.UseCurrentNode);
	Relative.serializeAttribute(out, RELATIVE_NODE_ATTRIBUTE, sceneManager);
}

void COrvActionPlaySound::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	if (in->existsAttribute(FILE_ATTRIBUTE))
		SoundFileName = in->getAttributeAsString(FILE_ATTRIBUTE);
	if (in->existsAttribute(LOOPED_ATTRIBUTE))
		Looped = in->getAttributeAsBool(LOOPED_ATTRIBUTE);
	// Percent to fraction, held in range: 150 becomes 1 and -20 becomes 0.
	if (in->existsAttribute(VOLUME_ATTRIBUTE))
		Volume = core::clamp(f32(in->getAttributeAsInt(VOLUME_ATTRIBUTE)) / 100.f, 0.f, 1.f);
	if (in->existsAttribute(FLAT_ATTRIBUTE))
		PlayAs2D = in->getAttributeAsBool(FLAT_ATTRIBUTE);
	if (in->existsAttribute(RADIUS_ATTRIBUTE))
		MinDistance = in->getAttributeAsFloat(RADIUS_ATTRIBUTE);
	if (in->existsAttribute(POSITION_ATTRIBUTE))
		Position = in->getAttributeAsVector3d(POSITION_ATTRIBUTE);
	Relative.deserializeAttribute(in, RELATIVE_NODE_ATTRIBUTE, sceneManager);
	// Checked after the node has been read, so a false flag wins over a node named beside it; a
	// true flag alone chooses no node.
	if (in->existsAttribute(RELATIVE_ATTRIBUTE) && !in->getAttributeAsBool(RELATIVE_ATTRIBUTE))
		Relative = SOrvNodeTarget();
}

void COrvActionPlaySound::writeRecord(CVindelSerializer* writer)
{
	// The order of these writes is the format: a field moved here has to move in readRecord too.
	writer->writeS32(Looped ? s32(LOOPED_FLAG) : 0);
	writer->writeFileName(SoundFileName);
	writer->writeF32(MinDistance);
	writer->writeF32(MaxDistance);
	writer->writeF32(Volume);
	writer->writeBool(PlayAs2D);
	Relative.writeRecord(writer);
	writer->writeVector3(Position);
}

void COrvActionPlaySound::readRecord(CVindelDeserializer* reader)
{
	const u32 flags = u32(reader->readS32());
	Looped = (flags & LOOPED_FLAG) != 0;
	SoundFileName = reader->readFileName();
	MinDistance = reader->readF32();
	MaxDistance = reader->readF32();
	// Limited here as well, so a stored 1.5 is played at 1.
	Volume = core::clamp(reader->readF32(), 0.f, 1.f);
	PlayAs2D = reader->readBool();
	Relative.readRecord(reader);
	Position = reader->readVector3();
}

void COrvActionPlaySound::remapReferencedNodeId(s32 oldId, s32 newId)
{
	Relative.remapReferencedNodeId(oldId, newId);
}
