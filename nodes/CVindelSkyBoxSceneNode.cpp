/*
 * Draws a mesh as a background that stays centred on the active camera. Registration puts the node
 * in the sky box pass, where render picks one of two ways by the camera's projection: the whole
 * mesh around a perspective camera, or a single face's texture stretched over the screen for an
 * orthographic one. Mesh and materials are kept by the mesh node it derives from. The orthographic
 * way relies on the mesh buffers being in the order that getBufferFacing numbers them.
 */
#include "nodes/CVindelSkyBoxSceneNode.h"

#include <ICameraSceneNode.h>
#include <IMesh.h>
#include <IMeshBuffer.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include "engine/CVindelVideoDriverExtras.h"
#include "engine/VindelNodeTypes.h"

using namespace irr;

CVindelSkyBoxSceneNode::CVindelSkyBoxSceneNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                               s32 id)
    : CVindelMeshSceneNode(parent, sceneManager, id)
{
}

scene::ESCENE_NODE_TYPE CVindelSkyBoxSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_SKY_BOX);
}

void CVindelSkyBoxSceneNode::setOwnedMesh(scene::IMesh* mesh)
{
	// The base takes the mesh first, so that the loop goes over the materials belonging to the new
	// mesh.
	CVindelMeshSceneNode::setOwnedMesh(mesh);
	for (u32 i = 0; i < getMaterialCount(); ++i)
	{
		// With repeating coordinates, filtering at a face's border would mix in texels from the
		// opposite edge and show as a line.
		video::SMaterialLayer& layer = getMaterial(i).TextureLayer[0];
		layer.TextureWrapU = video::ETC_CLAMP_TO_EDGE;
		layer.TextureWrapV = video::ETC_CLAMP_TO_EDGE;
	}
}

void CVindelSkyBoxSceneNode::OnRegisterSceneNode()
{
	RenderCount = 0;
	if (IsVisible)
		SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
	// Not the mesh node's registration: a sky box belongs to no solid or transparent pass.
	ISceneNode::OnRegisterSceneNode();
}

void CVindelSkyBoxSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!driver || !camera || !Mesh)
		return;
	if (CVindelVideoDriverExtras::get(driver)->isSkyBoxDisabled())
		return;
	// Counted after the early returns, so it stays 0 when nothing could be drawn since the last
	// registration.
	++RenderCount;
	if (camera->isOrthogonal())
		drawFacingImage(driver, camera);
	else
		drawAroundCamera(driver, camera);
}

void CVindelSkyBoxSceneNode::drawAroundCamera(video::IVideoDriver* driver,
                                              const scene::ICameraSceneNode* camera)
{
	core::matrix4 world = AbsoluteTransformation;
	// Replaces the node's position but keeps its rotation and scale: moving the node has no
	// effect, turning it turns the sky.
	world.setTranslation(camera->getAbsolutePosition());
	core::matrix4 distance;
	// Near 1 and far 3001 give a scale of 1501. It is applied to the vertices before the node's
	// own transform.
	distance.setScale((camera->getNearValue() + camera->getFarValue()) * 0.5f);
	driver->setTransform(video::ETS_WORLD, world * distance);
	for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
		driver->setMaterial(getDrawMaterial(i, buffer));
		driver->drawMeshBuffer(buffer);
	}
}

// The longest component decides, and ties go to X, then Y. The direction (0.2, -0.9, 0.3) gives 5;
// a zero vector gives 2.
u32 CVindelSkyBoxSceneNode::getBufferFacing(const core::vector3df& direction)
{
	const f32 x = fabsf(direction.X);
	const f32 y = fabsf(direction.Y);
	const f32 z = fabsf(direction.Z);
	if (x >= y && x >= z)
		return direction.X < 0.f ? 0 : 2;
	if (y >= z)
		return direction.Y > 0.f ? 4 : 5;
	return direction.Z > 0.f ? 1 : 3;
}

void CVindelSkyBoxSceneNode::drawFacingImage(video::IVideoDriver* driver,
                                             const scene::ICameraSceneNode* camera)
{
	const u32 index = getBufferFacing(camera->getTarget() - camera->getAbsolutePosition());
	if (index >= Mesh->getMeshBufferCount())
		return;
	video::ITexture* texture = getDrawMaterial(index, Mesh->getMeshBuffer(index)).getTexture(0);
	if (!texture)
		return;
	const core::dimension2du& screen = driver->getCurrentRenderTargetSize();
	const core::dimension2du& size = texture->getOriginalSize();
	// The whole picture is stretched to the render target, whatever the proportions of the two.
	driver->draw2DImage(texture, core::recti(0, 0, s32(screen.Width), s32(screen.Height)),
	                    core::recti(0, 0, s32(size.Width), s32(size.Height)));
}

scene::ISceneNode* CVindelSkyBoxSceneNode::clone(scene::ISceneNode* newParent,
                                                 scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelSkyBoxSceneNode* copy = new CVindelSkyBoxSceneNode(newParent, newManager, ID);
	copy->cloneMembers(this, newManager);
	// Adds the mesh node's fields to what cloneMembers copied; the sky box has none of its own.
	copyMeshNodeFields(copy);
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}
