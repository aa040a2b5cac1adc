/*
 * Plays a finished document in its own window: it opens the device, reads the document stored in
 * the program file and draws its scenes until the window closes. The constructor does the whole
 * start-up in a fixed order and ends with the start scene set up and the start scripts run, so
 * run() has only the frame loop left. A scene is prepared on its first showing and remembered in
 * InitializedScenes with its collision selector and physics world, which later switches reuse. The
 * three Current... pointers follow the scene being shown, and frames, videos, variables and input
 * work through them. Scripts and end actions may switch or reload scenes in the middle of a frame,
 * so the frame code holds its own references and puts off freeing physics worlds and changing
 * cameras.
 */
#include "player/CPlayer.h"

#include <irrlicht.h>
#include <cstdio>
#include <string>

#include "actions/CVindelVariableStore.h"
#include "actions/IOrvActionHandler.h"
#include "document/CVindelBehaviourFactory.h"
#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/CVindelGuardedImageLoader.h"
#include "engine/VindelMaterialTypes.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "engine/IVindelAnimatorExtras.h"
#include "engine/IVindelWorldReceiver.h"
#include "physics/IPhysicsSimulation.h"
#include "platform/IOrvSoundEngine.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/VindelTypeRegistration.h"
#include "player/CVindelDebugConsole.h"
#include "player/CVindelWarningAndErrorReceiver.h"
#include "player/IOrvHeadsetSupport.h"
#include "player/IVideoStreamControl.h"
#include "platform/COrvVideoStreamFactory.h"
#include <cstring>
#include "engine/CVindelVideoDriverExtras.h"
#include "player/SPlayerWindow.h"
#include "scripting/CKavrinServices.h"
#include "scripting/ScriptEngineFactories.h"
#include "scripting/IScriptEngine.h"

using namespace irr;

namespace
{
// Points to the player constructed last, and is null before the first one. The player does not
// take a reference to itself here; the destructor clears the pointer.
CPlayer* PlayerInstance = nullptr;

const c8* const DEVICE_FAILURE_MESSAGE =
	"Could not create device.\nUpdating your 3D drivers or using different settings might help.";
const c8* const HEADSET_FAILURE_MESSAGE =
	"The 3D hardware in this system doesn't seem to be capable of rendering for the Oculus Rift, sorry.";
const c8* const LOADING_CAPTION = "Orvane Engine, Loading...";
const c8* const TESTING_CAPTION = " - Testing. Press ESCAPE to close";
// The script engine looks these functions up by name, so the spelling has to match the script side
// exactly.
const c8* const FRAME_EVENTS_FUNCTION = "orvInternalCallFrameEventFunctions";
const c8* const HTTP_FINISHED_FUNCTION = "orvDoHTTPRequestFinishImpl";

// 16 ms allows at most about 62 frames a second and 8 ms at most 125. run() picks the shorter one
// for the headset and while a video plays.
const u32 FRAME_INTERVAL_MS = 16;
const u32 FAST_FRAME_INTERVAL_MS = 8;
const u32 INACTIVE_SLEEP_MS = 100;
const f32 DEFAULT_CAMERA_ROTATE_SPEED = 300.f;
const f32 DEFAULT_CAMERA_MOVE_SPEED = 0.1f;

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "X" to "XX" turns "aXb" into "aXXb" and goes on at index 3. The searched
// text must not be empty, since an empty string is found at every position.
std::string replaceAll(std::string text, const std::string& what, const std::string& with)
{
	for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
		text.replace(at, what.size(), with);
	return text;
}

} // namespace

CPlayer* CPlayer::getInstance() { return PlayerInstance; }

// The steps depend on each other: settings before the device, the device before the document, the
// document before scenes and scripts. A start that ends early leaves no device, and run() then
// returns at once.
CPlayer::CPlayer(const SPlayerStartOptions& options, const SPlayerPlatform& platform, const c8* executablePath)
	: Platform(platform), Options(options), LoadResult(CVindelDocument::LOAD_NO_FILE)
{
	// Set first, so that code called during the rest of the start-up can already reach the player
	// through getInstance().
	PlayerInstance = this;
	DebugMode = options.DebugMode;
	readPlayerSettings(executablePath);

	// The desktop size replaces the stored window size before the device parameters are built from
	// it. A forced window keeps the stored size.
	if ((Settings.SettingsFlags & SPlayerSettings::FLAG_DESKTOP_RESOLUTION) && !options.Windowed)
		queryDesktopResolution();

	bool fallbackEnabled = true;
	if (options.OculusRift || (Settings.SettingsFlags & SPlayerSettings::FLAG_OCULUS_RIFT))
	{
		Oculus = Platform.createHeadsetSupport ? Platform.createHeadsetSupport() : nullptr;
		if (Oculus)
		{
			OculusMode = Oculus->detect();
			// Leaving here means that no device was created; the destructor tests the pointers it
			// lets go for that reason.
			if (Oculus->isQuitRequested())
				return;
		}
	}

	SIrrlichtCreationParameters params = buildDeviceParameters();
	if (options.Windowed)
		params.Fullscreen = false;
	// The headset changes the parameters to what it needs. Other drivers or a windowed mode would
	// undo that, so the fallback attempts are switched off.
	if (OculusMode)
	{
		Oculus->adjustDeviceParameters(params);
		fallbackEnabled = false;
	}
	if (!createDeviceWithFallback(params, fallbackEnabled))
	{
		Platform.showMessage(DEVICE_FAILURE_MESSAGE, "");
		return;
	}
	// Documents carry images from anywhere: the engine's trusting decoders sit behind a guard.
	CVindelGuardedImageLoader::install(Device->getVideoDriver(), Device->getLogger());
	// Before anything else adds a renderer, so that the numbers documents store name these.
	registerVindelMaterialTypes(Device->getVideoDriver());
	installVideoStreamFactory();
	WindowSize = Device->getVideoDriver()->getScreenSize();
	placeWindow(Device->getVideoDriver()->getDriverType() != video::EDT_NULL && params.Fullscreen);

	// The device itself works at this point, so a headset that fails to start only costs the
	// headset mode: the player goes on with flat drawing. The headset object stays until the
	// destructor drops it.
	if (OculusMode && !Oculus->initRendering(Device))
	{
		OculusMode = false;
		Platform.showMessage(HEADSET_FAILURE_MESSAGE, "");
	}
	// Linux windows carry no icon resource: the icon step has nothing to set.
	drawLoadingScreen();
	updateWindowCaption(true);

	SoundEngine = Platform.createSoundEngine ? Platform.createSoundEngine(Device->getLogger()) : nullptr;
	// The services object hands out script engines and HTTP support made by these creators.
	installScriptingServiceFactories();
	Services = new kavrin::CKavrinServices(Device, SoundEngine);
	VariableStore = new CVindelVariableStore(SoundEngine, Services->getPersistentStore());
	registerVindelSystemTypes();
	Document = new CVindelDocument(Device, SoundEngine);

	// Collects entries while the document loads, among them the embedded scripts that
	// runStartScripts() executes later. The constructor therefore keeps its reference beyond the
	// load and drops it only after the scripts ran.
	CVindelWarningAndErrorReceiver* receiver = new CVindelWarningAndErrorReceiver();
	Document->setWarningReceiver(receiver);
	loadDocument();
	Document->setWarningReceiver(nullptr);

	// Has to be known before the first switchToScene(), because prepareFirstShowing() makes a
	// physics world only when this is set.
	PhysicsEnabled = Document->getSettings().isPhysicsEnabled();
	NetworkSupport = Services->createNetworkSupport();
	Services->setControlInterface(this);

	if (DebugMode)
		createDebugConsole();
	updateWindowCaption(false);

	ScriptEngine = Platform.createScriptEngine ? Platform.createScriptEngine(Device, SoundEngine) : nullptr;
	// The scene comes first so that start scripts find a current scene manager. The script file
	// comes after the load, which it overrides, and before runStartScripts(), which executes the
	// result.
	switchToScene(Document->getStartScene());
	applyStartScriptFile();
	runStartScripts(receiver);
	receiver->drop();

	if (OculusMode)
		Oculus->setPlayerHeight(Document->getSettings().HeadsetPlayerHeight);
}

// Lets go of things in dependency order: what refers to scenes first, then the document, then the
// device, and the physics worlds after that.
CPlayer::~CPlayer()
{
	// Scenes go with the document below; what their queues delete then concerns no world any more.
	for (u32 i = 0; i < InitializedScenes.size(); ++i)
		if (CVindelSceneContext* context = InitializedScenes[i].Scene->getSceneContext())
			context->setDeletionCallback(nullptr);
	for (u32 i = 0; i < InitializedScenes.size(); ++i)
		if (InitializedScenes[i].WorldSelector)
			InitializedScenes[i].WorldSelector->drop();
	for (u32 i = 0; i < ActionHandlers.size(); ++i)
		ActionHandlers[i]->drop();
	ActionHandlers.clear();
	setRunningExtensionScript(nullptr);
	if (VariableStore)
		VariableStore->drop();
	VariableStore = nullptr;
	// False removes the playing videos too, and drops their end actions without running them. It
	// happens while the device still exists.
	removeVideoStreams(false);
	if (Oculus)
		Oculus->drop();
	if (SoundEngine)
		SoundEngine->drop();
	// Gives back the reference switchToScene() took. The document holds the scenes' managers as
	// well, so it must go after this for the manager to end with it.
	if (CurrentSceneManager)
		CurrentSceneManager->drop();
	if (ScriptEngine)
		ScriptEngine->drop();
	if (DebugConsole)
		DebugConsole->drop();
	if (Device)
	{
		// The document holds the scenes' managers, which refer to the device's driver: it goes
		// first so that nothing outlives the device it draws with.
		if (Document)
		{
			Document->drop();
			Document = nullptr;
		}
		Device->drop();
	}
	if (Services)
		Services->drop();
	if (NetworkSupport)
		NetworkSupport->drop();
	// An entry owns one reference to its world. reloadScene() moves that reference to
	// RetiredPhysicsWorlds and erases the entry, so no world is dropped by both loops.
	for (u32 i = 0; i < InitializedScenes.size(); ++i)
		if (InitializedScenes[i].PhysicsWorld)
			InitializedScenes[i].PhysicsWorld->drop();
	for (u32 i = 0; i < RetiredPhysicsWorlds.size(); ++i)
		RetiredPhysicsWorlds[i]->drop();
	if (ExecutableFile)
		ExecutableFile->drop();
	// Null when the device branch above has already let the document go.
	if (Document)
		Document->drop();
	// A player constructed later may have taken the place; its pointer is left alone.
	if (PlayerInstance == this)
		PlayerInstance = nullptr;
}

// ---------------------------------------------------------------- start-up

void CPlayer::readPlayerSettings(const c8* executablePath)
{
	// Defaults first, so that a file that cannot be opened or is too short still leaves usable
	// settings.
	Settings.setDefaults();
	ExecutablePath = executablePath ? executablePath : "";
	FILE* file = fopen(ExecutablePath.c_str(), "rb");
	if (!file)
		return;
	u8 record[SPlayerSettings::RECORD_SIZE];
	long size = -1;
	if (fseek(file, 0, SEEK_END) == 0)
		size = ftell(file);
	// The settings record is the last RECORD_SIZE bytes of the program file, whatever its length.
	// A file shorter than one record is not parsed, and neither is a record that was read only in
	// part.
	if (size >= long(SPlayerSettings::RECORD_SIZE) && fseek(file, size - SPlayerSettings::RECORD_SIZE, SEEK_SET) == 0 &&
		fread(record, 1, sizeof(record), file) == sizeof(record))
		Settings.parse(record);
	// A failed size query counts as 0, which makes isArchiveInsideExecutable() refuse any archive
	// that is not empty.
	ExecutableSize = size > 0 ? u64(size) : 0;
	fclose(file);
	if (Options.BareDocument)
	{
		// A document run on its own: the whole file is the archive, the rest are defaults.
		Settings.setDefaults();
		Settings.Magic = SPlayerSettings::MAGIC;
		Settings.ArchiveOffset = 0;
		Settings.ArchiveSize = u32(ExecutableSize);
	}
}

bool CPlayer::isArchiveInsideExecutable() const
{
	// Added in 64 bits, because a damaged record could make a 32-bit sum wrap and pass the test.
	// An offset of 4,000,000,000 and a size of 500,000,000 give 4,500,000,000 here; in 32 bits
	// they would give 205,032,704.
	return u64(Settings.ArchiveOffset) + u64(Settings.ArchiveSize) <= ExecutableSize;
}

void CPlayer::queryDesktopResolution()
{
	const core::dimension2du desktop = Platform.queryDesktopResolution();
	// A platform that cannot tell the desktop size reports a zero, and the stored window size then
	// stays.
	if (desktop.Width > 0 && desktop.Height > 0)
	{
		Settings.WindowWidth = s32(desktop.Width);
		Settings.WindowHeight = s32(desktop.Height);
	}
}

SIrrlichtCreationParameters CPlayer::buildDeviceParameters()
{
	SIrrlichtCreationParameters params;
	params.DriverType = video::E_DRIVER_TYPE(Settings.DriverType);
	// A negative override means that none was given, and the driver from the settings stays.
	if (Options.DriverOverride >= 0)
		params.DriverType = video::E_DRIVER_TYPE(Options.DriverOverride);
	// Negative sizes become 0 before the cast; as an unsigned number -1 would be 4294967295.
	params.WindowSize = core::dimension2du(u32(core::max_(Settings.WindowWidth, 0)), u32(core::max_(Settings.WindowHeight, 0)));
	params.Bits = Settings.Bits;
	params.ZBufferBits = Settings.ZBufferBits;
	params.Fullscreen = Settings.Fullscreen != 0;
	params.Stencilbuffer = Settings.Stencilbuffer != 0;
	params.Vsync = Settings.Vsync != 0;
	params.AntiAlias = Settings.AntiAlias;
	params.WithAlphaChannel = false;
	params.IgnoreInput = false;
	params.HighPrecisionFPU = false;
	// Irrlicht sends log lines through the event receiver too, and it can do so while the device
	// is still being created. OnEvent() must therefore work without a device, a console or a
	// scene.
	params.EventReceiver = this;
	params.WindowId = nullptr;
	return params;
}

// Tries the requested parameters once. If that fails and fallback is allowed, up to six more
// attempts follow: both fallback drivers as requested, both in a window, and both in a window
// without a stencil buffer. The first device that comes up ends the search.
bool CPlayer::createDeviceWithFallback(SIrrlichtCreationParameters params, bool fallbackEnabled)
{
	Device = Platform.createDevice(params);
	if (Device || !fallbackEnabled)
		return Device != nullptr;
	static const video::E_DRIVER_TYPE fallbackTypes[] = {video::EDT_DIRECT3D8, video::EDT_OPENGL};
	for (s32 pass = 0; pass < 3 && !Device; ++pass)
	{
		// The parameters are shared by the passes, so what one pass switches off stays off in the
		// next.
		if (pass >= 1)
			params.Fullscreen = false;
		if (pass >= 2)
			params.Stencilbuffer = false;
		for (u32 t = 0; t < 2 && !Device; ++t)
		{
			params.DriverType = fallbackTypes[t];
			Device = Platform.createDevice(params);
		}
	}
	return Device != nullptr;
}

void CPlayer::placeWindow(bool fullscreen)
{
	if (Device->getVideoDriver()->getDriverType() == video::EDT_NULL)
		return;
	placePlayerWindow(Device, fullscreen);
}

// Draws a single frame by hand. It stays visible while the document loads, because the next frame
// is drawn only by run().
void CPlayer::drawLoadingScreen()
{
	video::IVideoDriver* driver = Device->getVideoDriver();
	driver->beginScene(true, true, video::SColor(Settings.LoadingClearColor));
	// There is no progress to show in a single frame, so the placeholder is cut out: "Loading
	// $PROGRESS$" is drawn as "Loading ".
	const std::string text = replaceAll(Settings.getLoadingText().c_str(), "$PROGRESS$", "");
	const core::stringw wideText(text.c_str());
	const core::dimension2du screen = driver->getScreenSize();
	gui::IGUIFont* font = Device->getGUIEnvironment()->getBuiltInFont();
	if (font && !wideText.empty())
		font->draw(wideText, core::rect<s32>(0, 0, s32(screen.Width), s32(screen.Height)),
			video::SColor(0xFFFFFFFF), true, true, nullptr);
	if (FrameObserver)
		FrameObserver->onFrameReady(driver);
	driver->endScene();
}

void CPlayer::loadDocument()
{
	// Without an archive, LoadResult keeps the LOAD_NO_FILE it was constructed with.
	io::IReadFile* archive = openArchive();
	if (!archive)
		return;
	LoadResult = Document->load(archive, nullptr);
	archive->drop();
}

void CPlayer::createDebugConsole()
{
	DebugConsole = new CVindelDebugConsole(Device->getGUIEnvironment(), WindowSize, OculusMode,
		Options.ConsoleToStandardOutput ? stdout : stderr);
	setCloseOnEscape(true);
}

// Replaces the document's project script with the text of a file given at the start. A missing
// file gives a console warning and an empty one changes nothing; in both cases the document's own
// script stays.
void CPlayer::applyStartScriptFile()
{
	if (Options.ScriptFile.empty())
		return;
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(Options.ScriptFile.c_str());
	if (!file)
	{
		const core::stringw line = core::stringw(L"Warning: could not open script file ") + core::stringw(Options.ScriptFile.c_str());
		addConsoleLine(line.c_str(), false);
		return;
	}
	const long size = file->getSize();
	if (size > 0)
	{
		core::array<c8> text(u32(size) + 1);
		text.set_used(u32(size) + 1);
		const s32 got = file->read(text.pointer(), u32(size));
		// The end mark goes behind the bytes actually read, not behind the expected size. With a
		// size of 10 and only 7 bytes read, text[7] becomes 0 and the script ends there. A failed
		// read gives an empty script.
		text[u32(got > 0 ? got : 0)] = 0;
		Document->setProjectScript(text.const_pointer());
	}
	file->drop();
}

// Runs the project script first and then the embedded scripts in the order in which the load
// reported them, so embedded scripts can use what the project script defines.
void CPlayer::runStartScripts(CVindelWarningAndErrorReceiver* receiver)
{
	if (!ScriptEngine)
		return;
	if (!Document->getProjectScript().empty())
		ScriptEngine->executeCode(Document->getProjectScript().c_str(), "script");
	for (s32 i = 0; i < receiver->getCount(); ++i)
	{
		const CVindelWarningData* entry = receiver->getEntry(i);
		if (entry->kind == CVindelWarningAndErrorReceiver::KIND_EMBEDDED_SCRIPT)
			ScriptEngine->executeCode(entry->content.c_str(), entry->text.c_str());
	}
}

// Returns a new reader that the caller must drop, or null. The program file below it is opened
// once and kept in ExecutableFile, since reloadScene() comes back here for later reads.
io::IReadFile* CPlayer::openArchive()
{
	if (!Device || !Settings.hasValidMagic())
		return nullptr;
	if (!isArchiveInsideExecutable())
	{
		Device->getLogger()->log("The appended document lies outside the program file; no document is opened.", ELL_ERROR);
		return nullptr;
	}
	if (!ExecutableFile)
		ExecutableFile = Device->getFileSystem()->createAndOpenFile(ExecutablePath.c_str());
	if (!ExecutableFile)
		return nullptr;
	ExecutableFile->seek(long(Settings.ArchiveOffset));
	// The reader shows only the archive's own range: position 0 in it is ArchiveOffset in the
	// program file, and it ends after ArchiveSize bytes.
	return Device->getFileSystem()->createLimitReadFile("archive", ExecutableFile, long(Settings.ArchiveOffset),
		long(Settings.ArchiveSize));
}

// ---------------------------------------------------------------- main loop

void CPlayer::run()
{
	if (!Device)
		return;
	ITimer* timer = Device->getTimer();
	// Set back by one interval so that the first pass draws at once instead of waiting.
	u32 lastFrameTime = timer->getRealTime() - FRAME_INTERVAL_MS;
	while (Device->run())
	{
		// An inactive window pauses everything drawFrame() does, including network replies,
		// physics and videos. The long sleep keeps the processor idle meanwhile.
		if (!Device->isWindowActive())
		{
			Device->sleep(INACTIVE_SLEEP_MS, false);
			continue;
		}
		const u32 now = timer->getRealTime();
		const u32 interval = (OculusMode || isAnyVideoPlaying()) ? FAST_FRAME_INTERVAL_MS : FRAME_INTERVAL_MS;
		// The unsigned difference stays right when the millisecond counter wraps: a last frame at
		// 4294967290 and a current time of 10 give 16.
		if (now - lastFrameTime < interval)
		{
			Device->sleep(0, false);
			continue;
		}
		lastFrameTime = now;
		drawFrame();
	}
}

video::SColor CPlayer::getClearColor() const
{
	CVindelScene* start = Document ? Document->getStartScene() : nullptr;
	CVindelSceneContext* context = start ? start->getSceneContext() : nullptr;
	// Opaque black stands in while there is no document, start scene or context to ask.
	return context ? context->getBackgroundColor() : video::SColor(0xFF000000);
}

// Order within a frame: network replies, videos and physics first, then the scene, then script
// drawing and the GUI on top. The listener and the camera change follow once the picture is
// finished.
void CPlayer::drawFrame()
{
	if (!Device)
		return;
	video::IVideoDriver* driver = Device->getVideoDriver();
	const video::SColor clearColor = getClearColor();
	// The frame takes its own reference, because a scene switch drops the player's one and the
	// manager could vanish while it is being drawn.
	scene::ISceneManager* sceneManager = CurrentSceneManager;
	if (sceneManager)
		sceneManager->grab();

	if (NetworkSupport)
		NetworkSupport->update();
	driver->beginScene(true, true, clearColor);
	updateVideoStreams();
	releaseRetiredPhysicsWorlds();
	if (CurrentPhysicsWorld)
		CurrentPhysicsWorld->step();
	// A reply or an end action above may have switched or reloaded: the frame draws the scene now
	// current, never one that was let go.
	if (sceneManager != CurrentSceneManager)
	{
		// The reference moves along with the pointer, so the single drop at the end of the frame
		// always matches the manager held.
		if (CurrentSceneManager)
			CurrentSceneManager->grab();
		if (sceneManager)
			sceneManager->drop();
		sceneManager = CurrentSceneManager;
	}
	if (OculusMode && Oculus)
	{
		Oculus->render(sceneManager);
	}
	else
	{
		if (sceneManager)
			CVindelSceneContext::drawScene(sceneManager);
		if (ScriptEngine)
		{
			// True only while the frame functions run, so that other code can tell whether a
			// script call comes from inside the frame.
			InFrameEvents = true;
			ScriptEngine->callFunction(FRAME_EVENTS_FUNCTION);
			InFrameEvents = false;
		}
		Device->getGUIEnvironment()->drawAll();
	}
	// Called before endScene(), when the picture is complete but not yet presented.
	// drawLoadingScreen() keeps the same order.
	if (FrameObserver)
		FrameObserver->onFrameReady(driver);
	driver->endScene();

	updateSoundListener();
	applyPendingCamera();
	if (Document && Document->getSettings().isShowFrameRate())
		updateWindowCaption(false);
	if (sceneManager)
		sceneManager->drop();
}

void CPlayer::releaseRetiredPhysicsWorlds()
{
	// Between frames nothing walks the old scene any more; bodies still held by its behaviours
	// leave their world safely when it goes.
	u32 i = 0;
	while (i < RetiredPhysicsWorlds.size())
	{
		// drawFrame() steps the current world right after this, so a retired world that is still
		// current has to wait for a later frame.
		if (RetiredPhysicsWorlds[i] == CurrentPhysicsWorld)
		{
			++i;
			continue;
		}
		RetiredPhysicsWorlds[i]->drop();
		// The next entry slides into this index, so the index advances only for entries that stay.
		RetiredPhysicsWorlds.erase(i);
	}
}

void CPlayer::updateSoundListener()
{
	if (!CurrentSceneManager || !SoundEngine)
		return;
	scene::ICameraSceneNode* camera = CurrentSceneManager->getActiveCamera();
	if (!camera)
		return;
	// The view direction is the target minus the position, without scaling to length 1: a camera
	// at (0, 0, 0) looking at (0, 0, 100) gives (0, 0, 100).
	const core::vector3df position = camera->getAbsolutePosition();
	SoundEngine->setListenerPosition(position, camera->getTarget() - position, camera->getUpVector(),
		core::vector3df(0.f, 1.f, 0.f));
}

// Puts the camera requested through setActiveCamera() to use. The pointer is held without a
// reference, so it is looked up in the current scene's tree before it is used. A camera of another
// scene stays pending until that scene is shown.
void CPlayer::applyPendingCamera()
{
	if (!PendingActiveCamera || !CurrentSceneManager)
		return;
	if (!isNodeInScene(CurrentSceneManager, PendingActiveCamera))
		return;
	CurrentSceneManager->setActiveCamera(PendingActiveCamera);
	PendingActiveCamera = nullptr;
}

// Builds the caption from the project title and the current state. A project "Demo" under test at
// 60 frames a second shows "Demo - Testing. Press ESCAPE to close - FPS:60". The first call during
// start-up comes before the document exists, so it shows the loading text alone.
void CPlayer::updateWindowCaption(bool loading)
{
	if (!Device)
		return;
	core::stringc text = Document ? Document->getSettings().ProjectTitle : core::stringc();
	if (loading)
		text += LOADING_CAPTION;
	else if (CloseOnEscape)
		text += TESTING_CAPTION;
	if (!loading && Document && Document->getSettings().isShowFrameRate())
	{
		text += " - FPS:";
		text += core::stringc(Device->getVideoDriver()->getFPS());
	}
	// With the frame rate shown this runs once per frame; the window is touched only when the text
	// really changed.
	if (text == LastCaption)
		return;
	LastCaption = text;
	Device->setWindowCaption(core::stringw(text.c_str()).c_str());
}

void CPlayer::setCloseOnEscape(bool on)
{
	CloseOnEscape = on;
	updateWindowCaption(false);
}

// ---------------------------------------------------------------- scenes

CVindelScene* CPlayer::findSceneByName(const c8* name) const
{
	if (!Document || !name)
		return nullptr;
	// When two scenes share a name, the first one in document order is found.
	for (s32 i = 0; i < Document->getSceneCount(); ++i)
		if (Document->getScene(i)->getName() == name)
			return Document->getScene(i);
	return nullptr;
}

// Gives the index in InitializedScenes, or -1 for a scene that was not shown since it was loaded
// or reloaded. reloadScene() erases entries, so an index is good only for immediate use.
s32 CPlayer::findInitializedScene(CVindelScene* scene) const
{
	for (u32 i = 0; i < InitializedScenes.size(); ++i)
		if (InitializedScenes[i].Scene == scene)
			return s32(i);
	return -1;
}

CVindelScene* CPlayer::findNamedSceneOrReport(const c8* name)
{
	if (!name)
		return nullptr;
	CVindelScene* scene = findSceneByName(name);
	if (!scene)
	{
		const core::stringw line = core::stringw(L"The scene does not exist: ") + core::stringw(name);
		addConsoleLine(line.c_str(), false);
	}
	return scene;
}

void CPlayer::switchToScene(const c8* name)
{
	CVindelScene* scene = findNamedSceneOrReport(name);
	if (!scene)
		return;
	switchToScene(scene);
}

// Makes a scene the current one. A scene without a manager is refused before anything has changed,
// so the scene shown before stays.
void CPlayer::switchToScene(CVindelScene* scene)
{
	if (!scene || !scene->getSceneManager())
		return;
	scene::ISceneManager* sceneManager = scene->getSceneManager();
	// Taken before the old one is dropped: when the scene is already current both are the same
	// manager, and dropping first could delete it.
	sceneManager->grab();
	if (CurrentSceneManager)
		CurrentSceneManager->drop();
	CurrentSceneManager = sceneManager;
	removeVideoStreams(true);
	if (ScriptEngine)
		ScriptEngine->setSceneManager(CurrentSceneManager);

	// The entry decides how much is left to do. reloadScene() relies on this: it erases the entry,
	// and the new copy of the scene is then prepared from the start.
	const s32 entry = findInitializedScene(scene);
	if (entry >= 0)
		reenterScene(InitializedScenes[u32(entry)]);
	else
		prepareFirstShowing(scene);
}

// Only picks up what the first showing made. The behaviours, the active camera and the deletion
// callback are still in place in the scene.
void CPlayer::reenterScene(const SInitializedSceneData& entry)
{
	CurrentWorldSelector = entry.WorldSelector;
	CurrentPhysicsWorld = entry.PhysicsWorld;
	setCursorHidden(shouldHideCursorFor(CurrentSceneManager->getActiveCamera(), true));
}

// Prepares a scene once: collision selector, behaviours, camera, cursor, then physics. The physics
// step needs CurrentWorldSelector, so the selector has to come first.
void CPlayer::prepareFirstShowing(CVindelScene* scene)
{
	// The reference made here passes to the entry stored at the end; reloadScene() or the
	// destructor drops it.
	scene::IMetaTriangleSelector* selector = scene->createWorldSelector(true);
	CurrentWorldSelector = selector;
	if (CVindelSceneContext* context = scene->getSceneContext())
		context->setWorldSelector(selector);
	giveWorldToBehaviors(CurrentSceneManager->getRootSceneNode());

	// Stays true for the default camera, which is steered by mouse look. A camera from the scene
	// decides for itself.
	bool hideCursor = true;
	scene::ICameraSceneNode* camera = scene->findActiveCamera();
	if (camera)
	{
		hideCursor = shouldHideCursorFor(camera, false);
	}
	else
	{
		camera = createDefaultCamera(scene);
	}
	camera->setInputReceiverEnabled(true);
	CurrentSceneManager->setActiveCamera(camera);
	setCursorHidden(hideCursor);

	irr::physics::IPhysicsSimulation* world = PhysicsEnabled ? createScenePhysicsWorld(scene) : nullptr;
	CurrentPhysicsWorld = world;
	// A deleted node leaves the world at once; a later rebuild of the static geometry would read it.
	if (world && scene->getSceneContext())
		scene->getSceneContext()->setDeletionCallback(this);
	SInitializedSceneData data;
	data.Scene = scene;
	data.WorldSelector = selector;
	data.PhysicsWorld = world;
	InitializedScenes.push_back(data);
}

// Makes a first-person camera for a scene that has none, placed at the origin and looking along
// the positive z axis. The returned pointer is borrowed; the scene tree owns the camera.
scene::ICameraSceneNode* CPlayer::createDefaultCamera(CVindelScene* scene)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(CurrentSceneManager->getRootSceneNode(),
		CurrentSceneManager, -1, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 100.f));
	// The tree holds the camera; this pointer is borrowed from here on.
	camera->drop();
	// The first-person camera's own defaults are the default camera's jump speed and key map.
	scene::ISceneNodeAnimator* walking =
		CVindelBehaviourFactory::createBehaviour(EVBT_CAMERA_FPS, CurrentSceneManager, Device->getCursorControl());
	// If the factory returns nothing or a behaviour of another kind, the camera is still used but
	// does not move.
	if (scene::ISceneNodeAnimatorCameraFPS* fps = dynamic_cast<scene::ISceneNodeAnimatorCameraFPS*>(walking))
	{
		fps->setRotateSpeed(DEFAULT_CAMERA_ROTATE_SPEED);
		fps->setMoveSpeed(DEFAULT_CAMERA_MOVE_SPEED);
		fps->setVerticalMovement(true);
		camera->addAnimator(walking);
	}
	// addAnimator() took its own reference, so the creating one is given back whether the
	// behaviour was attached or not.
	if (walking)
		walking->drop();
	scene->prepareDefaultCamera(camera);
	return camera;
}

// Walks the node and everything below it and hands CurrentWorldSelector to the behaviours that
// test against the world. The engine's own behaviours take it through IVindelWorldReceiver, the
// collision response through Irrlicht's interface.
void CPlayer::giveWorldToBehaviors(scene::ISceneNode* node)
{
	const core::list<scene::ISceneNodeAnimator*>& animators = node->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end(); ++it)
	{
		const s32 type = s32((*it)->getType());
		if (type == EVBT_ON_CLICK || type == EVBT_GAME_AI || type == EVBT_THIRD_PERSON_CAMERA)
		{
			if (IVindelWorldReceiver* receiver = dynamic_cast<IVindelWorldReceiver*>(*it))
				receiver->setWorld(CurrentWorldSelector);
		}
		else if (type == EVBT_COLLISION_RESPONSE)
		{
			if (scene::ISceneNodeAnimatorCollisionResponse* response =
					dynamic_cast<scene::ISceneNodeAnimatorCollisionResponse*>(*it))
				response->setWorld(CurrentWorldSelector);
		}
	}
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
		giveWorldToBehaviors(*it);
}

// Makes a world whose static geometry is the part of the collision selector that does not move.
// The caller owns the result, which is null when the services offer no physics.
irr::physics::IPhysicsSimulation* CPlayer::createScenePhysicsWorld(CVindelScene* scene)
{
	CVindelSceneContext* context = scene->getSceneContext();
	// A scene without a context gets a gravity of 10.
	irr::physics::IPhysicsSimulation* world = Services->createPhysicsSimulation(1, context ? context->getGravity() : 10.f);
	if (!world)
		return nullptr;
	scene::IMetaTriangleSelector* staticGeometry = CurrentSceneManager->createMetaTriangleSelector();
	const u32 count = CurrentWorldSelector ? CurrentWorldSelector->getSelectorCount() : 0;
	// Nothing below changes a tree: one index of it answers for every part, where a walk per part
	// would grow with the square of the scene.
	CVindelSceneContext::beginTrustedWalk();
	for (u32 i = 0; i < count; ++i)
	{
		scene::ITriangleSelector* part = CurrentWorldSelector->getSelector(i);
		// The first triangle stands for the whole part and names its node. Parts without a node,
		// or whose node is not in this scene, are left out.
		scene::ISceneNode* node = part ? part->getSceneNodeForTriangle(0) : nullptr;
		if (!node || !isNodeInScene(CurrentSceneManager, node))
			continue;
		// Nodes with a rigid body or a collision response move by themselves; as static geometry
		// they would leave a fixed copy of their shape at the starting place.
		if (getAnimatorOfType(node, EVBT_RIGID_PHYSICS_BODY) || getAnimatorOfType(node, EVBT_COLLISION_RESPONSE))
			continue;
		staticGeometry->addTriangleSelector(part);
	}
	// Must be reached on every path after beginTrustedWalk(), so the loop skips with continue and
	// never returns.
	CVindelSceneContext::endTrustedWalk();
	world->setStaticGeometry(staticGeometry);
	staticGeometry->drop();
	return world;
}

// The cursor is hidden when a camera behaviour turns the view without a pressed button. One that
// looks only while the button is down leaves it visible, since the user still points with it.
bool CPlayer::shouldHideCursorFor(scene::ICameraSceneNode* camera, bool includeStockAnimator) const
{
	if (!camera)
		return false;
	const core::list<scene::ISceneNodeAnimator*>& animators = camera->getAnimators();
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin(); it != animators.end(); ++it)
	{
		const s32 type = s32((*it)->getType());
		// Irrlicht's own first-person animator has no such switch and counts as mouse look. The
		// caller asks for this only when a scene is shown again.
		if (includeStockAnimator && (*it)->getType() == scene::ESNAT_CAMERA_FPS &&
			!dynamic_cast<IVindelAnimatorExtras*>(*it))
			return true;
		if (type != EVBT_CAMERA_FPS && type != EVBT_CAMERA_MODEL_VIEWER)
			continue;
		// The camera behaviours publish the switch under its property-page name.
		io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
		(*it)->serializeAttributes(attributes, nullptr);
		const bool lookOnlyWhenMouseDown = attributes->getAttributeAsBool("LookOnlyWhenMouseDown");
		attributes->drop();
		if (!lookOnlyWhenMouseDown)
			return true;
	}
	return false;
}

void CPlayer::setCursorHidden(bool hidden)
{
	CursorHidden = hidden;
	if (Device && Device->getCursorControl())
		Device->getCursorControl()->setVisible(!hidden);
}

// Reads a scene from the archive again and replaces its content. The archive is opened before
// anything is changed, so a failure there leaves the scene as it was. A result of 0 from the
// document means success.
void CPlayer::reloadScene(const c8* name)
{
	CVindelScene* scene = findNamedSceneOrReport(name);
	if (!scene)
		return;
	io::IReadFile* archive = openArchive();
	if (!archive)
		return;
	scene::ISceneManager* previousManager = scene->getSceneManager();
	// Held over the reload, so that its videos are told apart from any scene made meanwhile.
	if (previousManager)
		previousManager->grab();
	// A camera of the copy let go never joins a scene again; its address may be a new node's.
	const bool pendingCameraReleased = PendingActiveCamera && previousManager &&
	                                   isNodeInScene(previousManager, PendingActiveCamera);
	// The old nodes go with their world, which is never stepped or rebuilt again.
	CVindelSceneContext* previousContext = scene->getSceneContext();
	ISceneNodeDeletionQueueClearCallback* previousCallback =
	    previousContext ? previousContext->getDeletionCallback() : nullptr;
	// Taken off during the reload, so that deleting the old nodes does not reach the physics
	// world; put back below if the reload fails.
	if (previousContext)
		previousContext->setDeletionCallback(nullptr);
	const s32 result = Document->reloadScene(archive, scene);
	archive->drop();
	// Only the videos started by the old copy go, without running their end actions. Those of
	// other scenes are kept.
	if (result == 0)
		removeVideoStreamsOfScene(previousManager);
	if (previousManager)
		previousManager->drop();
	if (result != 0)
	{
		// The scene stays as it was, and so does its world.
		if (scene->getSceneContext() == previousContext && previousContext)
			previousContext->setDeletionCallback(previousCallback);
		return;
	}
	if (pendingCameraReleased)
		PendingActiveCamera = nullptr;
	const s32 entry = findInitializedScene(scene);
	if (entry >= 0)
	{
		// The old physics world stays until the next frame: the old scene may still be walked.
		if (InitializedScenes[u32(entry)].WorldSelector)
			InitializedScenes[u32(entry)].WorldSelector->drop();
		if (InitializedScenes[u32(entry)].PhysicsWorld)
			RetiredPhysicsWorlds.push_back(InitializedScenes[u32(entry)].PhysicsWorld);
		// Without an entry the scene counts as never shown, and its next showing builds a new
		// selector and world.
		InitializedScenes.erase(u32(entry));
	}
	if (scene->getSceneManager())
		CVindelSceneContext::setReloaded(scene->getSceneManager(), true);
	// The old manager was dropped above and is only compared here, not used. A scene that is not
	// on screen waits for its next switch.
	if (previousManager == CurrentSceneManager)
		switchToScene(scene);
}

// Only notes the wish; applyPendingCamera() carries it out after the frame is drawn. Of several
// calls before that the last one counts, and null is ignored.
void CPlayer::setActiveCamera(scene::ICameraSceneNode* camera)
{
	if (camera)
		PendingActiveCamera = camera;
}

// ---------------------------------------------------------------- control interface

IOrvVariable* CPlayer::getVariable(const c8* name, bool create)
{
	return VariableStore ? VariableStore->getVariable(name, create, CurrentSceneManager) : nullptr;
}

void CPlayer::onVariableChanged(IOrvVariable* variable)
{
	if (VariableStore)
		VariableStore->onVariableChanged(variable, CurrentSceneManager);
}

bool CPlayer::storeOrLoadVariable(IOrvVariable* variable, bool load)
{
	return VariableStore && VariableStore->storeOrLoadVariable(variable, load);
}

// Keeps a reference to the extension script behaviour now running. Null or a behaviour of another
// type leaves the slot empty.
void CPlayer::setRunningExtensionScript(scene::ISceneNodeAnimator* behaviour)
{
	if (RunningExtensionScript)
		RunningExtensionScript->drop();
	RunningExtensionScript = nullptr;
	if (behaviour && s32(behaviour->getType()) == EVBT_EXTENSION_SCRIPT)
	{
		behaviour->grab();
		RunningExtensionScript = behaviour;
	}
}

// Returns a number that stays valid for the player's lifetime, because handlers are removed only
// in the destructor. Registering the same handler again gives its old number and no second
// reference; null gives -1.
s32 CPlayer::registerActionHandler(IOrvActionHandler* handler)
{
	for (u32 i = 0; i < ActionHandlers.size(); ++i)
		if (ActionHandlers[i] == handler)
			return s32(i);
	if (!handler)
		return -1;
	handler->grab();
	ActionHandlers.push_back(handler);
	return s32(ActionHandlers.size()) - 1;
}

// Finds the unfinished stream of a file or, if asked, makes one. The list owns the stream and the
// caller only borrows it. The end actions are used only for a new stream; one that is already
// playing keeps those it was started with.
IVideoStreamControl* CPlayer::getVideoStream(const c8* fileName, bool create, IOrvActionHandler* endActions)
{
	if (!fileName || !Device)
		return nullptr;
	removeVideoStreams(true);
	// Finished videos still here wait for their scene to run their end actions; playing the file
	// again makes a new stream.
	for (u32 i = 0; i < VideoStreams.size(); ++i)
	{
		IVideoStreamControl* stream = VideoStreams[i].Stream;
		if (stream && !stream->hasFinished() && strcmp(stream->getFileName(), fileName) == 0)
			return stream;
	}
	if (!create)
		return nullptr;
	CVindelVideoDriverExtras* extras = CVindelVideoDriverExtras::get(Device->getVideoDriver());
	IVideoStreamControl* stream = extras ? extras->createVideoStreamControl(fileName) : nullptr;
	if (!stream)
		return nullptr;
	SVideoStreamData entry;
	entry.Stream = stream;
	entry.EndActions = endActions;
	if (endActions)
		endActions->grab();
	// Remembered without a reference and only compared. It ties the end actions to the scene that
	// started the video.
	entry.SceneManager = CurrentSceneManager;
	VideoStreams.push_back(entry);
	return stream;
}

void CPlayer::installVideoStreamFactory()
{
	CVindelVideoDriverExtras* extras = CVindelVideoDriverExtras::get(Device->getVideoDriver());
	if (!extras)
		return;
	COrvVideoStreamFactory* factory = new COrvVideoStreamFactory(Device);
	extras->setVideoStreamFactory(factory);
	factory->drop();
}

void CPlayer::onSceneNodeDeleted(scene::ITriangleSelector* selector, scene::ISceneNode* node)
{
	// The world of the node's own scene, which need not be the one shown.
	physics::IPhysicsSimulation* world = node ? nullptr : CurrentPhysicsWorld;
	// The loop runs only with a node. A node whose scene has no entry leaves the world null, and
	// nothing is told.
	for (u32 i = 0; node && i < InitializedScenes.size(); ++i)
		if (InitializedScenes[i].Scene->getSceneManager() == node->getSceneManager())
			world = InitializedScenes[i].PhysicsWorld;
	if (world)
		world->handleDeletedSceneNode(selector, node);
}

void CPlayer::onRequestFinished(s32 id, const c8* data, s32 length)
{
	if (!ScriptEngine)
		return;
	// A request without data reaches the script as an empty text with length 0, so the script
	// never receives a null.
	if (!data)
		ScriptEngine->callFunction(HTTP_FINISHED_FUNCTION, id, "", 0);
	else
		ScriptEngine->callFunction(HTTP_FINISHED_FUNCTION, id, data, length);
}

// Sets the matrices shaders commonly need and then lets a script add its own constants. The script
// runs last, so it can also overwrite the ones set here. A userData of -1 means that the material
// has no script callback.
void CPlayer::OnSetConstants(video::IMaterialRendererServices* services, s32 userData)
{
	// Valid only during this call; it is cleared at the end so that a later script call cannot use
	// old services.
	MaterialServices = services;
	video::IVideoDriver* driver = services->getVideoDriver();
	const core::matrix4 world = driver->getTransform(video::ETS_WORLD);
	core::matrix4 inverseWorld = world;
	inverseWorld.makeInverse();
	services->setVertexShaderConstant("mInvWorld", inverseWorld.pointer(), 16);
	// Multiplied as projection, view, world, so that a vertex is transformed by the world matrix
	// first and by the projection last.
	core::matrix4 worldViewProjection = driver->getTransform(video::ETS_PROJECTION);
	worldViewProjection *= driver->getTransform(video::ETS_VIEW);
	worldViewProjection *= world;
	services->setVertexShaderConstant("mWorldViewProj", worldViewProjection.pointer(), 16);
	const core::matrix4 transposedWorld = world.getTransposed();
	services->setVertexShaderConstant("mTransWorld", transposedWorld.pointer(), 16);
	if (userData != -1 && ScriptEngine)
		ScriptEngine->callFunction("orvCallShaderCallbackImpl", userData);
	MaterialServices = nullptr;
}

// ---------------------------------------------------------------- videos

bool CPlayer::isAnyVideoPlaying() const
{
	for (u32 i = 0; i < VideoStreams.size(); ++i)
		if (VideoStreams[i].Stream && !VideoStreams[i].Stream->hasFinished())
			return true;
	return false;
}

void CPlayer::updateVideoStreams()
{
	// An end action may switch or reload scenes or ask for streams, which removes entries: each
	// pass looks its entry up afresh and holds what it calls into.
	for (u32 i = 0; i < VideoStreams.size(); ++i)
	{
		IVideoStreamControl* stream = VideoStreams[i].Stream;
		if (!stream)
			continue;
		stream->update();
		SVideoStreamData& entry = VideoStreams[i];
		if (!hasPendingEndActions(entry) || !CurrentSceneManager || entry.SceneManager != CurrentSceneManager)
			continue;
		// The actions are taken out of the entry before they run. They then cannot run a second
		// time, and removing the entry from inside them does not drop them early. The entry may be
		// gone after execute(), so only the local pointers are used from there on.
		IOrvActionHandler* actions = entry.EndActions;
		entry.EndActions = nullptr;
		scene::ISceneManager* sceneManager = CurrentSceneManager;
		sceneManager->grab();
		actions->execute(sceneManager->getRootSceneNode(), sceneManager);
		actions->drop();
		sceneManager->drop();
	}
}

// With keepPlaying set, only streams with nothing left to do are removed: finished ones whose end
// actions have run or that never had any. Without it the list is emptied.
void CPlayer::removeVideoStreams(bool keepPlaying)
{
	u32 i = 0;
	while (i < VideoStreams.size())
	{
		SVideoStreamData& entry = VideoStreams[i];
		// A video that ended while its scene was hidden keeps its end actions for the scene's return.
		const bool keep = keepPlaying && entry.Stream && (!entry.Stream->hasFinished() || hasPendingEndActions(entry));
		if (keep)
		{
			++i;
			continue;
		}
		removeVideoStreamAt(i);
	}
}

bool CPlayer::hasPendingEndActions(const SVideoStreamData& entry)
{
	// A video that never started (its file would not open) has not ended: its error actions ran.
	return entry.EndActions && entry.Stream && entry.Stream->hasEverPlayed() && entry.Stream->hasFinished();
}

// Streams started while no scene was current carry a null manager and are not matched, and a null
// argument removes nothing.
void CPlayer::removeVideoStreamsOfScene(scene::ISceneManager* sceneManager)
{
	u32 i = 0;
	while (i < VideoStreams.size())
	{
		if (sceneManager && VideoStreams[i].SceneManager == sceneManager)
			removeVideoStreamAt(i);
		else
			++i;
	}
}

// The entry is copied and erased before anything is stopped or dropped, so a call back into the
// player meanwhile finds the list in order and the entry gone.
void CPlayer::removeVideoStreamAt(u32 index)
{
	SVideoStreamData entry = VideoStreams[index];
	VideoStreams.erase(index);
	if (entry.Stream)
	{
		entry.Stream->stop();
		entry.Stream->drop();
	}
	if (entry.EndActions)
		entry.EndActions->drop();
}

// ---------------------------------------------------------------- input

void CPlayer::addConsoleLine(const wchar_t* text, bool allowDuplicates)
{
	if (DebugConsole && text)
		DebugConsole->addLine(text, allowDuplicates);
}

// Receives all input and log lines from Irrlicht; true means that the event is used up. Scripts
// only watch: a key or button they were told about still goes on to the scene.
bool CPlayer::OnEvent(const SEvent& event)
{
	if (event.EventType == EET_LOG_TEXT_EVENT)
		return routeLogEvent(event);
	const bool isKey = event.EventType == EET_KEY_INPUT_EVENT;
	if (isKey && CloseOnEscape && event.KeyInput.Key == KEY_ESCAPE)
	{
		if (Device)
			Device->closeDevice();
		return true;
	}
	// Reacts to the release, so that holding the key down, which repeats the press, does not
	// switch back and forth.
	if (isKey && OculusMode && Oculus && !event.KeyInput.PressedDown && event.KeyInput.Key == KEY_F11)
		Oculus->toggleDistortion();
	if (isKey)
		routeKeyToScripts(event);
	if (event.EventType == EET_MOUSE_INPUT_EVENT)
		routeMouseToScripts(event);
	if (!CurrentSceneManager)
		return false;
	return CVindelSceneContext::postSceneEvent(CurrentSceneManager, event);
}

bool CPlayer::routeLogEvent(const SEvent& event)
{
	// Without a console, warnings and errors can still go to a standard stream; lines of lower
	// levels are not echoed. Flushing brings each line out even if the program ends abruptly.
	if (!DebugConsole && Options.EchoWarningsWithoutConsole && event.LogEvent.Text &&
		(event.LogEvent.Level == ELL_WARNING || event.LogEvent.Level == ELL_ERROR))
	{
		FILE* target = Options.ConsoleToStandardOutput ? stdout : stderr;
		fprintf(target, "%s\n", event.LogEvent.Text);
		fflush(target);
	}
	if (event.LogEvent.Text)
	{
		const core::stringw line(event.LogEvent.Text);
		addConsoleLine(line.c_str(), false);
	}
	// True tells Irrlicht's logger that the line has been handled, so it does not print it a
	// second time itself.
	return true;
}

void CPlayer::routeKeyToScripts(const SEvent& event)
{
	if (!ScriptEngine)
		return;
	const s32 key = s32(event.KeyInput.Key);
	// An empty handler name means that no script asked for the event.
	if (event.KeyInput.PressedDown && !KeyDownHandler.empty())
		ScriptEngine->callFunction(KeyDownHandler.c_str(), key);
	else if (!event.KeyInput.PressedDown && !KeyUpHandler.empty())
		ScriptEngine->callFunction(KeyUpHandler.c_str(), key);
}

void CPlayer::routeMouseToScripts(const SEvent& event)
{
	if (!ScriptEngine)
		return;
	const s32 kind = s32(event.MouseInput.Event);
	// Scripts get a button number: 0 for left, 1 for right, 2 for middle. In Irrlicht the presses
	// are events 0 to 2 and can be passed on as they are, while the releases are 3 to 5: releasing
	// the right button is 4, and 4 - 3 gives 1. Moves, the wheel and double clicks match neither
	// range and are not passed to these handlers.
	if (kind >= EMIE_LMOUSE_LEFT_UP && kind <= EMIE_MMOUSE_LEFT_UP)
	{
		if (!MouseUpHandler.empty())
			ScriptEngine->callFunction(MouseUpHandler.c_str(), kind - EMIE_LMOUSE_LEFT_UP);
	}
	else if (kind >= EMIE_LMOUSE_PRESSED_DOWN && kind <= EMIE_MMOUSE_PRESSED_DOWN)
	{
		if (!MouseDownHandler.empty())
			ScriptEngine->callFunction(MouseDownHandler.c_str(), kind);
	}
}
