/*
 * Keeps a bounded on-screen log in one GUI list box and can copy it to a stream. The constructor
 * places the box hidden, with a title entry; addLine then strips line ends, filters repeats
 * through isRecentLine, evicts the oldest entry when full and appends. The stream is borrowed and
 * stays open when the console goes.
 */
#include "player/CVindelDebugConsole.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <irrString.h>

using namespace irr;

CVindelDebugConsole::CVindelDebugConsole(gui::IGUIEnvironment* environment, const core::dimension2du& windowSize,
	bool headsetMode, FILE* echoTarget)
	: ListBox(nullptr), EchoTarget(echoTarget)
{
	const s32 windowWidth = s32(windowSize.Width);
	const s32 windowHeight = s32(windowSize.Height);
	const s32 width = core::min_(s32(MAX_WIDTH), windowWidth);
	const s32 height = core::min_(s32(MAX_HEIGHT), windowHeight);
	s32 dx = 0;
	s32 dy = 0;
	if (headsetMode)
	{
		// A 1280 by 800 window gives dx -640 and dy 200, so the box spans 240 to 640 across and
		// 200 to 350 down.
		dx = s32(windowWidth * -0.5f);
		dy = s32(windowHeight * 0.25f);
	}
	const core::rect<s32> area(windowWidth + dx - width, dy, windowWidth + dx, dy + height);
	ListBox = environment->addListBox(area, nullptr, -1, true);
	ListBox->grab();
	ListBox->addItem(L"Orvane Debug Console");
	ListBox->setVisible(false);
	ListBox->setAutoScrollEnabled(true);
}

CVindelDebugConsole::~CVindelDebugConsole()
{
	ListBox->drop();
}

bool CVindelDebugConsole::isRecentLine(const wchar_t* text) const
{
	const u32 count = ListBox->getItemCount();
	const u32 first = count > DUPLICATE_WINDOW ? count - DUPLICATE_WINDOW : 0;
	for (u32 i = first; i < count; ++i)
		if (wcscmp(ListBox->getListItem(i), text) == 0)
			return true;
	return false;
}

void CVindelDebugConsole::addLine(const wchar_t* text, bool allowDuplicates)
{
	if (!text)
		return;
	// Log lines often end in a line break, which a list box would show as a second, empty line.
	std::wstring line(text);
	while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
		line.pop_back();
	text = line.c_str();
	if (!allowDuplicates && isRecentLine(text))
		return;
	// Making room before the append keeps the list at 31 entries or fewer; the title is the
	// oldest, so it goes first.
	if (ListBox->getItemCount() > MAX_LINES - 1)
		ListBox->removeItem(0);
	const u32 index = ListBox->addItem(text);
	// Selecting the new entry makes the auto-scrolling box bring it into view.
	ListBox->setSelected(s32(index));
	ListBox->setVisible(true);
	if (EchoTarget)
	{
		core::stringc narrow(text);
		fprintf(EchoTarget, "%s\n", narrow.c_str());
		fflush(EchoTarget);
	}
}
