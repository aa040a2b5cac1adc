#include "scripting/CKavrinServices.h"

#include <IrrlichtDevice.h>
#include "platform/IOrvSoundEngine.h"

namespace irr
{
namespace kavrin
{

namespace
{
CKavrinServices* CurrentServices = nullptr;
s32 ServicesCount = 0;
} // namespace

CKavrinServices::CKavrinServices(IrrlichtDevice* device, IOrvSoundEngine* soundEngine)
	: Device(device), SoundEngine(soundEngine), Setting(0), ControlInterface(nullptr)
{
	if (Device)
		Device->grab();
	if (SoundEngine)
		SoundEngine->grab();
	CurrentServices = this;
	++ServicesCount;
}

CKavrinServices::~CKavrinServices()
{
	--ServicesCount;
	if (ServicesCount <= 0)
	{
		ServicesCount = 0;
		CurrentServices = nullptr;
	}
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

IOrvPhysicsWorld* CKavrinServices::createPhysicsSimulation(s32 engine, f32 gravity)
{
	if (engine != 1 || !factories().createPhysicsWorld)
		return nullptr;
	return factories().createPhysicsWorld(Device, gravity);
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

CKavrinServices* getKavrinServices() { return CurrentServices; }

s32 getKavrinServicesCount() { return ServicesCount; }

} // namespace kavrin
} // namespace irr
