/*
 * Gives a scene node one sound, started from the per-frame call OnAnimate rather than when the
 * node is built or read. The play mode picks the branch there: looping keeps one sound going,
 * random alternates between a sound and a planned pause, and play once counts its start. These
 * branches go through startSound, which leaves the result in CurrentSound; releaseSound gives that
 * reference up and clears the pointer. The engine has to be set before the first animated frame,
 * or a named file turns the looping and play-once modes to nothing.
 */
#include "nodes/CVindel3DSoundSceneNode.h"

#include <IAttributes.h>
#include <ISceneManager.h>

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

namespace
{
const c8* const FILE_ATTRIBUTE = "SoundFileName";
const c8* const RADIUS_ATTRIBUTE = "3DRadius";
const c8* const MODE_ATTRIBUTE = "PlayMode";
const c8* const MAX_INTERVAL_ATTRIBUTE = "MaxTimeMsInterval";
const c8* const MIN_INTERVAL_ATTRIBUTE = "MinTimeMsInterval";
const c8* const VOLUME_ATTRIBUTE = "Volume";
const c8* const FLAT_ATTRIBUTE = "PlayAs2D";
const f32 DEFAULT_HALF_EXTENT = 2.5f;
//! The random pause's range is never narrower than this, so that it never divides by zero.
const s32 MIN_RANDOM_RANGE = 2;
} // namespace

const c8* const CVindel3DSoundSceneNode::PLAY_MODE_NAMES[] = {"nothing", "random", "looping", "play_once", 0};

CVindel3DSoundSceneNode::CVindel3DSoundSceneNode(IOrvSoundEngine* soundEngine, scene::ISceneNode* parent,
                                                 scene::ISceneManager* sceneManager, s32 id,
                                                 const core::vector3df& position)
    : ISceneNode(parent, sceneManager, id, position),
      Box(-DEFAULT_HALF_EXTENT, -DEFAULT_HALF_EXTENT, -DEFAULT_HALF_EXTENT, DEFAULT_HALF_EXTENT,
          DEFAULT_HALF_EXTENT, DEFAULT_HALF_EXTENT)
{
	setAutomaticCulling(scene::EAC_OFF);
	// SoundEngine is still null here, so this only grabs the engine; passing null changes nothing.
	setSoundEngine(soundEngine);
}

CVindel3DSoundSceneNode::~CVindel3DSoundSceneNode()
{
	releaseSound(true);
	setSoundEngine(nullptr);
}

void CVindel3DSoundSceneNode::setSoundEngine(IOrvSoundEngine* soundEngine)
{
	if (soundEngine == SoundEngine)
		return;
	// A sound belongs to the engine that played it.
	releaseSound(true);
	// Grabbing the new engine before dropping the old one keeps it alive even if the old one held
	// its last reference.
	if (soundEngine)
		soundEngine->grab();
	if (SoundEngine)
		SoundEngine->drop();
	SoundEngine = soundEngine;
}

scene::ESCENE_NODE_TYPE CVindel3DSoundSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_3D_SOUND);
}

void CVindel3DSoundSceneNode::releaseSound(bool stop)
{
	if (!CurrentSound)
		return;
	// A sound that has finished by itself is released without a stop.
	if (stop)
		CurrentSound->stop();
	CurrentSound->drop();
	CurrentSound = nullptr;
}

void CVindel3DSoundSceneNode::remove()
{
	// The base call may drop the last reference and delete this node, so the sound has to go
	// first.
	releaseSound(true);
	ISceneNode::remove();
}

void CVindel3DSoundSceneNode::OnAnimate(u32 timeMs)
{
	ISceneNode::OnAnimate(timeMs);
	// For a visible node the base call has just updated the absolute position, so the sound gets
	// this frame's place and not the last one's.
	if (CurrentSound && !PlayAs2D)
		CurrentSound->setPosition(getAbsolutePosition());
	switch (PlayMode)
	{
	case EPM_RANDOM:
		animateRandom(timeMs);
		break;
	case EPM_LOOPING:
		// An empty name keeps the mode, so that a file named later still starts. Any other failure
		// ends the attempts instead of repeating them at each frame.
		if (!CurrentSound && !startSound(true) && SoundFileName.size() > 0)
			PlayMode = EPM_NOTHING;
		break;
	case EPM_PLAY_ONCE:
		// Only a successful start is counted. The count is not copied by clone, so a copy plays
		// once for itself.
		if (StartCount > 0)
			break;
		if (startSound(false))
			++StartCount;
		else if (SoundFileName.size() > 0)
			PlayMode = EPM_NOTHING;
		break;
	default:
		break;
	}
}

// Moves between three states: a sound is playing, a pause is running, or a start is due. With no
// plan yet, NextRandomStart is 0 and the first sound starts without a pause.
void CVindel3DSoundSceneNode::animateRandom(u32 timeMs)
{
	if (CurrentSound)
	{
		if (CurrentSound->isFinished())
		{
			releaseSound(false);
			planRandomStart(timeMs);
		}
		return;
	}
	if (NextRandomStart != 0 && timeMs < NextRandomStart)
		return;
	NextRandomStart = 0;
	// A file that does not play is tried again after a pause, as if it had played.
	if (!startSound(false) && SoundFileName.size() > 0)
		planRandomStart(timeMs);
}

void CVindel3DSoundSceneNode::planRandomStart(u32 timeMs)
{
	// In 64 bits: a document's intervals may lie at the ends of the range.
	const s64 range = core::max_(s64(MaxTimeMsInterval) - s64(MinTimeMsInterval), s64(MIN_RANDOM_RANGE));
	// With the defaults 1000 and 5000 the range is 4000 and the pause 1000 to 4999 ms. A negative
	// minimum counts as 0 but still widens the range: -500 and 500 give 0 to 999.
	const s64 pause = s64(core::max_(MinTimeMsInterval, 0)) + s64(Random() % u64(range));
	// 0 means no plan, so a start due at time 0 is planned a millisecond on.
	NextRandomStart = core::max_(timeMs + u32(pause), 1u);
}

bool CVindel3DSoundSceneNode::startSound(bool looped)
{
	if (!SoundEngine || SoundFileName.size() == 0)
		return false;
	// The node holds one sound at a time, so an earlier one is stopped before its pointer is
	// overwritten.
	releaseSound(true);
	CurrentSound =
	    PlayAs2D ? SoundEngine->play2D(SoundFileName.c_str(), looped, true, true)
	             : SoundEngine->play3D(SoundFileName.c_str(), getAbsolutePosition(), looped, true, true);
	if (!CurrentSound)
		return false;
	CurrentSound->setVolume(Volume);
	if (!PlayAs2D)
		CurrentSound->setMinMaxDistance(MinDistance, MaxDistance);
	// Unpaused last, so that nothing is heard before volume and distances are applied.
	CurrentSound->setIsPaused(false);
	return true;
}

scene::ISceneNode* CVindel3DSoundSceneNode::clone(scene::ISceneNode* newParent,
                                                  scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindel3DSoundSceneNode* copy =
	    new CVindel3DSoundSceneNode(SoundEngine, newParent, newManager, ID, RelativeTranslation);
	copy->cloneMembers(this, newManager);
	copy->Box = Box;
	copy->SoundFileName = SoundFileName;
	copy->MinDistance = MinDistance;
	copy->MaxDistance = MaxDistance;
	copy->PlayMode = PlayMode;
	copy->MaxTimeMsInterval = MaxTimeMsInterval;
	copy->MinTimeMsInterval = MinTimeMsInterval;
	copy->Volume = Volume;
	copy->PlayAs2D = PlayAs2D;
	copy->UnusedFlag = UnusedFlag;
	// The parent holds its own reference by now. Without a parent the creation reference stays
	// with the caller.
	if (newParent)
		copy->drop();
	return copy;
}

void CVindel3DSoundSceneNode::serializeAttributes(io::IAttributes* out,
                                                  io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	out->addString(FILE_ATTRIBUTE, SoundFileName.c_str());
	if (!PlayAs2D)
		out->addFloat(RADIUS_ATTRIBUTE, MinDistance);
	// A record can bring in any number as the mode; one outside the table is written as "nothing"
	// instead of reading past the names.
	const s32 mode = PlayMode >= 0 && PlayMode < EPM_COUNT ? PlayMode : EPM_NOTHING;
	out->addEnum(MODE_ATTRIBUTE, PLAY_MODE_NAMES[mode], PLAY_MODE_NAMES);
	if (PlayMode == EPM_RANDOM)
	{
		out->addInt(MAX_INTERVAL_ATTRIBUTE, MaxTimeMsInterval);
		out->addInt(MIN_INTERVAL_ATTRIBUTE, MinTimeMsInterval);
	}
	// Fractions of a percent are cut: 0.255 is written as 25 and comes back as 0.25.
	out->addInt(VOLUME_ATTRIBUTE, s32(Volume * 100.f));
	out->addBool(FLAT_ATTRIBUTE, PlayAs2D);
}

void CVindel3DSoundSceneNode::deserializeAttributes(io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	if (in->existsAttribute(FILE_ATTRIBUTE))
		SoundFileName = in->getAttributeAsString(FILE_ATTRIBUTE);
	if (in->existsAttribute(RADIUS_ATTRIBUTE))
		MinDistance = in->getAttributeAsFloat(RADIUS_ATTRIBUTE);
	if (in->existsAttribute(MODE_ATTRIBUTE))
	{
		// An unknown name gives -1, which leaves the present mode as it is.
		const s32 mode = in->getAttributeAsEnumeration(MODE_ATTRIBUTE, PLAY_MODE_NAMES);
		if (mode >= 0 && mode < EPM_COUNT)
			PlayMode = mode;
	}
	if (in->existsAttribute(MAX_INTERVAL_ATTRIBUTE))
		MaxTimeMsInterval = in->getAttributeAsInt(MAX_INTERVAL_ATTRIBUTE);
	if (in->existsAttribute(MIN_INTERVAL_ATTRIBUTE))
		MinTimeMsInterval = in->getAttributeAsInt(MIN_INTERVAL_ATTRIBUTE);
	if (in->existsAttribute(VOLUME_ATTRIBUTE))
		Volume = core::clamp(f32(in->getAttributeAsInt(VOLUME_ATTRIBUTE)) / 100.f, 0.f, 1.f);
	if (in->existsAttribute(FLAT_ATTRIBUTE))
		PlayAs2D = in->getAttributeAsBool(FLAT_ATTRIBUTE);
}

// The fields carry no names, so their order and types must match readRecord exactly.
void CVindel3DSoundSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeFileName(SoundFileName);
	writer->writeF32(MinDistance);
	writer->writeF32(MaxDistance);
	writer->writeS32(PlayMode);
	writer->writeBool(UnusedFlag);
	writer->writeS32(MaxTimeMsInterval);
	writer->writeS32(MinTimeMsInterval);
	writer->writeF32(Volume);
	writer->writeBool(PlayAs2D);
	writer->writeS32(0);
}

void CVindel3DSoundSceneNode::readRecord(CVindelDeserializer* reader)
{
	// An engine given earlier is kept; the reader's only fills the gap.
	if (!SoundEngine)
		setSoundEngine(reader->getSoundEngine());
	Box = reader->readBox();
	SoundFileName = reader->readFileName();
	MinDistance = reader->readF32();
	MaxDistance = reader->readF32();
	PlayMode = reader->readS32();
	UnusedFlag = reader->readBool();
	MaxTimeMsInterval = reader->readS32();
	MinTimeMsInterval = reader->readS32();
	Volume = core::clamp(reader->readF32(), 0.f, 1.f);
	PlayAs2D = reader->readBool();
	// Takes up the closing zero of writeRecord, so that the reader stands at the record's end.
	reader->readS32();
}
