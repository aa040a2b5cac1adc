#ifndef C_VINDEL_ANIMATOR_FLY_CIRCLE_H_INCLUDED
#define C_VINDEL_ANIMATOR_FLY_CIRCLE_H_INCLUDED

#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr

//! Moves a node round a circle: Center, Radius, Speed in radians per ms, and Direction, the axis
//! the circle turns about. The place is computed from the time since the start, so late frames
//! never drift it.
class CVindelAnimatorFlyCircle : public CVindelBehaviour
{
public:
	//! A document's fly-circle with its defaults, starting at the virtual time of sceneManager,
	//! which it does not keep. The caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	CVindelAnimatorFlyCircle(irr::u32 startTime, const irr::core::vector3df& center, irr::f32 radius,
	                         irr::f32 speed, const irr::core::vector3df& direction);

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting, the start time included.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! Counts from time 0 afterwards and derives the circle's plane again.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	//! Derives the circle's plane again from the direction read.
	void readRecord(CVindelDeserializer* reader) override;

	//! The place on the circle elapsedMs after the start.
	irr::core::vector3df getPointAt(irr::s32 elapsedMs) const;

	const irr::core::vector3df& getCenter() const { return Center; }
	irr::f32 getRadius() const { return Radius; }
	irr::f32 getSpeed() const { return Speed; }
	//! Normalised; never zero.
	const irr::core::vector3df& getDirection() const { return Direction; }
	irr::u32 getStartTime() const { return StartTime; }

private:
	//! U and V, the two axes of the circle's plane, from Direction (a zero one becomes up).
	void recalculateBasis();
	//! Values that are no numbers (or infinite) become the defaults, with one log line each.
	void replaceUnusableValues();

	irr::core::vector3df Center;
	irr::f32 Radius;
	irr::f32 Speed;
	irr::core::vector3df Direction;
	irr::u32 StartTime;
	irr::core::vector3df U;
	irr::core::vector3df V;
};

#endif
