#ifndef C_VINDEL_ANIMATOR_FLY_STRAIGHT_H_INCLUDED
#define C_VINDEL_ANIMATOR_FLY_STRAIGHT_H_INCLUDED

#include <irrArray.h>
#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr
class CVindelActorIndex;

//! Moves a node, or a camera's target, along a line from Start to End in TimeForWay ms, once or in
//! a loop. Also the flying bullet of the shoot action: in bullet mode it damages the first game
//! character its box meets.
//!
//! On arrival (or a bullet's hit), with a scene manager (given only by code, never by documents):
//! "BulletPositionImpact" is published, the impact list runs and, with delete-node-when-done, the
//! node is queued for deletion; then, with remove-when-done, the behaviour leaves its node. A
//! behaviour that stays on its finished node repeats this every frame.
class CVindelAnimatorFlyStraight : public CVindelBehaviour
{
public:
	//! The scene manager parameter that holds the point the last bullet hit.
	static const irr::c8* const IMPACT_PARAMETER;

	//! The engine timer's virtual time in ms through the manager's scene context; 0 without one.
	static irr::u32 getVirtualTime(irr::scene::ISceneManager* sceneManager);
	//! A document's fly-straight with its defaults, starting at the virtual time of sceneManager,
	//! which it does not keep. The caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! sceneManager (not grabbed) may be none.
	CVindelAnimatorFlyStraight(const irr::core::vector3df& start, const irr::core::vector3df& end,
	                           irr::u32 timeForWay, bool loop, irr::u32 startTime, bool removeWhenDone,
	                           bool moveTarget, irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorFlyStraight() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting, the start time included; no scene manager, bullet state or impact list.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! Re-derives the way from the values read.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	//! Re-derives the way from the values read.
	void readRecord(CVindelDeserializer* reader) override;

	//! Borrowed; the first action of that type in the impact list.
	IOrvAction* findActionByType(irr::s32 actionType) override;
	//! Forwarded to the impact list.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;

	//! Makes the behaviour a bullet: shooter (compared only, never grabbed or touched) is never hit,
	//! and the first living game character hit takes damage.
	void setBulletMode(irr::scene::ISceneNode* shooter, irr::s32 damage);
	//! Grabs list (none allowed) and drops the previous one. It runs on arrival or hit while the
	//! time since the start is at most timeLimitMs; a limit below 1 is no limit.
	void setImpactActions(IOrvActionHandler* list, irr::s32 timeLimitMs);
	void setDeleteNodeWhenDone(bool on) { DeleteNodeWhenDone = on; }

	void setWay(const irr::core::vector3df& start, const irr::core::vector3df& end, irr::u32 timeForWay);
	const irr::core::vector3df& getStart() const { return Start; }
	const irr::core::vector3df& getEnd() const { return End; }
	irr::u32 getTimeForWay() const { return TimeForWay; }
	bool getLoop() const { return Loop; }
	void setLoop(bool loop) { Loop = loop; }
	irr::u32 getStartTime() const { return StartTime; }
	bool getRemoveWhenDone() const { return RemoveWhenDone; }
	bool getMoveTarget() const { return MoveTarget; }
	bool getDeleteNodeWhenDone() const { return DeleteNodeWhenDone; }
	bool isBullet() const { return BulletMode; }
	irr::s32 getDamage() const { return Damage; }
	//! Borrowed; may be none.
	IOrvActionHandler* getImpactActions() const { return ImpactActions; }
	irr::s32 getImpactTimeLimit() const { return ImpactTimeLimit; }

private:
	//! Direction, length and speed from Start, End and TimeForWay.
	void recalculateWay();
	//! The point of the way elapsedMs after the start; finished once the way is done.
	irr::core::vector3df getPointAt(irr::u32 elapsedMs, bool& finished) const;
	void placeNode(irr::scene::ISceneNode* node, const irr::core::vector3df& point) const;
	//! Damages the first living game character other than the shooter whose box meets the node's.
	bool hitsCharacter(irr::scene::ISceneNode* node);
	void collectCharacters(irr::scene::ISceneNode* node,
	                       irr::core::array<irr::scene::ISceneNode*>& found) const;
	void arrive(irr::scene::ISceneNode* node, irr::u32 elapsedMs);

	irr::core::vector3df Start;
	irr::core::vector3df End;
	irr::u32 TimeForWay;
	bool Loop;
	irr::u32 StartTime;
	bool RemoveWhenDone;
	bool MoveTarget;
	bool DeleteNodeWhenDone;

	irr::core::vector3df Direction;
	irr::f32 Length;
	//! Units per ms.
	irr::f32 Speed;

	bool BulletMode;
	irr::scene::ISceneNode* Shooter;
	irr::s32 Damage;
	IOrvActionHandler* ImpactActions;
	irr::s32 ImpactTimeLimit;
	//! The bullet's box centre in the last frame, where the way tested next starts.
	bool HasFlown;
	irr::core::vector3df LastFlownCentre;
	//! The characters of the bullet's scene, so that no frame walks the scene to find them.
	CVindelActorIndex* Index;
};

#endif
