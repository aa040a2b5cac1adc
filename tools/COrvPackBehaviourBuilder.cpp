#include "tools/COrvPackBehaviourBuilder.h"

#include <IAttributes.h>
#include <IFileSystem.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cctype>

#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"
#include "tools/COrvPackAttributes.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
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
		text += (text.empty() ? "" : ", ") + std::string(attributes->getAttributeName(s32(i)));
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
			return Reader.getReporter().fail(COrvPackReporter::member(path, item.key()),
			                                 "unknown key; a behaviour has \"type\" and attributes, which "
			                                 "begin with a capital letter");
	scene::ISceneNodeAnimator* behaviour =
	    CVindelBehaviourFactory::createBehaviour(type, node->getSceneManager(), Device->getCursorControl());
	if (!behaviour)
		return Reader.getReporter().fail(path, "a behaviour of type " + std::to_string(type) +
		                                           " could not be made");
	const bool built = applyAttributes(behaviour, description, path);
	if (built)
		node->addAnimator(behaviour);
	behaviour->drop();
	return built;
}

bool COrvPackBehaviourBuilder::readType(const OrvPackJson& description, const std::string& path, s32& type)
{
	if (!description.contains("type"))
		return Reader.getReporter().fail(path, "needs \"type\", one of " + listRegisteredTypes());
	const OrvPackJson& value = description["type"];
	const std::string typePath = COrvPackReporter::member(path, "type");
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
	if (!CVindelBehaviourFactory::getCreator(type))
		return Reader.getReporter().fail(typePath, "is no behaviour this player builds; it builds " +
		                                               listRegisteredTypes());
	return true;
}

bool COrvPackBehaviourBuilder::applyAttributes(scene::ISceneNodeAnimator* behaviour,
                                               const OrvPackJson& description, const std::string& path)
{
	std::vector<std::string> remaining;
	for (const auto& item : description.items())
		if (item.key() != "type")
			remaining.push_back(item.key());
	// In rounds: an attribute that depends on another (MsToSlowDown on SmoothMoving) appears
	// once the other is set.
	while (!remaining.empty())
		if (!applyAttributeRound(behaviour, remaining, description, path))
			return false;
	return true;
}

bool COrvPackBehaviourBuilder::applyAttributeRound(scene::ISceneNodeAnimator* behaviour,
                                                   std::vector<std::string>& remaining,
                                                   const OrvPackJson& description, const std::string& path)
{
	io::IAttributes* known = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	behaviour->serializeAttributes(known);
	// Only the keys given go in: the classes read the attributes that are present.
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	std::vector<std::string> later;
	bool filled = true;
	for (std::size_t i = 0; filled && i < remaining.size(); ++i)
	{
		const c8* name = remaining[i].c_str();
		const std::string keyPath = COrvPackReporter::member(path, remaining[i]);
		if (!known->existsAttribute(name))
			later.push_back(remaining[i]);
		else if (!COrvPackAttributes::addLike(in, known, name))
			filled = Reader.getReporter().fail(keyPath,
			                                   "is an attribute of a kind a scene description cannot give");
		else
			filled = Attributes.setValue(in, name, description[remaining[i]], keyPath);
	}
	if (filled && later.size() == remaining.size())
	{
		const c8* className = getVindelBehaviourTypeName(s32(behaviour->getType()));
		filled = Reader.getReporter().fail(
		    COrvPackReporter::member(path, later.front()),
		    std::string(className ? className : "the behaviour") +
		        " has no attribute of that name (its attributes: " + listAttributeNames(known) + ")");
	}
	if (filled)
		behaviour->deserializeAttributes(in);
	remaining.swap(later);
	in->drop();
	known->drop();
	return filled;
}
