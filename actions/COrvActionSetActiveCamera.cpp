/*
 * Looks up a node by its stored id when the action runs and, if it is a camera, hands it to the
 * player's control interface. Because the id is resolved that late, the camera may be created or
 * replaced after the action was loaded. Attributes name the camera, while the record stores its
 * id.
 */
#include "actions/COrvActionSetActiveCamera.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>

#include "actions/SOrvNodeTarget.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/IOrvControlInterface.h"
#include "scripting/CKavrinServices.h"

using namespace irr;

namespace
{
const c8* const CAMERA_ATTRIBUTE = "New active Camera";
} // namespace

scene::ICameraSceneNode* COrvActionSetActiveCamera::asCamera(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	const u32 type = u32(node->getType());
	// The type decides before the cast: a camera class that reports another type is turned down,
	// even where the cast would succeed.
	if (type != scene::ESNT_CAMERA && type != EVNT_CAMERA)
		return nullptr;
	return dynamic_cast<scene::ICameraSceneNode*>(node);
}

s32 COrvActionSetActiveCamera::getType() const
{
	return EOAT_SET_ACTIVE_CAMERA;
}

IOrvAction* COrvActionSetActiveCamera::createClone()
{
	COrvActionSetActiveCamera* clone = new COrvActionSetActiveCamera();
	clone->SceneNodeId = SceneNodeId;
	return clone;
}

void COrvActionSetActiveCamera::execute(scene::ISceneNode* currentNode, scene::ISceneManager* sceneManager)
{
	if (!currentNode || !sceneManager || SceneNodeId == -1)
		return;
	scene::ICameraSceneNode* camera = asCamera(sceneManager->getSceneNodeFromId(SceneNodeId));
	IOrvControlInterface* control = kavrin::getKavrinControlInterface();
	if (camera && control)
		control->setActiveCamera(camera);
}

void COrvActionSetActiveCamera::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	scene::ISceneNode* camera =
	    sceneManager && SceneNodeId != -1 ? sceneManager->getSceneNodeFromId(SceneNodeId) : nullptr;
	// A null entry ends the list, so without a camera it stops after the two fixed choices.
	const c8* choices[] = {SOrvNodeTarget::NO_CHOICE, SOrvNodeTarget::SELECT_CHOICE,
	                       camera ? camera->getName() : nullptr, nullptr};
	out->addEnum(CAMERA_ATTRIBUTE, camera ? camera->getName() : SOrvNodeTarget::NO_CHOICE, choices);
}

void COrvActionSetActiveCamera::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	// The node-target rule, without a current node to choose.
	SOrvNodeTarget target;
	// Starts from the id held now, so that it survives if the attribute sets none. Only the id is
	// taken back; a choice of the current node is not kept.
	target.SceneNodeId = SceneNodeId;
	target.deserializeAttribute(in, CAMERA_ATTRIBUTE, sceneManager);
	SceneNodeId = target.SceneNodeId;
}

void COrvActionSetActiveCamera::remapReferencedNodeId(s32 oldId, s32 newId)
{
	// Holding 7, a change from 7 to 12 gives 12, and a change from 3 to 9 leaves 7.
	if (SceneNodeId == oldId)
		SceneNodeId = newId;
}

void COrvActionSetActiveCamera::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(SceneNodeId);
	writer->writeS32(0);
}

void COrvActionSetActiveCamera::readRecord(CVindelDeserializer* reader)
{
	SceneNodeId = reader->readS32();
	reader->readS32();
}
