/*
 * Sets which frames a skinned mesh node plays, at which speed and whether they loop. execute
 * narrows the target to a node with a skinned mesh, and playAnimation then tries the mesh's named
 * ranges before the two special names. Both kinds of range set the frame loop first and change the
 * speed only when the mesh data gives one. The static playAnimation expects a node that has a
 * mesh, which getSkinnedNode ensures for execute.
 */
#include "actions/COrvActionSetSceneNodeAnimation.h"

#include <IAnimatedMesh.h>
#include <IAnimatedMeshSceneNode.h>
#include <IAttributes.h>
#include <ISceneManager.h>
#include <irrArray.h>

#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"

using namespace irr;

const c8* const COrvActionSetSceneNodeAnimation::ALL_ANIMATIONS = "All";
const c8* const COrvActionSetSceneNodeAnimation::NO_ANIMATION = "None";

s32 COrvActionSetSceneNodeAnimation::getType() const
{
	return EOAT_SET_SCENE_NODE_ANIMATION;
}

IOrvAction* COrvActionSetSceneNodeAnimation::createClone()
{
	return createAssignedClone(*this);
}

// The type is tested before the cast, and the mesh type last, so callers may use the returned
// node's mesh without checking it for null.
scene::IAnimatedMeshSceneNode* COrvActionSetSceneNodeAnimation::getSkinnedNode(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	const u32 type = u32(node->getType());
	if (type != scene::ESNT_ANIMATED_MESH && type != EVNT_ANIMATED_MESH)
		return nullptr;
	scene::IAnimatedMeshSceneNode* animated = dynamic_cast<scene::IAnimatedMeshSceneNode*>(node);
	scene::IAnimatedMesh* mesh = animated ? animated->getMesh() : nullptr;
	return mesh && mesh->getMeshType() == scene::EAMT_SKINNED ? animated : nullptr;
}

void COrvActionSetSceneNodeAnimation::execute(scene::ISceneNode* currentNode,
                                              scene::ISceneManager* sceneManager)
{
	scene::IAnimatedMeshSceneNode* node = getSkinnedNode(resolveTarget(currentNode, sceneManager));
	// The loop mode is set only after a name was recognised, so an unknown name leaves the node
	// playing exactly as before.
	if (node && playAnimation(node, AnimationName))
		node->setLoopMode(Loop);
}

bool COrvActionSetSceneNodeAnimation::playAnimation(scene::IAnimatedMeshSceneNode* node,
                                                    const core::stringc& name)
{
	// Ranges come first, so a mesh with its own range called "All" plays that range and not the
	// whole mesh.
	if (playNamedRange(node, name))
		return true;
	if (name.equals_ignore_case(ALL_ANIMATIONS))
		playWholeRange(node);
	else if (name.equals_ignore_case(NO_ANIMATION))
		node->setFrameLoop(0, 0);
	else
		return false;
	return true;
}

bool COrvActionSetSceneNodeAnimation::playNamedRange(scene::IAnimatedMeshSceneNode* node,
                                                     const core::stringc& name)
{
	// Only the system's skinned mesh carries named ranges; the engine's own has none.
	CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::fromMesh(node->getMesh());
	// A mesh of another class gives -1 just like an unknown name, so playAnimation can still go on
	// to the special names.
	const s32 index = mesh ? mesh->findAnimationRange(name.c_str(), true) : -1;
	if (index < 0)
		return false;
	const SVindelAnimationRange& range = mesh->getAnimationRange(u32(index));
	node->setFrameLoop(CVindelAnimatedMeshSceneNode::toWholeFrame(range.FirstFrame),
	                   CVindelAnimatedMeshSceneNode::toWholeFrame(range.LastFrame));
	// A speed of 0 means the range brings none, and the node keeps its current speed.
	if (range.FramesPerSecond != 0.f)
		node->setAnimationSpeed(range.FramesPerSecond);
	return true;
}

void COrvActionSetSceneNodeAnimation::playWholeRange(scene::IAnimatedMeshSceneNode* node)
{
	scene::IAnimatedMesh* mesh = node->getMesh();
	// The cap is applied while the count is still unsigned, so a huge count cannot turn negative
	// in the cast to s32.
	node->setFrameLoop(0,
	                   s32(core::min_(mesh->getFrameCount(), u32(CVindelAnimatedMeshSceneNode::MAX_FRAME))));
	if (mesh->getAnimationSpeed() != 0.f)
		node->setAnimationSpeed(mesh->getAnimationSpeed());
}

void COrvActionSetSceneNodeAnimation::serializeAttributes(io::IAttributes* out,
                                                          scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	Target.serializeAttribute(out, TARGET_ATTRIBUTE, sceneManager);
	// No current node exists while attributes are written, so range names can be offered only for
	// a target that resolves without one.
	scene::IAnimatedMeshSceneNode* node = getSkinnedNode(Target.resolve(nullptr, sceneManager));
	CVindelSkinnedMesh* mesh = node ? CVindelSkinnedMesh::fromMesh(node->getMesh()) : nullptr;
	if (mesh && mesh->getAnimationRangeCount() > 0)
	{
		core::array<const c8*> choices;
		for (u32 i = 0; i < mesh->getAnimationRangeCount(); ++i)
			choices.push_back(mesh->getAnimationRange(i).Name.c_str());
		// The null ends the list for addEnum, which takes no count.
		choices.push_back(nullptr);
		out->addEnum("Animation Name", AnimationName.c_str(), choices.pointer());
	}
	else
	{
		out->addString("Animation Name", AnimationName.c_str());
	}
	out->addBool("Loop", Loop);
}

void COrvActionSetSceneNodeAnimation::deserializeAttributes(io::IAttributes* in,
                                                            scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	Target.deserializeAttribute(in, TARGET_ATTRIBUTE, sceneManager);
	if (in->existsAttribute("Animation Name"))
		AnimationName = in->getAttributeAsString("Animation Name");
	if (in->existsAttribute("Loop"))
		Loop = in->getAttributeAsBool("Loop");
}

void COrvActionSetSceneNodeAnimation::writeRecord(CVindelSerializer* writer)
{
	Target.writeRecord(writer);
	writer->writeBool(Loop);
	writer->writeString(AnimationName);
	// The constant 0 closes this record instead of leading it. readRecord has to consume it, or
	// whatever is read next from the stream would start too early.
	writer->writeS32(0);
}

void COrvActionSetSceneNodeAnimation::readRecord(CVindelDeserializer* reader)
{
	Target.readRecord(reader);
	Loop = reader->readBool();
	reader->readString(AnimationName);
	reader->readS32();
}
