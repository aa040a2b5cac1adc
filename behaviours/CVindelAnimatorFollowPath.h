#ifndef C_VINDEL_ANIMATOR_FOLLOW_PATH_H_INCLUDED
#define C_VINDEL_ANIMATOR_FOLLOW_PATH_H_INCLUDED

#include <irrString.h>
#include <vector3d.h>

#include "behaviours/CVindelBehaviour.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr
class CVindelPathSceneNode;

//! Moves a node along the path node named PathToFollow in TimeNeeded ms, optionally turned into
//! the direction of movement (a camera looks along the path instead). At the end of an open path
//! it starts again, stops, makes another camera active, or runs its action list once per lap or
//! once at the stop. A camera that only moves while active waits at the path's start meanwhile.
class CVindelAnimatorFollowPath : public CVindelBehaviour
{
public:
	//! What happens once the end of an open path is reached.
	enum EEndMode
	{
		EEM_START_AGAIN = 0,
		EEM_STOP = 1,
		EEM_SWITCH_TO_CAMERA = 2,
		EEM_START_AGAIN_AND_DO_ACTION = 3,
		EEM_STOP_AND_DO_ACTION = 4,
		EEM_COUNT
	};
	//! The choice texts of the end modes, in their order, zero-terminated.
	static const irr::c8* const END_MODE_NAMES[];

	//! A document's follow-path with its defaults. The caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	//! sceneManager (not grabbed) is the one of the scene whose path nodes are looked up.
	explicit CVindelAnimatorFollowPath(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorFollowPath() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Every setting, the path found so far and a copy of the list; fresh run-time state.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! A "PathToFollow" read makes the path be looked up again.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Borrowed; the first action of that type in the list.
	IOrvAction* findActionByType(irr::s32 actionType) override;
	//! Forwarded to the list.
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;

	const irr::core::stringc& getPathToFollow() const { return PathToFollow; }
	//! The path is looked up again at the next step.
	void setPathToFollow(const irr::c8* name);
	irr::s32 getTimeNeeded() const { return TimeNeeded; }
	void setTimeNeeded(irr::s32 timeMs) { TimeNeeded = timeMs; }
	bool getLookIntoMovementDirection() const { return LookIntoMovementDirection; }
	void setLookIntoMovementDirection(bool look) { LookIntoMovementDirection = look; }
	bool getOnlyMoveWhenCameraActive() const { return OnlyMoveWhenCameraActive; }
	void setOnlyMoveWhenCameraActive(bool only) { OnlyMoveWhenCameraActive = only; }
	const irr::core::vector3df& getAdditionalRotation() const { return AdditionalRotation; }
	void setAdditionalRotation(const irr::core::vector3df& rotation) { AdditionalRotation = rotation; }
	//! An EEndMode; a document's value outside them is kept, and then no end rule applies, so
	//! the node rests at the end of the path.
	irr::s32 getWhenEndReached() const { return WhenEndReached; }
	void setWhenEndReached(irr::s32 mode) { WhenEndReached = mode; }
	const irr::core::stringc& getCamera() const { return Camera; }
	void setCamera(const irr::c8* name) { Camera = name; }
	irr::s32 getTimeDisplacement() const { return TimeDisplacement; }
	void setTimeDisplacement(irr::s32 timeMs) { TimeDisplacement = timeMs; }
	//! Borrowed; may be none.
	IOrvActionHandler* getAction() const { return Action; }
	//! Grabs list (none allowed), dropping the previous one.
	void setAction(IOrvActionHandler* list) { setActionList(Action, list); }
	//! Borrowed; the path found, or none.
	CVindelPathSceneNode* getPath() const { return Path; }

	//! The first path node named name in the tree below start, or none. Borrowed.
	static CVindelPathSceneNode* findPath(irr::scene::ISceneNode* start, const irr::c8* name);

private:
	bool resolvePath();
	//! Holds path, counted unless it is an ancestor of the node: that one holds the node, which
	//! holds this behaviour, so a reference would keep all three alive for good.
	void setPath(CVindelPathSceneNode* path, bool ancestor = false);
	//! False, letting go of the path, when an ancestor held without a reference no longer is one:
	//! then it may go before the node, and it is looked up again.
	bool keepPath(irr::scene::ISceneNode* node);
	//! The camera-only wait at the path's start; true while the camera is not the active one.
	bool waitWhileCameraInactive(irr::scene::ISceneNode* node, irr::u32 timeMs);
	//! The path fraction after the end rules of an open path; may run the list or switch cameras.
	irr::f32 applyEndMode(irr::scene::ISceneNode* node, irr::f32 t);
	void switchCamera();
	void runList(irr::scene::ISceneNode* node);
	void look(irr::scene::ISceneNode* node, const irr::core::vector3df& point, irr::f32 t);
	bool hasListRecord() const;

	irr::core::stringc PathToFollow;
	irr::s32 TimeNeeded;
	bool LookIntoMovementDirection;
	bool OnlyMoveWhenCameraActive;
	irr::core::vector3df AdditionalRotation;
	irr::s32 WhenEndReached;
	irr::core::stringc Camera;
	irr::s32 TimeDisplacement;
	IOrvActionHandler* Action;

	irr::scene::ISceneNode* Node;
	bool NodeIsCamera;
	CVindelPathSceneNode* Path;
	bool PathIsAncestor;
	bool PathResolved;
	irr::u32 StartTime;
	bool CameraWasInactive;
	bool CameraSwitched;
	bool StopActionDone;
	irr::f32 LastActionFraction;
};

#endif
