#ifndef C_VINDEL_ANIMATOR_RIGID_PHYSICS_BODY_H_INCLUDED
#define C_VINDEL_ANIMATOR_RIGID_PHYSICS_BODY_H_INCLUDED

#include <matrix4.h>
#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"
#include "scripting/IVindelPhysicsVelocitySupport.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
namespace physics
{
class IBody;
}
} // namespace irr

//! Makes its node a dynamic body of the shown scene's physics world: the body is made on the first
//! frame where the node stands, the node follows it from then on, and a hard enough hit can run
//! the action list, with the node as the current node. Without a physics world it does nothing.
class CVindelAnimatorRigidPhysicsBody : public CVindelBehaviour, public IVindelPhysicsVelocitySupport
{
public:
	enum EBODY_TYPE
	{
		EBT_SPHERE = 0,
		EBT_BOX = 1,
		EBT_CYLINDER = 2,
		EBT_CAPSULE = 3,
		EBT_CHARACTER = 4
	};
	static const irr::c8* const BODY_TYPE_NAMES[];

	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);
	explicit CVindelAnimatorRigidPhysicsBody(irr::scene::ISceneManager* sceneManager);
	//! The body leaves its world with the behaviour.
	~CVindelAnimatorRigidPhysicsBody() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! The copy makes a body of its own for its node.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! The body leaves the world; the next frame makes a new one where the node then stands.
	void restart() override;
	IOrvAction* findActionByType(irr::s32 actionType) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	void onSceneNodeDeleted() override;

	void setPhysicsVelocity(const irr::core::vector3df& velocity) override;

	irr::s32 getBodyType() const { return BodyType; }
	void setBodyType(irr::s32 type) { BodyType = type; }
	irr::f32 getDensity() const { return Density; }
	void setDensity(irr::f32 density) { Density = density; }
	const irr::core::vector3df& getAdditionalPosition() const { return AdditionalPosition; }
	void setAdditionalPosition(const irr::core::vector3df& position) { AdditionalPosition = position; }
	const irr::core::vector3df& getAdditionalRotation() const { return AdditionalRotation; }
	void setAdditionalRotation(const irr::core::vector3df& rotation) { AdditionalRotation = rotation; }
	const irr::core::vector3df& getSize() const { return Size; }
	void setSize(const irr::core::vector3df& size) { Size = size; }
	bool getDoActionOnImpact() const { return DoActionOnImpact; }
	void setDoActionOnImpact(bool on) { DoActionOnImpact = on; }
	IOrvActionHandler* getAction() const { return Action; }
	void setAction(IOrvActionHandler* action) { setActionList(Action, action); }
	irr::s32 getTriggerMaximalEveryMs() const { return TriggerMaximalEveryMs; }
	void setTriggerMaximalEveryMs(irr::s32 interval) { TriggerMaximalEveryMs = interval; }
	irr::f32 getMinimalForceToTrigger() const { return MinimalForceToTrigger; }
	void setMinimalForceToTrigger(irr::f32 force) { MinimalForceToTrigger = force; }
	//! Borrowed; none before the first frame, without a world, or after the node's deletion.
	irr::physics::IBody* getBody() const { return Body; }

private:
	void createBody(irr::scene::ISceneNode* node);
	void releaseBody();
	void followBody(irr::scene::ISceneNode* node) const;
	void checkImpact(irr::scene::ISceneNode* node, irr::u32 timeMs);

	irr::s32 BodyType;
	irr::f32 Density;
	irr::core::vector3df AdditionalRotation;
	irr::core::vector3df AdditionalPosition;
	irr::core::vector3df Size;
	bool DoActionOnImpact;
	IOrvActionHandler* Action;
	irr::s32 TriggerMaximalEveryMs;
	irr::f32 MinimalForceToTrigger;

	bool Created;
	irr::physics::IBody* Body;
	//! From the body's place to the node's.
	irr::core::matrix4 BodyOffset;
	irr::u32 LastTriggerTime;
};

#endif
