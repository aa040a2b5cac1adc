#ifndef C_VINDEL_ANIMATOR_TIMER_H_INCLUDED
#define C_VINDEL_ANIMATOR_TIMER_H_INCLUDED

#include "behaviours/CVindelBehaviour.h"

//! Runs its action list every IntervalMS of real time, at most once a frame: a late frame fires
//! once and the next interval counts from it. Real time, so stopping the virtual clock does not
//! stop it.
class CVindelAnimatorTimer : public CVindelBehaviour
{
public:
	//! The first interval counts from now.
	explicit CVindelAnimatorTimer(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorTimer() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! The copy's first interval counts from its own construction.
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

	//! 0 or less never fires.
	irr::s32 getInterval() const { return IntervalMS; }
	void setInterval(irr::s32 intervalMs) { IntervalMS = intervalMs; }
	irr::u32 getLastFireTime() const { return LastFireTime; }
	IOrvActionHandler* getAction() const { return Action; }
	void setAction(IOrvActionHandler* action) { setActionList(Action, action); }

private:
	irr::u32 LastFireTime;
	irr::s32 IntervalMS;
	IOrvActionHandler* Action;
};

#endif
