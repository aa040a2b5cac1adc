/*
 * Supplies the player tests with recording substitutes for the platform and with helpers for
 * files, child processes and private X servers. SRecordingPlatform::get returns a platform whose
 * replaced functions read and fill static members; those are shared by the whole process, so reset
 * has to run between tests that must not see each other's entries. CChildProcess builds on
 * spawnProgram and waitForProcess, and a process id belongs to its holder until the process is
 * reaped. CPrivateDisplay starts a server, learns its number through a pipe, and passes the name
 * on as DISPLAY to the programs it starts.
 */
#include "tests/PlayerTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <X11/Xlib.h>

using namespace irr;

bool CRecordingScriptEngine::executeCode(const c8* code, const c8* fileName)
{
	ExecutedCode.push_back(code ? code : "");
	ExecutedFiles.push_back(fileName ? fileName : "");
	return true;
}

bool CRecordingScriptEngine::callFunction(const c8* name)
{
	Calls.push_back(std::string(name));
	return true;
}

// The overloads write calls as source text: f with 3 becomes f(3), with the text a it becomes
// f("a"), and with 3 and the data ab it becomes f(3,"ab"). Quotes inside the text are not escaped.
bool CRecordingScriptEngine::callFunction(const c8* name, s32 value)
{
	Calls.push_back(std::string(name) + "(" + std::to_string(value) + ")");
	return true;
}

bool CRecordingScriptEngine::callFunction(const c8* name, const c8* text)
{
	Calls.push_back(std::string(name) + "(\"" + (text ? text : "") + "\")");
	return true;
}

bool CRecordingScriptEngine::callFunction(const c8* name, s32 value, const c8* data, s32 length)
{
	Calls.push_back(std::string(name) + "(" + std::to_string(value) + ",\"" + std::string(data, size_t(length)) + "\")");
	return true;
}

std::vector<std::string> CRecordingScriptEngine::inputCalls() const
{
	std::vector<std::string> calls;
	// Leaves out the frame call so that the rest can be compared without depending on how many
	// frames ran; the order is kept.
	for (const std::string& call : Calls)
		if (call != "orvInternalCallFrameEventFunctions")
			calls.push_back(call);
	return calls;
}

std::vector<SIrrlichtCreationParameters> SRecordingPlatform::DeviceRequests;
std::vector<std::string> SRecordingPlatform::Messages;
bool SRecordingPlatform::RefuseDevices = false;
video::E_DRIVER_TYPE SRecordingPlatform::DriverToCreate = video::EDT_NULL;
core::dimension2du SRecordingPlatform::DesktopResolution(0, 0);
int SRecordingPlatform::DesktopQueries = 0;
// Holds one reference, which reset drops: whoever sets it must hand one over.
CRecordingScriptEngine* SRecordingPlatform::ScriptEngine = nullptr;

void SRecordingPlatform::reset()
{
	DeviceRequests.clear();
	Messages.clear();
	RefuseDevices = false;
	DriverToCreate = video::EDT_NULL;
	DesktopResolution = core::dimension2du(0, 0);
	DesktopQueries = 0;
	if (ScriptEngine)
		ScriptEngine->drop();
	ScriptEngine = nullptr;
}

namespace
{
IrrlichtDevice* createRecordedDevice(const SIrrlichtCreationParameters& params)
{
	// Noted before the refusal and with the caller's own driver and fullscreen choice, so a test
	// sees what was asked, not what was created.
	SRecordingPlatform::DeviceRequests.push_back(params);
	if (SRecordingPlatform::RefuseDevices)
		return nullptr;
	SIrrlichtCreationParameters actual = params;
	actual.DriverType = SRecordingPlatform::DriverToCreate;
	actual.Fullscreen = false;
	// The X server now and then refuses a connection opened right after another one closed.
	for (int attempt = 0; attempt < 5; ++attempt)
	{
		if (IrrlichtDevice* device = createDeviceEx(actual))
			return device;
		usleep(20000);
	}
	return nullptr;
}

void collectMessage(const c8* text, const c8* title)
{
	SRecordingPlatform::Messages.push_back(std::string(title ? title : "") + "|" + (text ? text : ""));
}

core::dimension2du fakeDesktop()
{
	++SRecordingPlatform::DesktopQueries;
	return SRecordingPlatform::DesktopResolution;
}

IScriptEngine* createRecordingScriptEngine(IrrlichtDevice*, IOrvSoundEngine*)
{
	if (!SRecordingPlatform::ScriptEngine)
		return nullptr;
	// The extra reference is for the caller; when it drops that, the engine and its records live
	// on through the static one.
	SRecordingPlatform::ScriptEngine->grab();
	return SRecordingPlatform::ScriptEngine;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
} // namespace

SPlayerPlatform SRecordingPlatform::get()
{
	SPlayerPlatform platform = SPlayerPlatform::getDefault();
	platform.createDevice = &createRecordedDevice;
	platform.showMessage = &collectMessage;
	platform.createSoundEngine = nullptr;
	platform.queryDesktopResolution = &fakeDesktop;
	platform.createScriptEngine = &createRecordingScriptEngine;
	// The real headset layer could ask the user; tests hand their own headset in.
	platform.createHeadsetSupport = nullptr;
	return platform;
}

CTemporaryDirectory::CTemporaryDirectory()
{
	char pattern[] = "/tmp/orvane-test-XXXXXX";
	const char* made = mkdtemp(pattern);
	Path = made ? made : "/tmp";
}

CTemporaryDirectory::~CTemporaryDirectory()
{
	// /tmp itself is the fallback when no directory could be made and must not be deleted.
	// FTW_DEPTH visits the contents before their directory, which remove needs empty, and FTW_PHYS
	// keeps the walk from following links out of it.
	if (Path != "/tmp")
		nftw(Path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void CTemporaryDirectory::writeFile(const std::string& name, const std::string& content) const
{
	writeFileBytes(path(name), std::vector<u8>(content.begin(), content.end()));
}

bool CTemporaryDirectory::exists(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0;
}

std::string CTemporaryDirectory::readFile(const std::string& path)
{
	const std::vector<u8> bytes = readFileBytes(path);
	return std::string(bytes.begin(), bytes.end());
}

bool writeFileBytes(const std::string& path, const std::vector<u8>& bytes)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (!file)
		return false;
	const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	// fclose comes first so that the file is closed even after a short write; its own result
	// counts because buffered bytes may fail only then.
	return fclose(file) == 0 && written;
}

std::vector<u8> readFileBytes(const std::string& path)
{
	std::vector<u8> bytes;
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		return bytes;
	u8 buffer[65536];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + got);
	fclose(file);
	return bytes;
}

std::vector<u8> makeProgramBytes(const std::vector<u8>& prefix, const std::vector<u8>& document,
	const SPlayerSettings& settings)
{
	std::vector<u8> bytes(prefix);
	bytes.insert(bytes.end(), document.begin(), document.end());
	u8 record[SPlayerSettings::RECORD_SIZE];
	settings.write(record);
	bytes.insert(bytes.end(), record, record + sizeof(record));
	return bytes;
}

bool hasDisplay()
{
	const char* name = getenv("DISPLAY");
	if (!name || !*name)
		return false;
	for (int attempt = 0; attempt < 5; ++attempt)
	{
		if (Display* display = XOpenDisplay(name))
		{
			XCloseDisplay(display);
			// Give the server a moment before the next connection: one opened at once may be refused.
			usleep(20000);
			return true;
		}
		usleep(20000);
	}
	return false;
}

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace
{
// The pointers lead into the strings of arguments, so that vector must outlive the result and stay
// unchanged. The null at the end is what posix_spawn stops at.
std::vector<char*> toArgv(const std::vector<std::string>& arguments)
{
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	return argv;
}

long long nowMs() { return monotonicMs(); }

int waitWithTimeout(int pid, int timeoutMs)
{
	const int code = waitForProcess(pid, timeoutMs);
	return code == -2 ? -1 : code;
}
} // namespace

long long monotonicMs()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	// 12 s and 345678901 ns give 12345; the fraction of a millisecond is dropped. This clock does
	// not jump when the time of day is set, so deadlines hold.
	return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Polls every 10 ms and gives the exit code, 0 to 255, -2 after a signal, or -1 when time ran out
// or waitpid failed. After a timeout the process is still the caller's to end and reap; after a
// code or -2 it has been reaped and its id must not be used again.
int waitForProcess(int pid, int timeoutMs)
{
	const long long deadline = monotonicMs() + timeoutMs;
	while (true)
	{
		int status = 0;
		const int done = waitpid(pid, &status, WNOHANG);
		if (done == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
		if (done < 0 || monotonicMs() > deadline)
			return -1;
		usleep(10000);
	}
}

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& replaced)
{
	std::vector<std::string> variables;
	for (char** e = environ; *e; ++e)
	{
		bool keep = true;
		// The = is part of the comparison, so replacing DISPLAY removes DISPLAY=:0 but keeps
		// DISPLAYS=1.
		for (const auto& variable : replaced)
			if (strncmp(*e, (variable.first + "=").c_str(), variable.first.size() + 1) == 0)
				keep = false;
		if (keep)
			variables.push_back(*e);
	}
	for (const auto& variable : replaced)
		variables.push_back(variable.first + "=" + variable.second);
	return variables;
}

int spawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
	const std::string& outputPath)
{
	std::vector<char*> argv = toArgv(arguments);
	std::vector<char*> envp = toArgv(environment);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!outputPath.empty())
	{
		// Output is opened first and then duplicated, so standard output and error share one open
		// file; O_APPEND keeps what earlier runs wrote. With an empty path the child inherits
		// both.
		posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
		posix_spawn_file_actions_adddup2(&actions, 1, 2);
	}
	pid_t pid = -1;
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	return spawned == 0 ? int(pid) : -1;
}

CChildProcess::CChildProcess(const std::vector<std::string>& arguments, const std::string& display)
{
	const std::vector<std::pair<std::string, std::string>> replaced =
		display.empty() ? std::vector<std::pair<std::string, std::string>>() : std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display}};
	Pid = spawnProgram(arguments, environmentWith(replaced), "");
}

CChildProcess::~CChildProcess()
{
	if (Pid > 0)
	{
		kill(Pid, SIGKILL);
		waitpid(Pid, nullptr, 0);
	}
}

int CChildProcess::wait(int timeoutMs)
{
	if (Pid <= 0)
		return -1;
	const int code = waitWithTimeout(Pid, timeoutMs);
	// -1 can mean still running or already reaped. Signal 0 only tests whether the process exists:
	// if it does, Pid is kept for a later wait or the destructor, otherwise it is forgotten.
	if (code != -1 || kill(Pid, 0) != 0)
		Pid = -1;
	return code;
}

int runProgram(const std::vector<std::string>& arguments, int timeoutMs, std::string* output)
{
	std::vector<char*> argv = toArgv(arguments);
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
	posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
	pid_t pid = -1;
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// While the parent holds a write end, the read below would never see the end of the output.
	close(pipeEnds[1]);
	if (spawned != 0)
	{
		close(pipeEnds[0]);
		return -1;
	}
	std::string collected;
	char buffer[4096];
	const long long deadline = nowMs() + timeoutMs;
	// Reads while the program runs, because it would block once the pipe is full. One deadline
	// covers reading and waiting: with 5000 ms allowed and the output ended after 1200, 3800 are
	// left for the exit.
	while (nowMs() < deadline)
	{
		pollfd readable = {pipeEnds[0], POLLIN, 0};
		if (poll(&readable, 1, int(deadline - nowMs())) <= 0)
			break;
		const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
		if (got <= 0)
			break;
		collected.append(buffer, size_t(got));
	}
	close(pipeEnds[0]);
	const long long left = deadline - nowMs();
	const int code = waitWithTimeout(pid, left > 0 ? int(left) : 0);
	if (code == -1)
	{
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
	}
	if (output)
		*output = collected;
	return code;
}

CPrivateDisplay::CPrivateDisplay(const std::string& screen, const std::vector<std::string>& options)
{
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return;
	// The server picks a free display number and writes it to this inherited descriptor, so
	// servers running side by side do not collide.
	const std::string fd = std::to_string(pipeEnds[1]);
	std::vector<std::string> arguments = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
	arguments.insert(arguments.end(), options.begin(), options.end());
	std::vector<char*> argv = toArgv(arguments);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid = -1;
	const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipeEnds[1]);
	if (spawned != 0)
	{
		close(pipeEnds[0]);
		return;
	}
	// Set before the waiting below, so the destructor ends the server even when Name stays empty.
	Pid = pid;
	std::string number;
	char c;
	pollfd readable = {pipeEnds[0], POLLIN, 0};
	// Takes one byte at a time up to the line end: 9, 9 and a newline give :99. The server closing
	// the pipe or 10 s of silence also ends the loop.
	while (poll(&readable, 1, 10000) > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
		number += c;
	close(pipeEnds[0]);
	if (number.empty())
		return;
	// Under load the server names its display a moment before it takes connections: wait for
	// one, so that whatever the test starts next finds it ready. (Without -noreset it would also
	// refuse connections while it resets after each last client.)
	const std::string name = ":" + number;
	for (int attempt = 0; attempt < 200; ++attempt)
	{
		if (Display* display = XOpenDisplay(name.c_str()))
		{
			XCloseDisplay(display);
			Name = name;
			return;
		}
		usleep(25000);
	}
}

CPrivateDisplay::~CPrivateDisplay()
{
	if (Pid > 0)
	{
		// SIGTERM rather than SIGKILL lets the server remove its lock file and socket.
		kill(Pid, SIGTERM);
		waitpid(Pid, nullptr, 0);
	}
}

// The caller owns the result; deleting it kills the program if it still runs.
CChildProcess* CPrivateDisplay::startProgram(const std::vector<std::string>& arguments) const
{
	return new CChildProcess(arguments, Name);
}

unsigned long findWindowOfSize(Display* display, unsigned long parent, unsigned width, unsigned height)
{
	Window root, parentOut;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
		return 0;
	Window found = 0;
	for (unsigned i = 0; i < count && !found; ++i)
	{
		XWindowAttributes attributes;
		if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
			unsigned(attributes.width) == width && unsigned(attributes.height) == height)
			found = children[i];
		else
			found = findWindowOfSize(display, children[i], width, height);
	}
	if (children)
		XFree(children);
	return found;
}

// Asks through WM_PROTOCOLS, so the program can shut down in its own way; returns without waiting
// for that.
void sendDeleteWindow(Display* display, unsigned long window)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, window, False, NoEventMask, &event);
	XFlush(display);
}
