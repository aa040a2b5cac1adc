// Node types of the camera, light, billboard, sky box and dummy transformation classes, with the
// constructor defaults documents rely on.
#include <ISceneNode.h>

#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelSkyBoxSceneNode.h"

using namespace irr;

// Supplies the node factory with a creation function for each of the camera, light, billboard, sky
// box and dummy transformation types. The functions share one signature so that the factory can
// call them alike, and each fills in whatever else its class's constructor takes. Camera, light
// and billboard are constructed at the caller's position, while the other two ignore it.
void registerVindelCameraLightNodeTypes();

namespace
{
// The top byte is alpha: 0x80 is 128, which turns into about 0.5 in the SColorf that createLight
// builds, while red, green and blue turn into 1.0.
const u32 DEFAULT_LIGHT_COLOR = 0x80FFFFFF;
const f32 DEFAULT_LIGHT_RADIUS = 50.f;

scene::ISceneNode* createCamera(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                const core::vector3df& headerPosition)
{
	// The last vector is a fixed point and not an offset from headerPosition: a camera created at
	// (10, 0, 0) is still given (0, 0, 100).
	return new CVindelCameraSceneNode(parent, sceneManager, id, headerPosition,
	                                  core::vector3df(0.f, 0.f, 100.f));
}

scene::ISceneNode* createLight(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                               const core::vector3df& headerPosition)
{
	return new CVindelLightSceneNode(parent, sceneManager, id, headerPosition,
	                                 video::SColorf(video::SColor(DEFAULT_LIGHT_COLOR)),
	                                 DEFAULT_LIGHT_RADIUS);
}

scene::ISceneNode* createBillboard(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                   const core::vector3df& headerPosition)
{
	// Both colours start out equal, as fully opaque white.
	return new CVindelBillboardSceneNode(parent, sceneManager, id, headerPosition,
	                                     core::dimension2df(10.f, 10.f), video::SColor(0xFFFFFFFF),
	                                     video::SColor(0xFFFFFFFF));
}

scene::ISceneNode* createSkyBox(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                const core::vector3df&)
{
	// The constructor takes no position, so the parameter stays unnamed and is kept only to match
	// the signature the factory table stores.
	return new CVindelSkyBoxSceneNode(parent, sceneManager, id);
}

scene::ISceneNode* createDummyTransformation(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                             s32 id, const core::vector3df&)
{
	return new CVindelDummyTransformationSceneNode(parent, sceneManager, id);
}
} // namespace

void registerVindelCameraLightNodeTypes()
{
	CVindelNodeFactory::registerNodeType(EVNT_CAMERA, &createCamera);
	CVindelNodeFactory::registerNodeType(EVNT_LIGHT, &createLight);
	CVindelNodeFactory::registerNodeType(EVNT_BILLBOARD, &createBillboard);
	CVindelNodeFactory::registerNodeType(EVNT_SKY_BOX, &createSkyBox);
	CVindelNodeFactory::registerNodeType(EVNT_DUMMY_TRANSFORMATION, &createDummyTransformation);
}
