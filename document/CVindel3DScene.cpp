/*
 * Stores a 3D scene as a row of tagged chunks behind the base record and reads it back. Writing
 * puts the options, default camera, gravity and fog before the node tree; reading takes the chunks
 * in whatever order they come and picks the handler by tag. Options and camera are kept in the
 * scene object, while gravity and fog live in the scene context and are skipped without one.
 * Payload fields carry no tags of their own, so each read must follow the order of its write.
 */
#include "document/CVindel3DScene.h"

#include <ISceneManager.h>
#include <ICameraSceneNode.h>

#include "document/CVindelNodeRecordReader.h"
#include "document/CVindelNodeRecordWriter.h"
#include "engine/CVindelSceneContext.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

CVindel3DScene::CVindel3DScene(scene::ISceneManager* sceneManager, ITimer* timer)
    : CVindelScene(sceneManager, timer), DefaultCameraPosition(0.f, 0.f, 0.f),
      DefaultCameraTarget(0.f, 0.f, 0.f)
{
}

void CVindel3DScene::resetContent()
{
	removeAllNodes();
}

void CVindel3DScene::setDefaultCamera(const core::vector3df& position, const core::vector3df& target)
{
	DefaultCameraPosition = position;
	DefaultCameraTarget = target;
}

void CVindel3DScene::prepareDefaultCamera(scene::ICameraSceneNode* camera)
{
	if (!camera)
		return;
	camera->setTarget(DefaultCameraTarget);
	camera->setPosition(DefaultCameraPosition);
}

void CVindel3DScene::readRecord(CVindelDeserializer* reader, bool keepSettings)
{
	// The end is taken before the first child header is read, because getChunkEnd then speaks of
	// that child.
	const long end = reader->getChunkEnd();
	readBaseRecord(reader, end, keepSettings);
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		// A tag whose condition fails matches no other branch and reaches skipChunk. That is how a
		// tree without a scene manager is passed over, and how keepSettings leaves the options and
		// the camera untouched.
		if (tag == EVCT_NODE_TREE && SceneManager)
			CVindelNodeRecordReader(reader, SceneManager).readNodeTree();
		else if (tag == EVCT_SCENE_OPTIONS && !keepSettings)
			readOptions(reader);
		else if (tag == EVCT_SCENE_DEFAULT_CAMERA && !keepSettings)
		{
			DefaultCameraPosition = reader->readVector3();
			DefaultCameraTarget = reader->readVector3();
		}
		else if (tag == EVCT_SCENE_GRAVITY && SceneContext)
		{
			// A broken value chunk leaves the scene's value as it was.
			const u32 brokenBefore = reader->getBrokenChunkCount();
			const f32 gravity = reader->readF32();
			if (reader->getBrokenChunkCount() == brokenBefore)
				SceneContext->setGravity(gravity);
		}
		else if (tag == EVCT_SCENE_FOG && SceneContext)
		{
			// All three fields are read before the count is compared, so a chunk that breaks at
			// the last one changes none of the fog values.
			const u32 brokenBefore = reader->getBrokenChunkCount();
			const bool enabled = reader->readBool();
			const f32 density = reader->readF32();
			const video::SColor color(reader->readU32());
			if (reader->getBrokenChunkCount() == brokenBefore)
				SceneContext->setFog(enabled, density, color);
		}
		else
			reader->skipChunk();
	}
}

void CVindel3DScene::readOptions(CVindelDeserializer* reader)
{
	for (u32 i = 0; i < 3; ++i)
		Options.Values[i] = reader->readS32();
	Options.Factor = reader->readF32();
	Options.Mode = reader->readS32();
	Options.Switches[0] = reader->readBool();
	Options.Switches[1] = reader->readBool();
}

void CVindel3DScene::writeRecord(CVindelSerializer* writer)
{
	writeBaseRecord(writer);
	writeOptions(writer);
	// Since these come before the tree, reading the record back sets gravity and fog before any
	// node is created.
	writeSceneValues(writer);
	if (SceneManager)
		CVindelNodeRecordWriter(writer).writeNodeTree(SceneManager);
}

void CVindel3DScene::writeOptions(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SCENE_OPTIONS);
	for (u32 i = 0; i < 3; ++i)
		writer->writeS32(Options.Values[i]);
	writer->writeF32(Options.Factor);
	writer->writeS32(Options.Mode);
	writer->writeBool(Options.Switches[0]);
	writer->writeBool(Options.Switches[1]);
	writer->endChunk();
}

void CVindel3DScene::writeSceneValues(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SCENE_DEFAULT_CAMERA);
	writer->writeVector3(DefaultCameraPosition);
	writer->writeVector3(DefaultCameraTarget);
	writer->endChunk();
	// Without a context the gravity and fog chunks are left out, and a reader that finds no such
	// chunk keeps the values it has. The default camera is written either way.
	if (!SceneContext)
		return;
	writer->beginChunk(EVCT_SCENE_GRAVITY);
	writer->writeF32(SceneContext->getGravity());
	writer->endChunk();
	writer->beginChunk(EVCT_SCENE_FOG);
	writer->writeBool(SceneContext->getFogEnabled());
	writer->writeF32(SceneContext->getFogDensity());
	writer->writeColor(SceneContext->getFogColor());
	writer->endChunk();
}
