#ifndef C_KAVRIN_SERVICES_H_INCLUDED
#define C_KAVRIN_SERVICES_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrTypes.h>

namespace irr
{
class IrrlichtDevice;
}
class IOrvSoundEngine;
class COrvPersistentStore;
class IOrvControlInterface;
namespace irr { namespace physics { class IPhysicsSimulation; } }
class INetworkSupport;
class IScriptEngine;

namespace irr
{
namespace kavrin
{

//! Creators of the subsystems the services object hands out; a creator left unset makes none,
//! except for the physics world, which is Bullet's unless another creator is installed.
struct SKavrinFactories
{
	irr::physics::IPhysicsSimulation* (*createPhysicsWorld)(IrrlichtDevice* device, f32 gravity) = nullptr;
	IScriptEngine* (*createScriptEngine)(IrrlichtDevice* device, bool registerNatives,
	                                     bool printResults) = nullptr;
	INetworkSupport* (*createNetworkSupport)() = nullptr;
};

//! The one services object through which actions, behaviours and scripts find the player.
class CKavrinServices : public virtual IReferenceCounted
{
public:
	CKavrinServices(IrrlichtDevice* device, IOrvSoundEngine* soundEngine);
	~CKavrinServices() override;

	void setSetting(s32 setting) { Setting = setting; }
	s32 getSetting() const { return Setting; }

	//! Borrowed; none until the player registers itself.
	IOrvControlInterface* getControlInterface() const { return ControlInterface; }
	void setControlInterface(IOrvControlInterface* control) { ControlInterface = control; }

	IrrlichtDevice* getDevice() const { return Device; }
	IOrvSoundEngine* getSoundEngine() const { return SoundEngine; }

	//! Engine 1 is the rigid-body simulation; 0 and others give none. The caller drops the result.
	irr::physics::IPhysicsSimulation* createPhysicsSimulation(s32 engine, f32 gravity);
	//! A new script engine for the device without sound; the caller drops it.
	IScriptEngine* createScriptEngine(bool registerNatives, bool printResults);
	//! A new HTTP request manager; the caller drops it.
	INetworkSupport* createNetworkSupport();

	//! Registry values of the current user, kept in the persistent store. Writing creates the key;
	//! reading succeeds only when the value is there, has that kind and (for a string, with its
	//! terminating zero) fits whole into size bytes.
	bool readRegistryDword(const c8* subKey, const c8* valueName, s32* out);
	bool readRegistryString(const c8* subKey, const c8* valueName, c8* buffer, s32 size);
	bool writeRegistryDword(const c8* subKey, const c8* valueName, s32 value);
	bool writeRegistryString(const c8* subKey, const c8* valueName, const c8* text);
	//! Borrowed; the store behind the registry operations, also used for stored variables.
	COrvPersistentStore* getPersistentStore() const { return Store; }

	//! The process-wide creators; later subsystems install theirs here.
	static SKavrinFactories& factories();

private:
	IrrlichtDevice* Device;
	IOrvSoundEngine* SoundEngine;
	s32 Setting;
	IOrvControlInterface* ControlInterface;
	COrvPersistentStore* Store;
};

//! The current services object, or none.
CKavrinServices* getKavrinServices();
//! Number of living services objects.
s32 getKavrinServicesCount();
//! Borrowed; the control interface of the current services object, or none when either is missing.
IOrvControlInterface* getKavrinControlInterface();

} // namespace kavrin
} // namespace irr

#endif
