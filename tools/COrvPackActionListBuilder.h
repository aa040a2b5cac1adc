#ifndef C_ORV_PACK_ACTION_LIST_BUILDER_H_INCLUDED
#define C_ORV_PACK_ACTION_LIST_BUILDER_H_INCLUDED

#include <irrTypes.h>

#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
namespace io
{
class IAttributes;
}
namespace scene
{
class ISceneManager;
}
} // namespace irr
class COrvPackAttributes;
class COrvPackJsonReader;
class IOrvAction;
class IOrvActionHandler;

//! Builds the action list a behaviour's action-list attribute ("Action", "ActionOnEnter", ...)
//! describes: an array of actions run in order, each with "type" (its number or class name) and
//! its attributes under the class's own names, taken in turn like a behaviour's. An attribute that
//! names a node takes the node's "Id" (a number) or its name; the node must carry an id of 10 or
//! more, since actions find nodes by id.
class COrvPackActionListBuilder
{
public:
	//! device (not grabbed) supplies the driver and the file system.
	COrvPackActionListBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
	                          irr::IrrlichtDevice* device, irr::scene::ISceneManager* sceneManager);

	//! A new list of the described actions (the caller drops it), or none after a reported problem.
	IOrvActionHandler* createList(const OrvPackJson& actions, const std::string& path);

private:
	IOrvAction* createAction(const OrvPackJson& description, const std::string& path);
	bool readType(const OrvPackJson& description, const std::string& path, irr::s32& type);
	bool applyRound(IOrvAction* action, std::vector<std::string>& remaining, const OrvPackJson& description,
	                const std::string& path);
	bool setValue(irr::io::IAttributes* in, irr::io::IAttributes* known, const std::string& key,
	              const OrvPackJson& value, const std::string& path);
	//! A node choice given as a node's id or name, set as the id the choice reads.
	bool setNodeChoice(irr::io::IAttributes* in, const std::string& key, const OrvPackJson& value,
	                   const std::string& path);
	irr::io::IAttributes* createAttributes() const;

	COrvPackJsonReader& Reader;
	COrvPackAttributes& Attributes;
	irr::IrrlichtDevice* Device;
	irr::scene::ISceneManager* SceneManager;
};

#endif
