/*
 * Keeps the device, the sound engine and the persistent store together in one object and passes
 * registry reads and writes on to the store. The constructor enters the object in a process-wide
 * list and the destructor takes it out; the free functions at the end answer from that list.
 * Script engines and network support are made only by creators installed beforehand, while physics
 * has a built-in fallback.
 */
#include "scripting/CKavrinServices.h"

#include <IrrlichtDevice.h>
#include <irrArray.h>
#include "physics/CBulletPhysicsSimulation.h"
#include "platform/COrvPersistentStore.h"
#include "platform/IOrvSoundEngine.h"

namespace irr
{
namespace kavrin
{

namespace
{
//! Living services objects in creation order; the newest is the current one. Keeping them all
//! lets the pointer fall back to an older one that still lives instead of dangling.
core::array<CKavrinServices*>& livingServices()
{
	// Built on the first call, so the list is ready even for an object made during static
	// initialisation.
	static core::array<CKavrinServices*> Living;
	return Living;
}
} // namespace

CKavrinServices::CKavrinServices(IrrlichtDevice* device, IOrvSoundEngine* soundEngine)
    : Device(device), SoundEngine(soundEngine), Setting(0), ControlInterface(nullptr), Store(nullptr)
{
	if (Device)
		Device->grab();
	if (SoundEngine)
		SoundEngine->grab();
	Store = new COrvPersistentStore(COrvPersistentStore::getDefaultPath().c_str(),
	                                Device ? Device->getLogger() : nullptr);
	livingServices().push_back(this);
}

CKavrinServices::~CKavrinServices()
{
	core::array<CKavrinServices*>& living = livingServices();
	const s32 index = living.linear_search(this);
	// Taking the object out by its index lets services objects be destroyed in any order, not just
	// newest first.
	if (index >= 0)
		living.erase(u32(index));
	// The store was given the device's logger, so it goes before the device's reference is
	// released.
	Store->drop();
	if (SoundEngine)
		SoundEngine->drop();
	if (Device)
		Device->drop();
}

SKavrinFactories& CKavrinServices::factories()
{
	static SKavrinFactories Factories;
	return Factories;
}

physics::IPhysicsSimulation* CKavrinServices::createPhysicsSimulation(s32 engine, f32 gravity)
{
	if (engine != 1)
		return nullptr;
	if (factories().createPhysicsWorld)
		return factories().createPhysicsWorld(Device, gravity);
	return new physics::CBulletPhysicsSimulation(Device, gravity);
}

IScriptEngine* CKavrinServices::createScriptEngine(bool registerNatives, bool printResults)
{
	if (!factories().createScriptEngine)
		return nullptr;
	return factories().createScriptEngine(Device, registerNatives, printResults);
}

INetworkSupport* CKavrinServices::createNetworkSupport()
{
	if (!factories().createNetworkSupport)
		return nullptr;
	return factories().createNetworkSupport();
}

bool CKavrinServices::readRegistryDword(const c8* subKey, const c8* valueName, s32* out)
{
	return Store->readDword(subKey, valueName, out);
}

bool CKavrinServices::readRegistryString(const c8* subKey, const c8* valueName, c8* buffer, s32 size)
{
	// A size of zero or below is refused before the cast; -1 would otherwise become 4294967295
	// bytes.
	return size > 0 && Store->readString(subKey, valueName, buffer, u32(size));
}

bool CKavrinServices::writeRegistryDword(const c8* subKey, const c8* valueName, s32 value)
{
	return Store->writeDword(subKey, valueName, value);
}

bool CKavrinServices::writeRegistryString(const c8* subKey, const c8* valueName, const c8* text)
{
	return Store->writeString(subKey, valueName, text);
}

CKavrinServices* getKavrinServices()
{
	const core::array<CKavrinServices*>& living = livingServices();
	// With A made before B, B answers; once B is destroyed, A answers again.
	return living.empty() ? nullptr : living.getLast();
}

s32 getKavrinServicesCount()
{
	return s32(livingServices().size());
}

IOrvControlInterface* getKavrinControlInterface()
{
	CKavrinServices* services = getKavrinServices();
	return services ? services->getControlInterface() : nullptr;
}

} // namespace kavrin
} // namespace irr
