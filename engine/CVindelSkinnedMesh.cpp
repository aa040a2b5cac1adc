/*
 * Wraps one engine mesh: the constructor takes a reference, the forwarding methods use the pointer
 * without checking it, and the destructor gives the reference back. Geometry, joints and playback
 * state therefore live in the engine mesh, while the named ranges live only here and never reach
 * it. Callers that ask for a frame get the wrapper itself, so they can still find the ranges from
 * the mesh they draw.
 */
#include "engine/CVindelSkinnedMesh.h"

#include <ISceneManager.h>

using namespace irr;
using namespace irr::scene;

CVindelSkinnedMesh* CVindelSkinnedMesh::create(ISceneManager* sceneManager)
{
	ISkinnedMesh* engineMesh = sceneManager ? sceneManager->createSkinnedMesh() : nullptr;
	if (!engineMesh)
		return nullptr;
	CVindelSkinnedMesh* mesh = new CVindelSkinnedMesh(engineMesh);
	// createSkinnedMesh() hands over one reference and the constructor takes a second. Dropping
	// the first leaves the wrapper as sole holder, so the engine mesh goes when the wrapper does.
	engineMesh->drop();
	return mesh;
}

CVindelSkinnedMesh* CVindelSkinnedMesh::fromMesh(IAnimatedMesh* mesh)
{
	// The cast tests the real class because getMeshType() can't: it reports EAMT_SKINNED for this
	// wrapper as the engine's own skinned mesh does.
	return mesh ? dynamic_cast<CVindelSkinnedMesh*>(mesh) : nullptr;
}

CVindelSkinnedMesh::CVindelSkinnedMesh(ISkinnedMesh* engineMesh) : EngineMesh(engineMesh)
{
	// The pointer must not be null; create() checks this before constructing, and direct callers
	// have to do the same.
	EngineMesh->grab();
}

CVindelSkinnedMesh::~CVindelSkinnedMesh()
{
	EngineMesh->drop();
}

void CVindelSkinnedMesh::addAnimationRange(const SVindelAnimationRange& range)
{
	// Stores a copy without looking for duplicate names. Growing the array may move its elements,
	// so a reference from getAnimationRange() must not be kept across this call.
	Ranges.push_back(range);
}

// Linear search in insertion order, so the first match hides later ones. With ranges "Walk" and
// "walk", looking for "walk" gives 1 exactly but 0 when case is ignored.
s32 CVindelSkinnedMesh::findAnimationRange(const c8* name, bool ignoreCase) const
{
	if (!name)
		return -1;
	const core::stringc wanted(name);
	for (u32 i = 0; i < Ranges.size(); ++i)
		if (ignoreCase ? Ranges[i].Name.equals_ignore_case(wanted) : Ranges[i].Name == wanted)
			return s32(i);
	return -1;
}

u32 CVindelSkinnedMesh::getMeshBufferCount() const
{
	return EngineMesh->getMeshBufferCount();
}

IMeshBuffer* CVindelSkinnedMesh::getMeshBuffer(u32 nr) const
{
	return EngineMesh->getMeshBuffer(nr);
}

IMeshBuffer* CVindelSkinnedMesh::getMeshBuffer(const video::SMaterial& material) const
{
	return EngineMesh->getMeshBuffer(material);
}

const core::aabbox3d<f32>& CVindelSkinnedMesh::getBoundingBox() const
{
	return EngineMesh->getBoundingBox();
}

void CVindelSkinnedMesh::setBoundingBox(const core::aabbox3df& box)
{
	EngineMesh->setBoundingBox(box);
}

void CVindelSkinnedMesh::setMaterialFlag(video::E_MATERIAL_FLAG flag, bool newvalue)
{
	EngineMesh->setMaterialFlag(flag, newvalue);
}

void CVindelSkinnedMesh::setHardwareMappingHint(E_HARDWARE_MAPPING newMappingHint, E_BUFFER_TYPE buffer)
{
	EngineMesh->setHardwareMappingHint(newMappingHint, buffer);
}

void CVindelSkinnedMesh::setDirty(E_BUFFER_TYPE buffer)
{
	EngineMesh->setDirty(buffer);
}

u32 CVindelSkinnedMesh::getFrameCount() const
{
	return EngineMesh->getFrameCount();
}

f32 CVindelSkinnedMesh::getAnimationSpeed() const
{
	return EngineMesh->getAnimationSpeed();
}

void CVindelSkinnedMesh::setAnimationSpeed(f32 fps)
{
	EngineMesh->setAnimationSpeed(fps);
}

IMesh* CVindelSkinnedMesh::getMesh(s32 frame, s32 detailLevel, s32 startFrameLoop, s32 endFrameLoop)
{
	// Called only for its effect of posing the engine mesh. The buffers reached through the
	// returned wrapper are that mesh's own, so they show the new pose.
	EngineMesh->getMesh(frame, detailLevel, startFrameLoop, endFrameLoop);
	return this;
}

u32 CVindelSkinnedMesh::getJointCount() const
{
	return EngineMesh->getJointCount();
}

const c8* CVindelSkinnedMesh::getJointName(u32 number) const
{
	return EngineMesh->getJointName(number);
}

s32 CVindelSkinnedMesh::getJointNumber(const c8* name) const
{
	return EngineMesh->getJointNumber(name);
}

bool CVindelSkinnedMesh::useAnimationFrom(const ISkinnedMesh* mesh)
{
	return EngineMesh->useAnimationFrom(mesh);
}

void CVindelSkinnedMesh::updateNormalsWhenAnimating(bool on)
{
	EngineMesh->updateNormalsWhenAnimating(on);
}

void CVindelSkinnedMesh::setInterpolationMode(E_INTERPOLATION_MODE mode)
{
	EngineMesh->setInterpolationMode(mode);
}

void CVindelSkinnedMesh::animateMesh(f32 frame, f32 blend)
{
	EngineMesh->animateMesh(frame, blend);
}

void CVindelSkinnedMesh::skinMesh()
{
	EngineMesh->skinMesh();
}

void CVindelSkinnedMesh::convertMeshToTangents()
{
	EngineMesh->convertMeshToTangents();
}

bool CVindelSkinnedMesh::setHardwareSkinning(bool on)
{
	return EngineMesh->setHardwareSkinning(on);
}

// The reference is to the engine mesh's own array: edits change that mesh directly, and it must
// not outlive the wrapper's hold on it.
core::array<SSkinMeshBuffer*>& CVindelSkinnedMesh::getMeshBuffers()
{
	return EngineMesh->getMeshBuffers();
}

core::array<ISkinnedMesh::SJoint*>& CVindelSkinnedMesh::getAllJoints()
{
	return EngineMesh->getAllJoints();
}

const core::array<ISkinnedMesh::SJoint*>& CVindelSkinnedMesh::getAllJoints() const
{
	// EngineMesh points to a non-const mesh even in a const method, so the const pointer is what
	// selects the const overload.
	const ISkinnedMesh* engineMesh = EngineMesh;
	return engineMesh->getAllJoints();
}

void CVindelSkinnedMesh::finalize()
{
	EngineMesh->finalize();
}

SSkinMeshBuffer* CVindelSkinnedMesh::addMeshBuffer()
{
	return EngineMesh->addMeshBuffer();
}

ISkinnedMesh::SJoint* CVindelSkinnedMesh::addJoint(SJoint* parent)
{
	return EngineMesh->addJoint(parent);
}

// The weight lies inside the joint's array, as the keys below do in theirs. Fill it in before
// adding another to the same joint, since growth can move it.
ISkinnedMesh::SWeight* CVindelSkinnedMesh::addWeight(SJoint* joint)
{
	return EngineMesh->addWeight(joint);
}

ISkinnedMesh::SPositionKey* CVindelSkinnedMesh::addPositionKey(SJoint* joint)
{
	return EngineMesh->addPositionKey(joint);
}

ISkinnedMesh::SScaleKey* CVindelSkinnedMesh::addScaleKey(SJoint* joint)
{
	return EngineMesh->addScaleKey(joint);
}

ISkinnedMesh::SRotationKey* CVindelSkinnedMesh::addRotationKey(SJoint* joint)
{
	return EngineMesh->addRotationKey(joint);
}

bool CVindelSkinnedMesh::isStatic()
{
	return EngineMesh->isStatic();
}
