#ifndef SCRIPT_PRELUDES_H_INCLUDED
#define SCRIPT_PRELUDES_H_INCLUDED

#include <irrTypes.h>

class IScriptEngine;

//! The parts of the script interface written in script. Scripts use the names they define.

//! The class vector3d; the engine runs it before its own natives.
extern const irr::c8* const VECTOR3D_PRELUDE;
//! Frame-event registration and the per-frame call of the registered functions.
extern const irr::c8* const FRAME_EVENTS_PRELUDE;
//! HTTP requests with script callbacks and their delivery.
extern const irr::c8* const HTTP_REQUESTS_PRELUDE;
//! Shader materials with script callbacks.
extern const irr::c8* const MATERIALS_PRELUDE;

//! Runs the player's three preludes in order: frame events, HTTP requests, materials.
bool runPlayerScriptPreludes(IScriptEngine* engine);

#endif
