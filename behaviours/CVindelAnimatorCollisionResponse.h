#ifndef C_VINDEL_ANIMATOR_COLLISION_RESPONSE_H_INCLUDED
#define C_VINDEL_ANIMATOR_COLLISION_RESPONSE_H_INCLUDED

#include <ISceneNodeAnimatorCollisionResponse.h>
#include <matrix4.h>
#include <triangle3d.h>

#include "actions/IVindelSlidingValueSupport.h"
#include "behaviours/IVindelAnimationDrawerSupport.h"
#include "engine/IVindelAnimatorExtras.h"
#include "format/IVindelSerializationSupport.h"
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

//! Makes its node collide with the scene's world selector: the node is an ellipsoid that the
//! engine's collision manager sweeps from where it was last frame along the movement other
//! behaviours gave it since, sliding along what it meets, pulled down by the scene's gravity, and
//! lifted while a jump lasts. The node's own triangles never stop it.
//!
//! When the shown scene has a physics world, the node instead becomes an upright character body
//! of that world, made once on the first step: the behaviour turns the movement into the body's
//! velocity and puts the node where the body is. Without a world selector nothing happens at all.
class CVindelAnimatorCollisionResponse : public irr::scene::ISceneNodeAnimatorCollisionResponse,
                                         public IVindelSerializationSupport,
                                         public IVindelAnimationDrawerSupport,
                                         public IVindelAnimatorExtras,
                                         public IVindelSlidingValueSupport,
                                         public IVindelPhysicsVelocitySupport
{
public:
	//! A document's collision response with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! sceneManager (not grabbed) gives the collision manager, the gravity and the virtual time;
	//! without one, the node's own manager does.
	explicit CVindelAnimatorCollisionResponse(irr::scene::ISceneManager* sceneManager);
	//! The body leaves its world with the behaviour.
	~CVindelAnimatorCollisionResponse() override;

	// ISceneNodeAnimator
	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting, the world selector and the manager; fresh run-time state and no body.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// ISceneNodeAnimatorCollisionResponse
	bool isFalling() const override { return Falling; }
	//! Negative components count by their size; components that are not numbers take the default.
	void setEllipsoidRadius(const irr::core::vector3df& radius) override;
	irr::core::vector3df getEllipsoidRadius() const override { return Radius; }
	//! Only whether the vector has a downward or upward part matters: it switches AffectedByGravity.
	void setGravity(const irr::core::vector3df& gravity) override;
	//! The pull per frame millisecond the scene's gravity gives, or zero when not affected.
	irr::core::vector3df getGravity() const override;
	//! Starts a jump unless one is going on: it lifts the node for jumpSpeed * 100 ms.
	void jump(irr::f32 jumpSpeed) override;
	//! Off: the sweep still runs, but the node is left where other behaviours put it.
	void setAnimateTarget(bool enable) override { AnimateTarget = enable; }
	bool getAnimateTarget() const override { return AnimateTarget; }
	void setEllipsoidTranslation(const irr::core::vector3df& translation) override;
	irr::core::vector3df getEllipsoidTranslation() const override { return Translation; }
	//! Grabs world (none allowed), drops the previous one, ends falling and restarts the clock.
	void setWorld(irr::scene::ITriangleSelector* world) override;
	//! Borrowed; may be none.
	irr::scene::ITriangleSelector* getWorld() const override { return World; }
	//! Takes node (not owned) where it stands now, so that a node placed by hand is not swept
	//! back through walls.
	void setTargetNode(irr::scene::ISceneNode* node) override;
	irr::scene::ISceneNode* getTargetNode() const override { return Target; }
	bool collisionOccurred() const override { return CollisionOccurred; }
	const irr::core::vector3df& getCollisionPoint() const override { return CollisionPoint; }
	const irr::core::triangle3df& getCollisionTriangle() const override { return CollisionTriangle; }
	const irr::core::vector3df& getCollisionResultPosition() const override
	{
		return CollisionResultPosition;
	}
	irr::scene::ISceneNode* getCollisionNode() const override { return CollisionNode; }
	//! Grabs callback (none allowed); when it answers true for a collision, the node keeps the
	//! position it was given instead of the corrected one.
	void setCollisionCallback(irr::scene::ICollisionCallback* callback) override;

	// IVindelSlidingValueSupport
	irr::f32 getSlidingValue() const override { return SlidingValue; }
	//! A value that is not a number is ignored.
	void setSlidingValue(irr::f32 value) override;
	//! From now on the value set stays instead of the per-frame default from the ellipsoid size.
	void lockSlidingValue() override { SlidingValueLocked = true; }
	bool isSlidingValueLocked() const { return SlidingValueLocked; }

	// IVindelAnimatorExtras
	//! Forgets the node, so that the next frame takes it afresh, and restarts the clock; a body
	//! leaves its world, and a new one is made where the node then stands.
	void restart() override;
	//! Forgets the node; its body leaves the world.
	void onSceneNodeDeleted() override;

	// IVindelPhysicsVelocitySupport
	//! Gives the body that velocity until the next step sets its own; nothing without a body.
	void setPhysicsVelocity(const irr::core::vector3df& velocity) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	// IVindelAnimationDrawerSupport
	void drawEditorVisualization(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* node,
	                             irr::u32 flags) override
	{
	}

	void setAffectedByGravity(bool affected) { AffectedByGravity = affected; }
	bool getAffectedByGravity() const { return AffectedByGravity; }
	void setEnableInclination(bool enable) { EnableInclination = enable; }
	bool getEnableInclination() const { return EnableInclination; }
	//! What is left of the jump in progress, in ms of lift; 0 when none is.
	irr::f32 getJumpBudget() const { return JumpBudget; }
	//! Borrowed; the character body the node follows, none before its first step, without a
	//! physics world, or once the node has been deleted.
	irr::physics::IBody* getBody() const { return Body; }

private:
	irr::scene::ISceneManager* getManager() const;
	irr::u32 getVirtualTime() const;
	//! The first frame of a node: where it stands is where it was.
	void takeTarget(irr::scene::ISceneNode* node);
	//! The scene's pull for this step: weak while standing, growing with the time of a fall.
	irr::core::vector3df getGravityStep(irr::u32 dt, irr::u32 timeMs) const;
	//! Lifts vel while a jump lasts and spends dt of its budget.
	void applyJump(irr::core::vector3df& vel, irr::u32 dt);
	//! The engine's sweep from the last position along vel with the pull, the node's own triangles
	//! left out; the node position it ends at.
	irr::core::vector3df sweep(const irr::core::vector3df& vel, const irr::core::vector3df& pull,
	                           bool& falling);
	void updateFalling(bool falling, irr::u32 timeMs);
	//! Tilts node to the slope of the triangle it stands on, keeping its heading.
	void tiltToSlope(irr::scene::ISceneNode* node) const;
	bool hasSize() const;
	//! The sweep of one frame: the node slides from the last position along vel.
	void sweepStep(irr::scene::ISceneNode* node, const irr::core::vector3df& position,
	               irr::core::vector3df vel, irr::u32 dt, irr::u32 timeMs);
	//! A character body of the shown scene's physics world, made once where the node stands.
	void tryCreateBody(irr::scene::ISceneNode* node);
	//! The node goes where the body is; the movement of the frame becomes the body's velocity.
	void physicsStep(irr::scene::ISceneNode* node, const irr::core::vector3df& vel);
	void releaseBody();

	irr::core::vector3df Radius;
	irr::core::vector3df Translation;
	bool AffectedByGravity;
	bool EnableInclination;
	irr::f32 SlidingValue;
	bool SlidingValueLocked;
	bool AnimateTarget;

	irr::scene::ISceneManager* SceneManager;
	irr::scene::ITriangleSelector* World;
	irr::scene::ISceneNode* Target;
	irr::scene::ICollisionCallback* Callback;

	irr::core::vector3df LastPosition;
	irr::u32 LastTime;
	bool Falling;
	bool TargetIsCamera;
	irr::u32 FallStartTime;
	irr::f32 JumpBudget;

	bool UsePhysics;
	bool PhysicsTried;
	//! From the body's place to the ellipsoid's centre.
	irr::core::matrix4 BodyOffset;
	irr::physics::IBody* Body;

	bool CollisionOccurred;
	irr::core::vector3df CollisionPoint;
	irr::core::triangle3df CollisionTriangle;
	irr::core::vector3df CollisionResultPosition;
	irr::scene::ISceneNode* CollisionNode;
};

#endif
