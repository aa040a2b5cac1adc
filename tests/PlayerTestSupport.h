#ifndef PLAYER_TEST_SUPPORT_H_INCLUDED
#define PLAYER_TEST_SUPPORT_H_INCLUDED

#include <irrlicht.h>
#include <string>
#include <utility>
#include <vector>

#include "player/SPlayerPlatform.h"
#include "player/SPlayerSettings.h"
#include "scripting/IScriptEngine.h"

//! A script engine that records every function call made on it.
class CRecordingScriptEngine : public IScriptEngine
{
public:
	std::vector<std::string> Calls;
	irr::scene::ISceneManager* SceneManager = nullptr;
	std::vector<std::string> ExecutedFiles;
	std::vector<std::string> ExecutedCode;

	void setSceneManager(irr::scene::ISceneManager* sceneManager) override { SceneManager = sceneManager; }
	irr::scene::ISceneManager* getSceneManager() override { return SceneManager; }
	irr::IrrlichtDevice* getDevice() override { return nullptr; }
	bool executeCode(const irr::c8* code, const irr::c8* fileName) override;
	bool executeCode(const irr::c8* code) override { return executeCode(code, "script"); }
	bool executeFile(irr::io::IReadFile* file) override { return false; }
	bool executeFile(const irr::c8* path) override { return false; }
	bool callFunction(const irr::c8* name) override;
	bool callFunction(const irr::c8* name, irr::s32 value) override;
	bool callFunction(const irr::c8* name, const irr::c8* text) override;
	bool callFunction(const irr::c8* name, irr::s32 value, const irr::c8* data, irr::s32 length) override;
	bool registerFunction(OrvScriptNativeHandler handler, const irr::c8* name) override { return false; }
	irr::io::IAttributes* getArguments() override { return nullptr; }
	void setReturnValueVector3d(irr::f32, irr::f32, irr::f32) override {}
	void setReturnValueInt(irr::s32) override {}
	void setReturnValueBool(bool) override {}
	void setReturnValueWideString(const wchar_t*) override {}
	void setReturnValueString(const irr::c8*) override {}
	void setReturnValueFloat(irr::f32) override {}
	void setReturnValueSceneNode(irr::scene::ISceneNode*) override {}
	irr::s32 createUniqueId() override { return 0; }

	//! Calls other than the per-frame event function.
	std::vector<std::string> inputCalls() const;
};

//! Platform calls replaced for tests: devices are made with a chosen driver (null by default) and
//! every request is recorded; messages are collected instead of shown.
struct SRecordingPlatform
{
	static std::vector<irr::SIrrlichtCreationParameters> DeviceRequests;
	static std::vector<std::string> Messages;
	static bool RefuseDevices;
	static irr::video::E_DRIVER_TYPE DriverToCreate;
	static irr::core::dimension2du DesktopResolution;
	static int DesktopQueries;
	static CRecordingScriptEngine* ScriptEngine;

	static void reset();
	static SPlayerPlatform get();
};

//! A temporary directory removed with all its files when the object goes.
class CTemporaryDirectory
{
public:
	CTemporaryDirectory();
	~CTemporaryDirectory();
	std::string path(const std::string& name) const { return Path + "/" + name; }
	const std::string& path() const { return Path; }
	const std::string& root() const { return Path; }
	std::string file(const std::string& name) const { return path(name); }
	void writeFile(const std::string& name, const std::string& content) const;
	static bool exists(const std::string& path);
	static std::string readFile(const std::string& path);

private:
	std::string Path;
};

//! Writes a file from bytes; false when it cannot be written.
bool writeFileBytes(const std::string& path, const std::vector<irr::u8>& bytes);
std::vector<irr::u8> readFileBytes(const std::string& path);
//! prefix + document + the record (with ArchiveOffset/Size left as given).
std::vector<irr::u8> makeProgramBytes(const std::vector<irr::u8>& prefix, const std::vector<irr::u8>& document,
	const SPlayerSettings& settings);

//! True when an X display is there to open windows on.
bool hasDisplay();

typedef struct _XDisplay Display;
//! The first viewable window of that size below parent, depth first; 0 when there is none.
unsigned long findWindowOfSize(Display* display, unsigned long parent, unsigned width, unsigned height);
//! Asks a window to close as a window manager's close button would.
void sendDeleteWindow(Display* display, unsigned long window);


//! A program started in the background; killed if still running when the object goes.
class CChildProcess
{
public:
	explicit CChildProcess(const std::vector<std::string>& arguments, const std::string& display = "");
	~CChildProcess();
	bool started() const { return Pid > 0; }
	//! Waits up to timeoutMs; the exit code, or -1 when it did not end (or ended by a signal).
	int wait(int timeoutMs);
	int pid() const { return Pid; }

private:
	int Pid = -1;
};

//! Milliseconds of a clock that never jumps.
long long monotonicMs();
//! Waits up to timeoutMs for a child: its exit code, -1 when it did not end, -2 when a signal ended it.
int waitForProcess(int pid, int timeoutMs);
//! The test's environment with the given variables replaced or added.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& replaced);
//! Starts a program with that environment, standard output and error appended to outputPath when
//! one is given; its pid, or -1.
int spawnProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
	const std::string& outputPath);

//! Runs a program to its end within timeoutMs and returns its exit code (-1 on time-out), with its
//! standard output in output when given.
int runProgram(const std::vector<std::string>& arguments, int timeoutMs, std::string* output = nullptr);

//! An X server of the test's own (Xvfb), so that windows of other tests running at the same time
//! cannot be mistaken for the one under test.
class CPrivateDisplay
{
public:
	//! screen is Xvfb's WIDTHxHEIGHTxDEPTH; options are further server arguments ("-extension", "GLX").
	explicit CPrivateDisplay(const std::string& screen = "1280x1024x24", const std::vector<std::string>& options = {});
	~CPrivateDisplay();
	bool started() const { return !Name.empty(); }
	//! ":N"
	const std::string& name() const { return Name; }
	//! Starts a program with DISPLAY set to this server.
	CChildProcess* startProgram(const std::vector<std::string>& arguments) const;

private:
	int Pid = -1;
	std::string Name;
};

#endif
