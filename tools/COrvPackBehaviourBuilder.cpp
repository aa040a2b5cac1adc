/*
 * Turns JSON descriptions of behaviours and actions into live engine objects by matching each
 * capitalised key against the attributes the object itself serializes. A behaviour is created, put
 * on its node, filled in rounds and then checked for animation names; an action is created and
 * filled the same way and then joins its list. Because an action list is itself an attribute,
 * filling can re-enter itself through setValue and buildActionList, as deep as the description
 * nests. SceneManager and RoundLists are the state shared along that path. The first failure is
 * reported with its JSON path and ends the build.
 */
#include "tools/COrvPackBehaviourBuilder.h"

#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <ISceneManager.h>
#include <IFileSystem.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <IrrlichtDevice.h>

#include "actions/COrvActionHandler.h"
#include "actions/OrvActionAttributes.h"
#include "actions/SOrvNodeTarget.h"
#include "behaviours/CVindelAnimatorKeyboardControlled.h"
#include "document/CVindelActionFactory.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "tools/COrvPackAttributes.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
// The behaviour types that have a creator, as text for error messages. Numbers without one are
// left out: if just 2 and 5 had creators, the text would be "2 (A), 5 (B)" with their class names
// for A and B.
std::string listRegisteredTypes()
{
	std::string text;
	for (s32 type = EVBT_FIRST; type <= EVBT_LAST; ++type)
		if (CVindelBehaviourFactory::getCreator(type))
			text += (text.empty() ? "" : ", ") + std::to_string(type) + " (" +
			        getVindelBehaviourTypeName(type) + ")";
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

// Asks the same factory as readActionType, so a number in this range is listed exactly when a
// description may use it.
std::string listActionTypes()
{
	std::string text;
	for (s32 type = EOAT_FIRST; type <= EOAT_LAST; ++type)
		if (CVindelActionFactory::getCreator(type))
			text +=
			    (text.empty() ? "" : ", ") + std::to_string(type) + " (" + getOrvActionTypeName(type) + ")";
	return text;
}

// The names an attribute set offers, each once, since a set may hold one name several times, such
// as one "Texture" per texture.
std::string listAttributeNames(io::IAttributes* attributes)
{
	std::string text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
	{
		const std::string name = attributes->getAttributeName(s32(i));
		// The quotes are part of the search, so that "Camera" is not taken as listed because
		// "CameraSpeed" is.
		if (text.find("\"" + name + "\"") == std::string::npos)
			text += (text.empty() ? "\"" : ", \"") + name + "\"";
	}
	return text;
}
} // namespace

COrvPackBehaviourBuilder::COrvPackBehaviourBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
                                                   IrrlichtDevice* device)
    : Reader(reader), Attributes(attributes), Device(device)
{
}

// Stops at the first failure; the behaviours built before it stay on the node. An empty array
// succeeds and adds nothing.
bool COrvPackBehaviourBuilder::buildBehaviours(const OrvPackJson& behaviours, scene::ISceneNode* node,
                                               const std::string& path)
{
	if (!Reader.expectArray(behaviours, path))
		return false;
	for (std::size_t i = 0; i < behaviours.size(); ++i)
		if (!buildBehaviour(behaviours[i], node, COrvPackReporter::element(path, i)))
			return false;
	return true;
}

bool COrvPackBehaviourBuilder::buildBehaviour(const OrvPackJson& description, scene::ISceneNode* node,
                                              const std::string& path)
{
	s32 type = 0;
	if (!Reader.expectObject(description, path) || !readType(description, path, type))
		return false;
	// Checked before anything is created, so a failure here leaves nothing to undo.
	// applyAttributes takes attribute keys only, so without this loop a lower-case "speed" would
	// be passed over in silence.
	for (const auto& item : description.items())
		if (item.key() != "type" && !COrvPackAttributes::isAttributeKey(item.key()))
			return Reader.getReporter().fail(
			    COrvPackReporter::member(path, item.key()),
			    "unknown key; a behaviour has \"type\" and its attributes, which "
			    "begin with a capital letter or a digit");
	scene::ISceneNodeAnimator* behaviour =
	    CVindelBehaviourFactory::createBehaviour(type, node->getSceneManager(), Device->getCursorControl());
	if (!behaviour)
		return Reader.getReporter().fail(path, "a behaviour of type " + std::to_string(type) +
		                                           " could not be made");
	// On its node first, so that what the behaviour offers may depend on the node.
	node->addAnimator(behaviour);
	// Needed before the attributes are applied: setValue looks up nodes by name in it, and
	// buildAction hands it to the actions.
	SceneManager = node->getSceneManager();
	const SDescribed described = {getVindelBehaviourTypeName(type),
	                              [behaviour](io::IAttributes* out) { behaviour->serializeAttributes(out); },
	                              [behaviour](io::IAttributes* in) { behaviour->deserializeAttributes(in); }};
	// The order matters: checkAnimationNames reads the names back from the behaviour, so they must
	// have been applied first.
	const bool built = applyAttributes(described, description, path) &&
	                   checkAnimationNames(behaviour, node, description, path);
	if (!built)
		node->removeAnimator(behaviour);
	// Gives up the reference from creation. After a success the node's own reference keeps the
	// behaviour alive; after a failure removeAnimator has already released that one.
	behaviour->drop();
	return built;
}

// Takes a number as it is and finds a class name by comparing it exactly with each known type's
// name. The creator lookup at the end is the one test for both forms.
bool COrvPackBehaviourBuilder::readType(const OrvPackJson& description, const std::string& path, s32& type)
{
	const std::string typePath = COrvPackReporter::member(path, "type");
	if (!description.contains("type"))
		return Reader.getReporter().fail(path, "needs \"type\", one of " + listRegisteredTypes());
	const OrvPackJson& value = description["type"];
	type = 0;
	if (value.is_number_integer())
		type = value.get<s32>();
	else if (value.is_string())
	{
		for (s32 known = EVBT_FIRST; known <= EVBT_LAST; ++known)
			if (value.get<std::string>() == getVindelBehaviourTypeName(known))
				type = known;
	}
	if (!CVindelBehaviourFactory::getCreator(type))
		return Reader.getReporter().fail(typePath, "is no behaviour type this player builds; it builds " +
		                                               listRegisteredTypes());
	return true;
}

// A new, empty set tied to the video driver; the caller drops it.
io::IAttributes* COrvPackBehaviourBuilder::createAttributes() const
{
	return Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
}

// Each successful round takes at least one key off the list, so the loop ends after at most as
// many rounds as there are keys. With "WhenEndReached" and "Camera" given, the first round may set
// only the former; the object then offers "Camera", and the second round sets it. Without
// attribute keys the object is never asked to deserialize.
bool COrvPackBehaviourBuilder::applyAttributes(const SDescribed& object, const OrvPackJson& description,
                                               const std::string& path)
{
	std::vector<std::string> remaining = COrvPackAttributes::getAttributeKeys(description);
	while (!remaining.empty())
		if (!applyRound(object, remaining, description, path))
			return false;
	return true;
}

bool COrvPackBehaviourBuilder::applyRound(const SDescribed& object, std::vector<std::string>& remaining,
                                          const OrvPackJson& description, const std::string& path)
{
	// The keys the object offers in its present state; the others wait for a later round.
	io::IAttributes* known = createAttributes();
	object.Serialize(known);
	std::vector<std::string> now, later;
	for (const std::string& key : remaining)
		(known->existsAttribute(key.c_str()) ? now : later).push_back(key);
	// When the object offers none of the remaining keys, nothing will change its state any more
	// and a further round would find the same. The first key left is therefore reported, beside
	// the names the object has now.
	bool applied = !now.empty();
	if (!applied)
		Reader.getReporter().fail(COrvPackReporter::member(path, remaining.front()),
		                          object.ClassName + " has no attribute of that name here (its attributes: " +
		                              listAttributeNames(known) + ")");
	io::IAttributes* in = createAttributes();
	// Nested descriptions fill RoundLists; an outer round's lists wait beside them.
	std::vector<IOrvActionHandler*> outer;
	// Leaves RoundLists empty for this round, so that the drops below touch this round's lists and
	// not those an outer round still needs.
	outer.swap(RoundLists);
	for (std::size_t i = 0; applied && i < now.size(); ++i)
		applied = setValue(in, known, now[i], description[now[i]], COrvPackReporter::member(path, now[i]));
	// Reached only when each of the round's values was converted, so the object takes a round
	// whole or not at all.
	if (applied)
		object.Deserialize(in);
	in->drop();
	known->drop();
	// Not before Deserialize, which reads the lists. The loop also runs after a failure and so
	// releases lists built before the value that failed.
	for (IOrvActionHandler* list : RoundLists)
		list->drop();
	RoundLists.swap(outer);
	// The keys not yet offered become the next round's work.
	remaining.swap(later);
	return applied;
}

// All or nothing: one failing action discards the list with the actions before it. An empty array
// gives an empty list, because nullptr stands for failure.
IOrvActionHandler* COrvPackBehaviourBuilder::buildActionList(const OrvPackJson& actions,
                                                             const std::string& path)
{
	if (!Reader.expectArray(actions, path))
		return nullptr;
	IOrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	for (std::size_t i = 0; i < actions.size(); ++i)
		if (!buildAction(actions[i], list, COrvPackReporter::element(path, i)))
		{
			list->drop();
			return nullptr;
		}
	return list;
}

bool COrvPackBehaviourBuilder::buildAction(const OrvPackJson& description, IOrvActionHandler* list,
                                           const std::string& path)
{
	s32 type = 0;
	if (!Reader.expectObject(description, path) || !readActionType(description, path, type))
		return false;
	for (const auto& item : description.items())
		if (item.key() != "type" && !COrvPackAttributes::isAttributeKey(item.key()))
			return Reader.getReporter().fail(COrvPackReporter::member(path, item.key()),
			                                 "unknown key; an action has \"type\" and its attributes, which "
			                                 "begin with a capital letter");
	IOrvAction* action = CVindelActionFactory::createAction(type);
	if (!action)
		return Reader.getReporter().fail(path,
		                                 "an action of type " + std::to_string(type) + " could not be made");
	// A local copy, so that the functions below capture the pointer itself and not this builder.
	scene::ISceneManager* sceneManager = SceneManager;
	const SDescribed described = {
	    getOrvActionTypeName(type),
	    [action, sceneManager](io::IAttributes* out) { action->serializeAttributes(out, sceneManager); },
	    [action, sceneManager](io::IAttributes* in) { action->deserializeAttributes(in, sceneManager); }};
	const bool built = applyAttributes(described, description, path);
	// Only a fully described action joins the list. The list must hold a reference of its own,
	// since the drop below gives up the one from creation.
	if (built)
		list->addAction(action);
	action->drop();
	return built;
}

bool COrvPackBehaviourBuilder::readActionType(const OrvPackJson& description, const std::string& path,
                                              s32& type)
{
	if (!description.contains("type"))
		return Reader.getReporter().fail(path, "needs \"type\", one of " + listActionTypes());
	const OrvPackJson& value = description["type"];
	// Stays -1 for an unknown name or a value that is neither a whole number nor a string; the
	// creator lookup below then decides.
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
		return Reader.getReporter().fail(COrvPackReporter::member(path, "type"),
		                                 "is no action type this player builds; it builds " +
		                                     listActionTypes());
	return true;
}

// Converts one value into the set the object will read. The kind comes from known, what the object
// offers now; action lists, texture arrays and node choices are handled first, and the rest goes
// through COrvPackAttributes.
bool COrvPackBehaviourBuilder::setValue(io::IAttributes* in, io::IAttributes* known, const std::string& key,
                                        const OrvPackJson& value, const std::string& path)
{
	const c8* name = key.c_str();
	if (known->getAttributeType(name) == io::E_ATTRIBUTE_TYPE(ORV_ACTION_LIST_ATTRIBUTE_KIND))
	{
		IOrvActionHandler* list = buildActionList(value, path);
		if (!list)
			return false;
		// Hands this method's reference to RoundLists; applyRound drops it once the object has
		// read the attributes.
		RoundLists.push_back(list);
		addOrvActionListAttribute(in, name, list);
		return true;
	}
	// One attribute per texture: the array's names in order. Each is checked on an attribute of
	// its own, since the engine's attributes set no texture by index.
	if (known->getAttributeType(name) == io::EAT_TEXTURE && value.is_array())
	{
		// An empty array adds no attribute and still succeeds. Otherwise the set receives one
		// attribute per element, all under the same name.
		for (std::size_t i = 0; i < value.size(); ++i)
		{
			io::IAttributes* one = createAttributes();
			// The empty attribute gives Attributes.setValue something of the texture kind to
			// overwrite.
			one->addTexture(name, nullptr);
			const bool set = Attributes.setValue(one, name, value[i], COrvPackReporter::element(path, i));
			if (set)
				in->addTexture(name, one->getAttributeAsTexture(name));
			one->drop();
			if (!set)
				return false;
		}
		return true;
	}
	// A node choice may name its node by id or by a name that is none of the choice's literals.
	// Other choices are named by their literals only.
	if (known->getAttributeType(name) == io::EAT_ENUM && SceneManager &&
	    hasLiteral(known, name, SOrvNodeTarget::SELECT_CHOICE) &&
	    (value.is_number_integer() ||
	     (value.is_string() && !hasLiteral(known, name, value.get<std::string>()) &&
	      SceneManager->getSceneNodeFromName(value.get<std::string>().c_str()))))
		return setNodeChoice(in, key, value, path);
	// Attributes.setValue overwrites only an existing attribute, so one of the same kind is copied
	// over first. A string that is neither a literal nor a node's name also ends up here and is
	// reported as an unknown literal.
	if (!COrvPackAttributes::addLike(in, known, name))
		return Reader.getReporter().fail(path, "is an attribute of a kind a scene description cannot give");
	return Attributes.setValue(in, name, value, path);
}

// Resolves the choice to an id: a whole number is the id itself, a name gives the id of the node
// that bears it.
bool COrvPackBehaviourBuilder::setNodeChoice(io::IAttributes* in, const std::string& key,
                                             const OrvPackJson& value, const std::string& path)
{
	s32 id = -1;
	if (value.is_number_integer())
		id = value.get<s32>();
	else if (scene::ISceneNode* node = SceneManager->getSceneNodeFromName(value.get<std::string>().c_str()))
		id = node->getID();
	if (id < SOrvNodeTarget::FIRST_NODE_ID)
		return Reader.getReporter().fail(path, "names a node without an \"Id\" of " +
		                                           std::to_string(SOrvNodeTarget::FIRST_NODE_ID) +
		                                           " or more; actions find nodes by their ids");
	// Stored as a string of digits although the choice is an enumeration: id 1200, if not below
	// FIRST_NODE_ID, becomes "1200".
	in->addString(key.c_str(), std::to_string(id).c_str());
	return true;
}

// Concerns keyboard-controlled behaviours only; others pass at once. Of their animation names,
// only those the description gives are checked.
bool COrvPackBehaviourBuilder::checkAnimationNames(scene::ISceneNodeAnimator* behaviour,
                                                   scene::ISceneNode* node, const OrvPackJson& description,
                                                   const std::string& path)
{
	CVindelAnimatorKeyboardControlled* controller =
	    dynamic_cast<CVindelAnimatorKeyboardControlled*>(behaviour);
	if (!controller)
		return true;
	scene::IAnimatedMeshSceneNode* animated = dynamic_cast<scene::IAnimatedMeshSceneNode*>(node);
	// Stays null for a node that is not an animated mesh or whose mesh is of another class; a name
	// that is not empty then fails with the second message below.
	const CVindelSkinnedMesh* mesh = animated ? CVindelSkinnedMesh::fromMesh(animated->getMesh()) : nullptr;
	for (u32 kind = 0; kind < CVindelAnimatorKeyboardControlled::EAK_COUNT; ++kind)
	{
		const c8* attribute = CVindelAnimatorKeyboardControlled::ANIMATION_ATTRIBUTES[kind];
		if (!description.contains(attribute))
			continue;
		const core::stringc& name =
		    controller->getAnimationName(CVindelAnimatorKeyboardControlled::EAnimationKind(kind));
		// An empty name is accepted for any node, with or without named animations.
		if (name.empty() || (mesh && mesh->findAnimationRange(name.c_str(), true) >= 0))
			continue;
		return Reader.getReporter().fail(
		    COrvPackReporter::member(path, attribute),
		    mesh ? "the node's mesh has no animation named \"" + std::string(name.c_str()) + "\""
		         : std::string(
		               "only a vanm node whose mesh is declared under \"meshes\" has named animations"));
	}
	return true;
}
