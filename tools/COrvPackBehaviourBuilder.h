#ifndef C_ORV_PACK_BEHAVIOUR_BUILDER_H_INCLUDED
#define C_ORV_PACK_BEHAVIOUR_BUILDER_H_INCLUDED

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
class ISceneNode;
class ISceneNodeAnimator;
} // namespace scene
} // namespace irr
class COrvPackAttributes;
class COrvPackJsonReader;

//! Builds the behaviours of a node's "behaviours" array with the behaviour classes themselves. An
//! entry names its class by "type" (the type number or the class name); every other key is one of
//! the class's attributes, set through the class's own deserializeAttributes, in rounds so that an
//! attribute that appears only once another is set ("SlidingSpeed" after "SlideAfterMovementEnd")
//! can be given too.
class COrvPackBehaviourBuilder
{
public:
	//! device (not grabbed) supplies the file system and the cursor control.
	COrvPackBehaviourBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
	                         irr::IrrlichtDevice* device);

	//! Adds each behaviour of the array to node, in order.
	bool buildBehaviours(const OrvPackJson& behaviours, irr::scene::ISceneNode* node,
	                     const std::string& path);

private:
	bool buildBehaviour(const OrvPackJson& description, irr::scene::ISceneNode* node,
	                    const std::string& path);
	bool readType(const OrvPackJson& description, const std::string& path, irr::s32& type);
	bool applyAttributes(irr::scene::ISceneNodeAnimator* behaviour, const OrvPackJson& description,
	                     const std::string& path);
	//! The keys of remaining that the behaviour has now, set at once; false when none is known.
	bool applyAttributeRound(irr::scene::ISceneNodeAnimator* behaviour, std::vector<std::string>& remaining,
	                         const OrvPackJson& description, const std::string& path);
	//! The animation names of a keyboard-controlled character must be ranges of its mesh.
	bool checkAnimationNames(irr::scene::ISceneNodeAnimator* behaviour, irr::scene::ISceneNode* node,
	                         const OrvPackJson& description, const std::string& path);
	irr::io::IAttributes* createAttributes(irr::scene::ISceneNodeAnimator* behaviour) const;

	COrvPackJsonReader& Reader;
	COrvPackAttributes& Attributes;
	irr::IrrlichtDevice* Device;
};

#endif
