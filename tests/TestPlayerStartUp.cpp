/*
 * Checks how the player starts, from the command line and the settings stored in a program file to
 * the device it asks for, its caption and its start script. The fixture writes a program of filler
 * bytes, a document and the settings record, and the CPlayer constructor reads it and makes its
 * requests through a recording platform. The tests then compare what that platform noted: device
 * requests, desktop queries and messages. Those notes are static and shared by all players, so the
 * fixture resets them around each test, and a test with several players clears what it counts in
 * between.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "document/CVindelDocument.h"
#include "player/CPlayer.h"
#include "player/CVindelDebugConsole.h"
#include "player/SPlayerStartOptions.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
// Puts a program name in front, as in a real argv, so the switches begin at index 1 and the count
// includes the name.
SPlayerStartOptions parseLine(std::vector<const char*> arguments)
{
	arguments.insert(arguments.begin(), "player");
	return SPlayerStartOptions::parse(int(arguments.size()), arguments.data());
}

class PlayerStartUp : public ::testing::Test
{
protected:
	void SetUp() override { SRecordingPlatform::reset(); }
	void TearDown() override { SRecordingPlatform::reset(); }

	//! A program file: some bytes standing for the player, a document, then the record.
	std::string writeProgram(const SPlayerSettings& settings, size_t documentSize = 16)
	{
		// The length has to match the ArchiveOffset of 1000 in validSettings.
		const std::vector<u8> prefix(1000, 0x90);
		const std::vector<u8> document(documentSize, 0x42);
		// Each call writes the same path, so a second program replaces the first. A test with two
		// of them has to finish with the first player's archive before it writes the next.
		const std::string path = Directory.path("program");
		// A fatal assertion needs a function that returns void, so this can only be an EXPECT.
		EXPECT_TRUE(writeFileBytes(path, makeProgramBytes(prefix, document, settings)));
		return path;
	}

	// A record the player accepts. Size, depths, driver and full screen all differ from the values
	// used without a record (640 by 480, 16 and 16 bits, Direct3D 9, windowed), so a test can tell
	// the two apart. The document size has to agree with the one given to writeProgram.
	static SPlayerSettings validSettings(u32 documentSize = 16)
	{
		SPlayerSettings settings;
		settings.Magic = SPlayerSettings::MAGIC;
		settings.ArchiveOffset = 1000;
		settings.ArchiveSize = documentSize;
		settings.WindowWidth = 800;
		settings.WindowHeight = 600;
		// Comes out as video::EDT_OPENGL in the device parameters.
		settings.DriverType = 5;
		settings.Fullscreen = 1;
		settings.Stencilbuffer = 1;
		settings.Bits = 32;
		settings.ZBufferBits = 24;
		settings.LoadingClearColor = 0xFF102030;
		settings.setLoadingText("Loading $PROGRESS$");
		return settings;
	}

	CTemporaryDirectory Directory;
};
} // namespace

TEST(PlayerSwitches, AreComparedWholeAndCaseSensitively)
{
	struct SCase
	{
		std::vector<const char*> Arguments;
		bool Debug, Windowed, Oculus;
		const char* Script;
	};
	// A switch counts only when the whole word matches, so "-debugx" and "debug" do nothing. The
	// last "-script:" wins, even an empty one: "/a.js" followed by an empty one leaves no script.
	// What follows the colon is taken as it stands, so "-script:-debug" names a file "-debug" and
	// does not turn the debug mode on.
	const SCase cases[] = {
		{{}, false, false, false, ""},
		{{"-debug", "-windowed", "-oculusrift"}, true, true, true, ""},
		{{"-DEBUG", "-debugx", "debug", "-Windowed"}, false, false, false, ""},
		{{"-script:"}, false, false, false, ""},
		{{"-script:/a.js", "-script:/b.js"}, false, false, false, "/b.js"},
		{{"-script:/a.js", "-script:"}, false, false, false, ""},
		{{"x-script:/a.js", "-SCRIPT:/a.js"}, false, false, false, ""},
		{{"-script:-debug"}, false, false, false, "-debug"},
	};
	for (const SCase& c : cases)
	{
		const SPlayerStartOptions options = parseLine(c.Arguments);
		// The first case has no arguments, so element 0 may not be read without the check.
		SCOPED_TRACE(c.Arguments.empty() ? "(none)" : c.Arguments[0]);
		EXPECT_EQ(options.DebugMode, c.Debug);
		EXPECT_EQ(options.Windowed, c.Windowed);
		EXPECT_EQ(options.OculusRift, c.Oculus);
		EXPECT_STREQ(options.ScriptFile.c_str(), c.Script);
	}
}

TEST_F(PlayerStartUp, ValidRecordDrivesTheDeviceParameters)
{
	const std::string program = writeProgram(validSettings());
	CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), program.c_str());
	ASSERT_NE(player.getDevice(), nullptr);
	// A single request means that the first attempt succeeded and no fallback was tried.
	ASSERT_EQ(SRecordingPlatform::DeviceRequests.size(), 1u);
	const SIrrlichtCreationParameters& p = SRecordingPlatform::DeviceRequests[0];
	EXPECT_EQ(p.DriverType, video::EDT_OPENGL);
	EXPECT_EQ(p.WindowSize, core::dimension2du(800, 600));
	EXPECT_EQ(p.Bits, 32);
	EXPECT_EQ(p.ZBufferBits, 24);
	EXPECT_TRUE(p.Fullscreen);
	EXPECT_TRUE(p.Stencilbuffer);
	EXPECT_FALSE(p.Vsync);
	EXPECT_FALSE(p.WithAlphaChannel);
	EXPECT_FALSE(p.IgnoreInput);
	// The player itself receives the input events of the device.
	EXPECT_EQ(p.EventReceiver, &player);

	io::IReadFile* archive = player.openArchive();
	ASSERT_NE(archive, nullptr);
	EXPECT_STREQ(archive->getFileName().c_str(), "archive");
	// The archive covers just the document, with its own positions from 0 to 16, and not the whole
	// program file.
	EXPECT_EQ(archive->getSize(), 16);
	EXPECT_EQ(archive->getPos(), 0);
	u8 bytes[32] = {};
	// The buffer is larger than the archive. Only 16 bytes arrive: reading stops at the document's
	// end and does not run on into the settings record.
	EXPECT_EQ(archive->read(bytes, sizeof(bytes)), 16);
	// The document is filled with 0x42 and the bytes before it with 0x90, so a wrong offset would
	// show in the first byte.
	EXPECT_EQ(bytes[0], 0x42);
	EXPECT_EQ(bytes[15], 0x42);
	archive->drop();
	EXPECT_TRUE(SRecordingPlatform::Messages.empty());
}

TEST_F(PlayerStartUp, MissingOrBrokenRecordGivesDefaultsAndNoArchive)
{
	SPlayerSettings wrongMagic = validSettings();
	wrongMagic.Magic = 0x12349877;
	const std::string shortFile = Directory.path("short");
	ASSERT_TRUE(writeFileBytes(shortFile, std::vector<u8>(100, 0x76)));
	// Three ways to have no usable record: a full file whose magic is wrong, a file of only 100
	// bytes, and no file at all.
	const std::string paths[] = {writeProgram(wrongMagic), shortFile, Directory.path("missing")};
	for (const std::string& path : paths)
	{
		SCOPED_TRACE(path);
		// Each pass starts with empty lists, so that entry 0 below is this player's request and
		// not that of the pass before.
		SRecordingPlatform::reset();
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), path.c_str());
		ASSERT_NE(player.getDevice(), nullptr);
		const SIrrlichtCreationParameters& p = SRecordingPlatform::DeviceRequests.at(0);
		EXPECT_EQ(p.DriverType, video::EDT_DIRECT3D9);
		EXPECT_EQ(p.WindowSize, core::dimension2du(640, 480));
		EXPECT_EQ(p.Bits, 16);
		EXPECT_EQ(p.ZBufferBits, 16);
		EXPECT_FALSE(p.Fullscreen);
		// This default is not zero, unlike the clear colour checked next.
		EXPECT_EQ(player.getSettings().Reserved31, 0xFF);
		EXPECT_EQ(player.getSettings().LoadingClearColor, 0u);
		EXPECT_EQ(player.openArchive(), nullptr);
		// There is a document even without an archive; it simply has no scenes.
		EXPECT_EQ(player.getDocument()->getSceneCount(), 0);
	}
}

TEST_F(PlayerStartUp, ArchiveOutsideTheProgramOpensNothing)
{
	SPlayerSettings settings = validSettings();
	// One gibibyte reaches far past the end of a file that holds little more than 1016 bytes.
	settings.ArchiveSize = 1u << 30;
	const std::string beyond = writeProgram(settings);
	CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), beyond.c_str());
	ASSERT_NE(player.getDevice(), nullptr);
	EXPECT_EQ(player.openArchive(), nullptr);

	settings = validSettings();
	// With the size of 16 the end is 0xFFFFFFF0 + 16, which is 0 in 32 bits. A range check on the
	// wrapped sum would let this offset through.
	settings.ArchiveOffset = 0xFFFFFFF0u;
	const std::string wrapping = writeProgram(settings);
	CPlayer second(SPlayerStartOptions(), SRecordingPlatform::get(), wrapping.c_str());
	EXPECT_EQ(second.openArchive(), nullptr);
}

// With each request refused the player runs through its whole list. The stored driver comes first,
// then Direct3D 8 and OpenGL in three passes: with the stored settings, without full screen, and
// without full screen and stencil buffer. That makes 1 + 3 * 2 = 7 requests.
TEST_F(PlayerStartUp, FallbackTriesDirect3D8ThenOpenGLInThreePasses)
{
	SRecordingPlatform::RefuseDevices = true;
	SPlayerSettings d3d9 = validSettings();
	// Selects Direct3D 9, the first type in the expected list.
	d3d9.DriverType = 4;
	const std::string program = writeProgram(d3d9);
	CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), program.c_str());
	EXPECT_EQ(player.getDevice(), nullptr);
	struct SExpected { video::E_DRIVER_TYPE Type; bool Fullscreen, Stencil; };
	const SExpected expected[] = {
		{video::EDT_DIRECT3D9, true, true},
		{video::EDT_DIRECT3D8, true, true}, {video::EDT_OPENGL, true, true},
		{video::EDT_DIRECT3D8, false, true}, {video::EDT_OPENGL, false, true},
		{video::EDT_DIRECT3D8, false, false}, {video::EDT_OPENGL, false, false},
	};
	ASSERT_EQ(SRecordingPlatform::DeviceRequests.size(), 7u);
	for (size_t i = 0; i < 7; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(SRecordingPlatform::DeviceRequests[i].DriverType, expected[i].Type);
		EXPECT_EQ(SRecordingPlatform::DeviceRequests[i].Fullscreen, expected[i].Fullscreen);
		EXPECT_EQ(SRecordingPlatform::DeviceRequests[i].Stencilbuffer, expected[i].Stencil);
	}
	// The message comes once, after the last attempt, and not once per refusal.
	ASSERT_EQ(SRecordingPlatform::Messages.size(), 1u);
	EXPECT_EQ(SRecordingPlatform::Messages[0],
		"|Could not create device.\nUpdating your 3D drivers or using different settings might help.");
	player.run(); // returns at once without a device
}

TEST_F(PlayerStartUp, WindowedSwitchTurnsFullScreenOffAndSkipsTheDesktopQuery)
{
	SPlayerSettings settings = validSettings();
	// Asks for the desktop's size in place of the stored 800 by 600. The record is full screen as
	// well, so the switch has two things to override.
	settings.SettingsFlags = SPlayerSettings::FLAG_DESKTOP_RESOLUTION;
	SRecordingPlatform::DesktopResolution = core::dimension2du(1920, 1080);
	const std::string program = writeProgram(settings);

	SPlayerStartOptions windowed;
	windowed.Windowed = true;
	{
		CPlayer player(windowed, SRecordingPlatform::get(), program.c_str());
		EXPECT_EQ(SRecordingPlatform::DesktopQueries, 0);
		EXPECT_EQ(SRecordingPlatform::DeviceRequests.at(0).WindowSize, core::dimension2du(800, 600));
		EXPECT_FALSE(SRecordingPlatform::DeviceRequests.at(0).Fullscreen);
	}
	// Only the requests are cleared. The query count goes on from the first player's 0, so the 1
	// below is the second player's single query.
	SRecordingPlatform::DeviceRequests.clear();
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), program.c_str());
		EXPECT_EQ(SRecordingPlatform::DesktopQueries, 1);
		EXPECT_EQ(SRecordingPlatform::DeviceRequests.at(0).WindowSize, core::dimension2du(1920, 1080));
	}
}

// One zero side is enough to reject the whole report. Nothing is mixed: 0 by 1080 gives 800 by 600
// and not 800 by 1080.
TEST_F(PlayerStartUp, DesktopSizeWithAZeroSideLeavesTheStoredSize)
{
	SPlayerSettings settings = validSettings();
	settings.SettingsFlags = SPlayerSettings::FLAG_DESKTOP_RESOLUTION;
	const std::string program = writeProgram(settings);
	const core::dimension2du reports[] = {core::dimension2du(0, 1080), core::dimension2du(1920, 0)};
	for (const core::dimension2du& report : reports)
	{
		SRecordingPlatform::DeviceRequests.clear();
		SRecordingPlatform::DesktopResolution = report;
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), program.c_str());
		EXPECT_EQ(SRecordingPlatform::DeviceRequests.at(0).WindowSize, core::dimension2du(800, 600));
	}
}

TEST_F(PlayerStartUp, CaptionIsSetOnlyWhenItChanges)
{
	const std::string program = writeProgram(validSettings());
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), program.c_str());
		// An empty document title without the test switch leaves the caption empty after loading.
		EXPECT_STREQ(player.getLastCaption().c_str(), "");
		// The argument says whether the player is loading; with false the caption goes back to
		// what the title and the debug mode give.
		player.updateWindowCaption(true);
		EXPECT_STREQ(player.getLastCaption().c_str(), "Orvane Engine, Loading...");
		player.updateWindowCaption(false);
		EXPECT_STREQ(player.getLastCaption().c_str(), "");
	}
	SPlayerStartOptions debug;
	debug.DebugMode = true;
	CPlayer player(debug, SRecordingPlatform::get(), program.c_str());
	EXPECT_TRUE(player.getCloseOnEscape());
	// The text is added to the document's title, which is empty here, so the caption begins with
	// the space before the dash.
	EXPECT_STREQ(player.getLastCaption().c_str(), " - Testing. Press ESCAPE to close");
	player.setCloseOnEscape(false);
	// The new caption is in place as soon as the setting changes, with no frame drawn in between.
	EXPECT_STREQ(player.getLastCaption().c_str(), "");
}

TEST_F(PlayerStartUp, StartScriptFileReplacesTheProjectScriptOnlyWhenItHasText)
{
	const std::string program = writeProgram(validSettings());
	const std::string script = Directory.path("start.js");
	const std::string empty = Directory.path("empty.js");
	ASSERT_TRUE(writeFileBytes(script, {'x', '=', '1', ';'}));
	ASSERT_TRUE(writeFileBytes(empty, {}));

	SPlayerStartOptions options;
	options.DebugMode = true;
	options.ScriptFile = script.c_str();
	SRecordingPlatform::ScriptEngine = new CRecordingScriptEngine();
	{
		CPlayer player(options, SRecordingPlatform::get(), program.c_str());
		EXPECT_STREQ(player.getDocument()->getProjectScript().c_str(), "x=1;");
		ASSERT_EQ(SRecordingPlatform::ScriptEngine->ExecutedCode.size(), 1u);
		EXPECT_EQ(SRecordingPlatform::ScriptEngine->ExecutedCode[0], "x=1;");
		// The code is run under the fixed name "script", not under the name of the file it came
		// from.
		EXPECT_EQ(SRecordingPlatform::ScriptEngine->ExecutedFiles[0], "script");
	}
	options.ScriptFile = empty.c_str();
	SRecordingPlatform::reset();
	// A fresh engine has empty lists; the code run by the first player would otherwise still be in
	// them.
	SRecordingPlatform::ScriptEngine = new CRecordingScriptEngine();
	{
		CPlayer player(options, SRecordingPlatform::get(), program.c_str());
		// An empty file leaves the project's script in force. This program has none, so nothing is
		// run.
		EXPECT_TRUE(player.getDocument()->getProjectScript().empty());
		EXPECT_TRUE(SRecordingPlatform::ScriptEngine->ExecutedCode.empty());
	}
	options.ScriptFile = Directory.path("nothing.js").c_str();
	CPlayer player(options, SRecordingPlatform::get(), program.c_str());
	gui::IGUIListBox* console = player.getDebugConsole()->getListBox();
	// A file that cannot be opened gives a console line but does not stop the start. The warning
	// is the second line, at index 1.
	ASSERT_EQ(console->getItemCount(), 2u);
	EXPECT_EQ(core::stringw(console->getListItem(1)),
		core::stringw((std::string("Warning: could not open script file ") + Directory.path("nothing.js")).c_str()));
}
