#ifndef I_VINDEL_GAME_CHARACTER_SUPPORT_H_INCLUDED
#define I_VINDEL_GAME_CHARACTER_SUPPORT_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! The game character behaviour implements this: what the "health" and "movementspeed" node
//! variables and the shots of other characters reach.
class IVindelGameCharacterSupport
{
public:
	virtual ~IVindelGameCharacterSupport() {}
	virtual irr::s32 getHealth() const = 0;
	virtual void setHealth(irr::s32 health) = 0;
	//! Lowers the health and runs the hit or die reactions for node, the character's node.
	virtual void takeDamage(irr::s32 amount, irr::scene::ISceneNode* node) = 0;
	virtual irr::f32 getMovementSpeed() const = 0;
	virtual void setMovementSpeed(irr::f32 speed) = 0;
};

#endif
