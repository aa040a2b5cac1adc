/*
 * Converts a skinned mesh between its chunked record and an engine mesh. Reading takes flags,
 * speed and an optional box, then walks the child chunks, which add buffers, joints and animation
 * ranges to one mesh. Only after that walk are references into the buffers filtered and the mesh
 * finalized. Writing produces the same layout, with the joints reordered so that a parent index
 * points backwards. Plain fields carry no tags, so the field order of a reader and its writer must
 * change together.
 */
#include "document/VindelSkinnedMeshRecord.h"

#include <IrrlichtDevice.h>
#include <ISceneManager.h>

#include "document/VindelMaterialRecord.h"
#include "document/VindelMeshRecords.h"
#include "engine/CVindelSkinnedMesh.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/VindelEmbeddedMeshReader.h"

using namespace irr;
using namespace irr::scene;

namespace
{
typedef ISkinnedMesh::SJoint SJoint;

enum
{
	// Bit 0 of the record's flags: a box follows the speed. Without it, the box that finalize
	// computes stays.
	FLAG_HAS_BOX = 1,
	//! Deeper joints become roots: the engine walks the joint tree recursively, and real skeletons
	//! stay far below this.
	MAX_JOINT_DEPTH = 512
};

//! The joints read so far and how deep each hangs, for the parent indices of later joints.
struct SJointList
{
	// Both arrays run in the order the joint chunks were read, which is what a stored parent index
	// counts in.
	core::array<SJoint*> Joints;
	core::array<u32> Depths;
	bool TooDeep = false;
};

//! A stored count: 0 or less reads nothing, and one larger than the chunk holds breaks the chunk.
u32 readCount(CVindelDeserializer* reader, u32 elementSize)
{
	// elementSize is the number of bytes one element takes in the record: 16 for a frame and a
	// vector, 20 for a frame and a quaternion, 10 for a weight (2 + 4 + 4).
	const s32 count = reader->readS32();
	if (count <= 0 || !reader->checkCount(count, elementSize))
		return 0;
	return u32(count);
}

// The type is set together with the array it selects, because getVertexCount looks only at the
// array that VertexType names.
void readVerticesOfType(CVindelDeserializer* reader, SSkinMeshBuffer* buffer, video::E_VERTEX_TYPE type)
{
	buffer->VertexType = type;
	switch (type)
	{
	case video::EVT_2TCOORDS:
		readVindelVertices(reader, buffer->Vertices_2TCoords);
		break;
	case video::EVT_TANGENTS:
		readVindelVertices(reader, buffer->Vertices_Tangents);
		break;
	default:
		readVindelVertices(reader, buffer->Vertices_Standard);
		break;
	}
}

// Handles one child chunk of a mesh buffer; a tag it does not know is left for the caller to skip.
// The material goes into the caller's variable, since its chunk may come before the buffer exists.
void readBufferChild(CVindelDeserializer* reader, u16 tag, ISkinnedMesh* mesh, SSkinMeshBuffer*& buffer,
                     video::SMaterial& material)
{
	video::E_VERTEX_TYPE vertexType;
	const bool isVertexChunk = getVindelVertexType(tag, vertexType);
	if (tag == EVCT_MATERIAL)
	{
		readVindelMaterial(reader, material);
		return;
	}
	if (tag != EVCT_MESH_INDICES && !isVertexChunk)
		return;
	// The buffer exists from its first index or vertex chunk on.
	if (!buffer)
		buffer = mesh->addMeshBuffer();
	// Once the buffer has indices, a further index chunk is skipped.
	if (isVertexChunk)
		readVerticesOfType(reader, buffer, vertexType);
	else if (buffer->Indices.empty())
		readVindelIndices(reader, buffer->Indices);
}

void readSkinnedBuffer(CVindelDeserializer* reader, ISkinnedMesh* mesh)
{
	// Taken before the first child header is read, because getChunkEnd then reports the child's
	// end.
	const long end = reader->getChunkEnd();
	const core::aabbox3df box = reader->readBox();
	video::SMaterial material;
	SSkinMeshBuffer* buffer = nullptr;
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		readBufferChild(reader, tag, mesh, buffer, material);
		// Continues at the next header however much of the child was consumed, so unknown or
		// partly read chunks do no harm to their siblings.
		reader->seek(childEnd);
	}
	// Without an index or vertex chunk no buffer was added, and the box and material just read are
	// dropped.
	if (!buffer)
		return;
	buffer->Material = material;
	buffer->BoundingBox = box;
	// The stored box stands until skinning moves the vertices.
	buffer->BoundingBoxNeedsRecalculated = false;
	// Indices and vertices may arrive in either order, so the comparison waits until both are in.
	if (removeVindelTrianglesOutside(buffer->Indices, buffer->getVertexCount()))
		reader->logWarning("Removed skinned mesh triangles that name vertices the buffer does not have");
}

// Three counted lists in a fixed order: positions, scales, rotations. An empty list still has its
// count.
void readKeys(CVindelDeserializer* reader, ISkinnedMesh* mesh, SJoint* joint)
{
	for (u32 count = readCount(reader, 16), i = 0; i < count; ++i)
	{
		ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
		key->frame = reader->readF32();
		key->position = reader->readVector3();
	}
	for (u32 count = readCount(reader, 16), i = 0; i < count; ++i)
	{
		ISkinnedMesh::SScaleKey* key = mesh->addScaleKey(joint);
		key->frame = reader->readF32();
		key->scale = reader->readVector3();
	}
	for (u32 count = readCount(reader, 20), i = 0; i < count; ++i)
	{
		ISkinnedMesh::SRotationKey* key = mesh->addRotationKey(joint);
		key->frame = reader->readF32();
		// The record stores w first, while set takes it last. The reads are separate statements
		// because C++ leaves the evaluation order of call arguments open.
		const f32 w = reader->readF32();
		const f32 x = reader->readF32();
		const f32 y = reader->readF32();
		const f32 z = reader->readF32();
		key->rotation.set(x, y, z, w);
	}
}

//! Only a joint read earlier can be the parent; anything else makes a root joint.
SJoint* addJointUnder(ISkinnedMesh* mesh, SJointList& list, s32 parent)
{
	// A parent at depth 511 puts the joint at 512, which is still allowed. A parent at 512 would
	// give 513, so the joint becomes a root with depth 0 and its own children count from there.
	const bool known = parent >= 0 && parent < s32(list.Joints.size());
	const u32 depth = known ? list.Depths[u32(parent)] + 1 : 0;
	const bool tooDeep = depth > MAX_JOINT_DEPTH;
	list.TooDeep = list.TooDeep || tooDeep;
	SJoint* joint = mesh->addJoint(known && !tooDeep ? list.Joints[u32(parent)] : nullptr);
	// Joints turned into roots are listed too, or the parent indices of later joints would shift.
	list.Joints.push_back(joint);
	list.Depths.push_back(tooDeep ? 0 : depth);
	return joint;
}

// The parent index comes after the name and matrices, and the joint cannot be added without it, so
// those fields wait in locals.
void readJoint(CVindelDeserializer* reader, ISkinnedMesh* mesh, SJointList& joints)
{
	const core::stringc name = reader->readString();
	const core::matrix4 local = reader->readMatrix();
	const core::matrix4 globalInverse = reader->readMatrix();
	SJoint* joint = addJointUnder(mesh, joints, reader->readS32());
	joint->Name = name;
	joint->LocalMatrix = local;
	joint->GlobalInversedMatrix = globalInverse;
	for (u32 count = readCount(reader, 4), i = 0; i < count; ++i)
		joint->AttachedMeshes.push_back(reader->readU32());
	readKeys(reader, mesh, joint);
	for (u32 count = readCount(reader, 10), i = 0; i < count; ++i)
	{
		// The ids are stored unchecked here, because the buffer they name may come in a later
		// chunk; removeDanglingReferences tests them at the end.
		ISkinnedMesh::SWeight* weight = mesh->addWeight(joint);
		weight->buffer_id = reader->readU16();
		weight->vertex_id = reader->readU32();
		weight->strength = reader->readF32();
	}
}

void readRange(CVindelDeserializer* reader, CVindelSkinnedMesh* mesh)
{
	SVindelAnimationRange range;
	reader->readString(range.Name);
	range.FirstFrame = reader->readF32();
	range.LastFrame = reader->readF32();
	range.FramesPerSecond = reader->readF32();
	mesh->addAnimationRange(range);
}

//! The engine's finalize follows weights and attachments into the buffers unchecked.
bool removeDanglingReferences(ISkinnedMesh* mesh)
{
	// Has to run after the last chunk is read, when the buffers are complete, and before finalize.
	const core::array<SSkinMeshBuffer*>& buffers = mesh->getMeshBuffers();
	core::array<SJoint*>& joints = mesh->getAllJoints();
	bool removed = false;
	for (u32 i = 0; i < joints.size(); ++i)
	{
		core::array<ISkinnedMesh::SWeight>& weights = joints[i]->Weights;
		// Walks backwards because erase moves the later elements down; the indices still to be
		// visited stay valid.
		for (s32 w = s32(weights.size()) - 1; w >= 0; --w)
		{
			const ISkinnedMesh::SWeight& weight = weights[u32(w)];
			// The buffer id is tested first, since the vertex test uses it as an index.
			if (weight.buffer_id < buffers.size() &&
			    weight.vertex_id < buffers[weight.buffer_id]->getVertexCount())
				continue;
			weights.erase(u32(w));
			removed = true;
		}
		core::array<u32>& attached = joints[i]->AttachedMeshes;
		for (s32 a = s32(attached.size()) - 1; a >= 0; --a)
		{
			if (attached[u32(a)] < buffers.size())
				continue;
			attached.erase(u32(a));
			removed = true;
		}
	}
	return removed;
}

// Chunks may come in any order, except that a joint must follow its parent. A file that ends early
// just ends the loop, which keeps what was read.
void readChildren(CVindelDeserializer* reader, CVindelSkinnedMesh* mesh, long end)
{
	SJointList joints;
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		switch (tag)
		{
		case EVCT_MESH_BUFFER:
			readSkinnedBuffer(reader, mesh);
			break;
		case EVCT_SKINNED_JOINT:
			readJoint(reader, mesh, joints);
			break;
		case EVCT_SKINNED_ANIMATION_RANGE:
			readRange(reader, mesh);
			break;
		default:
			break;
		}
		reader->seek(childEnd);
	}
	if (joints.TooDeep)
		reader->logWarning("Made skinned mesh joints nested deeper than 512 levels root joints");
}

// One joint to write. Parent is a position in the ordered list, not in the mesh's own joint array,
// and -1 for a root.
struct SJointOrder
{
	SJoint* Joint;
	s32 Parent;
};

bool isInOrder(const core::array<SJointOrder>& order, const SJoint* joint)
{
	for (u32 i = 0; i < order.size(); ++i)
		if (order[i].Joint == joint)
			return true;
	return false;
}

// Adds a joint and then its descendants, depth first. A root R with children A and B, where A has
// a child C, gives R (-1), A (0), C (1), B (0). The lookup keeps a joint from being listed twice
// and ends the recursion if children form a loop.
void appendSubtree(SJoint* joint, s32 parent, core::array<SJointOrder>& order)
{
	if (isInOrder(order, joint))
		return;
	// The size before the push is the position the joint gets, which its children then name as
	// parent.
	const s32 index = s32(order.size());
	order.push_back(SJointOrder{joint, parent});
	for (u32 i = 0; i < joint->Children.size(); ++i)
		appendSubtree(joint->Children[i], index, order);
}

bool isChildOfAny(const core::array<SJoint*>& joints, const SJoint* joint)
{
	for (u32 i = 0; i < joints.size(); ++i)
		for (u32 c = 0; c < joints[i]->Children.size(); ++c)
			if (joints[i]->Children[c] == joint)
				return true;
	return false;
}

//! Parents before children, because a record names only earlier joints as parents.
core::array<SJointOrder> orderJoints(const core::array<SJoint*>& joints)
{
	core::array<SJointOrder> order;
	for (u32 i = 0; i < joints.size(); ++i)
		if (!isChildOfAny(joints, joints[i]))
			appendSubtree(joints[i], -1, order);
	return order;
}

// Mirrors readJoint and readKeys field by field, including the widths: a weight is a 16-bit buffer
// id, a 32-bit vertex id and a float.
void writeJoint(CVindelSerializer* writer, const SJointOrder& entry)
{
	const SJoint* joint = entry.Joint;
	writer->beginChunk(EVCT_SKINNED_JOINT);
	writer->writeString(joint->Name);
	writer->writeMatrix(joint->LocalMatrix);
	writer->writeMatrix(joint->GlobalInversedMatrix);
	writer->writeS32(entry.Parent);
	writer->writeS32(s32(joint->AttachedMeshes.size()));
	for (u32 i = 0; i < joint->AttachedMeshes.size(); ++i)
		writer->writeU32(joint->AttachedMeshes[i]);
	writer->writeS32(s32(joint->PositionKeys.size()));
	for (u32 i = 0; i < joint->PositionKeys.size(); ++i)
	{
		writer->writeF32(joint->PositionKeys[i].frame);
		writer->writeVector3(joint->PositionKeys[i].position);
	}
	writer->writeS32(s32(joint->ScaleKeys.size()));
	for (u32 i = 0; i < joint->ScaleKeys.size(); ++i)
	{
		writer->writeF32(joint->ScaleKeys[i].frame);
		writer->writeVector3(joint->ScaleKeys[i].scale);
	}
	writer->writeS32(s32(joint->RotationKeys.size()));
	for (u32 i = 0; i < joint->RotationKeys.size(); ++i)
	{
		const core::quaternion& rotation = joint->RotationKeys[i].rotation;
		writer->writeF32(joint->RotationKeys[i].frame);
		writer->writeF32(rotation.W);
		writer->writeF32(rotation.X);
		writer->writeF32(rotation.Y);
		writer->writeF32(rotation.Z);
	}
	writer->writeS32(s32(joint->Weights.size()));
	for (u32 i = 0; i < joint->Weights.size(); ++i)
	{
		writer->writeU16(joint->Weights[i].buffer_id);
		writer->writeU32(joint->Weights[i].vertex_id);
		writer->writeF32(joint->Weights[i].strength);
	}
	writer->endChunk();
}

// A null mesh, one without named ranges, writes nothing.
void writeRanges(CVindelSerializer* writer, const CVindelSkinnedMesh* mesh)
{
	for (u32 i = 0; mesh && i < mesh->getAnimationRangeCount(); ++i)
	{
		const SVindelAnimationRange& range = mesh->getAnimationRange(i);
		writer->beginChunk(EVCT_SKINNED_ANIMATION_RANGE);
		writer->writeString(range.Name);
		writer->writeF32(range.FirstFrame);
		writer->writeF32(range.LastFrame);
		writer->writeF32(range.FramesPerSecond);
		writer->endChunk();
	}
}
} // namespace

IAnimatedMesh* readVindelSkinnedMesh(CVindelDeserializer* reader, u32 length)
{
	// A null reader ends up as a null scene manager, for which no mesh is created, so the reader
	// is not used past the check below.
	IrrlichtDevice* device = reader ? reader->getDevice() : nullptr;
	CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(device ? device->getSceneManager() : nullptr);
	if (!mesh)
		return nullptr;
	// length counts from the flags on, so the end is fixed before they are read.
	const long end = reader->getPosition() + long(length);
	const u32 flags = reader->readU32();
	mesh->setAnimationSpeed(reader->readF32());
	const bool hasBox = (flags & FLAG_HAS_BOX) != 0;
	const core::aabbox3df box = hasBox ? reader->readBox() : core::aabbox3df();
	readChildren(reader, mesh, end);
	if (removeDanglingReferences(mesh))
		reader->logWarning(
		    "Removed skinned mesh weights and attachments that name missing buffers or vertices");
	// finalize needs the complete, filtered mesh: it follows the joints' weights and attachments
	// into the buffers.
	mesh->finalize();
	// The engine's finalize computes a box of its own; the stored one wins.
	if (hasBox)
		mesh->setBoundingBox(box);
	return mesh;
}

void writeVindelSkinnedMesh(CVindelSerializer* writer, ISkinnedMesh* mesh)
{
	// The flag is always set, because the box is always written after the speed.
	writer->writeU32(FLAG_HAS_BOX);
	writer->writeF32(mesh->getAnimationSpeed());
	writer->writeBox(mesh->getBoundingBox());
	const core::array<SSkinMeshBuffer*>& buffers = mesh->getMeshBuffers();
	for (u32 i = 0; i < buffers.size(); ++i)
	{
		writer->beginChunk(EVCT_MESH_BUFFER);
		writeVindelMeshBuffer(writer, buffers[i]);
		writer->endChunk();
	}
	// The order is worked out once for the whole mesh, since the parent numbers refer to positions
	// in this list.
	const core::array<SJointOrder> order = orderJoints(mesh->getAllJoints());
	for (u32 i = 0; i < order.size(); ++i)
		writeJoint(writer, order[i]);
	writeRanges(writer, CVindelSkinnedMesh::fromMesh(mesh));
}

void installVindelSkinnedMeshRecordReader()
{
	setVindelSkinnedMeshRecordReader(&readVindelSkinnedMesh);
}
