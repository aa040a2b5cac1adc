/*
 * Loads, reloads and writes a whole document: publishing settings, project script, scenes and
 * start scene. Loading checks the header and version, goes once past the document chunk for the
 * embedded files, then returns to the start and reads the document's children. Reloading refreshes
 * one 3D scene in place, finding its chunk by the scene's position in the list. The list owns one
 * reference to each scene, and the document holds the device, sound engine and warning receiver
 * for as long as it uses them.
 */
#include "document/CVindelDocument.h"

#include <IrrlichtDevice.h>
#include <IReadFile.h>
#include <ISceneManager.h>
#include <ILogger.h>

#include "document/CVindel3DScene.h"
#include "document/CVindelPanoramaScene.h"
#include "engine/CVindelSceneContext.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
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
	// The scenes go first, while the device and sound engine are still held.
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
	{
		logLoadFailure(file, LOAD_NO_FILE);
		return LOAD_NO_FILE;
	}
	CVindelDeserializer* reader = new CVindelDeserializer(file, Device, SoundEngine);
	const s32 result = readHeaderAndDocumentChunk(reader);
	if (result != LOAD_OK)
	{
		logLoadFailure(file, result);
		reader->drop();
		return result;
	}
	// Textures, sounds and meshes must be registered before the scenes refer to them.
	readEmbeddedFiles(reader, scriptOutputDirectory);
	// The search for embedded files has moved the reader beyond the document chunk. Reading the
	// header again puts it back in front of the first child and makes getChunkEnd give the
	// document's end; the same bytes passed the check above, so the result is not tested again.
	reader->seek(0);
	readHeaderAndDocumentChunk(reader);
	readDocumentChildren(reader);
	// Checked once all children are read, since the start scene chunk may come before the scenes
	// it counts. With three scenes an index of 5 becomes 0, while -1 stays as it is.
	if (StartSceneIndex >= getSceneCount())
		StartSceneIndex = 0;
	FileName = file->getFileName();
	reader->drop();
	return LOAD_OK;
}

// On LOAD_OK the reader stands right behind the document chunk's header, which the callers rely on
// for getChunkEnd and skipChunk. The version is tested before the chunk, so a newer file is
// reported as such.
s32 CVindelDocument::readHeaderAndDocumentChunk(CVindelDeserializer* reader) const
{
	if (!reader->readHeader())
		return LOAD_NOT_A_DOCUMENT;
	if (!reader->isVersionSupported())
		return LOAD_VERSION_TOO_NEW;
	if (reader->readChunkHeader() != EVCT_DOCUMENT)
		return LOAD_NOT_A_DOCUMENT;
	return LOAD_OK;
}

void CVindelDocument::readEmbeddedFiles(CVindelDeserializer* reader, const c8* scriptOutputDirectory)
{
	// Only a chunk directly behind the document chunk holds the embedded files.
	reader->skipChunk();
	if (reader->isAtEnd() || reader->readChunkHeader() != EVCT_EMBEDDED_FILES)
		return;
	CVindelEmbeddedFiles(reader, scriptOutputDirectory, WarningReceiver).readChunk();
}

void CVindelDocument::readDocumentChildren(CVindelDeserializer* reader)
{
	const long end = reader->getChunkEnd();
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		switch (reader->readChunkHeader())
		{
		case EVCT_SCENE:
			readScene(reader);
			break;
		case EVCT_PUBLISHING_SETTINGS:
		{
			// Reading into a new object makes each settings chunk start from the defaults instead
			// of from values read earlier.
			SVindelPublishingSettings settings;
			settings.readRecord(reader);
			Settings = settings;
			break;
		}
		case EVCT_PROJECT_SCRIPT:
			// This leading number is read to reach the string and is not kept; writeRecord puts 0
			// in its place.
			reader->readU32();
			reader->readString(ProjectScript);
			break;
		case EVCT_START_SCENE:
			StartSceneIndex = reader->readS32();
			break;
		default:
			reader->skipChunk();
			break;
		}
	}
}

// The caller gets its own reference and drops it after handing the manager to a scene. The result
// is null without a device.
scene::ISceneManager* CVindelDocument::createSceneManager() const
{
	if (!Device || !Device->getSceneManager())
		return nullptr;
	return Device->getSceneManager()->createNewSceneManager(false);
}

void CVindelDocument::readScene(CVindelDeserializer* reader)
{
	if (!reader->checkCount(1, 4))
		return;
	const u32 kind = reader->readU32();
	if (kind != CVindelScene::KIND_3D && kind != CVindelScene::KIND_PANORAMA)
	{
		reader->skipChunk();
		return;
	}
	ITimer* timer = Device ? Device->getTimer() : nullptr;
	scene::ISceneManager* sceneManager = createSceneManager();
	CVindelScene* scene = kind == CVindelScene::KIND_3D
	                          ? static_cast<CVindelScene*>(new CVindel3DScene(sceneManager, timer))
	                          : static_cast<CVindelScene*>(new CVindelPanoramaScene(sceneManager, timer));
	if (sceneManager)
		sceneManager->drop();
	scene->readRecord(reader, false);
	// The list takes over the reference from creation, so there is no drop here, unlike in
	// addScene, where the caller keeps its own.
	Scenes.push_back(scene);
}

s32 CVindelDocument::reloadScene(io::IReadFile* file, CVindelScene* scene)
{
	if (!file)
		return LOAD_NO_FILE;
	if (!scene || scene->getKind() != CVindelScene::KIND_3D)
		return LOAD_CANNOT_RELOAD;
	const s32 sceneIndex = Scenes.linear_search(scene);
	if (sceneIndex < 0)
		return LOAD_CANNOT_RELOAD;
	CVindelDeserializer* reader = new CVindelDeserializer(file, Device, SoundEngine);
	const s32 result = readHeaderAndDocumentChunk(reader);
	if (result == LOAD_OK)
		reloadSceneChunk(reader, scene, sceneIndex);
	else
		logLoadFailure(file, result);
	reader->drop();
	return result;
}

bool CVindelDocument::reloadSceneChunk(CVindelDeserializer* reader, CVindelScene* scene, s32 sceneIndex) const
{
	// The new manager starts with default scene values; the kept base record's colour goes along.
	const CVindelSceneContext* oldContext = scene->getSceneContext();
	// Copied by value before the manager is replaced. The context is fetched again afterwards,
	// because the old pointer belongs to the old manager.
	const video::SColor background =
	    oldContext ? oldContext->getBackgroundColor() : video::SColor(0x80414141);
	scene::ISceneManager* sceneManager = createSceneManager();
	scene->setSceneManager(sceneManager);
	if (sceneManager)
		sceneManager->drop();
	if (scene->getSceneContext())
		scene->getSceneContext()->setBackgroundColor(background);

	// Only chunks that made a list entry count, so the index finds the chunk the scene came from.
	const long end = reader->getChunkEnd();
	// Counts scene chunks of a known kind. With a 3D scene, a scene of unknown kind and a panorama
	// in the file, the list positions are 0, none and 1, so index 1 finds the third chunk.
	s32 count = 0;
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		if (reader->readChunkHeader() != EVCT_SCENE || !reader->checkCount(1, 4))
		{
			reader->skipChunk();
			continue;
		}
		const u32 kind = reader->readU32();
		if (kind != CVindelScene::KIND_3D && kind != CVindelScene::KIND_PANORAMA)
		{
			reader->skipChunk();
			continue;
		}
		if (count++ != sceneIndex)
		{
			reader->skipChunk();
			continue;
		}
		// The file may have changed since the scene was loaded. If another kind now stands at this
		// position, its record is not read into the scene.
		if (s32(kind) != scene->getKind())
			return false;
		scene->readRecord(reader, true);
		return true;
	}
	return false;
}

void CVindelDocument::writeRecord(CVindelSerializer* writer) const
{
	writer->writeHeader(CVindelDeserializer::SUPPORTED_VERSION);
	writer->beginChunk(EVCT_DOCUMENT);
	Settings.writeRecord(writer);
	writer->beginChunk(EVCT_PROJECT_SCRIPT);
	writer->writeU32(0);
	writer->writeString(ProjectScript);
	writer->endChunk();
	for (u32 i = 0; i < Scenes.size(); ++i)
	{
		writer->beginChunk(EVCT_SCENE);
		// The kind stands in front of the scene's own record, because readScene needs it to choose
		// the class to create.
		writer->writeU32(u32(Scenes[i]->getKind()));
		Scenes[i]->writeRecord(writer);
		writer->endChunk();
	}
	writer->beginChunk(EVCT_START_SCENE);
	writer->writeS32(StartSceneIndex);
	writer->endChunk();
	writer->endChunk();
}

void CVindelDocument::logLoadFailure(io::IReadFile* file, s32 result) const
{
	if (!Device || !Device->getLogger())
		return;
	core::stringc line = "Could not load the document";
	if (file)
	{
		line += " ";
		line += file->getFileName();
	}
	if (result == LOAD_VERSION_TOO_NEW)
		line += ": it was made by a newer version";
	else if (result == LOAD_NOT_A_DOCUMENT)
		line += ": it is not a document";
	else if (result == LOAD_NO_FILE)
		line += ": there is no file";
	Device->getLogger()->log(line.c_str(), ELL_WARNING);
}

CVindelScene* CVindelDocument::getScene(s32 index) const
{
	if (index < 0 || index >= getSceneCount())
		return nullptr;
	return Scenes[u32(index)];
}

// -1 or the count appends, a position inside the list inserts there, and everything else goes to
// the front. With three scenes, 3 appends, 2 inserts before the last, and 0, 7 or -5 insert first.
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
	// The new receiver is grabbed before the old one is dropped, so it stays alive even if the old
	// one held the last other reference to it.
	if (receiver)
		receiver->grab();
	if (WarningReceiver)
		WarningReceiver->drop();
	WarningReceiver = receiver;
}
