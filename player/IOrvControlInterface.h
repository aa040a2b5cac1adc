#ifndef I_ORV_CONTROL_INTERFACE_H_INCLUDED
#define I_ORV_CONTROL_INTERFACE_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace scene { class ICameraSceneNode; class ISceneNodeAnimator; } }

class IOrvVariable;
class CVindelVariableStore;
class IScriptEngine;
namespace irr { namespace physics { class IPhysicsSimulation; } }
class IOrvActionHandler;
class IVideoStreamControl;
class INetworkSupport;

//! What actions, behaviours and scripts may ask of the player.
class IOrvControlInterface
{
public:
	virtual ~IOrvControlInterface() {}
	//! Unknown names add a console line; the current scene stays.
	virtual void switchToScene(const irr::c8* name) = 0;
	virtual void reloadScene(const irr::c8* name) = 0;
	//! Applied after the current frame, once the camera is part of the current scene.
	virtual void setActiveCamera(irr::scene::ICameraSceneNode* camera) = 0;
	//! A reference the caller drops; none when absent and create is off.
	virtual IOrvVariable* getVariable(const irr::c8* name, bool create) = 0;
	virtual void onVariableChanged(IOrvVariable* variable) = 0;
	//! Borrowed; the store that getVariable answers from, so that a caller may keep what it found
	//! while the store's generation stays. None where the variables live elsewhere.
	virtual CVindelVariableStore* getVariableStore() { return nullptr; }
	//! Borrowed.
	virtual IScriptEngine* getScriptEngine() = 0;
	//! Borrowed; the current scene's world, may be none.
	virtual irr::physics::IPhysicsSimulation* getPhysicsWorld() = 0;
	virtual bool storeOrLoadVariable(IOrvVariable* variable, bool load) = 0;
	virtual void setRunningExtensionScript(irr::scene::ISceneNodeAnimator* behaviour) = 0;
	//! The same handler always gets the same index.
	virtual irr::s32 registerActionHandler(IOrvActionHandler* handler) = 0;
	//! Borrowed.
	virtual IVideoStreamControl* getVideoStream(const irr::c8* fileName, bool create, IOrvActionHandler* endActions) = 0;
	//! Borrowed.
	virtual INetworkSupport* getNetworkSupport() = 0;
};

#endif
