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
class ISceneManager;
} // namespace scene
} // namespace irr
class COrvPackAttributes;
class COrvPackJsonReader;
class IOrvActionHandler;

//! Builds the behaviours a node's "behaviours" array describes, with the behaviour classes
//! themselves: "type" names the class by its number or its class name, and every key that begins
//! with a capital letter is one of its attributes, set through the class's own
//! deserializeAttributes. A texture attribute that a class lists once per texture ("Texture")
//! takes an array of texture names. Attributes that appear with others ("Camera" once
//! "WhenEndReached" is "Switch To Camera") are taken in turn.
//!
//! Behaviours are built once the whole scene's nodes are, so that their choices of paths and
//! cameras know every node of the scene.
class COrvPackBehaviourBuilder
{
public:
	//! device (not grabbed) supplies the driver, the file system and the cursor control.
	COrvPackBehaviourBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
	                         irr::IrrlichtDevice* device);
	~COrvPackBehaviourBuilder();

	//! Builds each behaviour of the array and adds it to node, in order.
	bool buildBehaviours(const OrvPackJson& behaviours, irr::scene::ISceneNode* node,
	                     const std::string& path);

private:
	bool buildBehaviour(const OrvPackJson& description, irr::scene::ISceneNode* node,
	                    const std::string& path);
	bool readType(const OrvPackJson& description, const std::string& path, irr::s32& type);
	bool applyAttributes(irr::scene::ISceneNodeAnimator* behaviour, const OrvPackJson& description,
	                     const std::string& path);
	bool applyRound(irr::scene::ISceneNodeAnimator* behaviour, std::vector<std::string>& remaining,
	                const OrvPackJson& description, const std::string& path);
	bool setValue(irr::io::IAttributes* in, irr::io::IAttributes* known, const std::string& key,
	              const OrvPackJson& value, const std::string& path);
	//! The animation names of a keyboard-controlled character must be ranges of its mesh.
	bool checkAnimationNames(irr::scene::ISceneNodeAnimator* behaviour, irr::scene::ISceneNode* node,
	                         const OrvPackJson& description, const std::string& path);
	irr::io::IAttributes* createAttributes() const;
	//! An action-list attribute takes an array of actions (see COrvPackActionListBuilder).
	bool setActionList(irr::io::IAttributes* in, const irr::c8* name, const OrvPackJson& value,
	                   const std::string& path);

	COrvPackJsonReader& Reader;
	COrvPackAttributes& Attributes;
	irr::IrrlichtDevice* Device;
	//! The manager of the node being given behaviours; actions look their nodes up in it.
	irr::scene::ISceneManager* SceneManager;
	//! Lists made for action-list attributes, held until the behaviours have taken them.
	std::vector<IOrvActionHandler*> BuiltLists;
};

#endif
