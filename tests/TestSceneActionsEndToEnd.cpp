// Scene actions in a whole document: a published program whose click clones a cube, flies the
// copy across the view and deletes it, and whose keys switch between two scenes, run by
// orvane-run with screenshots at chosen frames.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <fstream>
#include <functional>
#include <initializer_list>

#include "actions/COrvActionChangeSceneNodePosition.h"
#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionDeleteSceneNode.h"
#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSwitchToScene.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 FIRST_BACKGROUND = 0xFF202060;
const u32 SECOND_BACKGROUND = 0xFF206020;
const s32 CUBE_ID = 20;
const u32 STEP_MS = 16;
const u32 WHITE = 0xFFFFFF;
const u32 GREEN = 0x00FF00;

//! A new list of the actions, which it grabs; the caller drops it.
IOrvActionHandler* createList(std::initializer_list<IOrvAction*> actions)
{
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	for (IOrvAction* action : actions)
	{
		list->addAction(action);
		action->drop();
	}
	return list;
}

IOrvAction* switchTo(const c8* name)
{
	COrvActionSwitchToScene* action = new COrvActionSwitchToScene();
	action->SceneName = name;
	return action;
}

CVindelCameraSceneNode* addActiveCamera(scene::ISceneManager* smgr)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
	    smgr->getRootSceneNode(), smgr, 10, core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	camera->setActive(true);
	camera->drop();
	return camera;
}

//! Switches scenes when key goes down; on node.
void addKeySwitch(scene::ISceneManager* smgr, scene::ISceneNode* node, EKEY_CODE key, const c8* scene)
{
	CVindelAnimatorOnKeyPress* trigger = new CVindelAnimatorOnKeyPress(smgr);
	trigger->setKey(key);
	trigger->setKeyEvent(CVindelAnimatorOnKeyPress::EKE_PRESSED_DOWN);
	IOrvActionHandler* list = createList({switchTo(scene)});
	trigger->setAction(list);
	list->drop();
	node->addAnimator(trigger);
	trigger->drop();
}

//! An unlit cube of edge 10 in one colour.
CVindelMeshSceneNode* addCube(scene::ISceneManager* smgr, s32 id, const core::vector3df& position,
                              video::SColor colour = video::SColor(0xFFFFFFFF))
{
	CVindelMeshSceneNode* cube = new CVindelMeshSceneNode(
	    smgr->getRootSceneNode(), smgr, id, position, core::vector3df(), core::vector3df(10.f, 10.f, 10.f));
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(1.f, 1.f, 1.f));
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
		buffer->getMaterial().Lighting = false;
		video::S3DVertex* vertices = static_cast<video::S3DVertex*>(buffer->getVertices());
		for (u32 v = 0; v < buffer->getVertexCount(); ++v)
			vertices[v].Color = colour;
	}
	cube->setOwnedMesh(mesh);
	mesh->drop();
	cube->drop();
	return cube;
}

//! A scene chunk whose nodes build makes in a scene manager of its own.
void writeScene(CVindelSerializer& writer, const c8* name, u32 background,
                const std::function<void(scene::ISceneManager*)>& build)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	build(smgr);
	vindeltest::beginScene(writer, 0, name, background);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
}

std::vector<u8> finishDocument(CVindelSerializer& writer)
{
	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

//! "First": a white cube left of the view that, clicked, is cloned; the copy flies to the right
//! in 500 ms and is deleted a second after the click. Key N shows "Second", a green cube in the
//! middle, whose key B comes back. Every scene is cleared with the start scene's colour.
std::vector<u8> writeCloneDocument()
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	writeScene(writer, "First", FIRST_BACKGROUND,
	           [](scene::ISceneManager* smgr)
	           {
		           CVindelCameraSceneNode* camera = addActiveCamera(smgr);
		           CVindelMeshSceneNode* cube = addCube(smgr, CUBE_ID, core::vector3df(-30.f, 0.f, 0.f));
		           COrvActionChangeSceneNodePosition* fly = new COrvActionChangeSceneNodePosition();
		           fly->Target.UseCurrentNode = true;
		           fly->Vector = core::vector3df(30.f, 0.f, 0.f);
		           fly->Animated = true;
		           fly->TimeMs = 500;
		           COrvActionDeleteSceneNode* remove = new COrvActionDeleteSceneNode();
		           remove->Target.UseCurrentNode = true;
		           remove->DelayMs = 1000;
		           IOrvActionHandler* withCopy = createList({fly, remove});
		           COrvActionCloneSceneNode* clone = new COrvActionCloneSceneNode();
		           clone->Target.SceneNodeId = CUBE_ID;
		           clone->setCloneActions(withCopy);
		           withCopy->drop();
		           IOrvActionHandler* onClick = createList({clone});
		           CVindelAnimatorOnClick* click = new CVindelAnimatorOnClick(smgr);
		           click->setAction(onClick);
		           onClick->drop();
		           cube->addAnimator(click);
		           click->drop();
		           addKeySwitch(smgr, camera, KEY_KEY_N, "Second");
	           });
	writeScene(writer, "Second", SECOND_BACKGROUND,
	           [](scene::ISceneManager* smgr)
	           {
		           addKeySwitch(smgr, addActiveCamera(smgr), KEY_KEY_B, "First");
		           addCube(smgr, CUBE_ID, core::vector3df(0.f, 0.f, 0.f), video::SColor(0xFF00FF00));
	           });
	return finishDocument(writer);
}

u32 colourAt(video::IImage* image, s32 x, s32 y)
{
	return image->getPixel(u32(x), u32(y)).color & 0xFFFFFF;
}

bool near(u32 actual, u32 expected)
{
	for (u32 shift : {0u, 8u, 16u})
	{
		const s32 a = s32((actual >> shift) & 0xFF);
		const s32 e = s32((expected >> shift) & 0xFF);
		if (a - e > 8 || e - a > 8)
			return false;
	}
	return true;
}
} // namespace

TEST(SceneActionsEndToEnd, APublishedClickClonesFliesAndDeletesACopyAndKeysSwitchScenes)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	CTemporaryDirectory directory;
	const std::vector<u8> player = readFileBytes(ORVANE_BINARY_DIR "/orvane-player");
	ASSERT_FALSE(player.empty());
	const std::vector<u8> document = writeCloneDocument();
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = u32(player.size());
	settings.ArchiveSize = u32(document.size());
	settings.DriverType = video::EDT_OPENGL;
	const std::string program = directory.path("clones");
	ASSERT_TRUE(writeFileBytes(program, makeProgramBytes(player, document, settings)));

	// 640 by 480 through a camera 50 in front of the origin: the cube's left position is at
	// x = 122, the view's middle at 320 and the right position at 518.
	const s32 left = 122;
	const s32 middle = 320;
	const s32 right = 518;
	const s32 row = 240;
	{
		std::ofstream events(directory.path("events"));
		events << "160 mouse move " << left << " " << row << "\n"
		       << "160 mouse ldown " << left << " " << row << "\n"
		       << "176 mouse lup " << left << " " << row << "\n"
		       << std::hex << "448 key " << s32(KEY_KEY_N) << " down\n"
		       << "464 key " << s32(KEY_KEY_N) << " up\n"
		       << "720 key " << s32(KEY_KEY_B) << " down\n"
		       << "736 key " << s32(KEY_KEY_B) << " up\n";
	}
	// Frames are drawn at 16 ms each; the click lands at 176 ms (frame 11), the copy arrives at
	// 676 ms and is due for deletion at 1176 ms.
	const struct
	{
		u32 Frame;
		const char* Name;
	} shots[] = {{10, "before"}, {27, "flying"}, {30, "second"}, {46, "back"}, {80, "deleted"}};
	std::vector<std::string> arguments = {ORVANE_BINARY_DIR "/orvane-run",
	                                      program,
	                                      "--frames",
	                                      "82",
	                                      "--step",
	                                      std::to_string(STEP_MS),
	                                      "--events",
	                                      directory.path("events")};
	for (const auto& shot : shots)
	{
		arguments.push_back("--screenshot");
		arguments.push_back(std::to_string(shot.Frame) + ":" +
		                    directory.path(std::string(shot.Name) + ".png"));
	}
	std::string output;
	ASSERT_EQ(runProgram(arguments, 120000, &output), 0) << output;

	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	auto load = [&](const char* name) {
		return device->getVideoDriver()->createImageFromFile(
		    directory.path(std::string(name) + ".png").c_str());
	};
	struct SExpectation
	{
		const char* Shot;
		u32 Left;
		u32 Middle;
		u32 Right;
	};
	const SExpectation expectations[] = {
	    {"before", WHITE, FIRST_BACKGROUND, FIRST_BACKGROUND},
	    {"flying", WHITE, WHITE, FIRST_BACKGROUND},
	    {"second", FIRST_BACKGROUND, GREEN, FIRST_BACKGROUND},
	    // The scene comes back as it was left, its copy still there and at the end of its way.
	    {"back", WHITE, FIRST_BACKGROUND, WHITE},
	    {"deleted", WHITE, FIRST_BACKGROUND, FIRST_BACKGROUND}};
	for (const SExpectation& e : expectations)
	{
		video::IImage* image = load(e.Shot);
		ASSERT_NE(image, nullptr) << e.Shot << "\n" << output;
		EXPECT_TRUE(near(colourAt(image, left, row), e.Left & 0xFFFFFF))
		    << e.Shot << " left " << std::hex << colourAt(image, left, row);
		EXPECT_TRUE(near(colourAt(image, middle, row), e.Middle & 0xFFFFFF))
		    << e.Shot << " middle " << std::hex << colourAt(image, middle, row);
		EXPECT_TRUE(near(colourAt(image, right, row), e.Right & 0xFFFFFF))
		    << e.Shot << " right " << std::hex << colourAt(image, right, row);
		image->drop();
	}
	device->drop();
}
