// The player with its real script engine: start-up scripts, the application script functions,
// frame events, 2D drawing inside frames only, variables, and HTTP requests against a local server.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <chrono>
#include <unistd.h>

#include "format/CVindelEmbeddedFiles.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "actions/IOrvVariable.h"
#include "player/BackBufferCapture.h"
#include "player/CPlayer.h"
#include "player/CVindelDebugConsole.h"
#include "scripting/ScriptEngineFactories.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/ScriptTestSupport.h"

using namespace irr;

namespace
{
// Both strings must end in a null character, since writeDocument() measures Text with strlen and
// stores exactly that many bytes.
struct SEmbeddedScript
{
	const c8* Name;
	const c8* Text;
};

//! A document with one 3D scene named "Main" as its start scene, and embedded script files.
std::vector<u8> writeDocument(const std::vector<SEmbeddedScript>& scripts)
{
	// The calls must keep this order: the scene is closed before the start scene is written, and
	// the embedded files go into a chunk of their own after the second endChunk. With no scripts
	// that chunk is still written, only without entries.
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::beginScene(writer, 0, "Main", 0xFF000000);
	writer.endChunk();
	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	writer.beginChunk(EVCT_EMBEDDED_FILES);
	for (const SEmbeddedScript& script : scripts)
		CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_SCRIPT, script.Name, script.Text,
		                                 u32(strlen(script.Text)));
	writer.endChunk();
	// The bytes are copied because the writer's buffer ends with this function.
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

//! Notes two pixels of each frame before it is presented.
class CPixelProbe : public IPlayerFrameObserver
{
public:
	void onFrameReady(video::IVideoDriver* driver) override
	{
		video::IImage* image = createBackBufferImage(driver);
		// A frame whose picture cannot be read adds nothing to either list, so a test must check
		// the list's size before it indexes. Both lists grow together, and the same index means
		// the same frame in each.
		if (!image)
			return;
		// (15, 15) lies inside the small rectangle that the drawing test paints from (10, 10); the
		// middle of the 640x480 screen lies outside it.
		Inside.push_back(image->getPixel(15, 15).color);
		Elsewhere.push_back(image->getPixel(320, 240).color);
		image->drop();
	}
	std::vector<u32> Inside;
	std::vector<u32> Elsewhere;
};

//! A behaviour whose node animation runs script, as an action fired while the scene draws would.
class CScriptRunningBehaviour : public scene::ISceneNodeAnimator
{
public:
	// Both pointers are borrowed: the engine and the text must outlive the animator.
	CScriptRunningBehaviour(IScriptEngine* engine, const c8* code) : Engine(engine), Code(code) {}
	void animateNode(scene::ISceneNode*, u32) override { Engine->executeCode(Code, "behaviour"); }
	// Returning null means that a cloned node goes without this behaviour.
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}

private:
	IScriptEngine* Engine;
	const c8* Code;
};

// Each test calls start() first, because Player is null until then and the helpers use it
// unchecked. Script then reports back in two ways: record() appends to the global RecordedCalls,
// while print() and error messages end up in the debug console, which consoleLines() reads.
class ScriptApplication : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The platform's recordings and RecordedCalls are global, so whatever an earlier test left
		// there would be counted in this one.
		SRecordingPlatform::reset();
		RecordedCalls.clear();
	}
	void TearDown() override
	{
		// Player is still null when a test skips before start(), and deleting null does nothing.
		// The player goes before the lists are cleared, so anything recorded during its
		// destruction is cleared too.
		delete Player;
		SRecordingPlatform::reset();
		RecordedCalls.clear();
	}

	//! A debug-mode player with the real script engine; with a document when one is given.
	void start(const std::vector<u8>& document = {}, const std::string& scriptFile = "")
	{
		// Without a document the player gets the path of a program that does not exist, and so
		// runs without a scene.
		std::string program = "/nonexistent";
		if (!document.empty())
		{
			SPlayerSettings settings;
			settings.Magic = SPlayerSettings::MAGIC;
			// The offset must equal the size of the 64 zero bytes that stand in for the player
			// binary below, as the document follows directly after them.
			settings.ArchiveOffset = 64;
			settings.ArchiveSize = u32(document.size());
			program = Directory.path("program");
			ASSERT_TRUE(
			    writeFileBytes(program, makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
		}
		SPlayerPlatform platform = SRecordingPlatform::get();
		// Only this local copy of the platform gets the real engine factory, and it must be set
		// before the player is constructed.
		platform.createScriptEngine = &createPlayerScriptEngine;
		SPlayerStartOptions options;
		options.DebugMode = true;
		options.ScriptFile = scriptFile.c_str();
		Player = new CPlayer(options, platform, program.c_str());
		ASSERT_NE(Player->getDevice(), nullptr);
		ASSERT_NE(Player->getScriptEngine(), nullptr);
		// The recorder can only be registered once the player has made its engine, so script that
		// runs during construction cannot call record(); the start-up test uses print() instead.
		registerRecorder(Player->getScriptEngine());
	}

	// "test" is the source name that error lines start with, as in "test:2:ReferenceError".
	bool run(const std::string& code) { return Player->getScriptEngine()->executeCode(code.c_str(), "test"); }

	//! The script's text for an expression.
	std::string evaluate(const std::string& expression)
	{
		RecordedCalls.clear();
		if (!run("record(String(" + expression + "));") || RecordedCalls.size() != 1)
			return "<none>";
		return RecordedCalls[0][0].String;
	}

	//! The console's lines after its title line.
	std::vector<std::wstring> consoleLines() const
	{
		std::vector<std::wstring> lines;
		gui::IGUIListBox* box = Player->getDebugConsole()->getListBox();
		// Item 0 is the title line.
		for (u32 i = 1; i < box->getItemCount(); ++i)
			lines.push_back(box->getListItem(i));
		return lines;
	}

	//! Draws frames, a few milliseconds apart, until the script recorded count calls.
	bool drawUntilRecorded(size_t count, int timeoutMs = 5000)
	{
		// The steady clock keeps the time limit independent of changes to the system time.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
		while (RecordedCalls.size() < count && std::chrono::steady_clock::now() < deadline)
		{
			Player->drawFrame();
			usleep(2000);
		}
		// More calls than asked for also count as success, and if enough are there at the start no
		// frame is drawn.
		return RecordedCalls.size() >= count;
	}

	// As a member it outlives TearDown(), so the program file stays in place for as long as the
	// player exists.
	CTemporaryDirectory Directory;
	CPlayer* Player = nullptr;
};
} // namespace

TEST_F(ScriptApplication, StartUpRunsTheStartScriptThenTheEmbeddedScriptsInOrder)
{
	const std::string startScript = Directory.path("start.js");
	const std::string text = "print('project'); orvRegisterOnFrameEvent(function() { print('frame'); });";
	ASSERT_TRUE(writeFileBytes(startScript, std::vector<u8>(text.begin(), text.end())));
	start(writeDocument({{"first", "print('embedded first');"},
	                     {"broken", "print('before');\nvar = 1;"},
	                     {"last", "print(typeof orvRegisteredFunctionArray);"}}),
	      startScript);
	const std::vector<std::wstring> expected = {L"project", L"embedded first",
	                                            L"broken:2:SyntaxError: missing variable name", L"object"};
	EXPECT_EQ(consoleLines(), expected);

	Player->drawFrame();
	Player->drawFrame();
	// The start script only registered its frame function, so "frame" first appears now: 4 lines
	// plus one for each of the two frames makes 6.
	EXPECT_EQ(consoleLines().size(), expected.size() + 2);
	EXPECT_EQ(consoleLines().back(), L"frame");
}

TEST_F(ScriptApplication, PrintWritesConsoleLinesAndAllowsDuplicates)
{
	start();
	// The byte 0xE9 reaches the script raw and must come out as the single character U+00E9, so
	// text is taken byte by byte and not as UTF-8. A print() without arguments still adds an empty
	// line.
	EXPECT_TRUE(run("print('twice'); print('twice'); print(); print(42); print('\xE9t\xE9');"));
	EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L"twice", L"twice", L"", L"42", L"\u00e9t\u00e9"}));
	// Error lines reach the console through the device log.
	EXPECT_FALSE(run("\nundefinedThing;"));
	EXPECT_EQ(consoleLines().back(), L"test:2:ReferenceError: undefinedThing is not defined");
}

TEST_F(ScriptApplication, VariablesKeepTheKindOfTheScriptValue)
{
	start();
	EXPECT_TRUE(run("orvSetOrvaneVariable('int', 5); orvSetOrvaneVariable('float', 5.5);"
	                "orvSetOrvaneVariable('text', 'words'); orvSetOrvaneVariable('flag', true);"));
	struct SCase
	{
		const c8* Name;
		bool IsInt, IsFloat, IsString;
		const c8* Value;
		const c8* ScriptValue;
	};
	// A float is held as text with six decimals, yet 5.5 reads back as the number 5.5. A boolean
	// has no kind of its own: true is stored as the string "true" and comes back as a string.
	const SCase cases[] = {
	    {"int", true, false, false, "5", "number 5"},
	    {"float", false, true, false, "5.500000", "number 5.5"},
	    {"text", false, false, true, "words", "string words"},
	    {"flag", false, false, true, "true", "string true"},
	};
	for (const SCase& c : cases)
	{
		// Passing false looks the variable up without creating it. The caller owns a reference to
		// the result and must drop it.
		IOrvVariable* variable = Player->getVariable(c.Name, false);
		ASSERT_NE(variable, nullptr) << c.Name;
		EXPECT_EQ(variable->isInt(), c.IsInt) << c.Name;
		EXPECT_EQ(variable->isFloat(), c.IsFloat) << c.Name;
		EXPECT_EQ(variable->isString(), c.IsString) << c.Name;
		EXPECT_STREQ(variable->getValueAsString(), c.Value) << c.Name;
		variable->drop();
		const std::string read = std::string("orvGetOrvaneVariable('") + c.Name + "')";
		EXPECT_EQ(evaluate("typeof " + read + " + ' ' + " + read), c.ScriptValue) << c.Name;
	}
	// A variable never set reads as 0 and is not created by reading.
	EXPECT_EQ(evaluate("typeof orvGetOrvaneVariable('never') + ' ' + orvGetOrvaneVariable('never')"),
	          "number 0");
	EXPECT_EQ(Player->getVariable("never", false), nullptr);
	// The argument counts are exact.
	EXPECT_EQ(evaluate("typeof orvGetOrvaneVariable('int', 1)"), "undefined");
	// A missing argument is no script error: the call succeeds and the variable keeps its 5.
	EXPECT_TRUE(run("orvSetOrvaneVariable('int');"));
	IOrvVariable* unchanged = Player->getVariable("int", false);
	ASSERT_NE(unchanged, nullptr);
	EXPECT_EQ(unchanged->getValueAsInt(), 5);
	unchanged->drop();
}

TEST_F(ScriptApplication, InputHandlersAndTheEscapeSwitch)
{
	start();
	EXPECT_TRUE(
	    run("function onKey(key) { record('key', key); }\nfunction onUp(button) { record('up', button); }\n"
	        "orvRegisterKeyDownEvent('onKey', 'ignored'); orvRegisterMouseUpEvent('onUp');"));
	// Zeroing the event gives the fields that are not set below a defined value.
	SEvent key = {};
	key.EventType = EET_KEY_INPUT_EVENT;
	key.KeyInput.Key = KEY_KEY_A;
	key.KeyInput.PressedDown = true;
	Player->OnEvent(key);
	SEvent mouse = {};
	mouse.EventType = EET_MOUSE_INPUT_EVENT;
	// LEFT_UP in this Irrlicht name means "released", so this is the right button, which the
	// script handler receives as 1.
	mouse.MouseInput.Event = EMIE_RMOUSE_LEFT_UP;
	Player->OnEvent(mouse);
	ASSERT_EQ(RecordedCalls.size(), 2u);
	// Index 0 holds the label that the handler recorded; the argument it received is at index 1.
	EXPECT_EQ(RecordedCalls[0][1].Int, s32(KEY_KEY_A));
	EXPECT_EQ(RecordedCalls[1][1].Int, 1);

	// An empty name switches the handler off.
	EXPECT_TRUE(run("orvRegisterKeyDownEvent('');"));
	Player->OnEvent(key);
	EXPECT_EQ(RecordedCalls.size(), 2u);

	EXPECT_TRUE(Player->getCloseOnEscape());
	EXPECT_TRUE(run("orvSetCloseOnEscapePressed(false);"));
	EXPECT_FALSE(Player->getCloseOnEscape());
	EXPECT_EQ(Player->getLastCaption(), "");
	// Without its argument the call changes nothing, so the switch stays at false.
	EXPECT_TRUE(run("orvSetCloseOnEscapePressed();"));
	EXPECT_FALSE(Player->getCloseOnEscape());
}

TEST_F(ScriptApplication, ScreenMouseAndPositionQueries)
{
	start();
	EXPECT_EQ(evaluate("orvGetScreenWidth() + 'x' + orvGetScreenHeight()"), "640x480");
	EXPECT_EQ(evaluate("typeof orvGetMousePosX() + typeof orvGetMousePosY()"), "numbernumber");
	// Without a scene there is nothing to cast rays in.
	EXPECT_EQ(evaluate("typeof orvGet3DPosFrom2DPos(10, 10)"), "undefined");
	EXPECT_EQ(evaluate("typeof orvGet2DPosFrom3DPos(0, 0, 50)"), "undefined");
}

TEST_F(ScriptApplication, PositionsThroughTheActiveCamera)
{
	start(writeDocument({}));
	ASSERT_NE(Player->getCurrentSceneManager(), nullptr);
	scene::ICameraSceneNode* camera = Player->getCurrentSceneManager()->getActiveCamera();
	ASSERT_NE(camera, nullptr);
	camera->setPosition(core::vector3df(0.f, 0.f, 0.f));
	camera->setTarget(core::vector3df(0.f, 0.f, 100.f));
	// The camera builds its view matrix from the new position and target while a frame is drawn;
	// the queries below depend on it.
	Player->drawFrame();
	// The point lies on the camera's axis, so it lands in the middle of the screen: 640 / 2 and
	// 480 / 2.
	EXPECT_EQ(evaluate("orvGet2DPosFrom3DPos(0, 0, 50)"), "(320, 240, 0)");
	EXPECT_EQ(evaluate("typeof orvGet2DPosFrom3DPos(0, 0)"), "undefined");
	// The far end of the ray through the middle of the screen lies straight ahead.
	RecordedCalls.clear();
	EXPECT_TRUE(run("var far = orvGet3DPosFrom2DPos(320, 240); record(far instanceof vector3d, far);"));
	ASSERT_EQ(RecordedCalls.size(), 1u);
	EXPECT_TRUE(RecordedCalls[0][0].Bool);
	EXPECT_NEAR(RecordedCalls[0][1].Vector.X, 0.f, 1.f);
	EXPECT_NEAR(RecordedCalls[0][1].Vector.Y, 0.f, 1.f);
	EXPECT_GT(RecordedCalls[0][1].Vector.Z, 100.f);
}

TEST_F(ScriptApplication, ScenesAndTheEndOfTheProgram)
{
	start(writeDocument({}));
	EXPECT_TRUE(run("orvSwitchToScene('Nowhere');"));
	// An unknown scene name is reported in the console and does not fail the script.
	EXPECT_EQ(consoleLines().back(), L"The scene does not exist: Nowhere");
	EXPECT_TRUE(run("orvSwitchToScene('Main');"));
	// Checked before the end is requested, so that the later false can only come from
	// orvEndProgram().
	EXPECT_TRUE(Player->getDevice()->run());
	EXPECT_TRUE(run("orvEndProgram();"));
	EXPECT_FALSE(Player->getDevice()->run());
}

TEST_F(ScriptApplication, FrameFunctionsRunOncePerFrameEachTimeTheyAreRegistered)
{
	start();
	EXPECT_TRUE(run("function tick() { record('tick'); }\norvRegisterOnFrameEvent(tick); "
	                "orvRegisterOnFrameEvent(tick);"));
	Player->drawFrame();
	EXPECT_EQ(RecordedCalls.size(), 2u);
	// Unregistering removes one of the two registrations: the first frame records 2 calls and the
	// second adds 1, which makes 3.
	EXPECT_TRUE(run("orvUnregisterOnFrameEvent(tick);"));
	Player->drawFrame();
	EXPECT_EQ(RecordedCalls.size(), 3u);
}

TEST_F(ScriptApplication, HttpRequestsReachTheirCallbacksDuringFrames)
{
	CLocalHttpServer server;
	ASSERT_TRUE(server.started());
	// The explicit length keeps the zero byte, where a plain C string would end after "ab". The
	// script must see length 5, code 0 at index 2 and "cd" from index 3.
	server.serveBody("/data", std::string("ab\0cd", 5));
	server.serveBody("/quiet", "nobody listens");
	start();
	const std::string code =
	    "record(orvDoHTTPRequest('" + server.url("/data") +
	    "', function(d) { record('data', d.length, d.charCodeAt(2), d.substr(3)); }));\n"
	    "record(orvDoHTTPRequest('" +
	    server.url("/quiet") +
	    "', null));\n"
	    "record(orvDoHTTPRequest('file:///etc/hostname', function(d) { record('file', d.length); }));\n"
	    "record(typeof orvDoHTTPRequestImpl(''));";
	EXPECT_TRUE(run(code));
	// Only the four direct record() calls have arrived, as callbacks wait for a frame. Ids count
	// up from 1, and the file address gets one as well.
	ASSERT_EQ(RecordedCalls.size(), 4u);
	EXPECT_EQ(RecordedCalls[0][0].Int, 1);
	EXPECT_EQ(RecordedCalls[1][0].Int, 2);
	EXPECT_EQ(RecordedCalls[2][0].Int, 3);
	EXPECT_EQ(RecordedCalls[3][0].String, "undefined");

	// Four direct calls plus two deliveries make 6; the request with a null callback records
	// nothing.
	ASSERT_TRUE(drawUntilRecorded(6));
	std::vector<std::vector<SRecordedValue>> deliveries(RecordedCalls.begin() + 4, RecordedCalls.end());
	ASSERT_EQ(deliveries.size(), 2u);
	// The two answers may arrive in either order, so each is recognised by its label.
	for (const auto& delivery : deliveries)
	{
		if (delivery[0].String == "data")
		{
			EXPECT_EQ(delivery[1].Int, 5);
			EXPECT_EQ(delivery[2].Int, 0);
			EXPECT_EQ(delivery[3].String, "cd");
		}
		else
		{
			EXPECT_EQ(delivery[0].String, "file");
			// The callback of a file address still runs, but with an empty text: the local file's
			// content is not handed over.
			EXPECT_EQ(delivery[1].Int, 0);
		}
	}
	// Cancelling a delivered request's id does nothing.
	EXPECT_TRUE(run("orvCancelHTTPRequest(1);"));
	// One more frame gives a repeated delivery the chance to show up.
	Player->drawFrame();
	EXPECT_EQ(RecordedCalls.size(), 6u);
}

TEST_F(ScriptApplication, DrawingHappensOnlyInsideFrameFunctions)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	// Must be set before start(), since the player creates its device while it is constructed.
	SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
	start(writeDocument({}));
	CPixelProbe probe;
	Player->setFrameObserver(&probe);
	// Outside the frame functions nothing is drawn: at script start, nor from script that runs
	// while the scene itself is drawn.
	EXPECT_TRUE(run("orvDrawColoredRectangle(0xFFFF0000, 0, 0, 640, 480);"));
	CScriptRunningBehaviour* behaviour = new CScriptRunningBehaviour(
	    Player->getScriptEngine(), "orvDrawColoredRectangle(0xFFFF0000, 0, 0, 640, 480);");
	Player->getCurrentSceneManager()->getRootSceneNode()->addAnimator(behaviour);
	// The node holds its own reference to the animator, so the one from new is released.
	behaviour->drop();
	Player->drawFrame();
	EXPECT_TRUE(
	    run("orvRegisterOnFrameEvent(function() { orvDrawColoredRectangle(0xFF00FF00, 10, 10, 20, 20); });"
	        "orvDrawColoredRectangle(0xFFFF0000, 0, 0, 640, 480);"));
	Player->drawFrame();
	// The probe lives on this function's stack while the player lasts until TearDown(), so it has
	// to be detached here.
	Player->setFrameObserver(nullptr);
	// Frame 0 had only the two red attempts, at script start and from the animator, and must stay
	// black. In frame 1 the registered function paints green, 0xFF00FF00 or 4278255360, which is
	// above the signed limit of 2147483647.
	ASSERT_EQ(probe.Inside.size(), 2u);
	EXPECT_EQ(probe.Inside[0], 0xFF000000u);
	EXPECT_EQ(probe.Elsewhere[0], 0xFF000000u);
	// An opaque colour beyond the signed range stays opaque.
	EXPECT_EQ(probe.Inside[1], 0xFF00FF00u);
	EXPECT_EQ(probe.Elsewhere[1], 0xFF000000u);
}
