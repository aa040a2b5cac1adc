// Published programs driven by real X input: clicks and keys sent with xdotool run the document's
// triggers, seen in the window's pictures; timers and store actions write the per-user store,
// read back from its SQLite file and by a second run.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <sqlite3.h>
#include <X11/Xlib.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "actions/OrvVariableComparison.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "behaviours/CVindelAnimatorTimer.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 BACKGROUND = 0x202060;
const u32 WHITE = 0xFFFFFF;
const u32 RED = 0xFF0000;
const s32 CAMERA_ID = 10;
const s32 A_ID = 20;
const s32 B_ID = 21;
const char* const STORE_KEY = "Software\\Halcyra\\OrvaneApp";

// 640 by 480 through a camera 50 in front of the origin: 6.6 pixels a unit around the middle
// (320, 240). A sits above and left of the middle, B below and right, so that a click read with
// a flipped axis or in the wrong window's coordinates misses A.
const core::vector3df A_POSITION(-30.f, 10.f, 0.f);
const core::vector3df B_POSITION(30.f, -10.f, 0.f);
const SPixel A_PIXEL = {122, 174};
const SPixel B_PIXEL = {518, 306};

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

IOrvAction* visibility(s32 nodeId, s32 mode)
{
	COrvActionMakeSceneNodeInvisible* action = new COrvActionMakeSceneNodeInvisible();
	action->Target.SceneNodeId = nodeId;
	action->VisibilityMode = mode;
	return action;
}

IOrvAction* changeVariable(const c8* name, s32 operation, const c8* value, s32 valueType = EOVVT_VALUE)
{
	COrvActionSetOrChangeAVariable* action = new COrvActionSetOrChangeAVariable();
	action->VariableName = name;
	action->Operation = operation;
	action->ValueType = valueType;
	action->Value = value;
	return action;
}

IOrvAction* storeOrLoad(const c8* name, bool load)
{
	COrvActionStoreLoadVariable* action = new COrvActionStoreLoadVariable();
	action->VariableName = name;
	action->Load = load;
	return action;
}

//! Adds the trigger to node with the list, which it grabs, and lets go of both.
template <class TRIGGER> void attach(scene::ISceneNode* node, TRIGGER* trigger, IOrvActionHandler* list)
{
	trigger->setAction(list);
	list->drop();
	node->addAnimator(trigger);
	trigger->drop();
}

//! An unlit cube of edge 10 in one colour.
CVindelMeshSceneNode* addCube(scene::ISceneManager* smgr, s32 id, const core::vector3df& position, u32 colour)
{
	return vindeltest::addUnlitCube(smgr, id, position, core::vector3df(10.f, 10.f, 10.f), colour);
}

//! A document of one scene whose nodes build makes: white A and red B always, the rest as the
//! test needs.
std::vector<u8> writeDocument(
    const std::function<void(scene::ISceneManager*, scene::ISceneNode* camera, scene::ISceneNode* a)>& build)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	CVindelCameraSceneNode* camera = vindeltest::addActiveCamera(smgr, CAMERA_ID);
	CVindelMeshSceneNode* a = addCube(smgr, A_ID, A_POSITION, WHITE);
	addCube(smgr, B_ID, B_POSITION, RED);
	build(smgr, camera, a);
	vindeltest::beginScene(writer, 0, "Main", 0xFF000000 | BACKGROUND);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
	return vindeltest::finishDocument(writer);
}

bool sceneAsAuthored(const CWindowPicture& picture)
{
	return picture.near(A_PIXEL, WHITE) && picture.near(B_PIXEL, RED);
}

bool bHidden(const CWindowPicture& picture)
{
	return picture.near(A_PIXEL, WHITE) && picture.near(B_PIXEL, BACKGROUND);
}
} // namespace

TEST(InteractivityEndToEnd, ARealClickHidesANodeAndARealKeyShowsItAgain)
{
	CTemporaryDirectory directory;
	const std::string program = publishProgram(
	    directory, "clicks",
	    writeDocument(
	        [](scene::ISceneManager* smgr, scene::ISceneNode* camera, scene::ISceneNode* a)
	        {
		        attach(a, new CVindelAnimatorOnClick(smgr),
		               createList(
		                   {visibility(B_ID, COrvActionMakeSceneNodeInvisible::VISIBILITY_MAKE_INVISIBLE)}));
		        CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(smgr);
		        key->setKey(KEY_SPACE);
		        key->setKeyEvent(CVindelAnimatorOnKeyPress::EKE_PRESSED_DOWN);
		        attach(camera, key,
		               createList(
		                   {visibility(B_ID, COrvActionMakeSceneNodeInvisible::VISIBILITY_MAKE_VISIBLE)}));
	        }));
	ASSERT_FALSE(program.empty());
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name());
	ASSERT_TRUE(window.connected());
	ASSERT_TRUE(window.waitForPicture(sceneAsAuthored, 20000))
	    << window.describe({A_PIXEL, B_PIXEL}) << process.log();

	// Off the screen's corner, the window's own coordinates differ from the screen's.
	ASSERT_TRUE(window.moveTo(90, 70));
	ASSERT_EQ(runXdotool(server.name(), {"mousemove", "--sync", "--window", std::to_string(window.id()),
	                                     std::to_string(A_PIXEL.X), std::to_string(A_PIXEL.Y), "click", "1"}),
	          0);
	EXPECT_TRUE(window.waitForPicture(bHidden, 10000))
	    << window.describe({A_PIXEL, B_PIXEL}) << process.log();

	ASSERT_EQ(runXdotool(server.name(), {"key", "space"}), 0);
	EXPECT_TRUE(window.waitForPicture(sceneAsAuthored, 10000))
	    << window.describe({A_PIXEL, B_PIXEL}) << process.log();

	window.close();
	EXPECT_EQ(process.wait(10000), 0) << process.log();
}

TEST(InteractivityEndToEnd, ATimerOfOneSecondStoresItsCountAboutOnceASecond)
{
	CTemporaryDirectory directory;
	const std::string program = publishProgram(
	    directory, "timer",
	    writeDocument(
	        [](scene::ISceneManager* smgr, scene::ISceneNode*, scene::ISceneNode* a)
	        {
		        CVindelAnimatorTimer* timer = new CVindelAnimatorTimer(smgr);
		        timer->setInterval(1000);
		        attach(
		            a, timer,
		            createList({changeVariable("ticks", COrvActionSetOrChangeAVariable::OPERATION_ADD, "1"),
		                        storeOrLoad("ticks", false)}));
	        }));
	ASSERT_FALSE(program.empty());
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	const std::string dataHome = directory.path("data");
	CPlayerProcess process(program, server.name(), dataHome, directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name());
	ASSERT_TRUE(window.connected());
	ASSERT_TRUE(window.waitForPicture(sceneAsAuthored, 20000))
	    << window.describe({A_PIXEL, B_PIXEL}) << process.log();
	// The measured span itself: frames are drawn, and the timer runs, from the first picture on.
	usleep(3500 * 1000);
	window.close();
	ASSERT_EQ(process.wait(10000), 0) << process.log();

	SStoredValue ticks;
	ASSERT_TRUE(readStoredValue(dataHome + "/orvane/store.sqlite", STORE_KEY, "ticks", &ticks))
	    << process.log();
	EXPECT_EQ(ticks.Kind, 1) << "variables are stored as strings";
	const int count = std::stoi(ticks.Text);
	EXPECT_GE(count, 2) << ticks.Text;
	EXPECT_LE(count, 4) << ticks.Text;
}

TEST(InteractivityEndToEnd, AVariableSavedByOneRunIsLoadedByTheNext)
{
	CTemporaryDirectory directory;
	// The first run saves 41 and, before it, a variable no action ever set.
	const std::string saver = publishProgram(
	    directory, "saver",
	    writeDocument(
	        [](scene::ISceneManager* smgr, scene::ISceneNode* camera, scene::ISceneNode*)
	        {
		        attach(camera, new CVindelAnimatorOnFirstFrame(smgr),
		               createList(
		                   {storeOrLoad("untouched", false),
		                    changeVariable("HighScore", COrvActionSetOrChangeAVariable::OPERATION_SET, "41"),
		                    storeOrLoad("HighScore", false)}));
	        }));
	// The second loads it under another spelling and saves one more than it under a new name:
	// 42 only if the load found the first run's value, 1 if it found none.
	const std::string loader = publishProgram(
	    directory, "loader",
	    writeDocument(
	        [](scene::ISceneManager* smgr, scene::ISceneNode* camera, scene::ISceneNode*)
	        {
		        attach(camera, new CVindelAnimatorOnFirstFrame(smgr),
		               createList({storeOrLoad("HIGHSCORE", true),
		                           changeVariable("next", COrvActionSetOrChangeAVariable::OPERATION_SET,
		                                          "HIGHSCORE", EOVVT_VARIABLE),
		                           changeVariable("next", COrvActionSetOrChangeAVariable::OPERATION_ADD, "1"),
		                           storeOrLoad("next", false)}));
	        }));
	ASSERT_FALSE(saver.empty());
	ASSERT_FALSE(loader.empty());
	const std::string dataHome = directory.path("data");
	const std::string store = dataHome + "/orvane/store.sqlite";

	struct SStep
	{
		const std::string& Program;
		const char* Awaited;
		const char* Expected;
	};
	const SStep steps[] = {{saver, "HighScore", "41"}, {loader, "next", "42"}};
	for (const SStep& step : steps)
	{
		SCOPED_TRACE(step.Program);
		CPrivateDisplay server;
		ASSERT_TRUE(server.started()) << "Xvfb did not start";
		CPlayerProcess process(step.Program, server.name(), dataHome, directory.path("log"));
		ASSERT_TRUE(process.started());
		CPlayerWindow window(server.name());
		ASSERT_TRUE(window.connected());
		ASSERT_TRUE(window.waitForPicture(sceneAsAuthored, 20000))
		    << window.describe({A_PIXEL, B_PIXEL}) << process.log();
		SStoredValue value;
		EXPECT_TRUE(waitForStoredValue(store, STORE_KEY, step.Awaited, &value, 10000)) << process.log();
		EXPECT_EQ(value.Text, step.Expected);
		window.close();
		ASSERT_EQ(process.wait(10000), 0) << process.log();
	}
	SStoredValue value;
	EXPECT_FALSE(readStoredValue(store, STORE_KEY, "untouched", &value)) << "saved: " << value.Text;
	ASSERT_TRUE(readStoredValue(store, STORE_KEY, "HighScore", &value));
	EXPECT_EQ(value.Text, "41") << "loading leaves the stored value";
}
