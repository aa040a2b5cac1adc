#include "tools/COrvPackBehaviourBuilder.h"

#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <IFileSystem.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "behaviours/CVindelAnimatorKeyboardControlled.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelBehaviourTypes.h"
#include "tools/COrvPackAttributes.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
//! The behaviour types a description can give: those whose settings are all attributes.
const s32 PACKABLE_TYPES[] = {EVBT_CAMERA_MODEL_VIEWER, EVBT_THIRD_PERSON_CAMERA, EVBT_KEYBOARD_CONTROLLED};

bool isPackable(s32 type)
{
	for (const s32 packable : PACKABLE_TYPES)
		if (type == packable && CVindelBehaviourFactory::getCreator(type))
			return true;
	return false;
}

std::string listPackableTypes()
{
	std::string text;
	for (const s32 type : PACKABLE_TYPES)
		if (isPackable(type))
			text += (text.empty() ? "" : ", ") + std::to_string(type) + " (" +
			        getVindelBehaviourTypeName(type) + ")";
	return text;
}

std::string listNames(io::IAttributes* attributes)
{
	std::string text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		text += std::string(text.empty() ? "" : ", ") + "\"" + attributes->getAttributeName(s32(i)) + "\"";
	return text;
}
} // namespace

COrvPackBehaviourBuilder::COrvPackBehaviourBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
                                                   IrrlichtDevice* device)
    : Reader(reader), Attributes(attributes), Device(device)
{
}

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
	for (const auto& item : description.items())
		if (item.key() != "type" &&
		    (item.key().empty() || !isupper(static_cast<unsigned char>(item.key()[0]))))
			return Reader.getReporter().fail(
			    COrvPackReporter::member(path, item.key()),
			    "unknown key; a behaviour has \"type\" and its attributes, which "
			    "begin with a capital letter");
	scene::ISceneNodeAnimator* behaviour =
	    CVindelBehaviourFactory::createBehaviour(type, node->getSceneManager(), Device->getCursorControl());
	if (!behaviour)
		return Reader.getReporter().fail(path, std::string("a behaviour ") +
		                                           getVindelBehaviourTypeName(type) + " could not be made");
	// On its node first, so that what the behaviour offers may depend on the node.
	node->addAnimator(behaviour);
	const bool built = applyAttributes(behaviour, description, path) &&
	                   checkAnimationNames(behaviour, node, description, path);
	behaviour->drop();
	return built;
}

bool COrvPackBehaviourBuilder::readType(const OrvPackJson& description, const std::string& path, s32& type)
{
	const std::string typePath = COrvPackReporter::member(path, "type");
	if (!description.contains("type"))
		return Reader.getReporter().fail(path, "needs \"type\", one of " + listPackableTypes());
	const OrvPackJson& value = description["type"];
	type = 0;
	if (value.is_number_integer())
	{
		if (!Reader.readS32(value, typePath, type))
			return false;
	}
	else
	{
		std::string name;
		if (!Reader.readName(value, typePath, name))
			return false;
		for (s32 known = EVBT_FIRST; known <= EVBT_LAST; ++known)
			if (name == getVindelBehaviourTypeName(known))
				type = known;
	}
	if (!isPackable(type))
		return Reader.getReporter().fail(typePath, value.dump() +
		                                               " is no behaviour a description can give; "
		                                               "this player packs " +
		                                               listPackableTypes());
	return true;
}

io::IAttributes* COrvPackBehaviourBuilder::createAttributes(scene::ISceneNodeAnimator* behaviour) const
{
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	if (behaviour)
		behaviour->serializeAttributes(attributes);
	return attributes;
}

bool COrvPackBehaviourBuilder::applyAttributes(scene::ISceneNodeAnimator* behaviour,
                                               const OrvPackJson& description, const std::string& path)
{
	std::vector<std::string> remaining;
	for (const auto& item : description.items())
		if (item.key() != "type")
			remaining.push_back(item.key());
	while (!remaining.empty())
		if (!applyAttributeRound(behaviour, remaining, description, path))
			return false;
	return true;
}

bool COrvPackBehaviourBuilder::applyAttributeRound(scene::ISceneNodeAnimator* behaviour,
                                                   std::vector<std::string>& remaining,
                                                   const OrvPackJson& description, const std::string& path)
{
	io::IAttributes* known = createAttributes(behaviour);
	io::IAttributes* in = createAttributes(nullptr);
	std::vector<std::string> later;
	bool filled = true;
	for (const std::string& key : remaining)
	{
		if (!known->existsAttribute(key.c_str()))
		{
			later.push_back(key);
			continue;
		}
		const std::string keyPath = COrvPackReporter::member(path, key);
		filled =
		    filled && (COrvPackAttributes::addLike(in, known, key.c_str()) ||
		               Reader.getReporter().fail(keyPath, "is an attribute of a kind a scene description "
		                                                  "cannot give"));
		filled = filled && Attributes.setValue(in, key.c_str(), description[key], keyPath);
	}
	if (filled && later.size() == remaining.size())
		filled = Reader.getReporter().fail(
		    COrvPackReporter::member(path, remaining.front()),
		    std::string(getVindelBehaviourTypeName(s32(behaviour->getType()))) +
		        " has no attribute of that name here (its attributes: " + listNames(known) + ")");
	if (filled)
		behaviour->deserializeAttributes(in);
	remaining.swap(later);
	known->drop();
	in->drop();
	return filled;
}

bool COrvPackBehaviourBuilder::checkAnimationNames(scene::ISceneNodeAnimator* behaviour,
                                                   scene::ISceneNode* node, const OrvPackJson& description,
                                                   const std::string& path)
{
	CVindelAnimatorKeyboardControlled* controller =
	    dynamic_cast<CVindelAnimatorKeyboardControlled*>(behaviour);
	if (!controller)
		return true;
	scene::IAnimatedMeshSceneNode* animated = dynamic_cast<scene::IAnimatedMeshSceneNode*>(node);
	const CVindelSkinnedMesh* mesh = animated ? CVindelSkinnedMesh::fromMesh(animated->getMesh()) : nullptr;
	for (u32 kind = 0; kind < CVindelAnimatorKeyboardControlled::EAK_COUNT; ++kind)
	{
		const c8* attribute = CVindelAnimatorKeyboardControlled::ANIMATION_ATTRIBUTES[kind];
		if (!description.contains(attribute))
			continue;
		const core::stringc& name =
		    controller->getAnimationName(CVindelAnimatorKeyboardControlled::EAnimationKind(kind));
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
