#ifndef C_VINDEL_ANIMATOR_ON_KEY_PRESS_H_INCLUDED
#define C_VINDEL_ANIMATOR_ON_KEY_PRESS_H_INCLUDED

#include "behaviours/CVindelBehaviour.h"

//! Runs its action list when a key, or the left or right mouse button, goes down or up. Every
//! repeat of a held key fires again. Listens to the scene's events from the first frame that
//! animates its node.
class CVindelAnimatorOnKeyPress : public CVindelBehaviour
{
public:
	enum EKEY_EVENT
	{
		EKE_PRESSED_DOWN = 0,
		EKE_LEFT_UP = 1
	};
	//! The key codes that stand for the mouse buttons.
	static constexpr irr::s32 LEFT_MOUSE_BUTTON_KEY = 1;
	static constexpr irr::s32 RIGHT_MOUSE_BUTTON_KEY = 2;

	explicit CVindelAnimatorOnKeyPress(irr::scene::ISceneManager* sceneManager);
	~CVindelAnimatorOnKeyPress() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Never absorbs the event.
	bool OnEvent(const irr::SEvent& event) override;
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	//! "OnlyIfCameraActive" is written only for a camera node of the scene.
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	IOrvAction* findActionByType(irr::s32 actionType) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	//! A node deleted for good hears no more keys: the behaviour leaves the event receivers.
	void onSceneNodeDeleted() override;

	//! Keeps node without a reference; a node joins the manager's event receivers (once), none
	//! leaves them.
	void setNode(irr::scene::ISceneNode* node);
	irr::scene::ISceneNode* getNode() const { return Node; }

	irr::s32 getKeyEvent() const { return KeyEvent; }
	void setKeyEvent(irr::s32 keyEvent) { KeyEvent = keyEvent; }
	irr::s32 getKey() const { return Key; }
	void setKey(irr::s32 key) { Key = key; }
	//! Kept and copied for editing tools; firing does not depend on it.
	bool getOnlyIfCameraActive() const { return OnlyIfCameraActive; }
	void setOnlyIfCameraActive(bool only) { OnlyIfCameraActive = only; }
	IOrvActionHandler* getAction() const { return Action; }
	void setAction(IOrvActionHandler* action) { setActionList(Action, action); }
	bool isRegistered() const { return Registered; }

private:
	//! True when the event is the one this trigger waits for.
	bool matches(const irr::SEvent& event) const;
	bool matchesMouse(irr::EMOUSE_INPUT_EVENT kind) const;
	bool isSceneCamera() const;

	irr::s32 KeyEvent;
	bool OnlyIfCameraActive;
	irr::s32 Key;
	irr::scene::ISceneNode* Node;
	bool Registered;
	IOrvActionHandler* Action;
};

#endif
