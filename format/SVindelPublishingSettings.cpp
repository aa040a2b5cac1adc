/*
 * Reads the publishing settings chunk into the struct and writes it back in the same layout. A
 * record is a version, a title and then one child chunk per group; readRecord picks a handler by
 * tag, while writeRecord emits the groups in a fixed order. Each read function has a writing
 * counterpart that must keep the same fields, order and conditions. Optional texts depend on a
 * flag stored earlier in the same group, so the flag has to be read first.
 */
#include "format/SVindelPublishingSettings.h"

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

namespace
{
// The count is not checked against the array, so it must equal the length declared in the struct;
// the same holds for the three helpers below.
void readValues(CVindelDeserializer* reader, s32* values, u32 count)
{
	for (u32 i = 0; i < count; ++i)
		values[i] = reader->readS32();
}

void readSwitches(CVindelDeserializer* reader, bool* values, u32 count)
{
	for (u32 i = 0; i < count; ++i)
		values[i] = reader->readBool();
}

void writeValues(CVindelSerializer* writer, const s32* values, u32 count)
{
	for (u32 i = 0; i < count; ++i)
		writer->writeS32(values[i]);
}

void writeSwitches(CVindelSerializer* writer, const bool* values, u32 count)
{
	for (u32 i = 0; i < count; ++i)
		writer->writeBool(values[i]);
}
} // namespace

void SVindelPublishingSettings::readRecord(CVindelDeserializer* reader)
{
	// Saved before the first child header is read, because getChunkEnd then answers for that
	// child.
	const long end = reader->getChunkEnd();
	SettingsVersion = reader->readU32();
	reader->readString(ProjectTitle);
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		// Groups may come in any order or be absent, and a repeated group overwrites the values of
		// the earlier one.
		switch (reader->readChunkHeader())
		{
		case EVCT_SETTINGS_APPLICATION:
			readApplication(reader);
			break;
		case EVCT_SETTINGS_GROUP_22:
			readGroup22(reader);
			break;
		case EVCT_SETTINGS_GROUP_35:
			readGroup35(reader);
			break;
		case EVCT_SETTINGS_GROUP_36:
			readGroup36(reader);
			break;
		case EVCT_SETTINGS_DISPLAY:
			readDisplay(reader);
			break;
		case EVCT_SETTINGS_GROUP_38:
			readGroup38(reader);
			break;
		case EVCT_SETTINGS_HEADSET:
			readHeadset(reader);
			break;
		default:
			// Unknown groups are passed over so that the ones behind them are still read. They are
			// not stored, so writeRecord does not bring them back.
			reader->skipChunk();
			break;
		}
	}
}

void SVindelPublishingSettings::readApplication(CVindelDeserializer* reader)
{
	readValues(reader, Application, 7);
	readSwitches(reader, ApplicationBools, 4);
	// The flags are the seventh value read just above. Flags 12 (4 + 8) announce a text; flags 4
	// do not, and ApplicationText then keeps its earlier value.
	if (getApplicationFlags() & APPLICATION_FLAG_TEXT)
		reader->readString(ApplicationText);
}

void SVindelPublishingSettings::readGroup22(CVindelDeserializer* reader)
{
	// The fifth value decides whether a name follows: 2 has a bit inside the mask of 7, while 8
	// has none.
	readValues(reader, Group22Values, 5);
	// Kept as stored: the player never loads this texture.
	if (Group22Values[4] & GROUP_22_TEXTURE_MASK)
		reader->readString(Group22TextureName);
}

void SVindelPublishingSettings::readGroup35(CVindelDeserializer* reader)
{
	readValues(reader, Group35Values, 5);
	reader->readString(Group35Text);
	Group35Value = reader->readS32();
}

void SVindelPublishingSettings::readGroup36(CVindelDeserializer* reader)
{
	readValues(reader, Group36Values, 7);
	readSwitches(reader, Group36Bools, 4);
}

void SVindelPublishingSettings::readDisplay(CVindelDeserializer* reader)
{
	DisplayFlags = reader->readS32();
	DisplayReserved = reader->readS32();
	// Without this bit the chunk holds only the two values, and the loading colour and text stay
	// as they were.
	if (DisplayFlags & DISPLAY_FLAG_CUSTOM_LOADING_TEXT)
	{
		LoadingTextColor = reader->readU32();
		reader->readString(LoadingText);
	}
}

void SVindelPublishingSettings::readGroup38(CVindelDeserializer* reader)
{
	readValues(reader, Group38Values, 5);
	// These texts have no flag: all three are present, an empty one as a bare zero length.
	for (u32 i = 0; i < 3; ++i)
		reader->readString(Group38Texts[i]);
}

void SVindelPublishingSettings::readHeadset(CVindelDeserializer* reader)
{
	HeadsetMode = reader->readS32();
	// A float between integers: mode, height and four values make 24 bytes.
	HeadsetPlayerHeight = reader->readF32();
	readValues(reader, HeadsetValues, 4);
}

void SVindelPublishingSettings::writeRecord(CVindelSerializer* writer) const
{
	// Stays open across the helpers, so every group nests inside it and counts in its size.
	// Version and title come before the first group because readRecord takes them ahead of its
	// loop.
	writer->beginChunk(EVCT_PUBLISHING_SETTINGS);
	writer->writeU32(SettingsVersion);
	writer->writeString(ProjectTitle);
	writeApplication(writer);
	writeGroups22To36(writer);
	writeDisplay(writer);
	writeGroups38And39(writer);
	writer->endChunk();
}

void SVindelPublishingSettings::writeApplication(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SETTINGS_APPLICATION);
	// Seven values and four one-byte switches make 32 bytes, before the optional text.
	writeValues(writer, Application, 7);
	writeSwitches(writer, ApplicationBools, 4);
	if (getApplicationFlags() & APPLICATION_FLAG_TEXT)
		writer->writeString(ApplicationText);
	writer->endChunk();
}

void SVindelPublishingSettings::writeGroups22To36(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SETTINGS_GROUP_22);
	writeValues(writer, Group22Values, 5);
	// Must be the same test as in readGroup22; otherwise the reader would expect a name that is
	// not there, or miss one that is.
	if (Group22Values[4] & GROUP_22_TEXTURE_MASK)
		writer->writeString(Group22TextureName);
	writer->endChunk();

	writer->beginChunk(EVCT_SETTINGS_GROUP_35);
	writeValues(writer, Group35Values, 5);
	writer->writeString(Group35Text);
	writer->writeS32(Group35Value);
	writer->endChunk();

	writer->beginChunk(EVCT_SETTINGS_GROUP_36);
	writeValues(writer, Group36Values, 7);
	writeSwitches(writer, Group36Bools, 4);
	writer->endChunk();
}

void SVindelPublishingSettings::writeDisplay(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SETTINGS_DISPLAY);
	writer->writeS32(DisplayFlags);
	writer->writeS32(DisplayReserved);
	// Text and colour changed in memory reach the document only while this bit is set in
	// DisplayFlags.
	if (DisplayFlags & DISPLAY_FLAG_CUSTOM_LOADING_TEXT)
	{
		writer->writeU32(LoadingTextColor);
		writer->writeString(LoadingText);
	}
	writer->endChunk();
}

void SVindelPublishingSettings::writeGroups38And39(CVindelSerializer* writer) const
{
	writer->beginChunk(EVCT_SETTINGS_GROUP_38);
	writeValues(writer, Group38Values, 5);
	for (u32 i = 0; i < 3; ++i)
		writer->writeString(Group38Texts[i]);
	writer->endChunk();

	writer->beginChunk(EVCT_SETTINGS_HEADSET);
	writer->writeS32(HeadsetMode);
	writer->writeF32(HeadsetPlayerHeight);
	writeValues(writer, HeadsetValues, 4);
	writer->endChunk();
}
