// The player in a real window on the X server: key codes from X events, and a published program
// run as a process.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>
#include <sys/stat.h>
#include <thread>
#include <memory>

#include "player/CPlayer.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
class CKeyNotingEngine : public CRecordingScriptEngine
{
};

// Fills in the event by hand and sends it through the X server, so it reaches the player as input
// from another client would. The key code is looked up from the symbol, because codes depend on
// the server's keyboard map. The request may stay in the display's buffer until the caller syncs.
void sendKey(Display* display, Window window, KeySym symbol, bool press)
{
	XKeyEvent event = {};
	event.type = press ? KeyPress : KeyRelease;
	event.display = display;
	event.window = window;
	event.root = DefaultRootWindow(display);
	event.subwindow = None;
	event.time = CurrentTime;
	event.same_screen = True;
	event.keycode = XKeysymToKeycode(display, symbol);
	XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
}

// Masks off whatever the server keeps above the 24 colour bits, so pixels can be compared with
// plain RGB values.
u32 pixelAt(XImage* image, int x, int y) { return u32(XGetPixel(image, x, y)) & 0xFFFFFF; }
} // namespace

TEST(PlayerWindow, XKeyEventsArriveWithTheEngineKeyCodes)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	SRecordingPlatform::reset();
	SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
	SRecordingPlatform::ScriptEngine = new CRecordingScriptEngine();
	{
		// The path has no program behind it, so the player starts with its default settings and no
		// scenes.
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), "/nonexistent");
		ASSERT_NE(player.getDevice(), nullptr);
		player.setKeyDownHandler("down");
		const video::SExposedVideoData& data = player.getDevice()->getVideoDriver()->getExposedVideoData();
		const Window window = Window(data.OpenGLLinux.X11Window);
		ASSERT_NE(window, 0u);
		// A connection of its own, apart from the one the player's device uses.
		Display* display = XOpenDisplay(nullptr);
		ASSERT_NE(display, nullptr);

		struct SKey { KeySym Symbol; int Code; };
		// Letters are expected as upper case codes, so XK_a gives 0x41. The left Shift and Control
		// keys have codes of their own, separate from the general ones.
		const SKey keys[] = {{XK_a, 0x41}, {XK_z, 0x5A}, {XK_0, 0x30}, {XK_9, 0x39}, {XK_Left, 0x25},
			{XK_Up, 0x26}, {XK_Right, 0x27}, {XK_Down, 0x28}, {XK_Escape, 0x1B}, {XK_space, 0x20},
			{XK_Return, 0x0D}, {XK_Shift_L, KEY_LSHIFT}, {XK_Control_L, KEY_LCONTROL}, {XK_F1, 0x70},
			{XK_F11, 0x7A}, {XK_F12, 0x7B}};
		std::vector<std::string> expected;
		for (const SKey& key : keys)
		{
			sendKey(display, window, key.Symbol, true);
			// The recorded call shows the code in decimal: 0x41 becomes "down(65)".
			expected.push_back("down(" + std::to_string(key.Code) + ")");
		}
		// Pushes the buffered events out to the server before the waiting begins.
		XSync(display, False);
		// Events arrive in their own time, so the device is run up to 50 times with 10 ms between,
		// about half a second, and the loop ends early once all calls are in.
		for (int i = 0; i < 50 && SRecordingPlatform::ScriptEngine->inputCalls().size() < expected.size(); ++i)
		{
			player.getDevice()->run();
			usleep(10000);
		}
		// Compares the whole list, so a missing, doubled or reordered key fails.
		EXPECT_EQ(SRecordingPlatform::ScriptEngine->inputCalls(), expected);
		XCloseDisplay(display);
	}
	// The block above has ended, so the player is gone before the platform is reset.
	SRecordingPlatform::reset();
}

TEST(PublishedProgram, ShowsTheLoadingScreenAndExitsCleanlyWhenClosed)
{
	CTemporaryDirectory directory;
	const std::vector<u8> player = readFileBytes(ORVANE_BINARY_DIR "/orvane-player");
	ASSERT_FALSE(player.empty());
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = u32(player.size());
	// There is no document behind the player, only the settings with the loading screen.
	settings.ArchiveSize = 0;
	settings.LoadingClearColor = 0xFF2050A0;
	settings.setLoadingText("LOADING $PROGRESS$ PLEASE WAIT");
	const std::string program = directory.path("published");
	ASSERT_TRUE(writeFileBytes(program, makeProgramBytes(player, {}, settings)));
	// The file was written as plain data and needs the execute right before it can be started.
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);

	// On a display of its own, a window of the right size can only have come from the program
	// under test.
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	Display* display = XOpenDisplay(server.name().c_str());
	ASSERT_NE(display, nullptr);
	std::unique_ptr<CChildProcess> process(server.startProgram({program}));
	ASSERT_TRUE(process->started());
	// Failed driver attempts open and close windows of the same size first: look until a window
	// shows the first picture, ignoring errors about windows that went away meanwhile.
	XErrorHandler previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
	Window window = 0;
	XImage* image = nullptr;
	// Up to 500 looks, 20 ms apart, so at least ten seconds of patience. The picture of the last
	// look is kept for the checks that follow.
	for (int i = 0; i < 500; ++i)
	{
		if (image)
			XDestroyImage(image);
		image = nullptr;
		window = findWindowOfSize(display, DefaultRootWindow(display), 640, 480);
		if (window)
			image = XGetImage(display, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
		XSync(display, False);
		// Black means that the first picture is not there yet, which works because the clear
		// colour is not black.
		if (image && pixelAt(image, 5, 5) != 0)
			break;
		usleep(20000);
	}
	// The handler holds for the whole process, so the earlier one is put back as soon as the
	// search is over.
	XSetErrorHandler(previousHandler);
	ASSERT_NE(window, 0u) << "no 640 by 480 window appeared";
	ASSERT_NE(image, nullptr);
	// The stored 0xFF2050A0 without its alpha. The two points near opposite corners show that the
	// colour fills the window.
	EXPECT_EQ(pixelAt(image, 5, 5), 0x2050A0u);
	EXPECT_EQ(pixelAt(image, 634, 474), 0x2050A0u);
	// White pixels are counted twice over: all of them, and those outside a box from (160, 220) to
	// (480, 260). The box is centred on (320, 240), so text drawn elsewhere shows up in the second
	// count.
	int white = 0, whiteOutsideCentre = 0;
	for (int y = 0; y < 480; ++y)
		for (int x = 0; x < 640; ++x)
			if (pixelAt(image, x, y) == 0xFFFFFF)
			{
				++white;
				if (y < 220 || y > 260 || x < 160 || x > 480)
					++whiteOutsideCentre;
			}
	EXPECT_GT(white, 50) << "the loading text is drawn in white";
	EXPECT_EQ(whiteOutsideCentre, 0) << "the text is centred";
	XDestroyImage(image);

	char* name = nullptr;
	// Fails when the window has no name at all, which is accepted here; a name that is set has to
	// be empty. The string belongs to Xlib and is freed with XFree.
	if (XFetchName(display, window, &name) && name)
	{
		EXPECT_STREQ(name, "");
		XFree(name);
	}
	sendDeleteWindow(display, window);
	EXPECT_EQ(process->wait(10000), 0);
	XCloseDisplay(display);
}

namespace
{
//! Counts the frames drawn and closes the device once the given real time has passed.
class CFrameCounter : public IPlayerFrameObserver
{
public:
	CFrameCounter(IrrlichtDevice* device, u32 runMs) : Device(device), RunMs(runMs)
	{
		// The time runs from construction, so the counter should be made just before the main loop
		// starts.
		StartMs = device->getTimer()->getRealTime();
	}
	void onFrameReady(video::IVideoDriver*) override
	{
		++Frames;
		// The unsigned difference stays right even if the timer wraps. With RunMs 0 the very first
		// frame closes the device.
		if (Device->getTimer()->getRealTime() - StartMs >= RunMs)
			Device->closeDevice();
	}
	IrrlichtDevice* Device;
	u32 RunMs;
	u32 StartMs;
	u32 Frames = 0;
};
} // namespace

TEST(PlayerWindow, MainLoopPacesFramesAndDrawsNothingWhileInactive)
{
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	SRecordingPlatform::reset();
	SRecordingPlatform::DriverToCreate = video::EDT_OPENGL;
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), "/nonexistent");
		ASSERT_NE(player.getDevice(), nullptr);
		const Window window = Window(player.getDevice()->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Window);
		Display* display = XOpenDisplay(nullptr);
		ASSERT_NE(display, nullptr);

		// Without the focus the window is inactive: close it from outside after a while.
		CFrameCounter inactive(player.getDevice(), 0);
		player.setFrameObserver(&inactive);
		std::thread closer([window]() {
			// The thread opens its own connection, because Xlib displays cannot be shared between
			// threads without further set-up.
			Display* other = XOpenDisplay(nullptr);
			usleep(400000);
			sendDeleteWindow(other, window);
			XCloseDisplay(other);
		});
		const u32 start = player.getDevice()->getTimer()->getRealTime();
		player.run();
		// Joined before anything is checked, since destroying a thread that can still be joined
		// ends the process.
		closer.join();
		EXPECT_EQ(inactive.Frames, 0u);
		// The window is closed after about 400 ms. The bound of 350 leaves room for the thread
		// having started a little before the clock was read.
		EXPECT_GE(player.getDevice()->getTimer()->getRealTime() - start, 350u);
		XCloseDisplay(display);
	}
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), "/nonexistent");
		const Window window = Window(player.getDevice()->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Window);
		Display* display = XOpenDisplay(nullptr);
		XSetInputFocus(display, window, RevertToParent, CurrentTime);
		// Makes sure the server has handled the focus request before the loop begins.
		XSync(display, False);
		CFrameCounter active(player.getDevice(), 800);
		player.setFrameObserver(&active);
		player.run();
		// One frame per 16 ms at most: about 50 in 800 ms, never many more.
		EXPECT_GT(active.Frames, 10u);
		// 800 / 16 is 50 frames, and 2 more are allowed for the edges of the interval.
		EXPECT_LE(active.Frames, 800u / 16u + 2u);
		XCloseDisplay(display);
	}
	SRecordingPlatform::reset();
}

TEST(PlayerDesktopSize, TheRealQueryReportsTheXScreenAndNothingWithoutADisplay)
{
	CPrivateDisplay server("1024x768x24");
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	const char* previous = getenv("DISPLAY");
	// Copied, because the pointer from getenv may no longer hold once the variable is changed
	// below.
	const std::string saved = previous ? previous : "";
	const SPlayerPlatform platform = SPlayerPlatform::getDefault();
	setenv("DISPLAY", server.name().c_str(), 1);
	EXPECT_EQ(platform.queryDesktopResolution(), core::dimension2du(1024, 768));
	unsetenv("DISPLAY");
	// Without a display the size is 0 by 0, which the player ignores in favour of the stored size.
	EXPECT_EQ(platform.queryDesktopResolution(), core::dimension2du(0, 0));
	// If DISPLAY was not set before, the unsetenv above has already restored that state.
	if (previous)
		setenv("DISPLAY", saved.c_str(), 1);
}

TEST(PublishedProgram, OpensAtTheScreenSizeWhenItAsksForTheDesktopResolution)
{
	CTemporaryDirectory directory;
	const std::vector<u8> player = readFileBytes(ORVANE_BINARY_DIR "/orvane-player");
	ASSERT_FALSE(player.empty());
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	settings.ArchiveOffset = u32(player.size());
	settings.ArchiveSize = 0;
	settings.DriverType = video::EDT_OPENGL;
	settings.SettingsFlags = SPlayerSettings::FLAG_DESKTOP_RESOLUTION;
	const std::string program = directory.path("published");
	ASSERT_TRUE(writeFileBytes(program, makeProgramBytes(player, {}, settings)));
	ASSERT_EQ(chmod(program.c_str(), 0755), 0);

	CPrivateDisplay server("1024x768x24");
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	Display* display = XOpenDisplay(server.name().c_str());
	ASSERT_NE(display, nullptr);
	// The plain start takes the size of the 1024 by 768 screen. With the switch the desktop is not
	// asked and the default 640 by 480 of the record remains.
	const struct
	{
		std::vector<std::string> Arguments;
		unsigned Width, Height;
	} cases[] = {{{program}, 1024, 768}, {{program, "-windowed"}, 640, 480}};
	for (const auto& c : cases)
	{
		std::unique_ptr<CChildProcess> process(server.startProgram(c.Arguments));
		ASSERT_TRUE(process->started());
		Window window = 0;
		// Looks every 20 ms, for up to about ten seconds, until a window of the expected size
		// exists.
		for (int i = 0; i < 500 && !window; ++i)
		{
			window = findWindowOfSize(display, DefaultRootWindow(display), c.Width, c.Height);
			if (!window)
				usleep(20000);
		}
		ASSERT_NE(window, 0u) << "no " << c.Width << " by " << c.Height << " window appeared";
		sendDeleteWindow(display, window);
		// The program has to be gone before the next case starts, so that the windows of the two
		// never share the screen. An exit code of 0 shows that it closed in the normal way.
		EXPECT_EQ(process->wait(10000), 0);
	}
	XCloseDisplay(display);
}
