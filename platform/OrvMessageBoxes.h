#ifndef ORV_MESSAGE_BOXES_H_INCLUDED
#define ORV_MESSAGE_BOXES_H_INCLUDED

#include <irrTypes.h>

//! Shows a warning box with the buttons in the order given, Escape choosing escapeButton and
//! Return returnButton. The index of the chosen button; -1 when no box could be shown, in which
//! case the text went to standard error.
irr::s32 showOrvWarningChoice(const irr::c8* title, const irr::c8* text, const irr::c8* const* buttons,
                              irr::s32 count, irr::s32 escapeButton, irr::s32 returnButton);

#endif
