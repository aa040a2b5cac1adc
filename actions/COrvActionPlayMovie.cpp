/*
 * Starts, pauses or stops a video stream that the player's control interface looks up by file
 * name. A play request asks for a stream, starts it and puts its texture on the target node; pause
 * and stop touch only the stream. The two nested action lists take different routes: the end
 * actions travel with the stream request, while the error actions run from play itself. Attributes
 * leave out what a pause or stop does not use, whereas the record holds the play settings for
 * every command, in a fixed order.
 */
#include "actions/COrvActionPlayMovie.h"

#include <IAttributes.h>
#include <ILogger.h>
#include <ISceneNode.h>
#include <IrrlichtDevice.h>

#include <cstdio>

#include "actions/COrvActionChangeSceneNodeTexture.h"
#include "actions/IOrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "behaviours/CVindelBehaviour.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "player/IVideoStreamControl.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
const c8* const FILE_ATTRIBUTE = "VideoFileName";
const c8* const COMMAND_ATTRIBUTE = "Command";
const c8* const LOOPED_ATTRIBUTE = "Looped";
const c8* const NODE_ATTRIBUTE = "Play at which SceneNode";
const c8* const MATERIAL_ATTRIBUTE = "MaterialIndex";
const c8* const END_ATTRIBUTE = "ActionOnVideoEnded";
const c8* const ERROR_ATTRIBUTE = "ActionOnError";
const u32 LOOPED_FLAG = 1;
} // namespace

const c8* const COrvActionPlayMovie::COMMAND_NAMES[] = {"Play", "Pause", "Stop", 0};

COrvActionPlayMovie::~COrvActionPlayMovie()
{
	// Null clears each slot, giving back the reference its setter had taken.
	setEndActions(nullptr);
	setErrorActions(nullptr);
}

s32 COrvActionPlayMovie::getType() const
{
	return EOAT_PLAY_MOVIE;
}

void COrvActionPlayMovie::setEndActions(IOrvActionHandler* list)
{
	CVindelBehaviour::setActionList(EndActions, list);
}

void COrvActionPlayMovie::setErrorActions(IOrvActionHandler* list)
{
	CVindelBehaviour::setActionList(ErrorActions, list);
}

IOrvAction* COrvActionPlayMovie::createClone()
{
	COrvActionPlayMovie* clone = new COrvActionPlayMovie();
	clone->setSoundEngine(SoundEngine);
	clone->VideoFileName = VideoFileName;
	clone->Command = Command;
	clone->Looped = Looped;
	clone->Target = Target;
	clone->MaterialIndex = MaterialIndex;
	// Each cloned list comes with a reference held here and the setter grabs another, so both are
	// dropped once the clone holds them; a null list skips the drop.
	IOrvActionHandler* end = CVindelBehaviour::cloneActionList(EndActions);
	IOrvActionHandler* error = CVindelBehaviour::cloneActionList(ErrorActions);
	clone->setEndActions(end);
	clone->setErrorActions(error);
	if (end)
		end->drop();
	if (error)
		error->drop();
	return clone;
}

void COrvActionPlayMovie::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager || VideoFileName.size() == 0)
		return;
	if (Command == EC_PLAY)
	{
		play(currentNode, sceneManager);
		return;
	}
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	// False asks only for a stream that exists already: pausing a video that was never started
	// must not create one.
	IVideoStreamControl* stream =
	    control ? control->getVideoStream(VideoFileName.c_str(), false, nullptr) : nullptr;
	if (!stream)
		return;
	if (Command == EC_PAUSE)
		stream->pause();
	else if (Command == EC_STOP)
		stream->stop();
}

void COrvActionPlayMovie::play(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	IVideoStreamControl* stream =
	    control ? control->getVideoStream(VideoFileName.c_str(), true, EndActions) : nullptr;
	// A stream is made for any name; one that cannot be opened fails to play below. Without a
	// stream at all the player has no video support.
	const bool playing = stream && stream->play(Looped);
	video::ITexture* texture = stream ? stream->getTexture() : nullptr;
	scene::ISceneNode* node = resolveTarget(currentNode, sceneManager);
	// A video that fails to start leaves the node's texture as it was; one that starts without a
	// target node plays on with no texture set.
	if (playing && texture && node)
	{
		// An overlay takes the texture as its image; other nodes need a valid material index. With
		// two materials, 0 and 1 are used, while 2 and -1 lead to the warning.
		if (u32(node->getType()) == EVNT_2D_OVERLAY)
			COrvActionChangeSceneNodeTexture::setImage(node, texture);
		else if (MaterialIndex >= 0 && u32(MaterialIndex) < node->getMaterialCount())
			node->getMaterial(u32(MaterialIndex)).setTexture(0, texture);
		else
			logMissingMaterial(node);
	}
	// A missing control interface, a missing stream and a failed start all end here. The actions
	// get the node that this action ran for, not the video's target.
	if (!playing)
		CVindelBehaviour::runActionList(ErrorActions, currentNode, sceneManager);
}

void COrvActionPlayMovie::logMissingMaterial(scene::ISceneNode* node) const
{
	kavrin::CKavrinServices* services = kavrin::getKavrinServices();
	IrrlichtDevice* device = services ? services->getDevice() : nullptr;
	if (!device || !device->getLogger())
		return;
	c8 line[160];
	snprintf(line, sizeof(line),
	         "Play movie: node %d has no material %d, so the video plays unseen: ", node->getID(),
	         MaterialIndex);
	// The file name goes in as a separate argument, so the 160-byte buffer does not cut it short.
	device->getLogger()->log(line, VideoFileName.c_str(), ELL_WARNING);
}

void COrvActionPlayMovie::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	out->addString(FILE_ATTRIBUTE, VideoFileName.c_str());
	addOrvChoiceAttribute(out, COMMAND_ATTRIBUTE, Command, COMMAND_NAMES);
	if (Command != EC_PLAY)
		return;
	out->addBool(LOOPED_ATTRIBUTE, Looped);
	Target.serializeAttribute(out, NODE_ATTRIBUTE, sceneManager);
	out->addInt(MATERIAL_ATTRIBUTE, MaterialIndex);
	addOrvActionListAttribute(out, END_ATTRIBUTE, EndActions);
	addOrvActionListAttribute(out, ERROR_ATTRIBUTE, ErrorActions);
}

void COrvActionPlayMovie::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	if (in->existsAttribute(FILE_ATTRIBUTE))
		VideoFileName = in->getAttributeAsString(FILE_ATTRIBUTE);
	// Read before the play settings, since it decides whether they count: for pause and stop they
	// keep their current values.
	Command = readOrvChoiceAttribute(in, COMMAND_ATTRIBUTE, COMMAND_NAMES, Command);
	if (Command != EC_PLAY)
		return;
	if (in->existsAttribute(LOOPED_ATTRIBUTE))
		Looped = in->getAttributeAsBool(LOOPED_ATTRIBUTE);
	Target.deserializeAttribute(in, NODE_ATTRIBUTE, sceneManager);
	if (in->existsAttribute(MATERIAL_ATTRIBUTE))
		MaterialIndex = in->getAttributeAsInt(MATERIAL_ATTRIBUTE);
	readOrvActionListAttribute(in, END_ATTRIBUTE, EndActions);
	readOrvActionListAttribute(in, ERROR_ATTRIBUTE, ErrorActions);
}

void COrvActionPlayMovie::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(Looped ? s32(LOOPED_FLAG) : 0);
	writer->writeS32(Command);
	writer->writeString(VideoFileName);
	// Filler between name and target; readRecord reads and discards it to stay in step.
	writer->writeS32(0);
	Target.writeRecord(writer);
	writer->writeS32(MaterialIndex);
	CVindelBehaviour::writeActionListSlot(writer, EndActions);
	CVindelBehaviour::writeActionListSlot(writer, ErrorActions);
}

void COrvActionPlayMovie::readRecord(CVindelDeserializer* reader)
{
	// Only the lowest bit counts: flags of 3 mean looped, 2 does not.
	Looped = (u32(reader->readS32()) & LOOPED_FLAG) != 0;
	Command = reader->readS32();
	reader->readString(VideoFileName);
	reader->readS32();
	Target.readRecord(reader);
	MaterialIndex = reader->readS32();
	CVindelBehaviour::readActionListSlot(reader, EndActions);
	CVindelBehaviour::readActionListSlot(reader, ErrorActions);
}
