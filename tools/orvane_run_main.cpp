// orvane-run: runs a document or a published program in-process for automation, with a fixed
// virtual time step, a number of frames, timed input events and screenshots at chosen frames.
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/CVindelDocument.h"
#include "player/BackBufferCapture.h"
#include "player/CPlayer.h"
#include "player/SPlayerSettings.h"

using namespace irr;

namespace
{
struct STimedEvent
{
	u32 TimeMs = 0;
	SEvent Event;
	bool Close = false;
};

struct SRunOptions
{
	std::string File;
	u32 Frames = 60;
	u32 StepMs = 16;
	std::string EventsFile;
	std::map<u32, std::string> Screenshots;
	SPlayerStartOptions Player;
};

void printUsage()
{
	fprintf(stderr,
		"usage: orvane-run <document-or-program> [options]\n"
		"  --frames N              frames to run (default 60)\n"
		"  --step MS               virtual milliseconds per frame (default 16)\n"
		"  --events FILE           timed input events, one per line:\n"
		"                            <ms> key <code> down|up\n"
		"                            <ms> mouse ldown|lup|rdown|rup|mdown|mup|move|wheel <x> <y> [wheel]\n"
		"                            <ms> close\n"
		"  --screenshot N:PATH     write the picture of frame N (0-based) as an image file\n"
		"  --driver NAME           opengl, burnings, software or null instead of the stored driver\n"
		"  --script PATH           start script file, as -script:PATH\n"
		"  --no-debug              without the debug console (then only warnings and errors are printed)\n"
		"  --oculusrift            request the headset mode\n");
}

bool parseDriver(const char* name, s32& type)
{
	static const struct { const char* Name; video::E_DRIVER_TYPE Type; } drivers[] = {
		{"null", video::EDT_NULL}, {"software", video::EDT_SOFTWARE},
		{"burnings", video::EDT_BURNINGSVIDEO}, {"opengl", video::EDT_OPENGL}};
	for (const auto& driver : drivers)
	{
		if (strcmp(driver.Name, name) == 0)
		{
			type = driver.Type;
			return true;
		}
	}
	return false;
}

bool parseArguments(int argc, char** argv, SRunOptions& options)
{
	options.Player.DebugMode = true;
	options.Player.Windowed = true;
	options.Player.ConsoleToStandardOutput = true;
	options.Player.EchoWarningsWithoutConsole = true;
	for (int i = 1; i < argc; ++i)
	{
		const std::string argument = argv[i];
		const bool hasValue = i + 1 < argc;
		if (argument == "--frames" && hasValue)
			options.Frames = u32(strtoul(argv[++i], nullptr, 10));
		else if (argument == "--step" && hasValue)
			options.StepMs = u32(strtoul(argv[++i], nullptr, 10));
		else if (argument == "--events" && hasValue)
			options.EventsFile = argv[++i];
		else if (argument == "--screenshot" && hasValue)
		{
			const std::string value = argv[++i];
			const size_t colon = value.find(':');
			if (colon == std::string::npos)
				return false;
			options.Screenshots[u32(strtoul(value.substr(0, colon).c_str(), nullptr, 10))] = value.substr(colon + 1);
		}
		else if (argument == "--driver" && hasValue)
		{
			if (!parseDriver(argv[++i], options.Player.DriverOverride))
				return false;
		}
		else if (argument == "--script" && hasValue)
			options.Player.ScriptFile = argv[++i];
		else if (argument == "--no-debug")
			options.Player.DebugMode = false;
		else if (argument == "--oculusrift")
			options.Player.OculusRift = true;
		else if (!argument.empty() && argument[0] != '-' && options.File.empty())
			options.File = argument;
		else
			return false;
	}
	return !options.File.empty();
}

bool parseMouseKind(const std::string& name, EMOUSE_INPUT_EVENT& kind)
{
	static const std::map<std::string, EMOUSE_INPUT_EVENT> kinds = {
		{"ldown", EMIE_LMOUSE_PRESSED_DOWN}, {"rdown", EMIE_RMOUSE_PRESSED_DOWN}, {"mdown", EMIE_MMOUSE_PRESSED_DOWN},
		{"lup", EMIE_LMOUSE_LEFT_UP}, {"rup", EMIE_RMOUSE_LEFT_UP}, {"mup", EMIE_MMOUSE_LEFT_UP},
		{"move", EMIE_MOUSE_MOVED}, {"wheel", EMIE_MOUSE_WHEEL}};
	const auto found = kinds.find(name);
	if (found == kinds.end())
		return false;
	kind = found->second;
	return true;
}

bool parseEventLine(const std::string& line, STimedEvent& timed)
{
	std::istringstream in(line);
	std::string kind;
	if (!(in >> timed.TimeMs >> kind))
		return false;
	memset(&timed.Event, 0, sizeof(timed.Event));
	if (kind == "close")
	{
		timed.Close = true;
		return true;
	}
	if (kind == "key")
	{
		unsigned code = 0;
		std::string direction;
		if (!(in >> std::hex >> code >> std::dec >> direction) || (direction != "down" && direction != "up"))
			return false;
		timed.Event.EventType = EET_KEY_INPUT_EVENT;
		timed.Event.KeyInput.Key = EKEY_CODE(code);
		timed.Event.KeyInput.PressedDown = direction == "down";
		return true;
	}
	if (kind == "mouse")
	{
		std::string name;
		s32 x = 0, y = 0;
		f32 wheel = 0.f;
		if (!(in >> name >> x >> y) || !parseMouseKind(name, timed.Event.MouseInput.Event))
			return false;
		in >> wheel;
		timed.Event.EventType = EET_MOUSE_INPUT_EVENT;
		timed.Event.MouseInput.X = x;
		timed.Event.MouseInput.Y = y;
		timed.Event.MouseInput.Wheel = wheel;
		return true;
	}
	return false;
}

bool readEvents(const std::string& path, std::vector<STimedEvent>& events)
{
	std::ifstream in(path);
	if (!in)
	{
		fprintf(stderr, "orvane-run: cannot read the events file %s\n", path.c_str());
		return false;
	}
	std::string line;
	for (u32 number = 1; std::getline(in, line); ++number)
	{
		if (line.empty() || line[0] == '#')
			continue;
		STimedEvent timed;
		if (!parseEventLine(line, timed))
		{
			fprintf(stderr, "orvane-run: %s:%u: not an event: %s\n", path.c_str(), number, line.c_str());
			return false;
		}
		events.push_back(timed);
	}
	return true;
}

bool isPublishedProgram(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		return false;
	u8 record[SPlayerSettings::RECORD_SIZE];
	bool published = false;
	if (fseek(file, -long(SPlayerSettings::RECORD_SIZE), SEEK_END) == 0 &&
		fread(record, 1, sizeof(record), file) == sizeof(record))
	{
		SPlayerSettings settings;
		published = settings.parse(record);
	}
	fclose(file);
	return published;
}

//! Automation has nobody to click a dialog away: messages go to standard error.
void printMessage(const c8* text, const c8* title)
{
	fprintf(stderr, "%s\n", text ? text : "");
}

void reportStartFailure(const SRunOptions& options)
{
	const char* display = getenv("DISPLAY");
	if (options.Player.DriverOverride != video::EDT_NULL && (!display || !*display))
		fprintf(stderr, "orvane-run: the player could not start: there is no X display (DISPLAY is not set)\n");
	else
		fprintf(stderr, "orvane-run: the player could not start\n");
}

//! True when the document loaded; otherwise says why on standard error.
bool reportLoadResult(const std::string& file, s32 result)
{
	switch (result)
	{
	case CVindelDocument::LOAD_OK:
		return true;
	case CVindelDocument::LOAD_VERSION_TOO_NEW:
		fprintf(stderr, "orvane-run: %s was made by a newer version than this player reads\n", file.c_str());
		return false;
	case CVindelDocument::LOAD_NOT_A_DOCUMENT:
		fprintf(stderr, "orvane-run: %s is not a document\n", file.c_str());
		return false;
	default:
		fprintf(stderr, "orvane-run: %s holds no document that can be opened\n", file.c_str());
		return false;
	}
}

//! Writes the picture of the chosen frames while they are still in the back buffer.
class CScreenshotWriter : public IPlayerFrameObserver
{
public:
	CScreenshotWriter(IrrlichtDevice* device, const std::map<u32, std::string>& screenshots)
		: Device(device), Screenshots(screenshots) {}

	void setFrame(u32 frame) { Frame = frame; }
	bool hasFailed() const { return Failed; }

	void onFrameReady(video::IVideoDriver* driver) override
	{
		const auto found = Screenshots.find(Frame);
		if (found == Screenshots.end())
			return;
		video::IImage* image = createBackBufferImage(driver);
		if (!image || !driver->writeImageToFile(image, found->second.c_str()))
		{
			fprintf(stderr, "orvane-run: could not write the screenshot %s\n", found->second.c_str());
			Failed = true;
		}
		else
		{
			printf("screenshot %u: %s\n", Frame, found->second.c_str());
			fflush(stdout);
		}
		if (image)
			image->drop();
	}

private:
	IrrlichtDevice* Device;
	const std::map<u32, std::string>& Screenshots;
	u32 Frame = 0;
	bool Failed = false;
};

int runFrames(CPlayer& player, const SRunOptions& options, const std::vector<STimedEvent>& events)
{
	IrrlichtDevice* device = player.getDevice();
	ITimer* timer = device->getTimer();
	timer->stop();
	CScreenshotWriter writer(device, options.Screenshots);
	player.setFrameObserver(&writer);
	size_t nextEvent = 0;
	for (u32 frame = 0; frame < options.Frames; ++frame)
	{
		const u32 now = frame * options.StepMs;
		timer->setTime(now);
		if (!device->run())
			break;
		for (; nextEvent < events.size() && events[nextEvent].TimeMs <= now; ++nextEvent)
		{
			if (events[nextEvent].Close)
				device->closeDevice();
			else
				device->postEventFromUser(events[nextEvent].Event);
		}
		if (!device->run())
			break;
		writer.setFrame(frame);
		player.drawFrame();
	}
	player.setFrameObserver(nullptr);
	return writer.hasFailed() ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
	SRunOptions options;
	if (!parseArguments(argc, argv, options))
	{
		printUsage();
		return 2;
	}
	std::vector<STimedEvent> events;
	if (!options.EventsFile.empty() && !readEvents(options.EventsFile, events))
		return 2;
	FILE* probe = fopen(options.File.c_str(), "rb");
	if (!probe)
	{
		fprintf(stderr, "orvane-run: cannot open %s\n", options.File.c_str());
		return 2;
	}
	fclose(probe);
	options.Player.BareDocument = !isPublishedProgram(options.File);

	SPlayerPlatform platform = SPlayerPlatform::getDefault();
	platform.showMessage = &printMessage;
	CPlayer* player = new CPlayer(options.Player, platform, options.File.c_str());
	if (!player->getDevice())
	{
		delete player;
		reportStartFailure(options);
		return 1;
	}
	if (!reportLoadResult(options.File, player->getLoadResult()))
	{
		delete player;
		return 1;
	}
	const int result = runFrames(*player, options, events);
	delete player;
	return result;
}
