// Content that lets go of the scene running it: every way an author's content can switch scenes,
// reload the scene on screen or end the program, run in a real player on a private X server. Real
// X input fires the triggers that listen for input; the player's own frames fire the rest.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "actions/COrvActionChangeSceneNodePosition.h"
#include "actions/COrvActionExecuteJavaScript.h"
#include "actions/COrvActionHandler.h"
#include "actions/COrvActionReloadScene.h"
#include "actions/COrvActionSetActiveCamera.h"
#include "actions/COrvActionSwitchToScene.h"
#include "behaviours/CVindelAnimatorExtensionScript.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnCollide.h"
#include "behaviours/CVindelAnimatorOnFirstFrame.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "behaviours/CVindelAnimatorOnMouseMove.h"
#include "behaviours/CVindelAnimatorTimer.h"
#include "document/CVindelDocument.h"
#include "document/CVindelNodeRecordWriter.h"
#include "document/CVindelScene.h"
#include "engine/CVindelSceneContext.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "player/BackBufferCapture.h"
#include "player/CPlayer.h"
#include "scripting/ScriptEngineFactories.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"
// Before the X headers, whose Bool macro would rename one of its fields.
#include "tests/ScriptTestSupport.h"
#include "tests/InteractivityTestSupport.h"

#include <X11/Xlib.h>

using namespace irr;

namespace
{
const u32 BACKGROUND = 0x202060;
const u32 WHITE = 0xFFFFFF;
const u32 RED = 0xFF0000;
const s32 CAMERA_ID = 10;
const s32 SECOND_CAMERA_ID = 11;
const s32 A_ID = 20;
const s32 VISITOR_ID = 21;
const s32 OTHER_ID = 30;
const s32 SPARE_CAMERA_ID = 12;

// 640 by 480 through a camera 50 in front of the origin (as in the other pictures of published
// programs): the first scene's white A above and left of the middle, the second scene's red node
// below and right of it.
const core::vector3df A_POSITION(-30.f, 10.f, 0.f);
const core::vector3df OTHER_POSITION(30.f, -10.f, 0.f);
const core::vector3df AWAY(0.f, 1000.f, 0.f);
const core::vector3df VISITOR_START(0.f, -1000.f, 0.f);
const SPixel A_PIXEL = {122, 174};
const SPixel OTHER_PIXEL = {518, 306};
const SPixel CORNER_PIXEL = {5, 5};

//! What the content does once its trigger fires.
enum EEffect
{
	//! Shows the second scene.
	EE_SWITCH,
	//! Moves A away, then reloads the scene on screen: a fresh A is back where it was loaded.
	EE_RELOAD,
	//! The reload, then the script function that ends the program, in the same walk.
	EE_RELOAD_AND_QUIT
};

//! How the test makes the trigger fire.
enum EInput
{
	EI_FRAMES,
	EI_KEY,
	EI_CLICK,
	EI_POINTER_ONTO_A
};

//! Where the content sits.
enum EEntry
{
	EN_FIRST_FRAME_TRIGGER,
	EN_TIMER_TRIGGER,
	EN_COLLISION_TRIGGER,
	EN_EXTENSION_SCRIPT_ANIMATION,
	EN_SCRIPT_FRAME_EVENT,
	EN_HTTP_REPLY,
	EN_KEY_TRIGGER,
	EN_MOUSE_BUTTON_TRIGGER,
	EN_CLICK_TRIGGER,
	EN_MOUSE_MOVE_TRIGGER,
	EN_SCRIPT_KEY_DOWN_HANDLER,
	EN_SCRIPT_KEY_UP_HANDLER,
	EN_SCRIPT_MOUSE_DOWN_HANDLER,
	EN_SCRIPT_MOUSE_UP_HANDLER,
	EN_EXTENSION_SCRIPT_KEY_ON_A_NODE,
	EN_EXTENSION_SCRIPT_KEY_ON_THE_CAMERA
};

struct SEntryPoint
{
	EEntry Entry;
	const c8* Name;
	EInput Input;
	//! The content runs before the frame is drawn, so the frame shows its outcome at once.
	bool BeforeTheDrawing;
};

const SEntryPoint ENTRY_POINTS[] = {
    {EN_FIRST_FRAME_TRIGGER, "FirstFrameTrigger", EI_FRAMES, false},
    {EN_TIMER_TRIGGER, "TimerTrigger", EI_FRAMES, false},
    {EN_COLLISION_TRIGGER, "CollisionTrigger", EI_FRAMES, false},
    {EN_EXTENSION_SCRIPT_ANIMATION, "ExtensionScriptAnimation", EI_FRAMES, false},
    {EN_SCRIPT_FRAME_EVENT, "ScriptFrameEvent", EI_FRAMES, false},
    {EN_HTTP_REPLY, "HttpReply", EI_FRAMES, true},
    {EN_KEY_TRIGGER, "KeyTrigger", EI_KEY, true},
    {EN_MOUSE_BUTTON_TRIGGER, "MouseButtonTrigger", EI_CLICK, true},
    {EN_CLICK_TRIGGER, "ClickTrigger", EI_CLICK, true},
    {EN_MOUSE_MOVE_TRIGGER, "MouseMoveTrigger", EI_POINTER_ONTO_A, false},
    {EN_SCRIPT_KEY_DOWN_HANDLER, "ScriptKeyDownHandler", EI_KEY, true},
    {EN_SCRIPT_KEY_UP_HANDLER, "ScriptKeyUpHandler", EI_KEY, true},
    {EN_SCRIPT_MOUSE_DOWN_HANDLER, "ScriptMouseDownHandler", EI_CLICK, true},
    {EN_SCRIPT_MOUSE_UP_HANDLER, "ScriptMouseUpHandler", EI_CLICK, true},
    {EN_EXTENSION_SCRIPT_KEY_ON_A_NODE, "ExtensionScriptKeyOnANode", EI_KEY, true},
    {EN_EXTENSION_SCRIPT_KEY_ON_THE_CAMERA, "ExtensionScriptKeyOnTheCamera", EI_KEY, true}};

void PrintTo(const SEntryPoint& entry, std::ostream* out)
{
	*out << entry.Name;
}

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

IOrvAction* moveA(const core::vector3df& position)
{
	COrvActionChangeSceneNodePosition* action = new COrvActionChangeSceneNodePosition();
	action->Target.SceneNodeId = A_ID;
	action->Vector = position;
	return action;
}

IOrvAction* switchTo(const c8* name)
{
	COrvActionSwitchToScene* action = new COrvActionSwitchToScene();
	action->SceneName = name;
	return action;
}

IOrvAction* reload(const c8* name)
{
	COrvActionReloadScene* action = new COrvActionReloadScene();
	action->SceneName = name;
	return action;
}

IOrvAction* script(const c8* code)
{
	COrvActionExecuteJavaScript* action = new COrvActionExecuteJavaScript();
	action->Code = code;
	return action;
}

IOrvAction* activateCamera(s32 id)
{
	COrvActionSetActiveCamera* action = new COrvActionSetActiveCamera();
	action->SceneNodeId = id;
	return action;
}

IOrvActionHandler* createEffectList(EEffect effect)
{
	switch (effect)
	{
	case EE_SWITCH:
		return createList({switchTo("Second")});
	case EE_RELOAD:
		return createList({moveA(AWAY), reload("First")});
	case EE_RELOAD_AND_QUIT:
		return createList({moveA(AWAY), reload("First"), script("orvEndProgram();")});
	}
	return nullptr;
}

//! The effect as script: the reload runs the list registered under reloadIndex.
std::string createEffectCode(EEffect effect, s32 reloadIndex)
{
	const std::string invoke = "orvInvokeAction(" + std::to_string(reloadIndex) + ");";
	switch (effect)
	{
	case EE_SWITCH:
		return "orvSwitchToScene('Second');";
	case EE_RELOAD:
		return invoke;
	case EE_RELOAD_AND_QUIT:
		return invoke + " orvEndProgram();";
	}
	return "";
}

//! Adds the trigger to node with the list, which it grabs, and lets go of both.
template <class TRIGGER> void attach(scene::ISceneNode* node, TRIGGER* trigger, IOrvActionHandler* list)
{
	trigger->setAction(list);
	list->drop();
	node->addAnimator(trigger);
	trigger->drop();
}

void attachExtensionScript(scene::ISceneManager* smgr, scene::ISceneNode* node)
{
	CVindelAnimatorExtensionScript* behaviour = new CVindelAnimatorExtensionScript(smgr);
	behaviour->setClassName("Releaser");
	node->addAnimator(behaviour);
	behaviour->drop();
}

//! An unlit cube of edge 10 in one colour.
CVindelMeshSceneNode* addCube(scene::ISceneManager* smgr, s32 id, const core::vector3df& position, u32 colour)
{
	return vindeltest::addUnlitCube(smgr, id, position, core::vector3df(10.f, 10.f, 10.f), colour);
}

typedef std::function<void(scene::ISceneManager*, scene::ISceneNode* camera, scene::ISceneNode* a)> FBuild;

//! "First" (the start scene: camera, white A, a visitor far below) with what build adds, and
//! "Second" (its own camera and a red node).
std::vector<u8> writeDocument(const FBuild& build)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	for (int i = 0; i < 2; ++i)
	{
		scene::ISceneManager* smgr = device->getSceneManager()->createNewSceneManager(false);
		if (i == 0)
		{
			CVindelCameraSceneNode* camera = vindeltest::addActiveCamera(smgr, CAMERA_ID);
			CVindelMeshSceneNode* a = addCube(smgr, A_ID, A_POSITION, WHITE);
			addCube(smgr, VISITOR_ID, VISITOR_START, WHITE);
			build(smgr, camera, a);
		}
		else
		{
			vindeltest::addActiveCamera(smgr, SECOND_CAMERA_ID);
			addCube(smgr, OTHER_ID, OTHER_POSITION, RED);
		}
		vindeltest::beginScene(writer, 0, i == 0 ? "First" : "Second", 0xFF000000 | BACKGROUND);
		CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
		writer.endChunk();
		smgr->drop();
	}
	device->drop();
	return vindeltest::finishDocument(writer);
}

//! The colours of the last frame at the pixels the tests look at, read before it is presented.
class CFrameProbe : public IPlayerFrameObserver
{
public:
	void onFrameReady(video::IVideoDriver* driver) override
	{
		video::IImage* image = createBackBufferImage(driver);
		if (!image)
			return;
		A = image->getPixel(u32(A_PIXEL.X), u32(A_PIXEL.Y)).color & 0xFFFFFF;
		Other = image->getPixel(u32(OTHER_PIXEL.X), u32(OTHER_PIXEL.Y)).color & 0xFFFFFF;
		image->drop();
	}
	u32 A = 0;
	u32 Other = 0;
};

bool near(u32 colour, u32 expected)
{
	for (int shift = 0; shift < 24; shift += 8)
	{
		const int difference = int((colour >> shift) & 0xFF) - int((expected >> shift) & 0xFF);
		if (difference > 8 || difference < -8)
			return false;
	}
	return true;
}

//! A player with the real script engine and OpenGL on an X server of the suite's own, where real
//! input reaches only its window.
class SceneReleaseTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		Server = new CPrivateDisplay();
		const c8* display = getenv("DISPLAY");
		PreviousDisplay = display ? display : "";
		if (Server->started())
			setenv("DISPLAY", Server->name().c_str(), 1);
	}
	static void TearDownTestSuite()
	{
		if (PreviousDisplay.empty())
			unsetenv("DISPLAY");
		else
			setenv("DISPLAY", PreviousDisplay.c_str(), 1);
		delete Server;
		Server = nullptr;
	}

	void SetUp() override
	{
		SRecordingPlatform::reset();
		ASSERT_TRUE(Server->started()) << "Xvfb did not start";
	}
	void TearDown() override
	{
		delete Player;
		SRecordingPlatform::reset();
	}

	void start(const std::vector<u8>& document)
	{
		SPlayerSettings settings;
		settings.Magic = SPlayerSettings::MAGIC;
		settings.ArchiveOffset = 64;
		settings.ArchiveSize = u32(document.size());
		ASSERT_TRUE(writeFileBytes(Directory.path("program"),
		                           makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
		SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
		SPlayerPlatform platform = SRecordingPlatform::get();
		platform.createScriptEngine = &createPlayerScriptEngine;
		Player = new CPlayer(SPlayerStartOptions(), platform, Directory.path("program").c_str());
		ASSERT_NE(Player->getDevice(), nullptr);
		ASSERT_NE(Player->getScriptEngine(), nullptr);
		Player->setFrameObserver(&Probe);
		const video::SExposedVideoData data = Player->getDevice()->getVideoDriver()->getExposedVideoData();
		Window = data.OpenGLLinux.X11Window;
		// No window manager gives the focus, without which keys go nowhere.
		Display* connection = static_cast<Display*>(data.OpenGLLinux.X11Display);
		XSetInputFocus(connection, Window, RevertToParent, CurrentTime);
		XSync(connection, False);
	}

	bool runScript(const std::string& code)
	{
		return Player->getScriptEngine()->executeCode(code.c_str(), "test");
	}

	int xdotool(std::vector<std::string> arguments) { return runXdotool(Server->name(), arguments); }
	int pointAt(const SPixel& pixel)
	{
		return xdotool({"mousemove", "--sync", "--window", std::to_string(Window), std::to_string(pixel.X),
		                std::to_string(pixel.Y)});
	}

	//! One pass of the main loop without its pacing: the device's messages, then a frame.
	void pass()
	{
		if (Running)
			Running = Player->getDevice()->run();
		Player->drawFrame();
	}

	//! Passes, a few milliseconds apart, until done() holds, checked after each half of a pass;
	//! true when it did within timeoutMs. FiredInAFrame tells whether it came to hold in a frame.
	bool passUntil(const std::function<bool()>& done, int timeoutMs = 10000)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		while (std::chrono::steady_clock::now() < deadline)
		{
			if (Running)
				Running = Player->getDevice()->run();
			if (done())
			{
				FiredInAFrame = false;
				return true;
			}
			Player->drawFrame();
			if (done())
			{
				FiredInAFrame = true;
				return true;
			}
			usleep(2000);
		}
		return false;
	}

	CVindelScene* scene(s32 i) const { return Player->getDocument()->getScene(i); }
	scene::ISceneManager* current() const { return Player->getCurrentSceneManager(); }
	bool isReloadedFirstOnScreen() const
	{
		return current() == scene(0)->getSceneManager() && CVindelSceneContext::isReloaded(current());
	}
	bool isSecondOnScreen() const { return current() == scene(1)->getSceneManager(); }
	//! Where the node of the scene on screen stands; AWAY * 2 when it has none.
	core::vector3df positionOf(s32 id) const
	{
		scene::ISceneNode* node = current() ? current()->getSceneNodeFromId(id) : nullptr;
		return node ? node->getPosition() : AWAY * 2.f;
	}

	static CPrivateDisplay* Server;
	static std::string PreviousDisplay;
	CTemporaryDirectory Directory;
	CPlayer* Player = nullptr;
	CFrameProbe Probe;
	unsigned long Window = 0;
	bool Running = true;
	bool FiredInAFrame = false;
};

CPrivateDisplay* SceneReleaseTest::Server = nullptr;
std::string SceneReleaseTest::PreviousDisplay;

class SceneReleaseEntryPoints : public SceneReleaseTest,
                                public ::testing::WithParamInterface<std::tuple<SEntryPoint, EEffect>>
{
protected:
	//! The content of the entry point, in the document and in script.
	void startWithContent(const SEntryPoint& entry, EEffect effect, const std::string& url)
	{
		start(writeDocument([&](scene::ISceneManager* smgr, scene::ISceneNode* camera, scene::ISceneNode* a)
		                    { addDocumentContent(entry.Entry, effect, smgr, camera, a); }));
		if (HasFailure())
			return;
		IOrvActionHandler* reloadList = createEffectList(EE_RELOAD);
		const s32 reloadIndex = Player->registerActionHandler(reloadList);
		reloadList->drop();
		const std::string code = scriptContent(entry.Entry, url);
		ASSERT_TRUE(runScript("var fired = false; function once() { if (fired) return; fired = true; " +
		                      createEffectCode(effect, reloadIndex) + " }\n" + code))
		    << code;
	}

	static void addDocumentContent(EEntry entry, EEffect effect, scene::ISceneManager* smgr,
	                               scene::ISceneNode* camera, scene::ISceneNode* a)
	{
		switch (entry)
		{
		case EN_FIRST_FRAME_TRIGGER:
			attach(a, new CVindelAnimatorOnFirstFrame(smgr), createEffectList(effect));
			break;
		case EN_TIMER_TRIGGER:
		{
			CVindelAnimatorTimer* timer = new CVindelAnimatorTimer(smgr);
			// Long enough that the fresh scene's own timer stays quiet while the test looks.
			timer->setInterval(300);
			attach(a, timer, createEffectList(effect));
			break;
		}
		case EN_COLLISION_TRIGGER:
		{
			CVindelAnimatorOnCollide* collide = new CVindelAnimatorOnCollide(smgr);
			collide->setNearToWhat(CVindelAnimatorOnCollide::ENTW_SCENE_NODE);
			collide->setTargetNodeId(VISITOR_ID);
			attach(a, collide, createEffectList(effect));
			break;
		}
		case EN_KEY_TRIGGER:
		case EN_MOUSE_BUTTON_TRIGGER:
		{
			CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(smgr);
			key->setKey(entry == EN_KEY_TRIGGER ? s32(KEY_SPACE)
			                                    : CVindelAnimatorOnKeyPress::LEFT_MOUSE_BUTTON_KEY);
			key->setKeyEvent(CVindelAnimatorOnKeyPress::EKE_PRESSED_DOWN);
			attach(a, key, createEffectList(effect));
			break;
		}
		case EN_CLICK_TRIGGER:
			attach(a, new CVindelAnimatorOnClick(smgr), createEffectList(effect));
			break;
		case EN_MOUSE_MOVE_TRIGGER:
		{
			CVindelAnimatorOnMouseMove* hover = new CVindelAnimatorOnMouseMove(smgr, nullptr);
			IOrvActionHandler* list = createEffectList(effect);
			hover->setEnterAction(list);
			list->drop();
			a->addAnimator(hover);
			hover->drop();
			break;
		}
		case EN_EXTENSION_SCRIPT_ANIMATION:
		case EN_EXTENSION_SCRIPT_KEY_ON_A_NODE:
			attachExtensionScript(smgr, a);
			break;
		case EN_EXTENSION_SCRIPT_KEY_ON_THE_CAMERA:
			attachExtensionScript(smgr, camera);
			break;
		default:
			break;
		}
	}

	static std::string scriptContent(EEntry entry, const std::string& url)
	{
		switch (entry)
		{
		case EN_EXTENSION_SCRIPT_ANIMATION:
			return "function Releaser() {}\nReleaser.prototype.onAnimate = function() { once(); };";
		case EN_EXTENSION_SCRIPT_KEY_ON_A_NODE:
		case EN_EXTENSION_SCRIPT_KEY_ON_THE_CAMERA:
			return "function Releaser() {}\nReleaser.prototype.onAnimate = function() {};\n"
			       "Releaser.prototype.onKeyEvent = function(key, down) { if (down && key == 32) once(); };";
		case EN_SCRIPT_FRAME_EVENT:
			return "orvRegisterOnFrameEvent(function() { once(); });";
		case EN_HTTP_REPLY:
			return "orvDoHTTPRequest('" + url + "', function(data) { if (data == 'go') once(); });";
		case EN_SCRIPT_KEY_DOWN_HANDLER:
			return "function onKey(key) { if (key == 32) once(); }\norvRegisterKeyDownEvent('onKey');";
		case EN_SCRIPT_KEY_UP_HANDLER:
			return "function onKey(key) { if (key == 32) once(); }\norvRegisterKeyUpEvent('onKey');";
		case EN_SCRIPT_MOUSE_DOWN_HANDLER:
			return "function onButton(button) { if (button == 0) once(); "
			       "}\norvRegisterMouseDownEvent('onButton');";
		case EN_SCRIPT_MOUSE_UP_HANDLER:
			return "function onButton(button) { if (button == 0) once(); "
			       "}\norvRegisterMouseUpEvent('onButton');";
		default:
			return "";
		}
	}

	//! Makes the content fire: the frame that teaches the triggers their nodes, then the input.
	void fire(const SEntryPoint& entry)
	{
		if (entry.Input == EI_POINTER_ONTO_A)
			ASSERT_EQ(pointAt(CORNER_PIXEL), 0);
		pass();
		switch (entry.Input)
		{
		case EI_FRAMES:
			if (entry.Entry == EN_COLLISION_TRIGGER)
			{
				scene::ISceneNode* visitor = current()->getSceneNodeFromId(VISITOR_ID);
				ASSERT_NE(visitor, nullptr);
				visitor->setPosition(A_POSITION);
			}
			break;
		case EI_KEY:
			ASSERT_EQ(xdotool({"key", "space"}), 0);
			break;
		case EI_CLICK:
			ASSERT_EQ(pointAt(A_PIXEL), 0);
			ASSERT_EQ(xdotool({"click", "1"}), 0);
			break;
		case EI_POINTER_ONTO_A:
			// The first look at the pointer only notes where it is; the next comes 200 ms later.
			usleep(250000);
			ASSERT_EQ(pointAt(A_PIXEL), 0);
			break;
		}
	}
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<SEntryPoint, EEffect>>& info)
{
	static const c8* const effects[] = {"Switch", "Reload", "ReloadAndQuit"};
	return std::string(std::get<0>(info.param).Name) + "_" + effects[std::get<1>(info.param)];
}
} // namespace

TEST_P(SceneReleaseEntryPoints, TheSceneThatComesIsShownAndTheProgramGoesOnOrEnds)
{
	const SEntryPoint entry = std::get<0>(GetParam());
	const EEffect effect = std::get<1>(GetParam());
	CLocalHttpServer server;
	ASSERT_TRUE(server.started());
	server.serveBody("/go", "go");
	startWithContent(entry, effect, server.url("/go"));
	if (HasFailure())
		return;
	ASSERT_EQ(positionOf(A_ID), A_POSITION);
	fire(entry);
	if (HasFailure())
		return;

	switch (effect)
	{
	case EE_SWITCH:
		ASSERT_TRUE(passUntil([&] { return isSecondOnScreen(); }));
		break;
	case EE_RELOAD:
		ASSERT_TRUE(passUntil([&] { return isReloadedFirstOnScreen(); }));
		break;
	case EE_RELOAD_AND_QUIT:
		ASSERT_TRUE(passUntil([&] { return !Running; }));
		EXPECT_TRUE(isReloadedFirstOnScreen());
		break;
	}
	// Content that runs before the drawing shows its outcome in the same frame; the rest in the
	// next one.
	if (!(entry.BeforeTheDrawing && FiredInAFrame))
		pass();
	if (effect == EE_SWITCH)
	{
		EXPECT_TRUE(near(Probe.Other, RED)) << std::hex << Probe.Other;
		EXPECT_TRUE(near(Probe.A, BACKGROUND)) << std::hex << Probe.A;
	}
	else
	{
		EXPECT_EQ(positionOf(A_ID), A_POSITION) << "the fresh copy stands where it was loaded";
		EXPECT_TRUE(near(Probe.A, WHITE)) << std::hex << Probe.A;
		EXPECT_EQ(Player->getInitializedScenes().size(), 1u);
	}
	// The program goes on with the scene that came, or, asked to end, runs no more.
	pass();
	pass();
	EXPECT_EQ(Running, effect != EE_RELOAD_AND_QUIT);
	EXPECT_EQ(Player->getDevice()->run(), effect != EE_RELOAD_AND_QUIT);
}

INSTANTIATE_TEST_SUITE_P(Table, SceneReleaseEntryPoints,
                         ::testing::Combine(::testing::ValuesIn(ENTRY_POINTS),
                                            ::testing::Values(EE_SWITCH, EE_RELOAD, EE_RELOAD_AND_QUIT)),
                         caseName);

namespace
{
//! A key trigger for Space on A in the first scene that runs the list.
FBuild spaceRuns(std::initializer_list<IOrvAction*> actions)
{
	IOrvActionHandler* list = createList(actions);
	return [list](scene::ISceneManager* smgr, scene::ISceneNode*, scene::ISceneNode* a)
	{
		CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(smgr);
		key->setKey(KEY_SPACE);
		attach(a, key, list);
	};
}

class SceneReleaseSequences : public SceneReleaseTest
{
protected:
	//! Starts with build's content, teaches the triggers their nodes and presses Space for real.
	void startAndPressSpace(const FBuild& build)
	{
		start(writeDocument(build));
		if (HasFailure())
			return;
		pass();
		ASSERT_EQ(xdotool({"key", "space"}), 0);
	}
};
} // namespace

TEST_F(SceneReleaseSequences, SwitchingAwayAndBackInOneEventResumesTheSceneOrShowsItsFreshCopy)
{
	struct SCase
	{
		const c8* Name;
		bool ReloadMeanwhile;
	};
	for (const SCase& sequence : {SCase{"away and back", false}, SCase{"away, reload, back", true}})
	{
		SCOPED_TRACE(sequence.Name);
		startAndPressSpace(
		    sequence.ReloadMeanwhile
		        ? spaceRuns({moveA(AWAY), switchTo("Second"), reload("First"), switchTo("First")})
		        : spaceRuns({moveA(AWAY), switchTo("Second"), switchTo("First")}));
		ASSERT_FALSE(HasFailure());
		ASSERT_TRUE(passUntil([&] { return Player->getInitializedScenes().size() == 2; }));
		pass();
		EXPECT_EQ(current(), scene(0)->getSceneManager());
		EXPECT_EQ(CVindelSceneContext::isReloaded(current()), sequence.ReloadMeanwhile);
		if (sequence.ReloadMeanwhile)
		{
			EXPECT_EQ(positionOf(A_ID), A_POSITION);
			EXPECT_TRUE(near(Probe.A, WHITE)) << std::hex << Probe.A;
		}
		else
		{
			// Left as it was: the move made before leaving stays.
			EXPECT_EQ(positionOf(A_ID), AWAY);
			EXPECT_TRUE(near(Probe.A, BACKGROUND)) << std::hex << Probe.A;
		}
		EXPECT_TRUE(Running);
		delete Player;
		Player = nullptr;
		Running = true;
	}
}

TEST_F(SceneReleaseSequences, ReloadingTwiceInOneFrameOrOneListLeavesOneFreshCopy)
{
	struct SCase
	{
		const c8* Name;
		FBuild Build;
		bool ByKey;
	};
	const SCase cases[] = {
	    {"two first-frame triggers",
	     [](scene::ISceneManager* smgr, scene::ISceneNode* camera, scene::ISceneNode* a)
	     {
		     attach(a, new CVindelAnimatorOnFirstFrame(smgr), createEffectList(EE_RELOAD));
		     attach(camera, new CVindelAnimatorOnFirstFrame(smgr), createEffectList(EE_RELOAD));
	     },
	     false},
	    {"one key list", spaceRuns({moveA(AWAY), reload("First"), moveA(AWAY), reload("First")}), true}};
	for (const SCase& twice : cases)
	{
		SCOPED_TRACE(twice.Name);
		if (twice.ByKey)
			startAndPressSpace(twice.Build);
		else
			start(writeDocument(twice.Build));
		ASSERT_FALSE(HasFailure());
		ASSERT_TRUE(passUntil([&] { return isReloadedFirstOnScreen(); }));
		pass();
		pass();
		EXPECT_EQ(positionOf(A_ID), A_POSITION);
		EXPECT_TRUE(near(Probe.A, WHITE)) << std::hex << Probe.A;
		ASSERT_EQ(Player->getInitializedScenes().size(), 1u);
		EXPECT_EQ(Player->getInitializedScenes()[0].Scene->getSceneManager(), current());
		EXPECT_TRUE(Running);
		delete Player;
		Player = nullptr;
		Running = true;
	}
}

TEST_F(SceneReleaseSequences, ACameraAskedForInACopyThatIsReloadedIsForgotten)
{
	start(writeDocument(
	    [](scene::ISceneManager* smgr, scene::ISceneNode*, scene::ISceneNode*)
	    {
		    CVindelCameraSceneNode* spare =
		        new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, SPARE_CAMERA_ID,
		                                   core::vector3df(0.f, 50.f, 0.f), core::vector3df());
		    spare->drop();
	    }));
	ASSERT_FALSE(HasFailure());
	// The camera change waits for the end of the frame; the reload comes first.
	scene::ISceneNode* spare = current()->getSceneNodeFromId(SPARE_CAMERA_ID);
	ASSERT_NE(spare, nullptr);
	Player->setActiveCamera(static_cast<scene::ICameraSceneNode*>(spare));
	Player->reloadScene("First");
	ASSERT_TRUE(isReloadedFirstOnScreen());
	EXPECT_EQ(Player->getPendingActiveCamera(), nullptr);
	pass();
	ASSERT_NE(current()->getActiveCamera(), nullptr);
	EXPECT_EQ(current()->getActiveCamera()->getID(), CAMERA_ID);
}

TEST(SceneReleaseWithoutDisplay, AKeyTriggerThatReloadsItsOwnSceneLeavesTheFreshCopyOnScreen)
{
	SRecordingPlatform::reset();
	CTemporaryDirectory directory;
	const std::vector<u8> document = writeDocument(spaceRuns({moveA(AWAY), reload("First")}));
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = 64;
	settings.ArchiveSize = u32(document.size());
	ASSERT_TRUE(writeFileBytes(directory.path("program"),
	                           makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
	CPlayer* player =
	    new CPlayer(SPlayerStartOptions(), SRecordingPlatform::get(), directory.path("program").c_str());
	ASSERT_NE(player->getDevice(), nullptr);
	SEvent space = {};
	space.EventType = EET_KEY_INPUT_EVENT;
	space.KeyInput.Key = KEY_SPACE;
	space.KeyInput.PressedDown = true;
	CVindelScene* first = player->getDocument()->getScene(0);
	for (int press = 0; press < 2; ++press)
	{
		player->drawFrame();
		player->OnEvent(space);
		ASSERT_EQ(player->getCurrentSceneManager(), first->getSceneManager());
		EXPECT_TRUE(CVindelSceneContext::isReloaded(first->getSceneManager()));
		scene::ISceneNode* a = first->getSceneManager()->getSceneNodeFromId(A_ID);
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(a->getPosition(), A_POSITION);
		EXPECT_EQ(player->getInitializedScenes().size(), 1u);
	}
	player->drawFrame();
	delete player;
	SRecordingPlatform::reset();
}

TEST(SceneReleaseEndToEnd, AKeyReloadsThePublishedSceneOnScreenAndTheFirstFrameTriggerFollowsItsSetting)
{
	const auto at = [](const SPixel& white)
	{
		return [white](const CWindowPicture& picture)
		{
			const SPixel other = white.X == A_PIXEL.X ? OTHER_PIXEL : A_PIXEL;
			return picture.near(white, WHITE) && picture.near(other, BACKGROUND);
		};
	};
	const auto gone = [](const CWindowPicture& picture)
	{ return picture.near(A_PIXEL, BACKGROUND) && picture.near(OTHER_PIXEL, BACKGROUND); };
	for (const bool alsoOnReload : {false, true})
	{
		SCOPED_TRACE(alsoOnReload ? "also on reload" : "first showing only");
		CTemporaryDirectory directory;
		const std::string program = publishProgram(
		    directory, "reloading",
		    writeDocument(
		        [alsoOnReload](scene::ISceneManager* smgr, scene::ISceneNode* camera, scene::ISceneNode*)
		        {
			        CVindelAnimatorOnFirstFrame* first = new CVindelAnimatorOnFirstFrame(smgr);
			        first->setAlsoOnReload(alsoOnReload);
			        attach(camera, first, createList({moveA(OTHER_POSITION)}));
			        CVindelAnimatorOnKeyPress* away = new CVindelAnimatorOnKeyPress(smgr);
			        away->setKey(KEY_KEY_A);
			        attach(camera, away, createList({moveA(AWAY)}));
			        CVindelAnimatorOnKeyPress* again = new CVindelAnimatorOnKeyPress(smgr);
			        again->setKey(KEY_SPACE);
			        attach(camera, again, createList({reload("First")}));
		        }));
		ASSERT_FALSE(program.empty());
		CPrivateDisplay server;
		ASSERT_TRUE(server.started()) << "Xvfb did not start";
		CPlayerProcess process(program, server.name(), directory.path("data"), directory.path("log"));
		ASSERT_TRUE(process.started());
		CPlayerWindow window(server.name());
		ASSERT_TRUE(window.connected());
		const std::vector<SPixel> pixels = {A_PIXEL, OTHER_PIXEL};
		ASSERT_TRUE(window.waitForPicture(at(OTHER_PIXEL), 20000))
		    << window.describe(pixels) << process.log();

		ASSERT_EQ(runXdotool(server.name(), {"key", "a"}), 0);
		ASSERT_TRUE(window.waitForPicture(gone, 10000)) << window.describe(pixels) << process.log();
		ASSERT_EQ(runXdotool(server.name(), {"key", "space"}), 0);
		// The fresh copy stands as loaded, unless its first frame moves A again.
		EXPECT_TRUE(window.waitForPicture(at(alsoOnReload ? OTHER_PIXEL : A_PIXEL), 10000))
		    << window.describe(pixels) << process.log();
		// Its own triggers work: the program goes on with it.
		ASSERT_EQ(runXdotool(server.name(), {"key", "a"}), 0);
		EXPECT_TRUE(window.waitForPicture(gone, 10000)) << window.describe(pixels) << process.log();

		window.close();
		EXPECT_EQ(process.wait(10000), 0) << process.log();
	}
}
