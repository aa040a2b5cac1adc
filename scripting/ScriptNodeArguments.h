#ifndef SCRIPT_NODE_ARGUMENTS_H_INCLUDED
#define SCRIPT_NODE_ARGUMENTS_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr
class CScriptArguments;
class IScriptEngine;

//! Borrowed; the node of argument index when it lies in the tree of the engine's current scene
//! (the root counts). Nodes of other scenes, removed nodes and wrappers of deleted nodes give none:
//! a wrapper does not keep its node alive, so its pointer is compared with living nodes only.
irr::scene::ISceneNode* getValidSceneNode(IScriptEngine* engine, const CScriptArguments& arguments,
                                          irr::u32 index);

#endif
