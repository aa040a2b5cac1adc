#ifndef C_VINDEL_ANIMATOR_ON_COLLIDE_H_INCLUDED
#define C_VINDEL_ANIMATOR_ON_COLLIDE_H_INCLUDED

#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"

//! Runs its action list when the active camera, or a chosen node, comes into or goes out of an
//! area around its node: a sphere of radius Distance or a box of edge lengths Size in the node's
//! space. The node that came or went is the current node of the actions.
class CVindelAnimatorOnCollide : public CVindelBehaviour
{
public:
	enum ETRIGGERED_WHEN
	{
		ETW_ENTERS = 0,
		ETW_LEAVES = 1
	};
	enum ENEAR_TO_WHAT
	{
		ENTW_ACTIVE_CAMERA = 0,
		ENTW_SCENE_NODE = 1
	};
	enum ETEST_AREA
	{
		ETA_SPHERE = 0,
		ETA_BOX = 1
	};

	explicit CVindelAnimatorOnCollide(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorOnCollide() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! The copy starts outside.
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
	//! Reaches the list only: the target node id stays.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;

	irr::s32 getTriggeredWhen() const { return TriggeredWhen; }
	void setTriggeredWhen(irr::s32 when) { TriggeredWhen = when; }
	irr::s32 getNearToWhat() const { return NearToWhat; }
	void setNearToWhat(irr::s32 what) { NearToWhat = what; }
	irr::s32 getTestArea() const { return TestArea; }
	void setTestArea(irr::s32 area) { TestArea = area; }
	irr::f32 getDistance() const { return Distance; }
	void setDistance(irr::f32 distance) { Distance = distance; }
	const irr::core::vector3df& getSize() const { return Size; }
	void setSize(const irr::core::vector3df& size) { Size = size; }
	//! -1: none.
	irr::s32 getTargetNodeId() const { return TargetNodeId; }
	void setTargetNodeId(irr::s32 id) { TargetNodeId = id; }
	IOrvActionHandler* getAction() const { return Action; }
	void setAction(IOrvActionHandler* action) { setActionList(Action, action); }
	//! Where the other node was at the last test.
	bool isInside() const { return Inside; }

private:
	//! Borrowed; the node that comes near, or none.
	irr::scene::ISceneNode* findOtherNode() const;
	bool isInsideArea(irr::scene::ISceneNode* node, irr::scene::ISceneNode* other) const;
	void writeTargetAttribute(irr::io::IAttributes* out) const;
	void readTargetAttribute(irr::io::IAttributes* in);

	irr::s32 TriggeredWhen;
	irr::s32 NearToWhat;
	irr::s32 TestArea;
	irr::f32 Distance;
	irr::core::vector3df Size;
	irr::s32 TargetNodeId;
	IOrvActionHandler* Action;
	bool Inside;
};

#endif
