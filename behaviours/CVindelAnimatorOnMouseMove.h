#ifndef C_VINDEL_ANIMATOR_ON_MOUSE_MOVE_H_INCLUDED
#define C_VINDEL_ANIMATOR_ON_MOUSE_MOVE_H_INCLUDED

#include "behaviours/CVindelAnimatorOnClick.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr

//! Runs one list when the mouse cursor comes over its node and another when it leaves, checking
//! the cursor at most every 200 ms of real time. The first check only notes where the cursor is.
//! Uses the click trigger's pick test but listens to no events.
class CVindelAnimatorOnMouseMove : public CVindelAnimatorOnClick
{
public:
	//! The real time that must pass after one check before the next.
	static constexpr irr::u32 CHECK_INTERVAL_MS = 200;

	//! Grabs the cursor control, which may be none.
	CVindelAnimatorOnMouseMove(irr::scene::ISceneManager* sceneManager,
	                           irr::gui::ICursorControl* cursorControl);
	~CVindelAnimatorOnMouseMove() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	bool OnEvent(const irr::SEvent& event) override { return false; }
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Searches the leave list, then the enter list.
	IOrvAction* findActionByType(irr::s32 actionType) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	//! Not registered, so there is nothing to leave.
	void onSceneNodeDeleted() override {}

	//! Keeps the node only, and starts over with a silent first check.
	void setNode(irr::scene::ISceneNode* node) override;

	bool getNoActionWhenOccluded() const { return OcclusionTest; }
	void setNoActionWhenOccluded(bool occlusion) { OcclusionTest = occlusion; }
	//! Borrowed; may be none.
	IOrvActionHandler* getEnterAction() const { return EnterAction; }
	IOrvActionHandler* getLeaveAction() const { return LeaveAction; }
	//! Grabbed; none removes the list.
	void setEnterAction(IOrvActionHandler* action) { setActionList(EnterAction, action); }
	void setLeaveAction(IOrvActionHandler* action) { setActionList(LeaveAction, action); }
	//! Where the last check found the cursor.
	bool isInside() const { return Inside; }

private:
	//! True when the check is due at now; notes now as the last check.
	bool takeCheck(irr::u32 now);
	void check(irr::scene::ISceneNode* node);

	IOrvActionHandler* EnterAction;
	IOrvActionHandler* LeaveAction;
	irr::u32 LastCheckTime;
	//! False until a check time was taken for the node last learnt.
	bool CheckTimeKnown;
	//! False until the first cursor test for the node last learnt, which only notes its result.
	bool Checked;
	bool Inside;
	irr::gui::ICursorControl* CursorControl;
};

#endif
