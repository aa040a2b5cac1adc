#include "tools/COrvPackBehaviourBuilder.h"

#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <IFileSystem.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <IrrlichtDevice.h>

#include <cctype>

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
bool isAttributeKey(const std::string& key)
{
	// Attribute names begin with a capital or a digit ("3DRadius"); structure keys are lower case.
	const unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
	return isupper(first) || isdigit(first);
}

std::string listRegisteredTypes()
{
	std::string text;
	for (s32 type = EVBT_FIRST; type <= EVBT_LAST; ++type)
		if (CVindelBehaviourFactory::getCreator(type))
			text += (text.empty() ? "" : ", ") + std::to_string(type) + " (" +
			        getVindelBehaviourTypeName(type) + ")";
	return text;
}

std::string listAttributeNames(io::IAttributes* attributes)
{
	std::string text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
	{
		const std::string name = attributes->getAttributeName(s32(i));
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
		if (item.key() != "type" && !isAttributeKey(item.key()))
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
	const bool built =
	    applyAttributes(behaviour, description, path) && checkAnimationNames(behaviour, node, description, path);
	if (!built)
		node->removeAnimator(behaviour);
	behaviour->drop();
	return built;
}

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

io::IAttributes* COrvPackBehaviourBuilder::createAttributes() const
{
	return Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
}

bool COrvPackBehaviourBuilder::applyAttributes(scene::ISceneNodeAnimator* behaviour,
                                               const OrvPackJson& description, const std::string& path)
{
	std::vector<std::string> remaining;
	for (const auto& item : description.items())
		if (isAttributeKey(item.key()))
			remaining.push_back(item.key());
	while (!remaining.empty())
		if (!applyRound(behaviour, remaining, description, path))
			return false;
	return true;
}

bool COrvPackBehaviourBuilder::applyRound(scene::ISceneNodeAnimator* behaviour,
                                          std::vector<std::string>& remaining, const OrvPackJson& description,
                                          const std::string& path)
{
	// The keys the behaviour offers in its present state; the others wait for a later round.
	io::IAttributes* known = createAttributes();
	behaviour->serializeAttributes(known);
	std::vector<std::string> now, later;
	for (const std::string& key : remaining)
		(known->existsAttribute(key.c_str()) ? now : later).push_back(key);
	bool applied = !now.empty();
	if (!applied)
		Reader.getReporter().fail(
		    COrvPackReporter::member(path, remaining.front()),
		    std::string(getVindelBehaviourTypeName(s32(behaviour->getType()))) +
		        " has no attribute of that name here (its attributes: " + listAttributeNames(known) + ")");
	io::IAttributes* in = createAttributes();
	for (std::size_t i = 0; applied && i < now.size(); ++i)
		applied = setValue(in, known, now[i], description[now[i]], COrvPackReporter::member(path, now[i]));
	if (applied)
		behaviour->deserializeAttributes(in);
	in->drop();
	known->drop();
	remaining.swap(later);
	return applied;
}

bool COrvPackBehaviourBuilder::setValue(io::IAttributes* in, io::IAttributes* known, const std::string& key,
                                        const OrvPackJson& value, const std::string& path)
{
	const c8* name = key.c_str();
	// One attribute per texture: the array's names in order. Each is checked on an attribute of
	// its own, since the engine's attributes set no texture by index.
	if (known->getAttributeType(name) == io::EAT_TEXTURE && value.is_array())
	{
		for (std::size_t i = 0; i < value.size(); ++i)
		{
			io::IAttributes* one = createAttributes();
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
	if (!COrvPackAttributes::addLike(in, known, name))
		return Reader.getReporter().fail(path, "is an attribute of a kind a scene description cannot give");
	return Attributes.setValue(in, name, value, path);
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
