#ifndef C_PLAYER_H_INCLUDED
#define C_PLAYER_H_INCLUDED

#include <IEventReceiver.h>
#include <IShaderConstantSetCallBack.h>
#include <SIrrCreationParameters.h>
#include <SColor.h>
#include <irrArray.h>
#include <irrString.h>

#include "engine/ISceneNodeDeletionQueueClearCallback.h"
#include "player/INetworkSupport.h"
#include "player/IOrvControlInterface.h"
#include "player/SPlayerPlatform.h"
#include "player/SPlayerSettings.h"
#include "player/SPlayerStartOptions.h"

namespace irr
{
class IrrlichtDevice;
namespace io { class IReadFile; }
namespace scene { class ISceneManager; class IMetaTriangleSelector; class ISceneNode; class ISceneNodeAnimator; }
namespace video { class IVideoDriver; class IMaterialRendererServices; }
namespace kavrin { class CKavrinServices; }
}
class CVindelDocument;
class CVindelScene;
class CVindelDebugConsole;
class IOrvSoundEngine;
class IOrvHeadsetSupport;
class CVindelWarningAndErrorReceiver;
class CVindelVariableStore;

//! Told just before each frame is presented, while the back buffer holds the finished picture.
class IPlayerFrameObserver
{
public:
	virtual ~IPlayerFrameObserver() {}
	virtual void onFrameReady(irr::video::IVideoDriver* driver) = 0;
};

//! A scene that has been shown at least once and what its first showing built.
struct SInitializedSceneData
{
	CVindelScene* Scene = nullptr;
	irr::scene::IMetaTriangleSelector* WorldSelector = nullptr;
	irr::physics::IPhysicsSimulation* PhysicsWorld = nullptr;
};

//! A video started by an action, with the list to run once it ends.
struct SVideoStreamData
{
	IVideoStreamControl* Stream = nullptr;
	IOrvActionHandler* EndActions = nullptr;
	irr::scene::ISceneManager* SceneManager = nullptr;
};

//! The application: start-up, the main loop, scene switching and input routing.
class CPlayer : public irr::IEventReceiver,
				public IOrvControlInterface,
				public ISceneNodeDeletionQueueClearCallback,
				public INetworkRequestCallback,
				public irr::video::IShaderConstantSetCallBack
{
public:
	//! Performs the whole start-up; leaves no device when it cannot go on.
	CPlayer(const SPlayerStartOptions& options, const SPlayerPlatform& platform = SPlayerPlatform::getDefault(),
		const irr::c8* executablePath = "/proc/self/exe");
	~CPlayer() override;

	//! The player of this process, or none.
	static CPlayer* getInstance();

	//! Runs until the device stops; returns at once without a device.
	void run();
	//! One frame's work after pacing: steps three-four to three-sixteen of a loop pass.
	void drawFrame();

	// IEventReceiver
	bool OnEvent(const irr::SEvent& event) override;

	// IOrvControlInterface
	void switchToScene(const irr::c8* name) override;
	void reloadScene(const irr::c8* name) override;
	void setActiveCamera(irr::scene::ICameraSceneNode* camera) override;
	IOrvVariable* getVariable(const irr::c8* name, bool create) override;
	CVindelVariableStore* getVariableStore() override { return VariableStore; }
	void onVariableChanged(IOrvVariable* variable) override;
	IScriptEngine* getScriptEngine() override { return ScriptEngine; }
	irr::physics::IPhysicsSimulation* getPhysicsWorld() override { return CurrentPhysicsWorld; }
	bool storeOrLoadVariable(IOrvVariable* variable, bool load) override;
	void setRunningExtensionScript(irr::scene::ISceneNodeAnimator* behaviour) override;
	irr::s32 registerActionHandler(IOrvActionHandler* handler) override;
	IVideoStreamControl* getVideoStream(const irr::c8* fileName, bool create, IOrvActionHandler* endActions) override;
	INetworkSupport* getNetworkSupport() override { return NetworkSupport; }

	// ISceneNodeDeletionQueueClearCallback
	void onSceneNodeDeleted(irr::scene::ITriangleSelector* selector, irr::scene::ISceneNode* node) override;
	// INetworkRequestCallback
	void onRequestFinished(irr::s32 id, const irr::c8* data, irr::s32 length) override;
	// IShaderConstantSetCallBack
	void OnSetMaterial(const irr::video::SMaterial& material) override {}
	void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

	//! Makes a scene current, preparing it on its first showing. None does nothing.
	void switchToScene(CVindelScene* scene);
	//! A new read-only view of the appended archive named "archive", or none; the caller drops it.
	irr::io::IReadFile* openArchive();
	void updateWindowCaption(bool loading);
	void addConsoleLine(const wchar_t* text, bool allowDuplicates);

	void setCloseOnEscape(bool on);
	bool getCloseOnEscape() const { return CloseOnEscape; }
	bool isInFrameEvents() const { return InFrameEvents; }
	void setKeyDownHandler(const irr::c8* name) { KeyDownHandler = name ? name : ""; }
	void setKeyUpHandler(const irr::c8* name) { KeyUpHandler = name ? name : ""; }
	void setMouseDownHandler(const irr::c8* name) { MouseDownHandler = name ? name : ""; }
	void setMouseUpHandler(const irr::c8* name) { MouseUpHandler = name ? name : ""; }
	bool isAnyVideoPlaying() const;
	//! Borrowed; the handler registered under that index, or none.
	IOrvActionHandler* getActionHandler(irr::s32 index) const
	{
		return index >= 0 && index < irr::s32(ActionHandlers.size()) ? ActionHandlers[irr::u32(index)] : nullptr;
	}
	void setFrameObserver(IPlayerFrameObserver* observer) { FrameObserver = observer; }
	//! Borrowed; the extension-script behaviour whose script is running, or none.
	irr::scene::ISceneNodeAnimator* getRunningExtensionScript() const { return RunningExtensionScript; }

	irr::IrrlichtDevice* getDevice() const { return Device; }
	CVindelDocument* getDocument() const { return Document; }
	IOrvSoundEngine* getSoundEngine() const { return SoundEngine; }
	irr::scene::ISceneManager* getCurrentSceneManager() const { return CurrentSceneManager; }
	irr::scene::IMetaTriangleSelector* getCurrentWorldSelector() const { return CurrentWorldSelector; }
	const SPlayerSettings& getSettings() const { return Settings; }
	//! What the document's load at start-up returned; LOAD_NO_FILE when no archive could be opened.
	irr::s32 getLoadResult() const { return LoadResult; }
	const irr::core::stringc& getLastCaption() const { return LastCaption; }
	CVindelDebugConsole* getDebugConsole() const { return DebugConsole; }
	const irr::core::array<SInitializedSceneData>& getInitializedScenes() const { return InitializedScenes; }
	irr::scene::ICameraSceneNode* getPendingActiveCamera() const { return PendingActiveCamera; }
	bool isMouseCursorHidden() const { return CursorHidden; }
	bool isOculusMode() const { return OculusMode; }
	bool isPhysicsEnabled() const { return PhysicsEnabled; }
	//! Borrowed; set only while a shader callback runs.
	irr::video::IMaterialRendererServices* getMaterialServices() const { return MaterialServices; }

private:
	void readPlayerSettings(const irr::c8* executablePath);
	bool isArchiveInsideExecutable() const;
	void queryDesktopResolution();
	irr::SIrrlichtCreationParameters buildDeviceParameters();
	bool createDeviceWithFallback(irr::SIrrlichtCreationParameters params, bool fallbackEnabled);
	void placeWindow(bool fullscreen);
	void setWindowIcon();
	void drawLoadingScreen();
	void loadDocument();
	void runStartScripts(CVindelWarningAndErrorReceiver* receiver);
	void applyStartScriptFile();
	void createDebugConsole();

	irr::video::SColor getClearColor() const;
	void updateSoundListener();
	//! Drops the worlds of reloaded scenes, except the current one.
	void releaseRetiredPhysicsWorlds();
	void applyPendingCamera();
	void prepareFirstShowing(CVindelScene* scene);
	//! A camera under the root with id -1, placed where the scene wants its default view.
	irr::scene::ICameraSceneNode* createDefaultCamera(CVindelScene* scene);
	void reenterScene(const SInitializedSceneData& entry);
	void giveWorldToBehaviors(irr::scene::ISceneNode* node);
	irr::physics::IPhysicsSimulation* createScenePhysicsWorld(CVindelScene* scene);
	bool shouldHideCursorFor(irr::scene::ICameraSceneNode* camera, bool includeStockAnimator) const;
	void setCursorHidden(bool hidden);
	CVindelScene* findSceneByName(const irr::c8* name) const;
	//! The first scene of that name; a console line names a missing one.
	CVindelScene* findNamedSceneOrReport(const irr::c8* name);
	irr::s32 findInitializedScene(CVindelScene* scene) const;

	void updateVideoStreams();
	//! With keepPlaying, videos still playing and finished ones whose end actions have not run stay.
	void removeVideoStreams(bool keepPlaying);
	//! The videos requested while that scene manager was current; for a scene let go by a reload.
	void removeVideoStreamsOfScene(irr::scene::ISceneManager* sceneManager);
	void removeVideoStreamAt(irr::u32 index);
	//! A video that played to its end and whose end actions have not run.
	static bool hasPendingEndActions(const SVideoStreamData& entry);
	void installVideoStreamFactory();

	bool routeLogEvent(const irr::SEvent& event);
	void routeKeyToScripts(const irr::SEvent& event);
	void routeMouseToScripts(const irr::SEvent& event);

	SPlayerPlatform Platform;
	SPlayerSettings Settings;
	SPlayerStartOptions Options;
	irr::IrrlichtDevice* Device = nullptr;
	irr::core::stringc ExecutablePath;
	irr::io::IReadFile* ExecutableFile = nullptr;
	irr::u64 ExecutableSize = 0;
	CVindelDocument* Document = nullptr;
	IOrvSoundEngine* SoundEngine = nullptr;
	irr::kavrin::CKavrinServices* Services = nullptr;
	IScriptEngine* ScriptEngine = nullptr;
	INetworkSupport* NetworkSupport = nullptr;
	CVindelDebugConsole* DebugConsole = nullptr;
	IOrvHeadsetSupport* Oculus = nullptr;
	IPlayerFrameObserver* FrameObserver = nullptr;

	bool DebugMode = false;
	bool CloseOnEscape = false;
	bool OculusMode = false;
	bool PhysicsEnabled = false;
	bool InFrameEvents = false;
	bool CursorHidden = false;
	irr::s32 LoadResult;
	irr::core::dimension2du WindowSize;
	irr::core::stringc LastCaption;

	irr::scene::ISceneManager* CurrentSceneManager = nullptr;
	irr::scene::IMetaTriangleSelector* CurrentWorldSelector = nullptr;
	irr::physics::IPhysicsSimulation* CurrentPhysicsWorld = nullptr;
	irr::core::array<SInitializedSceneData> InitializedScenes;
	//! Worlds of reloaded scenes, kept until the next frame, when nothing walks their scene any more.
	irr::core::array<irr::physics::IPhysicsSimulation*> RetiredPhysicsWorlds;
	irr::scene::ICameraSceneNode* PendingActiveCamera = nullptr;
	CVindelVariableStore* VariableStore = nullptr;
	irr::core::stringc KeyDownHandler;
	irr::core::stringc KeyUpHandler;
	irr::core::stringc MouseDownHandler;
	irr::core::stringc MouseUpHandler;
	irr::scene::ISceneNodeAnimator* RunningExtensionScript = nullptr;
	irr::core::array<IOrvActionHandler*> ActionHandlers;
	irr::core::array<SVideoStreamData> VideoStreams;
	irr::video::IMaterialRendererServices* MaterialServices = nullptr;
};

#endif
