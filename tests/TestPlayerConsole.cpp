/*
 * Checks the player's on-screen debug console and its store of warnings and errors without opening
 * a real window. The console tests share a fixture that makes a null-driver device for each test.
 * They feed lines to a console and read the result back from its list box, where the title counts
 * as the first item. Consoles are dropped before the fixture drops the device whose GUI
 * environment they use.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <string>

#include "player/CVindelDebugConsole.h"
#include "player/CVindelWarningAndErrorReceiver.h"

using namespace irr;

namespace
{
class DebugConsole : public ::testing::Test
{
protected:
	void SetUp() override { Device = createDevice(video::EDT_NULL, core::dimension2du(640, 480)); }
	void TearDown() override { Device->drop(); }

	// The caller owns the returned reference and has to drop it.
	CVindelDebugConsole* makeConsole(core::dimension2du window, bool headset = false)
	{
		return new CVindelDebugConsole(Device->getGUIEnvironment(), window, headset, nullptr);
	}

	// The index has to exist: Irrlicht's getListItem gives null past the end, and a std::wstring
	// can't be built from null.
	static std::wstring item(CVindelDebugConsole* console, u32 i) { return console->getListBox()->getListItem(i); }

	IrrlichtDevice* Device = nullptr;
};
} // namespace

TEST_F(DebugConsole, SitsInTheTopRightCornerWithinTheWindow)
{
	struct SCase { core::dimension2du Window; bool Headset; core::rect<s32> Expected; };
	// The box is 400 by 150, cut to the window: 640 wide puts its left edge at 640 - 400 = 240,
	// and 300 by 100 leaves no more than the window itself. In headset mode it keeps its size but
	// moves in from the corner.
	const SCase cases[] = {
		{core::dimension2du(640, 480), false, core::rect<s32>(240, 0, 640, 150)},
		{core::dimension2du(320, 240), false, core::rect<s32>(0, 0, 320, 150)},
		{core::dimension2du(300, 100), false, core::rect<s32>(0, 0, 300, 100)},
		{core::dimension2du(1000, 800), true, core::rect<s32>(100, 200, 500, 350)},
	};
	for (const SCase& c : cases)
	{
		CVindelDebugConsole* console = makeConsole(c.Window, c.Headset);
		EXPECT_EQ(console->getListBox()->getRelativePosition(), c.Expected);
		// The title is there from the start, but the box stays hidden until a line is added.
		EXPECT_FALSE(console->getListBox()->isVisible());
		EXPECT_EQ(item(console, 0), L"Orvane Debug Console");
		console->addLine(L"first", false);
		EXPECT_TRUE(console->getListBox()->isVisible());
		// Detaches the box from the GUI environment all cases share, while the console can still
		// be asked for it.
		console->getListBox()->remove();
		console->drop();
	}
}

TEST_F(DebugConsole, DropsDuplicatesOfTheLastTenLinesOnly)
{
	CVindelDebugConsole* console = makeConsole(core::dimension2du(640, 480));
	console->addLine(L"warning", false);
	console->addLine(L"warning", false);
	EXPECT_EQ(console->getListBox()->getItemCount(), 2u);
	// The comparison is case-sensitive, so this counts as a new line.
	console->addLine(L"Warning", false);
	EXPECT_EQ(console->getListBox()->getItemCount(), 3u);
	for (int i = 0; i < 9; ++i)
		console->addLine(std::to_wstring(i).c_str(), false);
	// "warning" is now eleven lines back: it shows again.
	console->addLine(L"warning", false);
	EXPECT_EQ(console->getListBox()->getItemCount(), 13u);
	// With true as second argument a repeat is kept: 13 + 2 = 15 items, and the selection follows
	// to the last, index 14.
	console->addLine(L"printed", true);
	console->addLine(L"printed", true);
	EXPECT_EQ(console->getListBox()->getItemCount(), 15u);
	EXPECT_EQ(console->getListBox()->getSelected(), 14);
	console->drop();
}

TEST_F(DebugConsole, KeepsThirtyOneLinesAndTheTitleGoesFirst)
{
	CVindelDebugConsole* console = makeConsole(core::dimension2du(640, 480));
	for (int i = 0; i < 30; ++i)
		console->addLine((L"line " + std::to_wstring(i)).c_str(), true);
	EXPECT_EQ(console->getListBox()->getItemCount(), 31u);
	EXPECT_EQ(item(console, 0), L"Orvane Debug Console");
	// The title and 30 lines fill the list, so this one pushes out the oldest item, which is the
	// title.
	console->addLine(L"line 30", true);
	EXPECT_EQ(console->getListBox()->getItemCount(), 31u);
	EXPECT_EQ(item(console, 0), L"line 0");
	EXPECT_EQ(item(console, 30), L"line 30");
	console->addLine(nullptr, true);
	EXPECT_EQ(console->getListBox()->getItemCount(), 31u);
	console->drop();
}

TEST(WarningReceiver, KeepsEntriesInOrderAndRefusesOutsideIndices)
{
	CVindelWarningAndErrorReceiver* receiver = new CVindelWarningAndErrorReceiver();
	receiver->add(0, 2, "a.js", "var a;");
	// Null strings are stored as empty ones.
	receiver->add(0, 1, nullptr, nullptr);
	ASSERT_EQ(receiver->getCount(), 2);
	EXPECT_STREQ(receiver->getEntry(0)->text.c_str(), "a.js");
	EXPECT_STREQ(receiver->getEntry(0)->content.c_str(), "var a;");
	EXPECT_EQ(receiver->getEntry(1)->kind, 1);
	EXPECT_TRUE(receiver->getEntry(1)->text.empty());
	// With two entries, 2 is the first index past the end.
	EXPECT_EQ(receiver->getEntry(2), nullptr);
	EXPECT_EQ(receiver->getEntry(-1), nullptr);
	receiver->drop();
}

TEST_F(DebugConsole, ShowsLogLinesWithoutTheirLineBreak)
{
	CVindelDebugConsole* console = makeConsole(core::dimension2du(640, 480));
	console->addLine(L"script:3:ReferenceError: x is not defined\n", false);
	// Matches the line before only because the break was removed before comparing, so it is
	// dropped as a duplicate.
	console->addLine(L"script:3:ReferenceError: x is not defined", false);
	ASSERT_EQ(console->getListBox()->getItemCount(), 2u);
	EXPECT_EQ(item(console, 1), L"script:3:ReferenceError: x is not defined");
	console->drop();
}
