#ifndef I_ORV_ENGINE_OBJECTS_SUPPORT_H_INCLUDED
#define I_ORV_ENGINE_OBJECTS_SUPPORT_H_INCLUDED

namespace irr
{
class IrrlichtDevice;
}
class IOrvSoundEngine;

//! Actions that play sound or end the program implement this: the list that creates such an
//! action hands it the list's sound engine and device. Each action takes what it uses.
class IOrvEngineObjectsSupport
{
public:
	virtual ~IOrvEngineObjectsSupport() {}
	//! May be none; an action that keeps it grabs it.
	virtual void setSoundEngine(IOrvSoundEngine* soundEngine) {}
	//! May be none; kept without a reference, as the device outlives every document.
	virtual void setDevice(irr::IrrlichtDevice* device) {}
};

#endif
