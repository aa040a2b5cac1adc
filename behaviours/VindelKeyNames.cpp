/*
 * Translates between key codes and their display names through one fixed table. Both directions
 * search it from the start and return the first match, so entries may stand in any order, but a
 * code or name listed twice would hide the later entry. The texts are literals that live as long
 * as the program, and callers must not free them.
 */
#include "behaviours/VindelKeyNames.h"

#include <cstring>

using namespace irr;

namespace
{
struct SKeyName
{
	s32 Code;
	const c8* Name;
};

// Letters and digits use their ASCII codes, such as 65 for A and 48 for 0. No entry has the code
// 255, which keeps VINDEL_UNKNOWN_KEY_CODE distinct from a real match.
const SKeyName KEY_NAMES[] = {{1, "Left Mouse Button"},
                              {2, "Right Mouse Button"},
                              {27, "Escape"},
                              {13, "Enter"},
                              {9, "Tab"},
                              {16, "Shift"},
                              {17, "Control"},
                              {32, "Space"},
                              {37, "Left"},
                              {38, "Up"},
                              {39, "Right"},
                              {40, "Down"},
                              {46, "Delete"},
                              {93, "App Menu Key"},
                              {65, "A"},
                              {66, "B"},
                              {67, "C"},
                              {68, "D"},
                              {69, "E"},
                              {70, "F"},
                              {71, "G"},
                              {72, "H"},
                              {73, "I"},
                              {74, "J"},
                              {75, "K"},
                              {76, "L"},
                              {77, "M"},
                              {78, "N"},
                              {79, "O"},
                              {80, "P"},
                              {81, "Q"},
                              {82, "R"},
                              {83, "S"},
                              {84, "T"},
                              {85, "U"},
                              {86, "V"},
                              {87, "W"},
                              {88, "X"},
                              {89, "Y"},
                              {90, "Z"},
                              {48, "0"},
                              {49, "1"},
                              {50, "2"},
                              {51, "3"},
                              {52, "4"},
                              {53, "5"},
                              {54, "6"},
                              {55, "7"},
                              {56, "8"},
                              {57, "9"}};

// Taken from the table's size, so a new entry is counted and searched without another change.
const u32 KEY_NAME_COUNT = sizeof(KEY_NAMES) / sizeof(KEY_NAMES[0]);
} // namespace

u32 getVindelKeyNameCount()
{
	return KEY_NAME_COUNT;
}

// The result is never null, so it can be used as text without a test.
const c8* getVindelKeyName(s32 code)
{
	for (u32 i = 0; i < KEY_NAME_COUNT; ++i)
		if (KEY_NAMES[i].Code == code)
			return KEY_NAMES[i].Name;
	return "";
}

s32 getVindelKeyCode(const c8* name)
{
	// strcmp must not be given a null pointer, so a missing name counts as unknown.
	if (!name)
		return VINDEL_UNKNOWN_KEY_CODE;
	// The comparison covers the whole name and its case: "Enter" gives 13 but "enter" gives 255,
	// and "Left" gives 37 without matching the earlier "Left Mouse Button".
	for (u32 i = 0; i < KEY_NAME_COUNT; ++i)
		if (strcmp(KEY_NAMES[i].Name, name) == 0)
			return KEY_NAMES[i].Code;
	return VINDEL_UNKNOWN_KEY_CODE;
}
