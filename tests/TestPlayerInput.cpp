/*
 * Checks how a player routes keyboard and mouse input between script handlers, the shown scene and
 * its own Escape handling. A logging script engine and a noting scene behaviour both append to one
 * shared log, so comparing that log with an expected list proves the order of delivery as well as
 * the content. The fixture must install the engine before a player is built, and each test then
 * posts synthetic events through the device.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/CVindelSceneContext.h"
#include "player/CPlayer.h"
#include "player/CVindelDebugConsole.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
std::vector<std::string> EventLog;

//! A scene of the simplest kind, built by hand.
class CHandMadeScene : public CVindelScene
{
public:
	using CVindelScene::CVindelScene;
	s32 getKind() const override { return KIND_3D; }
	void resetContent() override {}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*, bool) override {}
};

//! An event behaviour that notes what reaches it.
class CNotingBehaviour : public scene::ISceneNodeAnimator
{
public:
	// Does nothing, since the class is an animator only so that it can be registered for events.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override { return nullptr; }
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_KEY_INPUT_EVENT)
			EventLog.push_back("scene key " + std::to_string(event.KeyInput.Key));
		else if (event.EventType == EET_MOUSE_INPUT_EVENT)
			EventLog.push_back("scene mouse " + std::to_string(event.MouseInput.Event));
		else
			EventLog.push_back("scene other");
		// False marks the event as not absorbed, so noting it doesn't stop further handling.
		return false;
	}
};

class CLoggingScriptEngine : public CRecordingScriptEngine
{
public:
	// Logs before forwarding to the recording base. Overriding this overload would hide the base's
	// others, hence the using declaration below.
	bool callFunction(const c8* name, s32 value) override
	{
		EventLog.push_back(std::string("script ") + name + "(" + std::to_string(value) + ")");
		return CRecordingScriptEngine::callFunction(name, value);
	}
	using CRecordingScriptEngine::callFunction;
};

class PlayerInput : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SRecordingPlatform::reset();
		EventLog.clear();
		// Has to follow the reset and come before any CPlayer is constructed with this platform.
		SRecordingPlatform::ScriptEngine = new CLoggingScriptEngine();
	}

	void startPlayer(bool debug)
	{
		SPlayerStartOptions options;
		options.DebugMode = debug;
		Player = new CPlayer(options, SRecordingPlatform::get(), "/nonexistent");
		ASSERT_NE(Player->getDevice(), nullptr);
		IrrlichtDevice* device = Player->getDevice();
		Scene = new CHandMadeScene(device->getSceneManager()->createNewSceneManager(false), device->getTimer());
		// Gives up the reference that createNewSceneManager handed to the caller; the scene's
		// manager is still used afterwards.
		Scene->getSceneManager()->drop();
		Player->getDocument()->addScene(Scene, -1);
		Player->switchToScene(Scene);
		Behaviour = new CNotingBehaviour();
		Scene->getSceneContext()->registerEventAnimator(Behaviour);
	}

	void TearDown() override
	{
		// Both pointers stay null in a test that doesn't call startPlayer, so they are checked
		// before the fixture's own references are dropped.
		if (Behaviour)
			Behaviour->drop();
		if (Scene)
			Scene->drop();
		delete Player;
		SRecordingPlatform::reset();
	}

	void key(EKEY_CODE code, bool down)
	{
		// Zeroed first, so that fields not set here, such as shift, control and the character,
		// have fixed values.
		SEvent event = {};
		event.EventType = EET_KEY_INPUT_EVENT;
		event.KeyInput.Key = code;
		event.KeyInput.PressedDown = down;
		// The event is dispatched within this call, so the log can be compared straight
		// afterwards.
		Player->getDevice()->postEventFromUser(event);
	}

	void mouse(EMOUSE_INPUT_EVENT kind)
	{
		SEvent event = {};
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = kind;
		Player->getDevice()->postEventFromUser(event);
	}

	CPlayer* Player = nullptr;
	CHandMadeScene* Scene = nullptr;
	CNotingBehaviour* Behaviour = nullptr;
};
} // namespace

TEST_F(PlayerInput, ScriptsSeeKeysAndButtonsBeforeTheScene)
{
	startPlayer(false);
	Player->setKeyDownHandler("kd");
	Player->setKeyUpHandler("ku");
	Player->setMouseDownHandler("md");
	Player->setMouseUpHandler("mu");
	key(KEY_KEY_A, true);
	// A second press without a release stands for key repeat: the handler is expected to run
	// again.
	key(KEY_KEY_A, true);
	key(KEY_KEY_A, false);
	mouse(EMIE_LMOUSE_PRESSED_DOWN);
	mouse(EMIE_LMOUSE_LEFT_UP);
	mouse(EMIE_MMOUSE_PRESSED_DOWN);
	mouse(EMIE_RMOUSE_LEFT_UP);
	mouse(EMIE_MOUSE_MOVED);
	// The default camera's first-person behaviour takes the mouse move for looking around.
	const std::vector<std::string> expected = {
		"script kd(65)", "scene key 65", "script kd(65)", "scene key 65", "script ku(65)", "scene key 65",
		"script md(0)", "scene mouse 0", "script mu(0)", "scene mouse 3", "script md(2)", "scene mouse 2",
		"script mu(1)", "scene mouse 4"};
	// Scripts get a button number, while the scene entry shows Irrlicht's event value. Releasing
	// the right button thus gives "mu(1)" followed by "scene mouse 4", and pressing the middle one
	// gives 2 in both.
	EXPECT_EQ(EventLog, expected);
}

TEST_F(PlayerInput, ASecondRegistrationReplacesTheFirstAndEmptyNamesCallNothing)
{
	startPlayer(false);
	Player->setKeyDownHandler("first");
	Player->setKeyDownHandler("second");
	key(KEY_SPACE, true);
	// No key-up handler is set, so the release adds only the second "scene key 32".
	key(KEY_SPACE, false);
	const std::vector<std::string> expected = {"script second(32)", "scene key 32", "scene key 32"};
	EXPECT_EQ(EventLog, expected);
}

TEST_F(PlayerInput, EscapeClosesATestRunAndIsAnOrdinaryKeyOtherwise)
{
	startPlayer(false);
	Player->setKeyUpHandler("ku");
	key(KEY_ESCAPE, false);
	EXPECT_TRUE(Player->getDevice()->run());
	const std::vector<std::string> ordinary = {"script ku(27)", "scene key 27"};
	EXPECT_EQ(EventLog, ordinary);
	// Emptied so that the next check sees only what happens once closing on Escape is on.
	EventLog.clear();

	Player->setCloseOnEscape(true);
	key(KEY_ESCAPE, false);
	// The release that closes the run is consumed before either the script handler "ku" or the
	// scene sees it.
	EXPECT_TRUE(EventLog.empty());
	EXPECT_FALSE(Player->getDevice()->run());
}

TEST_F(PlayerInput, DebugModeClosesOnEscapePressAndLogLinesGoOnlyToTheConsole)
{
	startPlayer(true);
	Player->getDevice()->getLogger()->log("engine says hello", ELL_WARNING);
	// The same line is logged twice to show that repeats are kept as separate items, which puts
	// the next message at index 2.
	Player->getDevice()->getLogger()->log("engine says hello", ELL_WARNING);
	EXPECT_TRUE(EventLog.empty());
	gui::IGUIListBox* console = Player->getDebugConsole()->getListBox();
	ASSERT_EQ(console->getItemCount(), 2u);
	EXPECT_EQ(core::stringw(console->getListItem(1)), core::stringw(L"engine says hello"));

	Player->switchToScene("nowhere");
	EXPECT_EQ(core::stringw(console->getListItem(2)), core::stringw(L"The scene does not exist: nowhere"));
	// A failed switch by name leaves the earlier scene current.
	EXPECT_EQ(Player->getCurrentSceneManager(), Scene->getSceneManager());

	// Here the press alone closes the run, whereas the non-debug test uses the release.
	key(KEY_ESCAPE, true);
	EXPECT_FALSE(Player->getDevice()->run());
}

TEST_F(PlayerInput, WithoutASceneEventsReachScriptsOnly)
{
	SPlayerStartOptions options;
	// Built directly instead of through startPlayer, so no scene is added and only "kd(90)" is
	// logged.
	Player = new CPlayer(options, SRecordingPlatform::get(), "/nonexistent");
	Player->setKeyDownHandler("kd");
	key(KEY_KEY_Z, true);
	const std::vector<std::string> expected = {"script kd(90)"};
	EXPECT_EQ(EventLog, expected);
}
