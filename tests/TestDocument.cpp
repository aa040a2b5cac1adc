/*
 * Checks how a document is loaded, written out and reloaded scene by scene. A test typically fills
 * a CVindelSerializer with nested chunks, turns it into a document through loadDocument or load,
 * and compares the scenes and values that come out. The fixture adds a full 3D scene record and
 * replaces billboards by CTestNode, whose Payload number shows which node record was read. Chunks
 * close in the reverse order of their opening, and documents, scenes, files and scene managers are
 * reference counted, so a test drops each reference it holds.
 */
#include "DocumentTestSupport.h"

#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "document/CVindelPanoramaScene.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/EVindelChunkTag.h"
#include "format/SVindelPublishingSettings.h"
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;
using namespace vindeltest;

namespace
{
class Document : public DocumentTest
{
protected:
	//! A 3D scene chunk with one node and the scene-wide values.
	static void write3DScene(CVindelSerializer& writer, const c8* name, s32 payload, f32 gravity, bool fog,
	                         s32 firstOption, const core::vector3df& camera, u32 background = 0xFF102030)
	{
		// beginScene leaves the scene chunk open, so the chunks that follow become its children
		// until the last endChunk of this method.
		beginScene(writer, CVindelScene::KIND_3D, name, background);
		writer.beginChunk(EVCT_SCENE_OPTIONS);
		// The option values carry no names in the stream, so their order and widths have to match
		// what the scene reads. The tests look only at this first one, as Values[0].
		writer.writeS32(firstOption);
		writer.writeS32(256);
		writer.writeS32(1000);
		writer.writeF32(0.8f);
		writer.writeS32(1);
		writer.writeBool(false);
		writer.writeBool(true);
		writer.endChunk();
		writer.beginChunk(EVCT_SCENE_DEFAULT_CAMERA);
		writer.writeVector3(camera);
		// The target is twice the position: a camera at (1, 2, 3) gets the target (2, 4, 6), so a
		// reader that swapped the two vectors would be noticed.
		writer.writeVector3(camera * 2.f);
		writer.endChunk();
		writer.beginChunk(EVCT_SCENE_GRAVITY);
		writer.writeF32(gravity);
		writer.endChunk();
		writer.beginChunk(EVCT_SCENE_FOG);
		writer.writeBool(fog);
		// Density and colour depend on the flag too, so a reload from a record without fog to one
		// with fog changes all three values.
		writer.writeF32(fog ? 0.5f : 0.01f);
		writer.writeU32(fog ? 0xFF0000FF : 0xFFFFFFFF);
		writer.endChunk();
		beginNodeTree(writer);
		SNodeRecord node;
		node.Type = EVNT_BILLBOARD;
		node.Id = payload;
		node.Name = "node";
		beginNodeRecord(writer, node);
		writeTestNodeData(writer, payload);
		// The first three calls close what beginNodeTree and beginNodeRecord opened, the fourth
		// closes the scene chunk. The document chunk around it stays open for the caller.
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
	}

	//! A document of three 3D scenes and, unless startIndex is -1, a start scene chunk.
	static CVindelSerializer threeScenes(s32 startIndex)
	{
		CVindelSerializer writer;
		beginDocument(writer);
		writeEmptyScene(writer, 0, "first");
		writeEmptyScene(writer, 0, "second");
		writeEmptyScene(writer, 0, "third");
		// With -1 the chunk is left out altogether, which is how the case of a document without a
		// stored start scene is made.
		if (startIndex != -1)
			writeStartScene(writer, startIndex);
		writer.endChunk();
		return writer;
	}

	static CTestNode* firstNode(CVindelScene* scene)
	{
		// Gives null both for a scene without nodes and for a first child that is no CTestNode, so
		// a test asserts on the result before it reads Payload.
		const core::list<scene::ISceneNode*>& children =
		    scene->getSceneManager()->getRootSceneNode()->getChildren();
		return children.empty() ? nullptr : dynamic_cast<CTestNode*>(*children.begin());
	}

	// Billboard records create CTestNode objects while this member lives. The test framework
	// builds a new fixture for each test, so the registration is made anew each time.
	CScopedNodeType Billboards{EVNT_BILLBOARD, createTestNode<EVNT_BILLBOARD, 0>};
};
} // namespace

TEST_F(Document, LoadResults)
{
	struct SCase
	{
		const c8* Magic;
		const c8* Version;
		u16 FirstTag;
		s32 Result;
	};
	// 0530 is the newest version accepted: 0529 still loads, 0531 does not. 0A00 counts as newer
	// as well, so the version cannot be read as plain decimal digits. The magic may end in a small
	// or a capital L, and the first chunk has to be the document chunk.
	const SCase cases[] = {
	    {"vndl", "0530", EVCT_DOCUMENT, CVindelDocument::LOAD_OK},
	    {"vndL", "0530", EVCT_DOCUMENT, CVindelDocument::LOAD_OK},
	    {"vndl", "0529", EVCT_DOCUMENT, CVindelDocument::LOAD_OK},
	    {"vndl", "0531", EVCT_DOCUMENT, CVindelDocument::LOAD_VERSION_TOO_NEW},
	    {"vndl", "0600", EVCT_DOCUMENT, CVindelDocument::LOAD_VERSION_TOO_NEW},
	    {"vndl", "0A00", EVCT_DOCUMENT, CVindelDocument::LOAD_VERSION_TOO_NEW},
	    {"vnd!", "0530", EVCT_DOCUMENT, CVindelDocument::LOAD_NOT_A_DOCUMENT},
	    {"vndl", "0530", EVCT_EMBEDDED_FILES, CVindelDocument::LOAD_NOT_A_DOCUMENT},
	};
	for (const SCase& c : cases)
	{
		CVindelSerializer writer;
		writer.writeHeader(c.Version, c.Magic);
		writer.beginChunk(c.FirstTag);
		writeEmptyScene(writer, 0, "a");
		writeEmptyScene(writer, 1, "b");
		writer.endChunk();
		// Starts at a value that is none of the expected results, so a result that was never
		// stored makes the comparison fail.
		s32 result = -1;
		CVindelDocument* document = loadDocument(writer, &result);
		EXPECT_EQ(result, c.Result) << c.Magic << " " << c.Version;
		// A refused file still yields a document object, but one with no scenes and no file name.
		// It has to be dropped like a loaded one.
		EXPECT_EQ(document->getSceneCount(), c.Result == CVindelDocument::LOAD_OK ? 2 : 0);
		EXPECT_STREQ(document->getFileName().c_str(), c.Result == CVindelDocument::LOAD_OK ? "archive" : "");
		document->drop();
	}

	CVindelDocument* document = new CVindelDocument(Device, nullptr);
	EXPECT_EQ(document->load(nullptr, nullptr), CVindelDocument::LOAD_NO_FILE);
	document->drop();
	// One message for each failure: three versions that are too new, two streams that are no
	// document and the missing file make six.
	EXPECT_EQ(Log.count("Could not load the document"), 6u);
}

TEST_F(Document, AnEmptyDocumentChunkLoadsWithoutScenes)
{
	// A document chunk with no children is valid. The start index then keeps -1, and asking for
	// the start scene gives null.
	CVindelSerializer writer;
	beginDocument(writer);
	writer.endChunk();
	s32 result = -1;
	CVindelDocument* document = loadDocument(writer, &result);
	EXPECT_EQ(result, 0);
	EXPECT_EQ(document->getSceneCount(), 0);
	EXPECT_EQ(document->getStartSceneIndex(), -1);
	EXPECT_EQ(document->getStartScene(), nullptr);
	document->drop();
}

TEST_F(Document, StartSceneIndex)
{
	struct SCase
	{
		s32 Stored;
		s32 Index;
		const c8* Name;
	};
	// With three scenes the valid indices are 0 to 2. A stored 3 or 7 is past the end and falls
	// back to 0, while the negative -2 is kept as it is and yields no start scene. For -1,
	// threeScenes writes no chunk.
	const SCase cases[] = {
	    {3, 0, "first"}, {1, 1, "second"}, {7, 0, "first"}, {-1, -1, nullptr}, {-2, -2, nullptr}};
	for (const SCase& c : cases)
	{
		CVindelDocument* document = loadDocument(threeScenes(c.Stored));
		EXPECT_EQ(document->getStartSceneIndex(), c.Index) << c.Stored;
		CVindelScene* start = document->getStartScene();
		EXPECT_EQ(start != nullptr, c.Name != nullptr) << c.Stored;
		if (start && c.Name)
		{
			EXPECT_STREQ(start->getName().c_str(), c.Name);
		}
		document->drop();
	}
}

TEST_F(Document, UnknownSceneKindsAreSkippedAndCreateNoScene)
{
	CVindelSerializer writer;
	beginDocument(writer);
	writeEmptyScene(writer, 0, "a");
	// Kind 7 matches no scene class. The chunk is passed over without leaving a gap, so the
	// panorama, third in the stream, becomes scene 1.
	writeEmptyScene(writer, 7, "skipped");
	writeEmptyScene(writer, 1, "panorama");
	writer.endChunk();
	CVindelDocument* document = loadDocument(writer);
	ASSERT_EQ(document->getSceneCount(), 2);
	EXPECT_STREQ(document->getScene(0)->getName().c_str(), "a");
	EXPECT_EQ(document->getScene(1)->getKind(), CVindelScene::KIND_PANORAMA);
	EXPECT_STREQ(document->getScene(1)->getName().c_str(), "panorama");
	// Indices outside 0 to 1 give null on either side, so callers can probe without checking the
	// count first.
	EXPECT_EQ(document->getScene(2), nullptr);
	EXPECT_EQ(document->getScene(-1), nullptr);
	// Every scene has a manager of its own, a child of the device's.
	EXPECT_NE(document->getScene(0)->getSceneManager(), document->getScene(1)->getSceneManager());
	EXPECT_NE(document->getScene(0)->getSceneManager(), Smgr);
	document->drop();
}

TEST_F(Document, SettingsProjectScriptAndSceneValues)
{
	SVindelPublishingSettings settings;
	settings.ProjectTitle = "Title";
	settings.Application[6] = SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS;
	CVindelSerializer writer;
	beginDocument(writer);
	settings.writeRecord(&writer);
	writer.beginChunk(EVCT_PROJECT_SCRIPT);
	// A number stands in front of the script text in this chunk. The reader has to consume it, or
	// the string would start four bytes too early.
	writer.writeU32(12345);
	writer.writeString("var x = 1;");
	writer.endChunk();
	write3DScene(writer, "scene", 1, 3.5f, true, 9, core::vector3df(1.f, 2.f, 3.f), 0xFF445566);
	// A tag the document does not know, placed after the scene, must not disturb what was read
	// before it.
	writer.beginChunk(999);
	writer.writeU32(1);
	writer.endChunk();
	writer.endChunk();

	CVindelDocument* document = loadDocument(writer);
	EXPECT_STREQ(document->getSettings().ProjectTitle.c_str(), "Title");
	EXPECT_TRUE(document->getSettings().isPhysicsEnabled());
	EXPECT_STREQ(document->getProjectScript().c_str(), "var x = 1;");
	ASSERT_EQ(document->getSceneCount(), 1);
	// The cast is unchecked and relies on the stream having written this scene with KIND_3D.
	CVindel3DScene* scene = static_cast<CVindel3DScene*>(document->getScene(0));
	CVindelSceneContext* context = scene->getSceneContext();
	ASSERT_NE(context, nullptr);
	// The context can also be reached from the scene manager alone, and both ways must lead to the
	// same object.
	EXPECT_EQ(context, CVindelSceneContext::get(scene->getSceneManager()));
	EXPECT_EQ(context->getBackgroundColor().color, 0xFF445566u);
	EXPECT_EQ(context->getGravity(), 3.5f);
	EXPECT_TRUE(context->getFogEnabled());
	EXPECT_EQ(context->getFogDensity(), 0.5f);
	EXPECT_EQ(context->getFogColor().color, 0xFF0000FFu);
	EXPECT_EQ(scene->getOptions().Values[0], 9);
	EXPECT_EQ(scene->getDefaultCameraPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(scene->getDefaultCameraTarget(), core::vector3df(2.f, 4.f, 6.f));
	ASSERT_NE(firstNode(scene), nullptr);
	EXPECT_EQ(firstNode(scene)->Payload, 1);
	document->drop();
}

TEST_F(Document, AWrittenDocumentLoadsBack)
{
	CVindelDocument* written = new CVindelDocument(Device, nullptr);
	SVindelPublishingSettings settings;
	settings.ProjectTitle = "Round trip";
	written->setSettings(settings);
	written->setProjectScript("print('hi');");
	scene::ISceneManager* manager = Smgr->createNewSceneManager(false);
	CVindel3DScene* scene = new CVindel3DScene(manager, Device->getTimer());
	// The scene holds its own reference to the manager, so the one from createNewSceneManager is
	// given up here. The manager stays usable through getSceneManager.
	manager->drop();
	scene->setName("Level");
	scene->setDefaultCamera(core::vector3df(0.f, 5.f, -10.f), core::vector3df(0.f, 0.f, 0.f));
	scene->getSceneContext()->setGravity(4.f);
	CTestNode* node = new CTestNode(scene->getSceneManager()->getRootSceneNode(), scene->getSceneManager(), 3,
	                                EVNT_BILLBOARD, 0, core::vector3df(1.f, 1.f, 1.f));
	node->Payload = 31;
	// The root node took a reference when the node was created with it as parent, so the node
	// lives on in the scene.
	node->drop();
	written->addScene(scene, -1);
	scene->drop();
	manager = Smgr->createNewSceneManager(false);
	CVindelPanoramaScene* panorama = new CVindelPanoramaScene(manager, Device->getTimer());
	manager->drop();
	panorama->setName("Pano");
	written->addScene(panorama, -1);
	panorama->drop();
	written->setStartSceneIndex(1);
	CVindelSerializer writer;
	written->writeRecord(&writer);
	// The source document is gone before loading starts, so the values below can only come from
	// the bytes in the writer.
	written->drop();

	s32 result = -1;
	CVindelDocument* document = loadDocument(writer, &result);
	EXPECT_EQ(result, 0);
	EXPECT_STREQ(document->getSettings().ProjectTitle.c_str(), "Round trip");
	EXPECT_STREQ(document->getProjectScript().c_str(), "print('hi');");
	ASSERT_EQ(document->getSceneCount(), 2);
	// Index 1 was set as the start scene, which is the panorama added second.
	EXPECT_STREQ(document->getStartScene()->getName().c_str(), "Pano");
	CVindel3DScene* level = static_cast<CVindel3DScene*>(document->getScene(0));
	EXPECT_STREQ(level->getName().c_str(), "Level");
	EXPECT_EQ(level->getDefaultCameraPosition(), core::vector3df(0.f, 5.f, -10.f));
	EXPECT_EQ(level->getSceneContext()->getGravity(), 4.f);
	ASSERT_NE(firstNode(level), nullptr);
	EXPECT_EQ(firstNode(level)->Payload, 31);
	EXPECT_EQ(firstNode(level)->getPosition(), core::vector3df(1.f, 1.f, 1.f));
	document->drop();
}

TEST_F(Document, ReloadKeepsNameOptionsAndCameraButReadsGravityFogAndNodes)
{
	CVindelSerializer original;
	beginDocument(original);
	write3DScene(original, "Level", 1, 2.f, false, 4, core::vector3df(1.f, 1.f, 1.f), 0xFF111111);
	original.endChunk();
	CVindelSerializer changed;
	beginDocument(changed);
	// Every value differs from the original record, so each check below tells which of the two
	// records its value came from.
	write3DScene(changed, "Renamed", 2, 6.f, true, 99, core::vector3df(7.f, 7.f, 7.f), 0xFF999999);
	changed.endChunk();

	CVindelDocument* document = loadDocument(original);
	CVindel3DScene* scene = static_cast<CVindel3DScene*>(document->getScene(0));
	scene::ISceneManager* before = scene->getSceneManager();
	// Without this reference the reload could free the old manager. Its address might then be used
	// again, and the comparison with the new manager would mean nothing.
	before->grab();
	io::IReadFile* file = createFile(changed);
	EXPECT_EQ(document->reloadScene(file, scene), 0);
	file->drop();

	EXPECT_NE(scene->getSceneManager(), before);
	EXPECT_STREQ(scene->getName().c_str(), "Level");
	// Name, options, default camera and background stay with the scene in memory: 4 and not 99,
	// 0xFF111111 and not 0xFF999999. Gravity, fog and nodes come from the new record.
	EXPECT_EQ(scene->getOptions().Values[0], 4);
	EXPECT_EQ(scene->getDefaultCameraPosition(), core::vector3df(1.f, 1.f, 1.f));
	CVindelSceneContext* context = scene->getSceneContext();
	EXPECT_EQ(context->getBackgroundColor().color, 0xFF111111u);
	EXPECT_EQ(context->getGravity(), 6.f);
	EXPECT_TRUE(context->getFogEnabled());
	EXPECT_EQ(context->getFogColor().color, 0xFF0000FFu);
	ASSERT_NE(firstNode(scene), nullptr);
	EXPECT_EQ(firstNode(scene)->Payload, 2);
	// The old manager keeps its own nodes until its last holder lets go.
	EXPECT_EQ(before->getRootSceneNode()->getChildren().size(), 1u);
	before->drop();
	document->drop();
}

TEST_F(Document, ReloadFindsTheChunkASceneCameFrom)
{
	CVindelSerializer writer;
	beginDocument(writer);
	write3DScene(writer, "A", 1, 1.f, false, 4, core::vector3df());
	// This chunk makes scene indices and chunk positions differ: B is scene 1 of the document but
	// the third scene chunk. Reloading B by counting chunks up to 1 would hit the unknown kind.
	writeEmptyScene(writer, 7, "unknown kind");
	write3DScene(writer, "B", 2, 1.f, false, 4, core::vector3df());
	writer.endChunk();
	CVindelDocument* document = loadDocument(writer);
	ASSERT_EQ(document->getSceneCount(), 2);
	CVindelScene* b = document->getScene(1);
	io::IReadFile* file = createFile(writer);
	EXPECT_EQ(document->reloadScene(file, b), 0);
	file->drop();
	ASSERT_NE(firstNode(b), nullptr);
	// A carries payload 1 and B payload 2, so a 2 shows that B's own chunk was read.
	EXPECT_EQ(firstNode(b)->Payload, 2);
	document->drop();
}

TEST_F(Document, FailedReloadsLeaveTheSceneAsItWas)
{
	CVindelSerializer writer;
	beginDocument(writer);
	write3DScene(writer, "A", 1, 1.f, false, 4, core::vector3df());
	writeEmptyScene(writer, 1, "P");
	writer.endChunk();
	CVindelSerializer newer;
	// A header alone is enough here, since the version is refused before any chunk is needed.
	newer.writeHeader("0531");
	CVindelSerializer garbage;
	garbage.writeHeader("0530", "nope");

	CVindelDocument* document = loadDocument(writer);
	CVindelScene* scene = document->getScene(0);
	CVindelScene* panorama = document->getScene(1);
	scene::ISceneManager* manager = scene->getSceneManager();
	scene::ISceneManager* panoramaManager = panorama->getSceneManager();
	io::IReadFile* file = createFile(writer);
	io::IReadFile* newerFile = createFile(newer);
	io::IReadFile* garbageFile = createFile(garbage);
	EXPECT_EQ(document->reloadScene(nullptr, scene), CVindelDocument::LOAD_NO_FILE);
	EXPECT_EQ(document->reloadScene(file, nullptr), CVindelDocument::LOAD_CANNOT_RELOAD);
	// Only 3D scenes can be reloaded, so the panorama is refused although it belongs to the
	// document and the file holds its record.
	EXPECT_EQ(document->reloadScene(file, panorama), CVindelDocument::LOAD_CANNOT_RELOAD);
	EXPECT_EQ(document->reloadScene(newerFile, scene), CVindelDocument::LOAD_VERSION_TOO_NEW);
	EXPECT_EQ(document->reloadScene(garbageFile, scene), CVindelDocument::LOAD_NOT_A_DOCUMENT);
	scene::ISceneManager* otherManager = Smgr->createNewSceneManager(false);
	// A 3D scene that was never added to this document has no chunk of its own to be found by. The
	// test keeps its manager reference until the comparison below is done.
	CVindel3DScene* stranger = new CVindel3DScene(otherManager, Device->getTimer());
	EXPECT_EQ(document->reloadScene(file, stranger), CVindelDocument::LOAD_CANNOT_RELOAD);
	EXPECT_EQ(stranger->getSceneManager(), otherManager);
	stranger->drop();
	otherManager->drop();
	file->drop();
	newerFile->drop();
	garbageFile->drop();

	// A failed reload must not have put a new manager in place, and the nodes must still be there.
	EXPECT_EQ(scene->getSceneManager(), manager);
	EXPECT_EQ(panorama->getSceneManager(), panoramaManager);
	ASSERT_NE(firstNode(scene), nullptr);
	document->drop();
}

TEST_F(Document, AddSceneIndices)
{
	struct SCase
	{
		s32 Index;
		s32 Position;
	};
	// The third scene goes into a list of two. Indices 0 to 2 are taken as given, -1 appends, and
	// others such as 5 or -7 put it at the front.
	const SCase cases[] = {{0, 0}, {5, 0}, {-7, 0}, {1, 1}, {2, 2}, {-1, 2}};
	for (const SCase& c : cases)
	{
		CVindelDocument* document = new CVindelDocument(Device, nullptr);
		CVindelScene* scenes[3];
		for (u32 i = 0; i < 3; ++i)
		{
			scene::ISceneManager* manager = Smgr->createNewSceneManager(false);
			scenes[i] = new CVindel3DScene(manager, Device->getTimer());
			manager->drop();
		}
		document->addScene(scenes[0], -1);
		document->addScene(scenes[1], -1);
		document->addScene(scenes[2], c.Index);
		// Adding null is ignored, so the count below is 3 and not 4.
		document->addScene(nullptr, 0);
		ASSERT_EQ(document->getSceneCount(), 3);
		EXPECT_EQ(document->getScene(c.Position), scenes[2]) << c.Index;
		// One reference belongs to the test and one to the document, which is why the test can
		// drop its own below and leave the rest to the document.
		EXPECT_EQ(scenes[2]->getReferenceCount(), 2);
		for (CVindelScene* scene : scenes)
			scene->drop();
		document->drop();
	}
}

TEST_F(Document, OnlyTheChunkDirectlyBehindTheDocumentHoldsEmbeddedFiles)
{
	for (bool directlyBehind : {true, false})
	{
		CVindelSerializer writer;
		beginDocument(writer);
		writer.endChunk();
		if (!directlyBehind)
		{
			// Even an empty chunk in between is enough: the embedded files behind it are not
			// looked for, and loading still succeeds.
			writer.beginChunk(999);
			writer.endChunk();
		}
		writer.beginChunk(EVCT_EMBEDDED_FILES);
		CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, "s", "x", 1);
		writer.endChunk();
		CVindelDocument* document = new CVindelDocument(Device, nullptr);
		CVindelWarningAndErrorReceiver* receiver = new CVindelWarningAndErrorReceiver();
		document->setWarningReceiver(receiver);
		io::IReadFile* file = createFile(writer);
		EXPECT_EQ(document->load(file, nullptr), 0);
		file->drop();
		// The embedded script leads to one warning when its entry is read, so the count tells
		// whether the chunk was reached.
		EXPECT_EQ(receiver->getCount(), directlyBehind ? 1 : 0);
		document->drop();
		receiver->drop();
	}
}

TEST_F(Document, EmbeddedTexturesAreThereBeforeTheScenesReferToThem)
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	CTemporaryDirectory directory;
	video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(2, 2));
	ASSERT_TRUE(driver->writeImageToFile(image, directory.file("sky.bmp").c_str()));
	image->drop();
	// The embedded entry needs the bytes of a real image file, so a small bitmap is written to
	// disk and read back.
	const std::string bmp = CTemporaryDirectory::readFile(directory.file("sky.bmp"));

	CVindelSerializer writer;
	beginDocument(writer);
	beginScene(writer, CVindelScene::KIND_PANORAMA, "pano");
	writer.beginChunk(EVCT_PANORAMA_TEXTURE);
	writer.writeString("#sky.bmp");
	// These calls close the texture, scene and document chunks, so the embedded files that follow
	// lie directly behind the document.
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.beginChunk(EVCT_EMBEDDED_FILES);
	CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_TEXTURE, "#sky.bmp", bmp.data(),
	                                 u32(bmp.size()));
	writer.endChunk();

	CVindelDocument* document = loadDocument(writer);
	ASSERT_EQ(document->getSceneCount(), 1);
	video::ITexture* texture =
	    static_cast<CVindelPanoramaScene*>(document->getScene(0))->getPanoramaTexture();
	ASSERT_NE(texture, nullptr);
	// The scene must hold the very texture the driver knows under the embedded name, although the
	// stream names it before its data appears.
	EXPECT_EQ(texture, driver->findTexture("#sky.bmp"));
	document->drop();
}

TEST_F(Document, ASceneWithoutItsBaseRecordStillReadsItsChildren)
{
	CVindelSerializer writer;
	beginDocument(writer);
	writer.beginChunk(EVCT_SCENE);
	// Only the kind is written, with neither name nor background, and the node tree follows at
	// once.
	writer.writeU32(CVindelScene::KIND_3D);
	beginNodeTree(writer);
	SNodeRecord node;
	node.Type = EVNT_BILLBOARD;
	beginNodeRecord(writer, node);
	writeTestNodeData(writer, 5);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.beginChunk(EVCT_SCENE_GRAVITY);
	writer.writeF32(2.f);
	writer.endChunk();
	writer.endChunk();
	writeEmptyScene(writer, 0, "next");
	writer.endChunk();

	CVindelDocument* document = loadDocument(writer);
	ASSERT_EQ(document->getSceneCount(), 2);
	CVindelScene* scene = document->getScene(0);
	EXPECT_STREQ(scene->getName().c_str(), "");
	// With no stored background the context keeps its default colour, while the gravity after the
	// node tree is still read.
	EXPECT_EQ(scene->getSceneContext()->getBackgroundColor().color, 0x80414141u);
	EXPECT_EQ(scene->getSceneContext()->getGravity(), 2.f);
	ASSERT_NE(firstNode(scene), nullptr);
	EXPECT_EQ(firstNode(scene)->Payload, 5);
	// The next scene is read correctly only if the reader left the incomplete one exactly at its
	// end.
	EXPECT_STREQ(document->getScene(1)->getName().c_str(), "next");
	document->drop();
}
