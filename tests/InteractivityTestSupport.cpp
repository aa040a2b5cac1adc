// Before the X headers, whose macros would rename gtest's names.
#include <gtest/gtest.h>

#include "tests/InteractivityTestSupport.h"

#include "player/SPlayerSettings.h"
#include "tests/PlayerTestSupport.h"

#include <sqlite3.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

using namespace irr;

namespace
{
const int POLL_US = 20000;

int channel(u32 colour, int shift)
{
	return int((colour >> shift) & 0xFF);
}

} // namespace

// Colours holds the rows from top to bottom, each Width long: in a picture 640 wide, pixel (10, 2)
// is at 2 * 640 + 10 = 1290. A pixel outside gives the same value as a black one.
u32 CWindowPicture::colourAt(const SPixel& pixel) const
{
	if (pixel.X < 0 || pixel.Y < 0 || pixel.X >= Width || pixel.Y >= Height)
		return 0;
	return Colours[size_t(pixel.Y) * size_t(Width) + size_t(pixel.X)];
}

bool CWindowPicture::near(const SPixel& pixel, u32 colour, int tolerance) const
{
	// Without a picture colourAt gives 0 for each pixel, which would pass for a match with black.
	if (Colours.empty())
		return false;
	const u32 actual = colourAt(pixel);
	// Blue, green and red are compared one by one. With tolerance 8, 0xF8 against 0xFF differs by
	// 7 and passes, 0xF6 differs by 9 and fails.
	for (int shift : {0, 8, 16})
		if (abs(channel(actual, shift) - channel(colour, shift)) > tolerance)
			return false;
	return true;
}

CPlayerProcess::CPlayerProcess(const std::string& program, const std::string& display,
                               const std::string& dataHome, const std::string& logPath,
                               const std::vector<std::string>& arguments,
                               const std::vector<std::pair<std::string, std::string>>& environment)
    : LogPath(logPath)
{
	std::vector<std::string> command = {program};
	command.insert(command.end(), arguments.begin(), arguments.end());
	// environmentWith drops the inherited variables of these names, so the program sees this
	// display and data folder, not those of the test run.
	std::vector<std::pair<std::string, std::string>> variables = {{"DISPLAY", display},
	                                                              {"XDG_DATA_HOME", dataHome}};
	variables.insert(variables.end(), environment.begin(), environment.end());
	Pid = spawnProgram(command, environmentWith(variables), logPath);
}

CPlayerProcess::~CPlayerProcess()
{
	if (Pid > 0)
	{
		// SIGKILL cannot be ignored, so the blocking waitpid returns soon and leaves no zombie.
		// After a wait that saw the end, Pid is -1 and nothing is signalled.
		kill(Pid, SIGKILL);
		waitpid(Pid, nullptr, 0);
	}
}

int CPlayerProcess::wait(int timeoutMs)
{
	if (Pid <= 0)
		return -1;
	const int code = waitForProcess(Pid, timeoutMs);
	// -1 means the process may still run, so Pid is kept for another wait or for the destructor.
	// Any other result, -2 for a signal included, means it has been reaped: its number may be
	// reused, so Pid is forgotten.
	if (code == -1)
		return -1;
	Pid = -1;
	return code < 0 ? -1 : code;
}

std::string CPlayerProcess::log() const
{
	std::string text = "\nplayer output:\n";
	if (FILE* file = fopen(LogPath.c_str(), "rb"))
	{
		char buffer[4096];
		size_t got;
		while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
			text.append(buffer, got);
		fclose(file);
	}
	return text;
}

CPlayerWindow::CPlayerWindow(const std::string& display, int width, int height) : Width(width), Height(height)
{
	// The server may refuse a connection opened at once after it started.
	for (int attempt = 0; attempt < 50 && !Connection; ++attempt)
	{
		Connection = XOpenDisplay(display.c_str());
		if (!Connection)
			usleep(POLL_US);
	}
	// Xlib's default handler ends the whole process on an X error, and a window can vanish between
	// being listed and being asked about. The handler is process-wide, so nested objects must go
	// in reverse order of creation, or a wrong one is put back.
	PreviousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

CPlayerWindow::~CPlayerWindow()
{
	XSetErrorHandler(PreviousHandler);
	if (Connection)
		XCloseDisplay(Connection);
}

// Searches depth first, testing each child before its own children, and stops at the first
// viewable window of exactly Width by Height; 0 when there is none.
Window CPlayerWindow::findWindow(Window parent) const
{
	Window root, parentOut;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(Connection, parent, &root, &parentOut, &children, &count))
		return 0;
	Window found = 0;
	for (unsigned i = 0; i < count && !found; ++i)
	{
		XWindowAttributes attributes;
		if (XGetWindowAttributes(Connection, children[i], &attributes) &&
		    attributes.map_state == IsViewable && attributes.width == Width && attributes.height == Height)
			found = children[i];
		else
			found = findWindow(children[i]);
	}
	if (children)
		XFree(children);
	return found;
}

// Id and Picture change only once the image has been fetched, so after a failed look they still
// describe the last successful one.
bool CPlayerWindow::takePicture()
{
	const Window window = findWindow(DefaultRootWindow(Connection));
	if (!window)
		return false;
	Window focused = 0;
	int revert = 0;
	XGetInputFocus(Connection, &focused, &revert);
	// Only a change of focus: setting it again would tell the window it lost and regained it.
	if (focused != window)
		XSetInputFocus(Connection, window, RevertToParent, CurrentTime);
	// Null when the window vanished or is not wholly on the screen, as the server then answers
	// with an error that the handler swallows.
	XImage* image =
	    XGetImage(Connection, window, 0, 0, unsigned(Width), unsigned(Height), AllPlanes, ZPixmap);
	XSync(Connection, False);
	if (!image)
		return false;
	Id = window;
	Picture.Width = Width;
	Picture.Height = Height;
	Picture.Colours.resize(size_t(Width) * size_t(Height));
	for (int y = 0; y < Height; ++y)
		for (int x = 0; x < Width; ++x)
			Picture.Colours[size_t(y) * size_t(Width) + size_t(x)] = u32(XGetPixel(image, x, y)) & 0xFFFFFF;
	XDestroyImage(image);
	return true;
}

// Looks at least once, even with a timeout of 0. check runs only on a fresh picture, so it is not
// called while the window is missing.
bool CPlayerWindow::waitForPicture(const std::function<bool(const CWindowPicture&)>& check, int timeoutMs)
{
	if (!Connection)
		return false;
	const long long deadline = monotonicMs() + timeoutMs;
	do
	{
		if (takePicture() && check(Picture))
			return true;
		usleep(POLL_US);
	} while (monotonicMs() < deadline);
	return false;
}

// Needs the Id of an earlier successful look by waitForPicture. The move counts as done when the
// window's own (0, 0) translates to (x, y) on the root window, asked for up to 5 s.
bool CPlayerWindow::moveTo(int x, int y)
{
	if (!Connection || !Id)
		return false;
	XMoveWindow(Connection, Id, x, y);
	XSync(Connection, False);
	const long long deadline = monotonicMs() + 5000;
	do
	{
		int rootX = -1, rootY = -1;
		Window child;
		if (XTranslateCoordinates(Connection, Id, DefaultRootWindow(Connection), 0, 0, &rootX, &rootY,
		                          &child) &&
		    rootX == x && rootY == y)
			return true;
		usleep(POLL_US);
	} while (monotonicMs() < deadline);
	return false;
}

void CPlayerWindow::close()
{
	if (!Connection || !Id)
		return;
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = Id;
	event.xclient.message_type = XInternAtom(Connection, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(Connection, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(Connection, Id, False, NoEventMask, &event);
	XFlush(Connection);
}

std::string CPlayerWindow::describe(const std::vector<SPixel>& pixels) const
{
	if (Picture.Colours.empty())
		return "no picture of a " + std::to_string(Width) + " by " + std::to_string(Height) +
		       " window was taken";
	std::string text = "last picture:";
	for (const SPixel& pixel : pixels)
	{
		char part[64];
		snprintf(part, sizeof(part), " (%d, %d) #%06x", pixel.X, pixel.Y, unsigned(Picture.colourAt(pixel)));
		text += part;
	}
	return text;
}

std::string publishProgram(const CTemporaryDirectory& directory, const std::string& name,
                           const std::vector<u8>& document)
{
	const std::string program = directory.path(name);
	return publishProgram(program, document) ? program : "";
}

std::string runUntilFileWritten(const CTemporaryDirectory& directory, const std::string& name,
                                const std::vector<u8>& document, const std::string& resultPath)
{
	const std::string program = publishProgram(directory, name, document);
	EXPECT_FALSE(program.empty());
	// The order of these objects matters: they go in reverse, so the window's connection closes
	// first, then the process is killed if still running, and the server ends last.
	CPrivateDisplay server;
	EXPECT_TRUE(server.started()) << "Xvfb did not start";
	CPlayerProcess process(program, server.name(), directory.path(name + "-data"),
	                       directory.path(name + ".log"));
	EXPECT_TRUE(process.started());
	CPlayerWindow window(server.name());
	EXPECT_TRUE(window.connected());
	// The check ignores the picture and asks only whether the file has content; waitForPicture
	// serves here to keep the window focused meanwhile.
	const bool written = window.waitForPicture(
	    [&](const CWindowPicture&) { return !readFileBytes(resultPath).empty(); }, 60000);
	EXPECT_TRUE(written) << process.log();
	window.close();
	EXPECT_EQ(process.wait(10000), 0) << process.log();
	// Read again after the program ended, since the check may have seen only the first part of the
	// file.
	const std::vector<u8> bytes = readFileBytes(resultPath);
	return std::string(bytes.begin(), bytes.end());
}

bool waitForFileText(const std::string& path, const std::function<bool(const std::string&)>& check,
                     int timeoutMs, std::string* text)
{
	const long long end = monotonicMs() + timeoutMs;
	std::string read;
	bool held = false;
	do
	{
		const std::vector<u8> bytes = readFileBytes(path);
		read.assign(bytes.begin(), bytes.end());
		held = check(read);
		if (!held)
			usleep(POLL_US);
	} while (!held && monotonicMs() < end);
	if (text)
		*text = read;
	return held;
}

int runXdotool(const std::string& display, const std::vector<std::string>& arguments)
{
	std::vector<std::string> command = {"/usr/bin/xdotool"};
	command.insert(command.end(), arguments.begin(), arguments.end());
	const int pid = spawnProgram(command, environmentWith({{"DISPLAY", display}}), "/dev/null");
	if (pid <= 0)
		return -1;
	const int code = waitForProcess(pid, 10000);
	if (code == -1)
	{
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	return code;
}

bool readStoredValue(const std::string& path, const char* keyPath, const char* valueName, SStoredValue* value)
{
	if (access(path.c_str(), F_OK) != 0)
		return false;
	sqlite3* database = nullptr;
	bool found = false;
	if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
	{
		// The player may be writing at this moment.
		sqlite3_busy_timeout(database, 5000);
		sqlite3_stmt* statement = nullptr;
		if (sqlite3_prepare_v2(database,
		                       "SELECT kind, value FROM store_values WHERE key_path = ?1 AND value_name = ?2",
		                       -1, &statement, nullptr) == SQLITE_OK)
		{
			sqlite3_bind_text(statement, 1, keyPath, -1, SQLITE_TRANSIENT);
			sqlite3_bind_text(statement, 2, valueName, -1, SQLITE_TRANSIENT);
			if (sqlite3_step(statement) == SQLITE_ROW)
			{
				found = true;
				value->Kind = sqlite3_column_int(statement, 0);
				// The length is asked after the blob, since fetching may convert the value. An SQL
				// NULL or an empty blob gives a null pointer and becomes "".
				const void* bytes = sqlite3_column_blob(statement, 1);
				const int length = sqlite3_column_bytes(statement, 1);
				value->Text = bytes ? std::string(static_cast<const char*>(bytes), size_t(length)) : "";
			}
		}
		sqlite3_finalize(statement);
	}
	// Needed even when opening failed, as SQLite usually hands out a connection then too;
	// finalizing or closing null does nothing.
	sqlite3_close(database);
	return found;
}

bool waitForStoredValue(const std::string& path, const char* keyPath, const char* valueName,
                        SStoredValue* value, int timeoutMs)
{
	const long long deadline = monotonicMs() + timeoutMs;
	do
	{
		if (readStoredValue(path, keyPath, valueName, value))
			return true;
		usleep(POLL_US * 5);
	} while (monotonicMs() < deadline);
	return false;
}

bool publishProgram(const std::string& path, const std::vector<irr::u8>& document, int windowWidth,
                    int windowHeight)
{
	const std::vector<irr::u8> player = readFileBytes(ORVANE_BINARY_DIR "/orvane-player");
	if (player.empty())
		return false;
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	// The program is laid out as player, document, settings record: with a player of 1000 bytes
	// and a document of 200, the archive starts at 1000 and the record at 1200.
	settings.ArchiveOffset = irr::u32(player.size());
	settings.ArchiveSize = irr::u32(document.size());
	settings.DriverType = irr::video::EDT_OPENGL;
	settings.WindowWidth = windowWidth;
	settings.WindowHeight = windowHeight;
	// A newly created file lacks the execute permission, without which it could not be started.
	return writeFileBytes(path, makeProgramBytes(player, document, settings)) &&
	       chmod(path.c_str(), 0755) == 0;
}
