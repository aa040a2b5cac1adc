#ifndef I_VINDEL_AI_COMMAND_SUPPORT_H_INCLUDED
#define I_VINDEL_AI_COMMAND_SUPPORT_H_INCLUDED

#include <vector3d.h>

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! The game character behaviour implements this: the commands scripts give a character through
//! orvAICommand. node is the character's own node; every command starts now.
class IVindelAICommandSupport
{
public:
	virtual ~IVindelAICommandSupport() {}
	//! Drops the current command; the character stands.
	virtual void cancelCommand(irr::scene::ISceneNode* node) = 0;
	//! Walks from the node's absolute position to point.
	virtual void moveTo(irr::scene::ISceneNode* node, const irr::core::vector3df& point) = 0;
	//! Attacks enemy, from both nodes' absolute positions.
	virtual void attack(irr::scene::ISceneNode* node, irr::scene::ISceneNode* enemy) = 0;
};

#endif
