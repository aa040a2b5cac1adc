/*
 * Wraps an Irrlicht device so that code asking for the timer gets a clock that does not advance by
 * itself, while every other call goes to the wrapped device. The wrapper shares that device's
 * state and holds none of its own beyond the clock. It holds one reference to each of the two and
 * gives both back in its destructor.
 */
#ifndef C_VINDEL_FIXED_CLOCK_DEVICE_H_INCLUDED
#define C_VINDEL_FIXED_CLOCK_DEVICE_H_INCLUDED

#include <irrlicht.h>

#include "fuzz/CVindelFixedClock.h"

//! A device that is another device (grabbed) in everything but its timer, a CVindelFixedClock.
class CVindelFixedClockDevice : public irr::IrrlichtDevice
{
public:
	// The device must not be null, since the body grabs it and every forwarding call uses it
	// unchecked. realTime is the value the clock reports as real time for its whole life.
	explicit CVindelFixedClockDevice(irr::IrrlichtDevice* device, irr::u32 realTime)
	    : Device(device), Clock(new CVindelFixedClock(realTime))
	{
		// Keeps the wrapped device alive even if the caller drops its own reference before this
		// object goes.
		Device->grab();
	}
	~CVindelFixedClockDevice() override
	{
		// Releases the reference that came with new; the clock lives on only if someone else
		// grabbed it.
		Clock->drop();
		Device->drop();
	}

	// Borrowed, as with any Irrlicht device: callers must not drop it. Time moves only when
	// someone calls setTime on it.
	irr::ITimer* getTimer() override { return Clock; }

	// Runs the wrapped device's loop, which does not touch Clock: getTime answers the same before
	// and after.
	bool run() override { return Device->run(); }
	void yield() override { Device->yield(); }
	// The wait and the pause concern the wrapped device and its own timer; Clock does not advance
	// by timeMs.
	void sleep(irr::u32 timeMs, bool pauseTimer = false) override { Device->sleep(timeMs, pauseTimer); }
	irr::video::IVideoDriver* getVideoDriver() override { return Device->getVideoDriver(); }
	irr::io::IFileSystem* getFileSystem() override { return Device->getFileSystem(); }
	irr::gui::IGUIEnvironment* getGUIEnvironment() override { return Device->getGUIEnvironment(); }
	// This is the wrapped device's own manager and knows nothing of Clock; only code that asks
	// this object for the timer sees the fixed time.
	irr::scene::ISceneManager* getSceneManager() override { return Device->getSceneManager(); }
	irr::gui::ICursorControl* getCursorControl() override { return Device->getCursorControl(); }
	irr::ILogger* getLogger() override { return Device->getLogger(); }
	irr::video::IVideoModeList* getVideoModeList() override { return Device->getVideoModeList(); }
	irr::IOSOperator* getOSOperator() override { return Device->getOSOperator(); }
	irr::IRandomizer* getRandomizer() const override { return Device->getRandomizer(); }
	// Replaces the randomizer of the wrapped device, so users of that device see the change too.
	void setRandomizer(irr::IRandomizer* r) override { Device->setRandomizer(r); }
	irr::IRandomizer* createDefaultRandomizer() const override { return Device->createDefaultRandomizer(); }
	void setWindowCaption(const wchar_t* text) override { Device->setWindowCaption(text); }
	bool isWindowActive() const override { return Device->isWindowActive(); }
	bool isWindowFocused() const override { return Device->isWindowFocused(); }
	bool isWindowMinimized() const override { return Device->isWindowMinimized(); }
	bool isFullscreen() const override { return Device->isFullscreen(); }
	irr::video::ECOLOR_FORMAT getColorFormat() const override { return Device->getColorFormat(); }
	// Closes the wrapped device but keeps the reference to it until the destructor.
	void closeDevice() override { Device->closeDevice(); }
	const irr::c8* getVersion() const override { return Device->getVersion(); }
	void setEventReceiver(irr::IEventReceiver* receiver) override { Device->setEventReceiver(receiver); }
	irr::IEventReceiver* getEventReceiver() override { return Device->getEventReceiver(); }
	bool postEventFromUser(const irr::SEvent& event) override { return Device->postEventFromUser(event); }
	void setInputReceivingSceneManager(irr::scene::ISceneManager* sceneManager) override
	{
		Device->setInputReceivingSceneManager(sceneManager);
	}
	void setResizable(bool resize = false) override { Device->setResizable(resize); }
	void minimizeWindow() override { Device->minimizeWindow(); }
	void maximizeWindow() override { Device->maximizeWindow(); }
	void restoreWindow() override { Device->restoreWindow(); }
	bool activateJoysticks(irr::core::array<irr::SJoystickInfo>& joystickInfo) override
	{
		return Device->activateJoysticks(joystickInfo);
	}
	bool setGammaRamp(irr::f32 red, irr::f32 green, irr::f32 blue, irr::f32 relativebrightness,
	                  irr::f32 relativecontrast) override
	{
		return Device->setGammaRamp(red, green, blue, relativebrightness, relativecontrast);
	}
	bool getGammaRamp(irr::f32& red, irr::f32& green, irr::f32& blue, irr::f32& brightness,
	                  irr::f32& contrast) override
	{
		return Device->getGammaRamp(red, green, blue, brightness, contrast);
	}
	void clearSystemMessages() override { Device->clearSystemMessages(); }
	irr::E_DEVICE_TYPE getType() const override { return Device->getType(); }

private:
	irr::IrrlichtDevice* Device;
	CVindelFixedClock* Clock;
};

#endif
