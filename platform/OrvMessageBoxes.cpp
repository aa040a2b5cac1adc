/*
 * Turns a list of button labels into an SDL warning box and the answer back into an index in that
 * list.
 */
#include "platform/OrvMessageBoxes.h"

#include <SDL.h>
#include <cstdio>
#include <vector>

using namespace irr;

s32 showOrvWarningChoice(const c8* title, const c8* text, const c8* const* buttons, s32 count,
                         s32 escapeButton, s32 returnButton)
{
	std::vector<SDL_MessageBoxButtonData> data;
	for (s32 i = 0; i < count; ++i)
	{
		SDL_MessageBoxButtonData button = {};
		if (i == escapeButton)
			button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
		if (i == returnButton)
			button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
		// The id is the index, so the answer needs no lookup: the last of three buttons comes back
		// as 2.
		button.buttonid = i;
		button.text = buttons[i];
		data.push_back(button);
	}
	SDL_MessageBoxData box = {};
	box.flags = SDL_MESSAGEBOX_WARNING;
#if SDL_VERSION_ATLEAST(2, 0, 12)
	box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
	box.title = title ? title : "";
	box.message = text ? text : "";
	box.numbuttons = count;
	// SDL gets a bare pointer into the vector, so data must stay unchanged until the box has
	// closed.
	box.buttons = data.data();
	int chosen = -1;
	if (SDL_ShowMessageBox(&box, &chosen) != 0)
	{
		fprintf(stderr, "%s\n", box.message);
		return -1;
	}
	// Closing the box without a button counts as its Escape button.
	return chosen >= 0 && chosen < count ? chosen : escapeButton;
}
