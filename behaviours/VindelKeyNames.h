#ifndef VINDEL_KEY_NAMES_H_INCLUDED
#define VINDEL_KEY_NAMES_H_INCLUDED

#include <irrTypes.h>

//! The names under which the key-press trigger shows its key to editing tools: the two mouse
//! buttons, a few control keys, the letters and the digits.

//! The code a name reads as without a match.
const irr::s32 VINDEL_UNKNOWN_KEY_CODE = 255;
//! The number of named keys.
irr::u32 getVindelKeyNameCount();

//! The name of a key code, or the empty text for codes without one.
const irr::c8* getVindelKeyName(irr::s32 code);
//! The code of a name (exact spelling), or VINDEL_UNKNOWN_KEY_CODE.
irr::s32 getVindelKeyCode(const irr::c8* name);

#endif
