#ifndef SCRIPT_FUNCTIONS_H_INCLUDED
#define SCRIPT_FUNCTIONS_H_INCLUDED

class IScriptEngine;

//! Groups of script functions, each registered as global natives of an engine.

//! Files, the shell, the platform name and sounds; the engine registers these itself.
void registerSystemScriptFunctions(IScriptEngine* engine);
//! Input handlers, frame drawing, the screen and mouse, variables, scenes, program control, the
//! console and HTTP requests: the functions that need the player, which they find when called.
void registerApplicationScriptFunctions(IScriptEngine* engine);
//! Running action lists by their index and the input interest of extension-script behaviours.
void registerExtensionScriptFunctions(IScriptEngine* engine);

#endif
