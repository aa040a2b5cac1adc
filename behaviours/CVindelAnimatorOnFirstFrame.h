#ifndef C_VINDEL_ANIMATOR_ON_FIRST_FRAME_H_INCLUDED
#define C_VINDEL_ANIMATOR_ON_FIRST_FRAME_H_INCLUDED

#include "behaviours/CVindelBehaviour.h"

//! Runs its action list once, in the first frame that animates its node; in a scene rebuilt by a
//! reload only when AlsoOnReload is set.
class CVindelAnimatorOnFirstFrame : public CVindelBehaviour
{
public:
	explicit CVindelAnimatorOnFirstFrame(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorOnFirstFrame() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! The copy fires again in its own first frame.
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

	bool hasFired() const { return Fired; }
	bool getAlsoOnReload() const { return AlsoOnReload; }
	void setAlsoOnReload(bool alsoOnReload) { AlsoOnReload = alsoOnReload; }
	IOrvActionHandler* getAction() const { return Action; }
	void setAction(IOrvActionHandler* action) { setActionList(Action, action); }

private:
	bool Fired;
	bool AlsoOnReload;
	IOrvActionHandler* Action;
};

#endif
