#ifndef C_VINDEL_2D_MOBILE_INPUT_ANIMATOR_H_INCLUDED
#define C_VINDEL_2D_MOBILE_INPUT_ANIMATOR_H_INCLUDED

#include <position2d.h>

#include <ISceneNodeAnimator.h>

#include "engine/IVindelAnimatorExtras.h"

class CVindel2DMobileInputNode;

//! The input side of a mobile-input node: follows the left mouse button and the pointer over the
//! node's rectangle, and each frame posts key presses and releases to the scene as the stick or
//! the button changes, so that cameras and key triggers see them as real keys. Never absorbs an
//! event. It belongs to its node and has no record: documents never store it.
class CVindel2DMobileInputAnimator : public irr::scene::ISceneNodeAnimator, public IVindelAnimatorExtras
{
public:
	//! The stick must leave the centre this far before it presses anything.
	static constexpr irr::f32 DEAD_ZONE = 0.3f;
	//! A direction is pressed while the stick point is nearer to it than this.
	static constexpr irr::f32 PRESS_DISTANCE = 1.f;

	explicit CVindel2DMobileInputAnimator(irr::scene::ISceneManager* sceneManager);
	~CVindel2DMobileInputAnimator() override;

	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
	bool OnEvent(const irr::SEvent& event) override;
	bool isEventReceiverEnabled() const override { return true; }
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override;
	//! A node deleted for good reads no more input.
	void onSceneNodeDeleted() override;

	bool isMouseDown() const { return MouseDown; }
	bool isOverNode() const { return OverNode; }

private:
	//! The node, when it is alive in the scene and still carries this behaviour.
	CVindel2DMobileInputNode* getLiveNode() const;
	void setNode(irr::scene::ISceneNode* node);
	void onMouseMove(const irr::core::position2di& point);
	void animateSingleKey(CVindel2DMobileInputNode* node);
	void animateCursorKeys(CVindel2DMobileInputNode* node);
	//! Stores the state of a key and posts its change, if any, to the scene.
	void setKeyState(irr::u8& state, irr::s32 key, bool pressed);
	void postKey(irr::s32 key, bool pressed);

	//! Not grabbed: the manager owns the tree the behaviour lives in.
	irr::scene::ISceneManager* SceneManager;
	//! Not grabbed: the node owns this behaviour.
	irr::scene::ISceneNode* Node;
	bool Registered;
	bool MouseDown;
	bool OverNode;
	irr::u8 KeyStates[255];
	//! Left, up, right, down.
	irr::u8 DirectionStates[4];
};

#endif
