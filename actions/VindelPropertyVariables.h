#ifndef VINDEL_PROPERTY_VARIABLES_H_INCLUDED
#define VINDEL_PROPERTY_VARIABLES_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>

namespace irr
{
namespace scene
{
class ISceneNode;
class ISceneManager;
} // namespace scene
} // namespace irr
class IOrvVariable;
class IOrvSoundEngine;

//! Variable names of the form "#object.property" stand for live properties of a scene node (the
//! object is a node name) or of the player (the object "system").

//! What a special name stands for.
struct SVindelPropertyVariableTarget
{
	//! Borrowed; none for the player.
	irr::scene::ISceneNode* Node = nullptr;
	bool IsSystem = false;
	irr::core::stringc Property;
};

//! True when name has the form of a special name: it starts with "#" and its first "." has at least
//! one character behind it. Costs no allocation, so ordinary names are turned away cheaply.
bool hasPropertyVariableForm(const irr::c8* name);

//! True when name is special and its object exists: there is a scene, the name starts with "#",
//! and its first "." has at least one character behind it. A node is found by name from the root.
bool resolvePropertyVariableName(const irr::c8* name, irr::scene::ISceneManager* sceneManager,
                                SVindelPropertyVariableTarget& target);

//! Sets variable to the property's present value; integer 0 when there is nothing to read.
void readPropertyVariable(const SVindelPropertyVariableTarget& target, IOrvSoundEngine* soundEngine,
                         IOrvVariable* variable);

//! Gives the variable's value to what the property stands for; unknown properties take nothing.
void writePropertyVariable(const SVindelPropertyVariableTarget& target, IOrvSoundEngine* soundEngine,
                          IOrvVariable* variable);

#endif
