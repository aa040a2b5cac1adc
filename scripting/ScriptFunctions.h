#ifndef SCRIPT_FUNCTIONS_H_INCLUDED
#define SCRIPT_FUNCTIONS_H_INCLUDED

class IScriptEngine;

//! Groups of script functions, each registered as global natives of an engine.

//! Files, the shell, the platform name and sounds; the engine registers these itself.
void registerSystemScriptFunctions(IScriptEngine* engine);
//! Input handlers, frame drawing, the screen and mouse, variables, scenes, program control, the
//! console and HTTP requests: the functions that need the player, which they find when called.
void registerApplicationScriptFunctions(IScriptEngine* engine);
//! Finding nodes, the tree, properties, removal, animation and line tests; the engine registers these.
void registerSceneNodeScriptFunctions(IScriptEngine* engine);
//! Mesh buffers, vertices and indices of mesh nodes; the engine registers these.
void registerMeshScriptFunctions(IScriptEngine* engine);
//! Material properties and textures; the engine registers these.
void registerMaterialScriptFunctions(IScriptEngine* engine);
//! Cloning, the active camera, physics and game characters: the player registers these.
void registerPlayerSceneNodeScriptFunctions(IScriptEngine* engine);
//! Shader materials with the player as their constant callback; the player registers these.
void registerShaderScriptFunctions(IScriptEngine* engine);
//! Running action lists by their index and the input interest of extension-script behaviours.
void registerExtensionScriptFunctions(IScriptEngine* engine);

#endif
