// A published program whose nodes move along a path and round a circle: one follower reaches the
// end of its path and switches to another camera, seen in the window's pictures; another stops and
// runs its actions, which save a value read back from the store's SQLite file; the project
// script samples the circling node in every frame and writes the places to a file.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "behaviours/CVindelAnimatorFlyCircle.h"
#include "behaviours/CVindelAnimatorFollowPath.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelPathSceneNode.h"
#include "scripting/CExtensionScriptCode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 BACKGROUND = 0x202060;
const u32 WHITE = 0xFFFFFF;
const u32 RED = 0xFF0000;
const SPixel MIDDLE = {320, 240};
const s32 CIRCLER_ID = 40;
const core::vector3df CIRCLE_CENTER(0.f, 30.f, 0.f);
const f32 CIRCLE_RADIUS = 5.f;
const u32 SAMPLES = 40;
const char* const STORE_KEY = "Software\\Halcyra\\OrvaneApp";
// Long enough that the first picture, taken after the slow first frames of a software renderer,
// still shows the first camera.
const s32 PATH_TIME_MS = 6000;

//! An unlit cube of edge 10 in one colour.
void addCube(scene::ISceneManager* smgr, const core::vector3df& position, u32 colour)
{
	vindeltest::addUnlitCube(smgr, -1, position, core::vector3df(10.f, 10.f, 10.f), colour);
}

CVindelCameraSceneNode* addCamera(scene::ISceneManager* smgr, s32 id, const c8* name,
                                  const core::vector3df& at)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, id,
	                                                            at + core::vector3df(0.f, 0.f, -50.f), at);
	camera->setName(name);
	camera->drop();
	return camera;
}

//! A node that draws nothing, to carry a behaviour, which it grabs; the caller's reference goes.
void addCarrier(scene::ISceneManager* smgr, s32 id, scene::ISceneNodeAnimator* behaviour)
{
	CVindelDummyTransformationSceneNode* node =
	    new CVindelDummyTransformationSceneNode(smgr->getRootSceneNode(), smgr, id);
	node->addAnimator(behaviour);
	behaviour->drop();
	node->drop();
}

CVindelAnimatorFollowPath* createFollower(scene::ISceneManager* smgr, s32 mode)
{
	CVindelAnimatorFollowPath* follow = new CVindelAnimatorFollowPath(smgr);
	follow->setPathToFollow("Track");
	follow->setTimeNeeded(PATH_TIME_MS);
	follow->setWhenEndReached(mode);
	return follow;
}

//! A list that saves the variable "arrived" as "yes".
IOrvActionHandler* createArrivalList()
{
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "arrived";
	set->Operation = COrvActionSetOrChangeAVariable::OPERATION_SET;
	set->Value = "yes";
	list->addAction(set);
	set->drop();
	COrvActionStoreLoadVariable* store = new COrvActionStoreLoadVariable();
	store->VariableName = "arrived";
	store->Load = false;
	list->addAction(store);
	store->drop();
	return list;
}

std::string projectScript(const std::string& resultPath)
{
	return "var resultPath = " + std::string(CExtensionScriptCode::quote(resultPath.c_str()).c_str()) +
	       ";\n"
	       "var samples = [];\n"
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  if (samples.length >= " +
	       std::to_string(SAMPLES) +
	       ") return;\n"
	       "  var p = orvGetSceneNodeProperty(orvGetSceneNodeFromId(" +
	       std::to_string(CIRCLER_ID) +
	       "), 'Position');\n"
	       "  samples.push(p.x + ' ' + p.y + ' ' + p.z);\n"
	       "  if (samples.length == " +
	       std::to_string(SAMPLES) +
	       ") orvWriteFileContent(resultPath, samples.join('\\n'));\n"
	       "});\n";
}

//! The scene: the first camera sees a white cube, the camera "Overview" a red one far away; a path
//! that two followers take, one switching to "Overview" at its end, one saving "arrived"; and a node
//! circling about the X axis.
std::vector<u8> writeDocument(const std::string& resultPath)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::writeProjectScript(writer, projectScript(resultPath));

	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	addCamera(smgr, 10, "Main", core::vector3df(0.f, 0.f, 0.f))->setActive(true);
	addCube(smgr, core::vector3df(0.f, 0.f, 0.f), WHITE);
	addCamera(smgr, 11, "Overview", core::vector3df(300.f, 0.f, 0.f));
	addCube(smgr, core::vector3df(300.f, 0.f, 0.f), RED);

	CVindelPathSceneNode* path = new CVindelPathSceneNode(smgr->getRootSceneNode(), smgr, 20);
	path->setName("Track");
	path->drop();
	CVindelAnimatorFollowPath* switcher =
	    createFollower(smgr, CVindelAnimatorFollowPath::EEM_SWITCH_TO_CAMERA);
	switcher->setCamera("Overview");
	addCarrier(smgr, 30, switcher);
	CVindelAnimatorFollowPath* stopper =
	    createFollower(smgr, CVindelAnimatorFollowPath::EEM_STOP_AND_DO_ACTION);
	IOrvActionHandler* list = createArrivalList();
	stopper->setAction(list);
	list->drop();
	addCarrier(smgr, 31, stopper);
	addCarrier(smgr, CIRCLER_ID,
	           new CVindelAnimatorFlyCircle(0, CIRCLE_CENTER, CIRCLE_RADIUS, 0.004f,
	                                        core::vector3df(1.f, 0.f, 0.f)));

	vindeltest::beginScene(writer, 0, "Main", 0xFF000000 | BACKGROUND);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
	return vindeltest::finishDocument(writer);
}
} // namespace

TEST(PathMovementsEndToEnd, AFollowerSwitchesCamerasAnotherSavesItsArrivalAndACircleStaysInItsPlane)
{
	CTemporaryDirectory directory;
	const std::string resultPath = directory.path("circle.txt");
	const std::string program = publishProgram(directory, "walker", writeDocument(resultPath));
	ASSERT_FALSE(program.empty());
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	const std::string dataHome = directory.path("data");
	CPlayerProcess process(program, server.name(), dataHome, directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name());
	ASSERT_TRUE(window.connected());

	// The first camera, then, once the path is done, the one the follower switches to.
	ASSERT_TRUE(window.waitForPicture([](const CWindowPicture& p) { return p.near(MIDDLE, WHITE); }, 20000))
	    << window.describe({MIDDLE}) << process.log();
	const std::string store = dataHome + "/orvane/store.sqlite";
	SStoredValue arrived;
	EXPECT_FALSE(readStoredValue(store, STORE_KEY, "arrived", &arrived)) << "saved before the end";
	EXPECT_TRUE(window.waitForPicture([](const CWindowPicture& p) { return p.near(MIDDLE, RED); }, 20000))
	    << window.describe({MIDDLE}) << process.log();
	ASSERT_TRUE(waitForStoredValue(store, STORE_KEY, "arrived", &arrived, 10000)) << process.log();
	EXPECT_EQ(arrived.Text, "yes");

	// Every sampled place lies in the plane across X through the centre, at the radius, and the
	// samples go round a good part of the circle.
	std::string text;
	waitForFileText(
	    resultPath, [](const std::string& written) { return !written.empty(); }, 10000, &text);
	window.close();
	EXPECT_EQ(process.wait(10000), 0) << process.log();
	std::istringstream lines(text);
	std::vector<core::vector3df> places;
	f32 x, y, z;
	while (lines >> x >> y >> z)
		places.push_back(core::vector3df(x, y, z));
	EXPECT_EQ(places.size(), SAMPLES) << text;
	f32 widest = 0.f;
	for (const core::vector3df& place : places)
	{
		EXPECT_NEAR(place.X, CIRCLE_CENTER.X, 0.001f) << text;
		EXPECT_NEAR(place.getDistanceFrom(CIRCLE_CENTER), CIRCLE_RADIUS, 0.001f) << text;
		for (const core::vector3df& other : places)
			widest = std::max(widest, place.getDistanceFrom(other));
	}
	// A sixth of the circle or more: the node moved round it, not in one place.
	EXPECT_GT(widest, CIRCLE_RADIUS) << text;
}
