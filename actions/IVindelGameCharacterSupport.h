#ifndef I_VINDEL_GAME_CHARACTER_SUPPORT_H_INCLUDED
#define I_VINDEL_GAME_CHARACTER_SUPPORT_H_INCLUDED

#include <irrTypes.h>
#include <vector3d.h>

namespace irr
{
namespace scene
{
class ISceneNode;
class ITriangleSelector;
} // namespace scene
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
	//! False once the character can no longer be hit: shots and other characters pass it by.
	virtual bool isAlive() const { return getHealth() > 0; }
	//! True only while the character's attack reactions run: a shot from it follows its shot line.
	virtual bool isAiming() const { return false; }
	//! The line from the character to what it attacks, as recorded when it chose to attack.
	virtual void getShotLine(irr::core::vector3df& start, irr::core::vector3df& end) const
	{
		start = end = irr::core::vector3df(0.f, 0.f, 0.f);
	}
	//! Borrowed; the geometry that stops the character's sight and shots, may be none.
	virtual irr::scene::ITriangleSelector* getWorld() const { return nullptr; }
};

#endif
