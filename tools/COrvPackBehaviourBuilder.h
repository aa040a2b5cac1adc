#ifndef C_ORV_PACK_BEHAVIOUR_BUILDER_H_INCLUDED
#define C_ORV_PACK_BEHAVIOUR_BUILDER_H_INCLUDED

#include <irrTypes.h>

#include <functional>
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
class ISceneNode;
class ISceneNodeAnimator;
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
//! An action-list attribute ("Action", "ActionOnHit", ...) takes an array of actions described the
//! same way: "type" names the action class by its number or class name and the capitalised keys
//! are its attributes; actions' own lists nest.
//!
//! Behaviours are built once the whole scene's nodes are, so that their choices of paths and
//! cameras know every node of the scene.
class COrvPackBehaviourBuilder
{
public:
	//! device (not grabbed) supplies the driver, the file system and the cursor control.
	COrvPackBehaviourBuilder(COrvPackJsonReader& reader, COrvPackAttributes& attributes,
	                         irr::IrrlichtDevice* device);

	//! Builds each behaviour of the array and adds it to node, in order.
	bool buildBehaviours(const OrvPackJson& behaviours, irr::scene::ISceneNode* node,
	                     const std::string& path);

private:
	bool buildBehaviour(const OrvPackJson& description, irr::scene::ISceneNode* node,
	                    const std::string& path);
	bool readType(const OrvPackJson& description, const std::string& path, irr::s32& type);
	//! What an object being described offers and takes: its class name for messages, its present
	//! attributes, and the reading of given ones.
	struct SDescribed
	{
		std::string ClassName;
		std::function<void(irr::io::IAttributes*)> Serialize;
		std::function<void(irr::io::IAttributes*)> Deserialize;
	};
	bool applyAttributes(const SDescribed& object, const OrvPackJson& description, const std::string& path);
	bool applyRound(const SDescribed& object, std::vector<std::string>& remaining,
	                const OrvPackJson& description, const std::string& path);
	//! A new list of the described actions, or none after a failure; the caller drops it.
	IOrvActionHandler* buildActionList(const OrvPackJson& actions, const std::string& path);
	bool buildAction(const OrvPackJson& description, IOrvActionHandler* list, const std::string& path);
	bool readActionType(const OrvPackJson& description, const std::string& path, irr::s32& type);
	bool setValue(irr::io::IAttributes* in, irr::io::IAttributes* known, const std::string& key,
	              const OrvPackJson& value, const std::string& path);
	//! A node choice given as a node's id or name, set as the id the choice reads.
	bool setNodeChoice(irr::io::IAttributes* in, const std::string& key, const OrvPackJson& value,
	                   const std::string& path);
	//! The animation names of a keyboard-controlled character must be ranges of its mesh.
	bool checkAnimationNames(irr::scene::ISceneNodeAnimator* behaviour, irr::scene::ISceneNode* node,
	                         const OrvPackJson& description, const std::string& path);
	irr::io::IAttributes* createAttributes() const;

	COrvPackJsonReader& Reader;
	COrvPackAttributes& Attributes;
	irr::IrrlichtDevice* Device;
	//! The manager of the node whose behaviours are built: actions name its nodes.
	irr::scene::ISceneManager* SceneManager = nullptr;
	//! Lists given to attributes in the present round, held until the object has read them.
	std::vector<IOrvActionHandler*> RoundLists;
};

#endif
