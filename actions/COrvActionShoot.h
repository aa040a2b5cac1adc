#ifndef C_ORV_ACTION_SHOOT_H_INCLUDED
#define C_ORV_ACTION_SHOOT_H_INCLUDED

#include <irrArray.h>
#include <line3d.h>
#include <vector3d.h>

#include "actions/IOrvAction.h"
#include "actions/IOrvDamageSupport.h"

class IOrvActionHandler;
class IVindelGameCharacterSupport;

//! Fires a straight shot of limited range from an aiming game character, a chosen node or the
//! active camera. Game characters on the line take damage, the world geometry stops it. The shot
//! hits at once, or flies as a clone of a chosen node moved by a fly-straight bullet; the point
//! of impact is published as the scene manager's "BulletPositionImpact".
class COrvActionShoot : public IOrvAction, public IOrvDamageSupport
{
public:
	enum EBulletMode
	{
		EBM_DIRECT = 0,
		EBM_BULLET = 1
	};
	static const irr::c8* const BULLET_MODE_NAMES[];
	static const irr::c8* const CURRENT_SHOOTER_CHOICE;

	~COrvActionShoot() override;

	irr::s32 getType() const override;
	//! Every setting and a clone of the impact list.
	IOrvAction* createClone() override;
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override;
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override;
	//! The shooter only, not the bullet node.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 getDamage() const override { return Damage; }
	void setDamage(irr::s32 damage) override { Damage = damage; }
	irr::f32 getWeaponRange() const override { return WeaponRange; }
	//! Borrowed; may be none.
	IOrvActionHandler* getImpactActions() const { return ImpactActions; }
	//! Grabs list (none allowed) and drops the previous one.
	void setImpactActions(IOrvActionHandler* list);

	irr::s32 BulletMode = EBM_DIRECT;
	irr::s32 Damage = 10;
	//! Units per ms; 0 counts as 1.
	irr::f32 BulletSpeed = 0.1f;
	irr::s32 BulletNodeId = -1;
	irr::f32 WeaponRange = 1000.f;
	//! -1: the aiming character, or else the active camera.
	irr::s32 ShooterNodeId = -1;
	bool ShootToCameraTarget = false;
	irr::core::vector3df AdditionalShootRotation = irr::core::vector3df(0.f, 0.f, 0.f);
	irr::core::vector3df ShootPositionDisplacement = irr::core::vector3df(0.f, 0.f, 0.f);

private:
	struct SShot
	{
		irr::core::line3df Line;
		//! The node the shot comes from; never hit by it.
		irr::scene::ISceneNode* Shooter = nullptr;
	};
	//! False when there is nothing to shoot from.
	bool findShotLine(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager,
	                  const irr::core::array<irr::scene::ISceneNode*>& characters, SShot& shot) const;
	void aimFromNode(irr::scene::ISceneNode* shooter, irr::scene::ISceneManager* sceneManager,
	                 const irr::core::array<irr::scene::ISceneNode*>& characters, SShot& shot) const;
	//! Shortens the line to where it meets the world of the first character.
	void clipAtWorld(irr::scene::ISceneManager* sceneManager,
	                 const irr::core::array<irr::scene::ISceneNode*>& characters, SShot& shot) const;
	//! Borrowed; the living character other than the shooter whose box the line enters first, the
	//! line shortened to the entry; none when it enters none.
	static irr::scene::ISceneNode*
	clipAtCharacters(const irr::core::array<irr::scene::ISceneNode*>& characters, SShot& shot);
	void fireBullet(irr::scene::ISceneManager* sceneManager, const SShot& shot) const;

	IOrvActionHandler* ImpactActions = nullptr;
};

#endif
