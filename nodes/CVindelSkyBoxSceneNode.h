#ifndef C_VINDEL_SKY_BOX_SCENE_NODE_H_INCLUDED
#define C_VINDEL_SKY_BOX_SCENE_NODE_H_INCLUDED

#include "nodes/CVindelMeshSceneNode.h"

namespace irr
{
namespace scene
{
class ICameraSceneNode;
}
} // namespace irr

//! The document's sky box ("vsky"): a mesh node whose mesh, usually a cube of six textured faces,
//! is drawn in the sky box pass around the active camera, far enough out to fill the background.
//! Its record is the mesh node's.
class CVindelSkyBoxSceneNode : public CVindelMeshSceneNode
{
public:
	CVindelSkyBoxSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                       irr::s32 id);

	void OnRegisterSceneNode() override;
	void render() override;
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;

	//! Also clamps texture layer 0 of every material to the edge, so that the faces meet without seams.
	void setOwnedMesh(irr::scene::IMesh* mesh) override;

	//! The buffer an orthographic camera looking along direction shows: 0 or 2 along X (0 for
	//! negative X), 4 or 5 along Y (4 for positive Y), 1 or 3 along Z (1 for positive Z).
	static irr::u32 getBufferFacing(const irr::core::vector3df& direction);

private:
	//! Perspective cameras: the mesh centred on the camera, scaled to half way between its planes.
	void drawAroundCamera(irr::video::IVideoDriver* driver, const irr::scene::ICameraSceneNode* camera);
	//! Orthographic cameras: the texture of the face looked at, over the whole screen.
	void drawFacingImage(irr::video::IVideoDriver* driver, const irr::scene::ICameraSceneNode* camera);
};

#endif
