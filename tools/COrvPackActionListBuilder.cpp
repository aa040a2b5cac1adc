/*
 * Turns a JSON array into a list of engine actions. For each element the type is resolved and the
 * keys are checked, then the attributes are set in rounds: the action is asked which attributes it
 * has now, those the description gives are filled in and deserialized, and the rest wait for the
 * next round. This lets setting one attribute bring others into being. A failure at any depth is
 * reported with its JSON path, drops what was built and yields null. Nodes given by name are
 * looked up in the scene manager, so they must be in the scene before the list is built.
 */
#include "tools/COrvPackActionListBuilder.h"

#include <IAttributes.h>
#include <IFileSystem.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <cctype>

#include "actions/COrvActionHandler.h"
#include "actions/IOrvAction.h"
#include "document/CVindelActionFactory.h"
#include "engine/VindelActionTypes.h"
#include "tools/COrvPackAttributes.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
//! Actions find nodes by ids from this one up.
const s32 FIRST_NODE_ID = 10;

// The first letter alone decides. A leading digit does not count here, although
// COrvPackAttributes::isAttributeKey accepts one. The cast matters because isupper is undefined
// for negative char values.
bool isAttributeKey(const std::string& key)
{
	return !key.empty() && isupper(static_cast<unsigned char>(key[0]));
}

// Asks the factory the same question as readType, so the message offers just the types that
// readType accepts.
std::string listActionTypes()
{
	std::string text;
	for (s32 type = EOAT_FIRST; type <= EOAT_LAST; ++type)
		if (CVindelActionFactory::getCreator(type))
			text +=
			    (text.empty() ? "" : ", ") + std::to_string(type) + " (" + getOrvActionTypeName(type) + ")";
	return text;
}

std::string listAttributeNames(io::IAttributes* attributes)
{
	std::string text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		text += (text.empty() ? "\"" : ", \"") + std::string(attributes->getAttributeName(s32(i))) + "\"";
	return text;
}

bool hasLiteral(io::IAttributes* attributes, const c8* name, const std::string& text)
{
	core::array<core::stringc> literals;
	attributes->getAttributeEnumerationLiteralsOfEnumeration(name, literals);
	for (u32 i = 0; i < literals.size(); ++i)
		if (literals[i] == text.c_str())
			return true;
	return false;
}
} // namespace

COrvPackActionListBuilder::COrvPackActionListBuilder(COrvPackJsonReader& reader,
                                                     COrvPackAttributes& attributes, IrrlichtDevice* device,
                                                     scene::ISceneManager* sceneManager)
    : Reader(reader), Attributes(attributes), Device(device), SceneManager(sceneManager)
{
}

io::IAttributes* COrvPackActionListBuilder::createAttributes() const
{
	return Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
}

// An empty array gives an empty list, not null; null means that a problem was found.
IOrvActionHandler* COrvPackActionListBuilder::createList(const OrvPackJson& actions, const std::string& path)
{
	if (!Reader.expectArray(actions, path))
		return nullptr;
	COrvActionHandler* list = new COrvActionHandler(nullptr, Device);
	for (std::size_t i = 0; i < actions.size(); ++i)
	{
		IOrvAction* action = createAction(actions[i], COrvPackReporter::element(path, i));
		if (!action)
		{
			list->drop();
			return nullptr;
		}
		// This loop owns the reference that came with the new action, so it releases it once the
		// list has the action.
		list->addAction(action);
		action->drop();
	}
	return list;
}

IOrvAction* COrvPackActionListBuilder::createAction(const OrvPackJson& description, const std::string& path)
{
	s32 type = 0;
	if (!Reader.expectObject(description, path) || !readType(description, path, type))
		return nullptr;
	// Every key is checked before the action is made, so an unknown key needs no clean-up.
	std::vector<std::string> remaining;
	for (const auto& item : description.items())
	{
		if (isAttributeKey(item.key()))
			remaining.push_back(item.key());
		else if (item.key() != "type")
		{
			Reader.getReporter().fail(COrvPackReporter::member(path, item.key()),
			                          "unknown key; an action has \"type\" and its attributes, which begin "
			                          "with a capital letter");
			return nullptr;
		}
	}
	IOrvAction* action = CVindelActionFactory::createAction(type);
	if (!action)
	{
		Reader.getReporter().fail(path, "an action of type " + std::to_string(type) + " could not be made");
		return nullptr;
	}
	// This ends because a successful round takes at least one key out of remaining; a round that
	// matches none fails instead.
	while (!remaining.empty())
	{
		if (!applyRound(action, remaining, description, path))
		{
			action->drop();
			return nullptr;
		}
	}
	return action;
}

bool COrvPackActionListBuilder::readType(const OrvPackJson& description, const std::string& path, s32& type)
{
	const std::string typePath = COrvPackReporter::member(path, "type");
	if (!description.contains("type"))
		return Reader.getReporter().fail(path, "needs \"type\", one of " + listActionTypes());
	const OrvPackJson& value = description["type"];
	// A value of the wrong kind or an unknown name leaves -1 here, and the creator check below
	// decides on it like on any other number.
	type = -1;
	if (value.is_number_integer())
		type = value.get<s32>();
	else if (value.is_string())
	{
		for (s32 known = EOAT_FIRST; known <= EOAT_LAST; ++known)
			if (value.get<std::string>() == getOrvActionTypeName(known))
				type = known;
	}
	if (!CVindelActionFactory::getCreator(type))
		return Reader.getReporter().fail(typePath, "is no action type this player builds; it builds " +
		                                               listActionTypes());
	return true;
}

// Suppose remaining holds A and B, and the action shows B only once A is set. The first round
// applies A and keeps B in later; the second serializes the action afresh, finds B and applies it.
// If neither is known, the round fails and names A, the first one left.
bool COrvPackActionListBuilder::applyRound(IOrvAction* action, std::vector<std::string>& remaining,
                                           const OrvPackJson& description, const std::string& path)
{
	io::IAttributes* known = createAttributes();
	action->serializeAttributes(known, SceneManager);
	std::vector<std::string> now, later;
	for (const std::string& key : remaining)
		(known->existsAttribute(key.c_str()) ? now : later).push_back(key);
	bool applied = !now.empty();
	if (!applied)
		Reader.getReporter().fail(
		    COrvPackReporter::member(path, remaining.front()),
		    std::string(getOrvActionTypeName(action->getType())) +
		        " has no attribute of that name here (its attributes: " + listAttributeNames(known) + ")");
	// Holds just the attributes the description gives in this round, not everything the action
	// listed.
	io::IAttributes* in = createAttributes();
	for (std::size_t i = 0; applied && i < now.size(); ++i)
		applied = setValue(in, known, now[i], description[now[i]], COrvPackReporter::member(path, now[i]));
	// Runs only when every value of the round was accepted, so one bad value keeps the whole round
	// from the action.
	if (applied)
		action->deserializeAttributes(in, SceneManager);
	in->drop();
	known->drop();
	remaining.swap(later);
	return applied;
}

bool COrvPackActionListBuilder::setValue(io::IAttributes* in, io::IAttributes* known, const std::string& key,
                                         const OrvPackJson& value, const std::string& path)
{
	const c8* name = key.c_str();
	// A whole number given for an enumeration is taken as a node id. A string is taken as a node
	// name only if it is none of the literals, so a literal wins over a node of the same name. A
	// string that is neither goes on to Attributes.setValue, which reports the allowed literals.
	const bool enumeration = known->getAttributeType(name) == io::EAT_ENUM;
	if (enumeration && (value.is_number_integer() ||
	                    (value.is_string() && !hasLiteral(known, name, value.get<std::string>()) &&
	                     SceneManager->getSceneNodeFromName(value.get<std::string>().c_str()))))
		return setNodeChoice(in, key, value, path);
	// The entry must exist first, because Attributes.setValue takes the type from the set it
	// writes to.
	if (!COrvPackAttributes::addLike(in, known, name))
		return Reader.getReporter().fail(path, "is an attribute of a kind a scene description cannot give");
	return Attributes.setValue(in, name, value, path);
}

bool COrvPackActionListBuilder::setNodeChoice(io::IAttributes* in, const std::string& key,
                                              const OrvPackJson& value, const std::string& path)
{
	// A node that is not found stays at -1 and fails the range check below. An id of 9 is refused
	// and 10 passes; a number is not checked against the scene.
	s32 id = -1;
	if (value.is_number_integer())
		id = value.get<s32>();
	else if (scene::ISceneNode* node = SceneManager->getSceneNodeFromName(value.get<std::string>().c_str()))
		id = node->getID();
	if (id < FIRST_NODE_ID)
		return Reader.getReporter().fail(path, "names a node without an \"Id\" of " +
		                                           std::to_string(FIRST_NODE_ID) +
		                                           " or more; actions find nodes by their ids");
	// Added as a string because an id such as "12" need not be among the enumeration's literals.
	in->addString(key.c_str(), std::to_string(id).c_str());
	return true;
}
