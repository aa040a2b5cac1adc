#ifndef SCRIPT_NODE_PROPERTIES_H_INCLUDED
#define SCRIPT_NODE_PROPERTIES_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace io
{
class IAttributes;
}
namespace scene
{
class ISceneNode;
}
} // namespace irr
class CScriptArguments;
class IScriptEngine;

//! Reading node properties for scripts. A property is the first attribute of that name the node
//! writes; every node writes the engine's common ones first (Name, Id, Position, Rotation, Scale,
//! Visible, AutomaticCulling, DebugDataVisible, IsDebugObject), which are read from the node
//! itself, the rest from the list of all its attributes.

//! A new list of every attribute of node, to drop; none without a device.
irr::io::IAttributes* createNodeAttributes(IScriptEngine* engine, irr::scene::ISceneNode* node);

//! Hands the property name of node to the running native as its result, through the list of all
//! the node's attributes (returnAttributeValue); false, answering nothing, when the node has no
//! such attribute or there is no device.
bool returnNodePropertyFromAttributes(IScriptEngine* engine, irr::scene::ISceneNode* node,
                                      const irr::c8* name);

//! The same answer without building the list, for a common property of a node whose class writes
//! the common attributes first, unchanged; false, answering nothing, for every other name (exact
//! and case-sensitive, as the list matches) and for nodes of other classes. A class is examined
//! once, through a list of its attributes, the first time one of its nodes is asked.
bool returnCommonNodeProperty(IScriptEngine* engine, irr::scene::ISceneNode* node, const irr::c8* name);

//! Sets the property name of node from the native's arguments through the list of all the node's
//! attributes: three numbers after the name (five arguments) set a vector or colour, anything
//! else the text of argument 2, which the attribute parses by its kind; the node then reads the
//! whole list back. False, changing nothing, when the node has no such attribute or there is no
//! device.
bool setNodePropertyFromAttributes(IScriptEngine* engine, irr::scene::ISceneNode* node, const irr::c8* name,
                                   const CScriptArguments& arguments);

//! The same change without the list, for Position, Rotation and Scale from three numbers and
//! Visible from a boolean, on nodes of the classes that read back nothing but the common
//! attributes; false, changing nothing, for every other name, value or class.
bool setCommonNodeProperty(irr::scene::ISceneNode* node, const irr::c8* name,
                           const CScriptArguments& arguments);

#endif
