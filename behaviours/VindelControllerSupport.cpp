/*
 * Gives the controllers checked access to nodes, named animation ranges and stored settings. The
 * node helpers answer with a null pointer when the node does not fit. The read helpers take the
 * value by reference and overwrite it only with usable input, so the caller's default or earlier
 * setting survives bad data.
 */
#include "behaviours/VindelControllerSupport.h"

#include <IAttributes.h>
#include <IAnimatedMeshSceneNode.h>
#include <ICameraSceneNode.h>

#include <cmath>

#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"

using namespace irr;

namespace
{
//! A move shorter than this on either axis, in 600ths of the window, is a click.
const f32 DRAG_SCALE = 600.f;
const f32 DRAG_THRESHOLD = 2.f;

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}
} // namespace

scene::ICameraSceneNode* getCameraNode(scene::ISceneNode* node)
{
	if (!node)
		return nullptr;
	const u32 type = u32(node->getType());
	if (type != scene::ESNT_CAMERA && type != EVNT_CAMERA)
		return nullptr;
	// The type number alone does not prove the class, so the cast has the last word and gives null
	// for a node that is no camera.
	return dynamic_cast<scene::ICameraSceneNode*>(node);
}

scene::IAnimatedMeshSceneNode* getSkinnedNode(scene::ISceneNode* node)
{
	// Unlike getCameraNode this does not test for null, so the caller must pass a node.
	const u32 type = u32(node->getType());
	if (type != scene::ESNT_ANIMATED_MESH && type != EVNT_ANIMATED_MESH)
		return nullptr;
	scene::IAnimatedMeshSceneNode* animated = dynamic_cast<scene::IAnimatedMeshSceneNode*>(node);
	if (!animated || !animated->getMesh() || animated->getMesh()->getMeshType() != scene::EAMT_SKINNED)
		return nullptr;
	return animated;
}

const SVindelAnimationRange* findNamedRange(scene::IAnimatedMeshSceneNode* node, const core::stringc& name)
{
	// The result points into the mesh, so it must not be kept longer than the mesh and its ranges.
	// Of several names differing only in case, the first wins.
	const CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::fromMesh(node->getMesh());
	if (!mesh)
		return nullptr;
	// Compared with the name as it is: the controllers ask every frame, and a copy of it per search
	// would be one allocation each time.
	for (u32 i = 0; i < mesh->getAnimationRangeCount(); ++i)
		if (mesh->getAnimationRange(i).Name.equals_ignore_case(name))
			return &mesh->getAnimationRange(i);
	return nullptr;
}

bool isViewDrag(const core::vector2df& from, const core::vector2df& to)
{
	// Both axes must pass. From (0.5, 0.5) to (0.51, 0.502) the scaled moves are 6 and 1.2, and as
	// 1.2 is not above 2 this is a click.
	return std::fabs(from.X - to.X) * DRAG_SCALE > DRAG_THRESHOLD &&
	       std::fabs(from.Y - to.Y) * DRAG_SCALE > DRAG_THRESHOLD;
}

void readFiniteF32(CVindelDeserializer* reader, f32& value)
{
	// The number is taken from the reader even when it is rejected, so the next field is still
	// read from its own place.
	const f32 read = reader->readF32();
	if (std::isfinite(read))
		value = read;
}

void readFiniteVector3(CVindelDeserializer* reader, core::vector3df& value)
{
	const core::vector3df read = reader->readVector3();
	// One bad component rejects the whole vector, so old and new components are never mixed.
	if (isFinite(read))
		value = read;
}

void readFloatAttribute(io::IAttributes* in, const c8* name, f32& value)
{
	if (!in->existsAttribute(name))
		return;
	const f32 read = in->getAttributeAsFloat(name);
	if (std::isfinite(read))
		value = read;
}

void readBoolAttribute(io::IAttributes* in, const c8* name, bool& value)
{
	if (in->existsAttribute(name))
		value = in->getAttributeAsBool(name);
}

void readVectorAttribute(io::IAttributes* in, const c8* name, core::vector3df& value)
{
	if (!in->existsAttribute(name))
		return;
	const core::vector3df read = in->getAttributeAsVector3d(name);
	if (isFinite(read))
		value = read;
}
