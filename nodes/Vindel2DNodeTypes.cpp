// Node types drawn in screen space: overlays, mobile-input controls and hotspots.
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include "document/CVindelNodeFactory.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindel2DMobileInputNode.h"
#include "nodes/CVindel2DOverlayNode.h"
#include "nodes/CVindelHotspotNode.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

// Puts one creation function for each screen-space node type into the node factory's table, so
// that a node can be made from its type value alone. Overlay and mobile input nodes are built with
// the scene manager's GUI environment and the player's cursor, while a hotspot is given neither.
void registerVindel2DNodeTypes();

namespace
{
//! The player's pointer, for hovering; none while no player runs (tools, tests of records).
gui::ICursorControl* getPlayerCursor()
{
	// Either step can come up empty, the services or the device inside them, and both cases end in
	// a null cursor rather than a call through a null pointer.
	kavrin::CKavrinServices* services = kavrin::getKavrinServices();
	IrrlichtDevice* device = services ? services->getDevice() : nullptr;
	return device ? device->getCursorControl() : nullptr;
}

scene::ISceneNode* createOverlay(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                 const core::vector3df& headerPosition)
{
	// The cursor is looked up at creation and passed in once. The scene manager is dereferenced
	// for its GUI environment, so it must not be null.
	return new CVindel2DOverlayNode(parent, sceneManager, id, sceneManager->getGUIEnvironment(),
	                                getPlayerCursor(), headerPosition);
}

scene::ISceneNode* createMobileInput(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                     const core::vector3df& headerPosition)
{
	return new CVindel2DMobileInputNode(parent, sceneManager, id, sceneManager->getGUIEnvironment(),
	                                    getPlayerCursor(), headerPosition);
}

scene::ISceneNode* createHotspot(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, s32 id,
                                 const core::vector3df& headerPosition)
{
	return new CVindelHotspotNode(parent, sceneManager, id, headerPosition);
}
} // namespace

void registerVindel2DNodeTypes()
{
	// The creators have internal linkage, so other code reaches them through these stored
	// pointers.
	CVindelNodeFactory::registerNodeType(EVNT_2D_OVERLAY, &createOverlay);
	CVindelNodeFactory::registerNodeType(EVNT_2D_MOBILE_INPUT, &createMobileInput);
	CVindelNodeFactory::registerNodeType(EVNT_HOTSPOT, &createHotspot);
}
