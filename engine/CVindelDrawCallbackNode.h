#ifndef C_VINDEL_DRAW_CALLBACK_NODE_H_INCLUDED
#define C_VINDEL_DRAW_CALLBACK_NODE_H_INCLUDED

#include <ISceneNode.h>

namespace irr
{
namespace scene
{
class ISceneDrawCallbacks;
}
} // namespace irr

//! A node outside every tree that the scene context registers first in the sky box pass of one
//! drawing. That pass follows the camera and light passes, so when the engine renders this node
//! the camera has set its transformations and nothing else is drawn yet; it then calls the
//! callbacks. The engine offers no other moment between the two.
class CVindelDrawCallbackNode : public irr::scene::ISceneNode
{
public:
	explicit CVindelDrawCallbackNode(irr::scene::ISceneManager* sceneManager);

	//! Not owned; the callbacks of the next drawing, or none.
	void arm(irr::scene::ISceneDrawCallbacks* callbacks)
	{
		Callbacks = callbacks;
		Called = false;
	}
	//! True once the engine rendered the node since it was last armed.
	bool wasCalled() const { return Called; }

	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }

private:
	irr::scene::ISceneDrawCallbacks* Callbacks;
	bool Called;
	irr::core::aabbox3df Box;
};

#endif
