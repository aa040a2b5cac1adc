#ifndef C_ORV_PACK_BEHAVIOUR_BUILDER_H_INCLUDED
#define C_ORV_PACK_BEHAVIOUR_BUILDER_H_INCLUDED

#include <irrTypes.h>

#include <string>
#include <vector>

#include "tools/OrvPackJson.h"

namespace irr
{
class IrrlichtDevice;
namespace scene
{
class ISceneNode;
class ISceneNodeAnimator;
} // namespace scene
} // namespace irr
class COrvPackAttributes;
class COrvPackJsonReader;

//! Builds the behaviours of a node's "behaviours" array with the behaviour classes themselves, as
//! the player's factory makes them for documents: "type" names the class by its number (100 to
//! 118) or its class name, and every key that begins with a capital letter is one of the class's
//! attributes, set through its own deserializeAttributes.
class COrvPackBehaviourBuilder
{
public:
	//! device (not grabbed) supplies the file system for attribute sets.
	COrvPackBehaviourBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
	                         irr::IrrlichtDevice* device);

	//! Adds a behaviour to node for each entry of the array, in order.
	bool buildBehaviours(const OrvPackJson& behaviours, irr::scene::ISceneNode* node,
	                     const std::string& path);

private:
	bool buildBehaviour(const OrvPackJson& description, irr::scene::ISceneNode* node,
	                    const std::string& path);
	bool readType(const OrvPackJson& description, const std::string& path, irr::s32& type);
	bool applyAttributes(irr::scene::ISceneNodeAnimator* behaviour, const OrvPackJson& description,
	                     const std::string& path);
	bool applyAttributeRound(irr::scene::ISceneNodeAnimator* behaviour, std::vector<std::string>& remaining,
	                         const OrvPackJson& description, const std::string& path);

	COrvPackJsonReader& Reader;
	COrvPackAttributes& Attributes;
	irr::IrrlichtDevice* Device;
};

#endif
