#ifndef INTERACTIVITY_TEST_SUPPORT_H_INCLUDED
#define INTERACTIVITY_TEST_SUPPORT_H_INCLUDED

#include <irrTypes.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

//! A point in window pixels.
struct SPixel
{
	int X;
	int Y;
};

//! The colours of a whole window at one moment, as 0xRRGGBB.
class CWindowPicture
{
public:
	int Width = 0;
	int Height = 0;
	std::vector<irr::u32> Colours;

	//! 0 outside the picture.
	irr::u32 colourAt(const SPixel& pixel) const;
	//! Every channel within tolerance of colour's.
	bool near(const SPixel& pixel, irr::u32 colour, int tolerance = 8) const;
};

//! The published program under test: started with its own display and data folder, its standard
//! output and error appended to a log file; killed if still running when the object goes.
class CPlayerProcess
{
public:
	CPlayerProcess(const std::string& program, const std::string& display, const std::string& dataHome,
	               const std::string& logPath, const std::vector<std::string>& arguments = {},
	               const std::vector<std::pair<std::string, std::string>>& environment = {});
	~CPlayerProcess();
	bool started() const { return Pid > 0; }
	//! Waits up to timeoutMs; the exit code, or -1 when it did not end (or ended by a signal).
	int wait(int timeoutMs);
	//! What the program wrote so far, for failure messages.
	std::string log() const;

private:
	int Pid = -1;
	std::string LogPath;
};

//! The player's window (640 by 480 unless told) on a private X server, found anew on every look, because
//! failed driver attempts open and close windows of that size first. X errors of windows that vanish are
//! ignored while the object lives.
class CPlayerWindow
{
public:
	//! The window of that size; the player's default is 640 by 480.
	explicit CPlayerWindow(const std::string& display, int width = 640, int height = 480);
	~CPlayerWindow();
	bool connected() const { return Connection != nullptr; }
	//! Gives the window the focus (without which the player draws nothing) and takes pictures until
	//! one satisfies check or timeoutMs have passed; true when one did.
	bool waitForPicture(const std::function<bool(const CWindowPicture&)>& check, int timeoutMs);
	//! The window of the last picture.
	Window id() const { return Id; }
	//! Moves the window (no window manager runs); true once the server places it there.
	bool moveTo(int x, int y);
	//! Asks the window to close as a window manager's close button does.
	void close();
	//! The last picture's colours at the pixels.
	std::string describe(const std::vector<SPixel>& pixels) const;

private:
	Window findWindow(Window parent) const;
	bool takePicture();

	Display* Connection = nullptr;
	XErrorHandler PreviousHandler = nullptr;
	int Width;
	int Height;
	Window Id = 0;
	CWindowPicture Picture;
};

//! Writes this build's player with document appended as the executable program path, to run with
//! OpenGL; false when it cannot be written.
bool publishProgram(const std::string& path, const std::vector<irr::u8>& document, int windowWidth = 640,
                    int windowHeight = 480);
class CTemporaryDirectory;

//! Writes the player with the document appended, to run with OpenGL, as an executable program in
//! the directory; its path, or "".
std::string publishProgram(const CTemporaryDirectory& directory, const std::string& name,
                           const std::vector<irr::u8>& document);

//! Publishes document as the program name in directory and runs it on a private X server, its window
//! focused (it runs no frames without), until it writes the file at resultPath or 60 s have passed;
//! then closes the window and expects the program to end with 0. What the file holds, "" when it
//! was never written; failures are test failures.
std::string runUntilFileWritten(const CTemporaryDirectory& directory, const std::string& name,
                                const std::vector<irr::u8>& document, const std::string& resultPath);

//! Reads the file at path every 20 ms, at least once, until check holds for its text or timeoutMs
//! have passed; whether it held. text, when given, gets the last text read.
bool waitForFileText(const std::string& path, const std::function<bool(const std::string&)>& check,
                     int timeoutMs, std::string* text = nullptr);

//! Runs xdotool with the arguments on the display; its exit code, -1 when it did not end in 10 s.
int runXdotool(const std::string& display, const std::vector<std::string>& arguments);

//! A value of the per-user store as its SQLite file holds it.
struct SStoredValue
{
	int Kind = 0;
	std::string Text;
};

//! Reads one value straight from the store's file; false when the file or the value is missing.
bool readStoredValue(const std::string& path, const char* keyPath, const char* valueName,
                     SStoredValue* value);
//! Reads until the value is there or timeoutMs have passed.
bool waitForStoredValue(const std::string& path, const char* keyPath, const char* valueName,
                        SStoredValue* value, int timeoutMs);

#endif
