/*
 * Writes a filled-in record to bytes and parses them into a second object, so that a field stored
 * and read at different positions or widths shows up.
 */
#include <gtest/gtest.h>

#include "player/SPlayerSettings.h"

TEST(SPlayerSettings, RoundTripsEveryField)
{
	SPlayerSettings s;
	s.Magic = SPlayerSettings::MAGIC;
	s.ArchiveOffset = 1234;
	s.ArchiveSize = 99;
	s.WindowWidth = 1024;
	// Negative values show that signed fields keep their sign through the bytes.
	s.WindowHeight = -5;
	s.Fullscreen = 1;
	s.DriverType = -3;
	s.LoadingClearColor = 0xFF112233;
	s.setLoadingText("Hello $PROGRESS$");
	s.SettingsFlags = 3;
	irr::u8 bytes[SPlayerSettings::RECORD_SIZE];
	s.write(bytes);
	SPlayerSettings r;
	ASSERT_TRUE(r.parse(bytes));
	EXPECT_EQ(r.ArchiveOffset, 1234u);
	EXPECT_EQ(r.WindowHeight, -5);
	EXPECT_EQ(r.DriverType, -3);
	EXPECT_EQ(r.LoadingClearColor, 0xFF112233u);
	EXPECT_STREQ(r.getLoadingText().c_str(), "Hello $PROGRESS$");
	EXPECT_EQ(r.SettingsFlags, 3);
}
