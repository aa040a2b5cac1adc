#ifndef S_VINDEL_PUBLISHING_SETTINGS_H_INCLUDED
#define S_VINDEL_PUBLISHING_SETTINGS_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>

class CVindelDeserializer;
class CVindelSerializer;

//! The document's publishing settings: the title and every group of the settings chunk. Groups the
//! player does not use are kept so that a written document carries them unchanged.
struct SVindelPublishingSettings
{
	enum
	{
		APPLICATION_FLAG_PHYSICS = 4,
		APPLICATION_FLAG_TEXT = 8,
		DISPLAY_FLAG_SHOW_FRAME_RATE = 1,
		DISPLAY_FLAG_CUSTOM_LOADING_TEXT = 2,
		GROUP_22_TEXTURE_MASK = 7
	};

	irr::u32 SettingsVersion = 1;
	irr::core::stringc ProjectTitle;

	// Group 21: application settings; the seventh value is the application flags word, and with
	// its bit 8 set a text follows the four switches.
	irr::s32 Application[7] = {640, 480, 0, 0, 0, 0, 0};
	bool ApplicationBools[4] = {false, false, false, false};
	irr::core::stringc ApplicationText;

	// Group 22: with any of the three low bits of the fifth value set, a texture name follows.
	irr::s32 Group22Values[5] = {640, 480, 0, 0, 0};
	irr::core::stringc Group22TextureName;

	// Group 35.
	irr::s32 Group35Values[5] = {640, 480, 0, 0, 0};
	irr::core::stringc Group35Text;
	irr::s32 Group35Value = 0;

	// Group 36.
	irr::s32 Group36Values[7] = {640, 480, 0, 0, 0, 0, 0};
	bool Group36Bools[4] = {false, false, false, false};

	// Group 37: display flags, one ignored value, the loading text colour and text.
	irr::s32 DisplayFlags = DISPLAY_FLAG_CUSTOM_LOADING_TEXT;
	irr::s32 DisplayReserved = 0;
	irr::u32 LoadingTextColor = 0xFF000000;
	irr::core::stringc LoadingText = "Loading $PROGRESS$...";

	// Group 38: five values, then an application identifier, a text and a version text.
	irr::s32 Group38Values[5] = {0, 0, 0, 0, 0};
	irr::core::stringc Group38Texts[3] = {"com.halcyra.orvaneapp", "", "1.0"};

	// Group 39: head-mounted display; the float is the player height in world units per metre.
	irr::s32 HeadsetMode = 0;
	irr::f32 HeadsetPlayerHeight = 1.f;
	irr::s32 HeadsetValues[4] = {0, 0, 0, 0};

	irr::s32 getApplicationFlags() const { return Application[6]; }
	bool isPhysicsEnabled() const { return (getApplicationFlags() & APPLICATION_FLAG_PHYSICS) != 0; }
	bool isShowFrameRate() const { return (DisplayFlags & DISPLAY_FLAG_SHOW_FRAME_RATE) != 0; }

	//! Fills the record from a settings chunk's payload (the reader stands behind its header);
	//! groups the chunk does not carry keep their values.
	void readRecord(CVindelDeserializer* reader);
	//! Writes the whole settings chunk, header included, with every group.
	void writeRecord(CVindelSerializer* writer) const;

private:
	void readApplication(CVindelDeserializer* reader);
	void readGroup22(CVindelDeserializer* reader);
	void readGroup35(CVindelDeserializer* reader);
	void readGroup36(CVindelDeserializer* reader);
	void readDisplay(CVindelDeserializer* reader);
	void readGroup38(CVindelDeserializer* reader);
	void readHeadset(CVindelDeserializer* reader);
	void writeApplication(CVindelSerializer* writer) const;
	void writeGroups22To36(CVindelSerializer* writer) const;
	void writeDisplay(CVindelSerializer* writer) const;
	void writeGroups38And39(CVindelSerializer* writer) const;
};

#endif
