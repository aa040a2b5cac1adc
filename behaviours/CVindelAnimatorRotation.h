#ifndef C_VINDEL_ANIMATOR_ROTATION_H_INCLUDED
#define C_VINDEL_ANIMATOR_ROTATION_H_INCLUDED

#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr

//! Spins a node by Rotation degrees per 10 ms, or, in the timed mode, turns it from one rotation
//! to another between its start time and an end time and then leaves the node.
class CVindelAnimatorRotation : public CVindelBehaviour
{
public:
	//! A document's rotation with its defaults, starting at the virtual time of sceneManager, which
	//! it does not keep. The caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! startTime is the virtual time the spinning counts from, and the timed mode's start.
	CVindelAnimatorRotation(irr::u32 startTime, const irr::core::vector3df& rotation);

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Rotation and the last time; a clone spins, whatever mode this one is in.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Switches to the timed mode: from startRotation at the behaviour's start time to
	//! targetRotation (degrees) at endTime. With endTime equal to the start time the behaviour
	//! stays and does nothing.
	void setRotateTo(const irr::core::vector3df& targetRotation, const irr::core::vector3df& startRotation,
	                 irr::u32 endTime);

	//! Degrees per 10 ms.
	irr::core::vector3df Rotation;

	bool isRotatingTo() const { return RotateTo; }
	irr::u32 getStartTime() const { return StartTime; }
	irr::u32 getEndTime() const { return EndTime; }
	irr::u32 getLastTime() const { return LastTime; }

private:
	void spin(irr::scene::ISceneNode* node, irr::u32 timeMs);
	void turnTowardsTarget(irr::scene::ISceneNode* node, irr::u32 timeMs);

	irr::u32 LastTime;
	bool RotateTo;
	irr::core::vector3df TargetRotation;
	irr::core::vector3df StartRotation;
	irr::u32 StartTime;
	irr::u32 EndTime;
};

#endif
