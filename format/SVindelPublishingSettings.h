#ifndef S_VINDEL_PUBLISHING_SETTINGS_H_INCLUDED
#define S_VINDEL_PUBLISHING_SETTINGS_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>

//! The document's publishing settings: the title and every group of the settings chunk. Groups the
//! player does not use are kept so that a written document carries them unchanged.
struct SVindelPublishingSettings
{
	enum { APPLICATION_FLAG_PHYSICS = 4, DISPLAY_FLAG_SHOW_FRAME_RATE = 1, DISPLAY_FLAG_CUSTOM_LOADING_TEXT = 2 };

	irr::u32 SettingsVersion = 1;
	irr::core::stringc ProjectTitle;

	// Group 21: application settings; the seventh value is the application flags word.
	irr::s32 Application[7] = {640, 480, 0, 0, 0, 0, 0};
	bool ApplicationBools[4] = {false, false, false, false};
	irr::core::stringc ApplicationText;

	// Group 37: display flags, one ignored value, the loading text colour and text.
	irr::s32 DisplayFlags = DISPLAY_FLAG_CUSTOM_LOADING_TEXT;
	irr::s32 DisplayReserved = 0;
	irr::u32 LoadingTextColor = 0xFF000000;
	irr::core::stringc LoadingText = "Loading $PROGRESS$...";

	// Group 39: head-mounted display; the float is the player height in world units per metre.
	irr::s32 HeadsetMode = 0;
	irr::f32 HeadsetPlayerHeight = 1.f;
	irr::s32 HeadsetValues[4] = {0, 0, 0, 0};

	irr::s32 getApplicationFlags() const { return Application[6]; }
	bool isPhysicsEnabled() const { return (getApplicationFlags() & APPLICATION_FLAG_PHYSICS) != 0; }
	bool isShowFrameRate() const { return (DisplayFlags & DISPLAY_FLAG_SHOW_FRAME_RATE) != 0; }
};

#endif
