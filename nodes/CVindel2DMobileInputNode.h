#ifndef C_VINDEL_2D_MOBILE_INPUT_NODE_H_INCLUDED
#define C_VINDEL_2D_MOBILE_INPUT_NODE_H_INCLUDED

#include "nodes/CVindel2DOverlayNode.h"

//! The document's on-screen control ("v2dm"): an overlay rectangle that works as a virtual
//! joystick pressing the four cursor keys, or as a button pressing one key. Its companion
//! behaviour (made here, in the player only) reads the mouse and posts the keys to the scene.
class CVindel2DMobileInputNode : public CVindel2DOverlayNode
{
public:
	enum EINPUT_MODE
	{
		EIM_CURSOR_KEYS = 0,
		EIM_SINGLE_KEY = 1
	};

	//! Without withInput the node gets no input behaviour (a clone takes its original's copy).
	CVindel2DMobileInputNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                         irr::s32 id, irr::gui::IGUIEnvironment* environment,
	                         irr::gui::ICursorControl* cursorControl,
	                         const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f),
	                         bool withInput = true);
	~CVindel2DMobileInputNode() override;

	irr::s32 getInputMode() const { return InputMode; }
	void setInputMode(irr::s32 mode) { InputMode = mode; }
	irr::s32 getKey() const { return Key; }
	void setKey(irr::s32 key) { Key = key; }
	irr::video::ITexture* getCursorImage() const { return CursorImage; }
	void setCursorImage(irr::video::ITexture* texture);
	//! The joystick point, each coordinate from -1 (left, up) to 1.
	irr::f32 getStickX() const { return StickX; }
	irr::f32 getStickY() const { return StickY; }
	void setStick(irr::f32 x, irr::f32 y);
	//! Where the cursor picture's centre goes within the drawn picture, for a stick point: the
	//! square of stick points mapped onto the disc.
	static irr::core::vector2df getCursorCentre(const irr::core::recti& drawn, irr::f32 stickX,
	                                            irr::f32 stickY);

	// ISceneNode
	void render() override;
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	void drawCursor(irr::video::IVideoDriver* driver, const irr::core::recti& drawn,
	                irr::video::ITexture* image);

	irr::video::ITexture* CursorImage;
	irr::s32 InputMode;
	irr::s32 Key;
	irr::f32 StickX;
	irr::f32 StickY;
};

#endif
