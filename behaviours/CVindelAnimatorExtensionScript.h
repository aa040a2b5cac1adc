#ifndef C_VINDEL_ANIMATOR_EXTENSION_SCRIPT_H_INCLUDED
#define C_VINDEL_ANIMATOR_EXTENSION_SCRIPT_H_INCLUDED

#include <irrString.h>

#include "behaviours/CVindelBehaviour.h"
#include "scripting/CExtensionScriptProperties.h"

namespace irr
{
namespace gui
{
class ICursorControl;
}
} // namespace irr
class IScriptEngine;
class IOrvControlInterface;

//! A behaviour written in JavaScript: on its first frame it makes one instance of the author's
//! class in the global array "_orvScriptCache" and gives it the properties; then it calls the
//! instance's onAnimate every frame, and its onMouseEvent and onKeyEvent for input when the
//! instance has them. Each call runs with the behaviour as the player's running extension script.
class CVindelAnimatorExtensionScript : public CVindelBehaviour
{
public:
	//! The script's numbers for mouse events.
	enum EMOUSE_EVENT
	{
		EME_MOVED = 0,
		EME_WHEEL = 1,
		EME_LEFT_UP = 2,
		EME_LEFT_DOWN = 3,
		EME_RIGHT_UP = 4,
		EME_RIGHT_DOWN = 5
	};

	//! A document's extension script with its defaults; the caller drops it.
	static irr::scene::ISceneNodeAnimator* create(irr::scene::ISceneManager* sceneManager,
	                                              irr::gui::ICursorControl* cursorControl);

	explicit CVindelAnimatorExtensionScript(irr::scene::ISceneManager* sceneManager);

	//! Nothing while the node's manager is in editor mode, without a class name, a control
	//! interface or a script engine.
	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	//! Hands wanted input to the instance; never absorbs the event.
	bool OnEvent(const irr::SEvent& event) override;
	//! Class name and deep-copied properties; the clone makes an instance of its own.
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	//! True once the instance asked for mouse or key input, so a camera hands it the events.
	bool isEventReceiverEnabled() const override { return WantsMouseEvents || WantsKeyEvents; }
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	//! One attribute per property.
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	IOrvAction* findActionByType(irr::s32 actionType) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;
	//! A node deleted for good hears no more input: the behaviour leaves the event receivers.
	void onSceneNodeDeleted() override;

	//! Stores what the instance wants; unless the behaviour sits on a camera of the system's own
	//! type, which hands it the events itself, it joins the scene's event receivers.
	void setEventInterest(bool wantsMouse, bool wantsKey);

	const irr::core::stringc& getClassName() const { return ClassName; }
	void setClassName(const irr::c8* name) { ClassName = name ? name : ""; }
	CExtensionScriptProperties& getProperties() { return Properties; }
	//! The index in "_orvScriptCache"; -1 before the first frame.
	irr::s32 getInstanceId() const { return InstanceId; }
	bool wantsMouseEvents() const { return WantsMouseEvents; }
	bool wantsKeyEvents() const { return WantsKeyEvents; }
	bool isOnCamera() const { return OnCamera; }
	//! Borrowed; the node last animated, none before the first frame or after its deletion.
	irr::scene::ISceneNode* getNode() const { return Node; }

private:
	//! "_orvScriptCache[InstanceId]."
	irr::core::stringc getInstancePrefix() const;
	void createInstance(IScriptEngine* engine, IOrvControlInterface* control);
	//! Runs code of the instance with this behaviour as the running extension script.
	void runInstanceCode(const irr::core::stringc& code);
	//! The call that hands an event to the instance; empty for events it does not want.
	irr::core::stringc createEventCode(const irr::SEvent& event) const;
	irr::core::stringc createMouseEventCode(const irr::SEvent::SMouseInput& mouse) const;

	irr::scene::ISceneNode* Node;
	irr::core::stringc ClassName;
	CExtensionScriptProperties Properties;
	irr::s32 InstanceId;
	bool WantsMouseEvents;
	bool WantsKeyEvents;
	bool OnCamera;
};

#endif
