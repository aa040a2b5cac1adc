// Videos in a whole document, run by orvane-run with screenshots at chosen frames: a video played
// on a cube from the first frame shows its colours in order, and its end actions run once, also
// when it ends while its scene is hidden; an end action may switch scenes.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <fstream>
#include <functional>
#include <initializer_list>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionMakeSceneNodeInvisible.h"
#include "actions/COrvActionPlayMovie.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "actions/COrvActionSwitchToScene.h"
#include "actions/OrvVariableComparison.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/VideoTestSupport.h"

using namespace irr;
using namespace videotest;

namespace
{
const u32 BACKGROUND = 0x202060;
const u32 WHITE = 0xFFFFFF;
const u32 YELLOW = 0xFFFF00;
const s32 SCREEN_ID = 20;
const s32 MARKER_ID = 21;
const char* const STORE_KEY = "Software\\Halcyra\\OrvaneApp";
// 640 by 480 through a camera 50 in front of the origin: the screen cube in the middle, the
// marker to its right.
const SPixel MIDDLE = {320, 240};
const SPixel MARKER = {518, 240};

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

CVindelCameraSceneNode* addCamera(scene::ISceneManager* smgr)
{
	return vindeltest::addActiveCamera(smgr, 10);
}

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

IOrvAction* countUp(const c8* name)
{
	COrvActionSetOrChangeAVariable* count = new COrvActionSetOrChangeAVariable();
	count->VariableName = name;
	count->Operation = COrvActionSetOrChangeAVariable::OPERATION_ADD;
	count->ValueType = EOVVT_VALUE;
	count->Value = "1";
	return count;
}

IOrvAction* store(const c8* name)
{
	COrvActionStoreLoadVariable* action = new COrvActionStoreLoadVariable();
	action->VariableName = name;
	action->Load = false;
	return action;
}

void addCube(scene::ISceneManager* smgr, s32 id, const core::vector3df& position, u32 colour)
{
	vindeltest::addUnlitCube(smgr, id, position, core::vector3df(20.f, 20.f, 20.f), colour);
}

void writeScene(CVindelSerializer& writer, const c8* name,
                const std::function<void(scene::ISceneManager*)>& build)
{
	vindeltest::writeNodeScene(writer, name, 0xFF000000 | BACKGROUND, build);
}

//! "Main" plays the video on its white cube from the first frame; when it ends, the marker cube is
//! hidden, "ended" counts up and is stored, and "Second" (a yellow cube) is shown; when it cannot
//! start, "failed" counts up and is stored. Key N shows "Second", whose key B comes back.
std::vector<u8> writeVideoDocument(const std::string& video)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	writeScene(writer, "Main",
	           [&](scene::ISceneManager* smgr)
	           {
		           CVindelCameraSceneNode* camera = addCamera(smgr);
		           addCube(smgr, SCREEN_ID, core::vector3df(0.f, 0.f, 0.f), WHITE);
		           addCube(smgr, MARKER_ID, core::vector3df(30.f, 0.f, 0.f), WHITE);
		           addKeySwitch(smgr, camera, KEY_KEY_N, "Second");

		           COrvActionMakeSceneNodeInvisible* hide = new COrvActionMakeSceneNodeInvisible();
		           hide->Target.SceneNodeId = MARKER_ID;
		           hide->VisibilityMode = COrvActionMakeSceneNodeInvisible::VISIBILITY_MAKE_INVISIBLE;
		           IOrvActionHandler* ended =
		               createList({hide, countUp("ended"), store("ended"), switchTo("Second")});
		           IOrvActionHandler* failed = createList({countUp("failed"), store("failed")});
		           COrvActionPlayMovie* play = new COrvActionPlayMovie();
		           play->VideoFileName = video.c_str();
		           play->Target.SceneNodeId = SCREEN_ID;
		           play->setEndActions(ended);
		           play->setErrorActions(failed);
		           ended->drop();
		           failed->drop();
		           CVindelAnimatorOnFirstFrame* first = new CVindelAnimatorOnFirstFrame(smgr);
		           IOrvActionHandler* list = createList({play});
		           first->setAction(list);
		           list->drop();
		           camera->addAnimator(first);
		           first->drop();
	           });
	writeScene(writer, "Second",
	           [](scene::ISceneManager* smgr)
	           {
		           addKeySwitch(smgr, addCamera(smgr), KEY_KEY_B, "Main");
		           addCube(smgr, SCREEN_ID, core::vector3df(0.f, 0.f, 0.f), YELLOW);
	           });
	return vindeltest::finishDocument(writer);
}

struct SShot
{
	u32 Frame;
	u32 Middle;
	u32 Marker;
};

class VideoEndToEnd : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!hasDisplay())
			GTEST_SKIP() << "needs an X display";
		std::string errors;
		ASSERT_TRUE(makeColourSequence(Directory.path("colours.mkv"), &errors)) << errors;
		publish(Directory.path("colours.mkv"));
	}

	void publish(const std::string& video)
	{
		Program = publishProgram(Directory, "video", writeVideoDocument(video));
		ASSERT_FALSE(Program.empty());
	}

	//! Runs 16 ms frames with the events and checks the shots.
	void run(const std::string& events, u32 frames, const std::vector<SShot>& shots)
	{
		std::ofstream(Directory.path("events")) << events;
		std::vector<std::string> arguments = {
		    ORVANE_BINARY_DIR "/orvane-run", Program,    "--frames",
		    std::to_string(frames),          "--events", Directory.path("events")};
		for (const SShot& shot : shots)
		{
			arguments.push_back("--screenshot");
			arguments.push_back(std::to_string(shot.Frame) + ":" +
			                    Directory.path(std::to_string(shot.Frame) + ".png"));
		}
		const std::string data = Directory.path("data");
		const int pid =
		    spawnProgram(arguments, environmentWith({{"XDG_DATA_HOME", data}}), Directory.path("log"));
		EXPECT_EQ(waitForProcess(pid, 120000), 0) << CTemporaryDirectory::readFile(Directory.path("log"));
		IrrlichtDevice* device = createDevice(video::EDT_NULL);
		for (const SShot& shot : shots)
		{
			video::IImage* image = device->getVideoDriver()->createImageFromFile(
			    Directory.path(std::to_string(shot.Frame) + ".png").c_str());
			if (!image)
			{
				ADD_FAILURE() << "no picture of frame " << shot.Frame;
				continue;
			}
			const u32 middle = image->getPixel(MIDDLE.X, MIDDLE.Y).color & 0xFFFFFF;
			const u32 marker = image->getPixel(MARKER.X, MARKER.Y).color & 0xFFFFFF;
			EXPECT_TRUE(nearColour(middle, shot.Middle))
			    << "frame " << shot.Frame << " middle " << std::hex << middle;
			EXPECT_TRUE(nearColour(marker, shot.Marker))
			    << "frame " << shot.Frame << " marker " << std::hex << marker;
			image->drop();
		}
		device->drop();
	}

	//! A value the run stored, or "" when it stored none.
	std::string stored(const char* name) const
	{
		SStoredValue value;
		if (!readStoredValue(Directory.path("data") + "/orvane/store.sqlite", STORE_KEY, name, &value))
			return "";
		return value.Text;
	}

	CTemporaryDirectory Directory;
	std::string Program;
};
} // namespace

TEST_F(VideoEndToEnd, ColoursShowInOrderAndTheEndActionsRunOnceAndMaySwitchTheScene)
{
	// Frames at 16 ms: the video plays from 0 to 1500 ms; its end is seen at frame 94 (1504 ms),
	// whose end actions show "Second"; key B at 1800 ms comes back to the finished video.
	run("1800 key 42 down\n1816 key 42 up\n", 125,
	    {{15, 0xFF0000, WHITE},
	     {47, 0x00FF00, WHITE},
	     {78, 0x0000FF, WHITE},
	     {92, 0x0000FF, WHITE},
	     {100, YELLOW, BACKGROUND},
	     {120, 0x0000FF, BACKGROUND}});
	EXPECT_EQ(stored("ended"), "1");
	EXPECT_EQ(stored("failed"), "");
}

TEST_F(VideoEndToEnd, AVideoThatEndsWhileItsSceneIsHiddenRunsItsEndActionsOnItsReturn)
{
	// Key N at 400 ms hides "Main" while the video plays on; it ends at 1500 ms unseen, and key B
	// at 1800 ms brings "Main" back, whose first frame runs the end actions, which show "Second".
	run("400 key 4e down\n416 key 4e up\n1800 key 42 down\n1816 key 42 up\n", 125,
	    {{15, 0xFF0000, WHITE},
	     {40, YELLOW, BACKGROUND},
	     {100, YELLOW, BACKGROUND},
	     {122, YELLOW, BACKGROUND}});
	EXPECT_EQ(stored("ended"), "1");
}

TEST_F(VideoEndToEnd, AFileThatCannotBePlayedRunsTheErrorActionsAndNothingElse)
{
	for (const char* name : {"missing.mkv", "noise.mkv"})
	{
		std::ofstream(Directory.path("noise.mkv"), std::ios::binary) << std::string(3000, '\x33');
		publish(Directory.path(name));
		run("", 40, {{10, WHITE, WHITE}, {38, WHITE, WHITE}});
		EXPECT_EQ(stored("failed"), "1") << name;
		EXPECT_EQ(stored("ended"), "") << name << ": a video that never started has not ended";
		std::remove((Directory.path("data") + "/orvane/store.sqlite").c_str());
	}
}
