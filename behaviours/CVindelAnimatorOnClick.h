#ifndef C_VINDEL_ANIMATOR_ON_CLICK_H_INCLUDED
#define C_VINDEL_ANIMATOR_ON_CLICK_H_INCLUDED

#include "behaviours/CVindelBehaviour.h"
#include "engine/IVindelWorldReceiver.h"

namespace irr
{
namespace scene
{
class ITriangleSelector;
}
} // namespace irr

//! Runs its action list when the left mouse button is released over its node. Listens to the
//! scene's events from the first frame that animates its node; nearer collidable geometry of the
//! world selector can hide the node from the click.
class CVindelAnimatorOnClick : public CVindelBehaviour, public IVindelWorldReceiver
{
public:
	explicit CVindelAnimatorOnClick(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorOnClick() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Never absorbs the event.
	bool OnEvent(const irr::SEvent& event) override;
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	IOrvAction* findActionByType(irr::s32 actionType) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	//! A node deleted for good hears no more clicks: the behaviour leaves the event receivers.
	void onSceneNodeDeleted() override;

	//! Grabs the selector and drops the one it replaces.
	void setWorld(irr::scene::ITriangleSelector* world) override;
	//! Borrowed; may be none.
	irr::scene::ITriangleSelector* getWorld() const { return World; }

	//! Keeps node without a reference; a node joins the manager's event receivers (once), none
	//! leaves them.
	virtual void setNode(irr::scene::ISceneNode* node);
	//! Borrowed; the node last animated, which may since have left the scene.
	irr::scene::ISceneNode* getNode() const { return Node; }

	//! The pick test shared with the mouse-over trigger, with this trigger's settings.
	bool isNodeHit(irr::scene::ISceneNode* node, irr::s32 x, irr::s32 y) const;

	bool getBoundingBoxTestOnly() const { return BoundingBoxTestOnly; }
	void setBoundingBoxTestOnly(bool boxOnly) { BoundingBoxTestOnly = boxOnly; }
	bool getNoClickWhenOccluded() const { return OcclusionTest; }
	void setNoClickWhenOccluded(bool occlusion) { OcclusionTest = occlusion; }
	//! Borrowed; may be none.
	IOrvActionHandler* getAction() const { return Action; }
	//! Grabbed; none removes the list.
	void setAction(IOrvActionHandler* action) { setActionList(Action, action); }
	bool isRegistered() const { return Registered; }

protected:
	//! The two flags and the reserved word that both pick triggers begin their record with.
	void readPickSettings(CVindelDeserializer* reader);
	void writePickSettings(CVindelSerializer* writer) const;
	void copyPickSettings(const CVindelAnimatorOnClick* other);

	irr::scene::ISceneNode* Node;
	irr::scene::ITriangleSelector* World;
	bool Registered;
	bool BoundingBoxTestOnly;
	//! NoClickWhenOccluded here, NoActionWhenOccluded in the mouse-over trigger.
	bool OcclusionTest;

private:
	IOrvActionHandler* Action;
};

#endif
