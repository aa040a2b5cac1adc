/*
 * Reads and writes static meshes, mesh buffers and their vertex and index arrays as nested chunks.
 * A mesh or buffer payload starts with a bare bounding box, followed by tagged child chunks. While
 * a buffer is read, its children are collected in SBufferParts and SBufferSlots, and finishBuffer
 * joins them only after the last child, so their order in the record is free. The read loops seek
 * to the end of each child, which skips unknown tags and unread bytes. Buffers and meshes are
 * returned with one reference that belongs to the caller.
 */
#include "document/VindelMeshRecords.h"

#include <CMeshBuffer.h>
#include <SMesh.h>

#include "document/VindelMaterialRecord.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

// Vertex chunks hold the engine's vertex structures byte for byte, little-endian and unpadded, so
// they are copied as a whole.
static_assert(sizeof(video::S3DVertex) == 36, "standard vertices are 36 bytes in documents");
// Eight bytes more than a standard vertex, for the second pair of texture coordinates. The tangent
// vertex below adds two vectors of 12 bytes to the 36 instead.
static_assert(sizeof(video::S3DVertex2TCoords) == 44,
              "vertices with two coordinates are 44 bytes in documents");
static_assert(sizeof(video::S3DVertexTangents) == 60, "vertices with tangents are 60 bytes in documents");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "vertex and index chunks are copied as little-endian");

namespace
{
//! One buffer per vertex type at most: a malformed record that repeats a vertex chunk keeps the
//! last of that type, and the buffers that are not the result are released.
struct SBufferSlots
{
	scene::SMeshBuffer* Standard = nullptr;
	scene::SMeshBufferLightMap* TwoCoords = nullptr;
	scene::SMeshBufferTangents* Tangents = nullptr;
	// Counts chunks rather than filled slots, so two chunks of the same type are noticed as well.
	u32 VertexChunks = 0;
};

struct SBufferParts
{
	core::aabbox3df Box;
	video::SMaterial Material;
	core::array<u16> Indices;
	// Set by the first index chunk even if it was empty, so a later one cannot replace it.
	bool HasIndices = false;
};

// No count is stored; it follows from the bytes left. With 100 bytes and 36-byte vertices, 2 are
// read and 28 bytes remain for the caller's seek to skip. Because the count comes from the data
// present, it cannot ask for more than is there. If the read fails, the array is left empty rather
// than half filled.
template <class T> void readVertexArray(CVindelDeserializer* reader, core::array<T>& vertices)
{
	const u32 count = u32(reader->getBytesLeft()) / u32(sizeof(T));
	vertices.set_used(count);
	if (count && !reader->readBytes(vertices.pointer(), count * u32(sizeof(T))))
		vertices.clear();
}

// The slot owns the one reference that new gives the buffer, so an earlier buffer of the same type
// is dropped before it is replaced. An empty vertex chunk still produces a buffer, with no
// vertices.
template <class TBuffer> void readIntoSlot(CVindelDeserializer* reader, TBuffer*& slot)
{
	TBuffer* buffer = new TBuffer();
	readVertexArray(reader, buffer->Vertices);
	if (slot)
		slot->drop();
	slot = buffer;
}

void readBufferChild(CVindelDeserializer* reader, u16 tag, SBufferParts& parts, SBufferSlots& slots)
{
	switch (tag)
	{
	case EVCT_MATERIAL:
		// A repeated material chunk replaces the earlier one completely, because reading starts
		// from the defaults again.
		readVindelMaterial(reader, parts.Material);
		break;
	case EVCT_MESH_INDICES:
		// Only the first index chunk counts.
		if (!parts.HasIndices)
			readVindelIndices(reader, parts.Indices);
		parts.HasIndices = true;
		break;
	case EVCT_MESH_VERTICES_STANDARD:
		readIntoSlot(reader, slots.Standard);
		++slots.VertexChunks;
		break;
	case EVCT_MESH_VERTICES_2TCOORDS:
		readIntoSlot(reader, slots.TwoCoords);
		++slots.VertexChunks;
		break;
	case EVCT_MESH_VERTICES_TANGENTS:
		readIntoSlot(reader, slots.Tangents);
		++slots.VertexChunks;
		break;
	default:
		break;
	}
}

// Returns the buffer it was given without grabbing it, so the slot's reference becomes the
// result's.
template <class T>
scene::IMeshBuffer* completeBuffer(CVindelDeserializer* reader, scene::CMeshBuffer<T>* buffer,
                                   const SBufferParts& parts)
{
	buffer->Indices = parts.Indices;
	// This check has to wait until all children are read: the index chunk may come before the
	// vertices, as it does in the records written here.
	if (removeVindelTrianglesOutside(buffer->Indices, buffer->Vertices.size()))
		reader->logWarning("Removed mesh buffer triangles that name vertices the buffer does not have");
	buffer->Material = parts.Material;
	buffer->BoundingBox = parts.Box;
	return buffer;
}

// Clears the slot in either case, so after this call the kept buffer is referenced through the
// result alone.
template <class TBuffer> void releaseUnless(TBuffer*& slot, const scene::IMeshBuffer* kept)
{
	if (slot && slot != kept)
		slot->drop();
	slot = nullptr;
}

// Picks by type, not by position in the record: standard first, then two coordinates, then
// tangents. Without a vertex chunk the result is null, and the indices and material read are
// discarded.
scene::IMeshBuffer* finishBuffer(CVindelDeserializer* reader, SBufferSlots& slots, const SBufferParts& parts)
{
	scene::IMeshBuffer* result = nullptr;
	if (slots.Standard)
		result = completeBuffer(reader, slots.Standard, parts);
	else if (slots.TwoCoords)
		result = completeBuffer(reader, slots.TwoCoords, parts);
	else if (slots.Tangents)
		result = completeBuffer(reader, slots.Tangents, parts);
	if (slots.VertexChunks > 1)
		reader->logWarning(
		    "A mesh buffer record holds several vertex chunks: kept one buffer, released the others");
	releaseUnless(slots.Standard, result);
	releaseUnless(slots.TwoCoords, result);
	releaseUnless(slots.Tangents, result);
	return result;
}

// Has to agree with getVertexChunkTag, since the reader derives the vertex size from the tag. Both
// treat unlisted types as standard.
u32 getVertexSize(video::E_VERTEX_TYPE type)
{
	switch (type)
	{
	case video::EVT_2TCOORDS:
		return sizeof(video::S3DVertex2TCoords);
	case video::EVT_TANGENTS:
		return sizeof(video::S3DVertexTangents);
	default:
		return sizeof(video::S3DVertex);
	}
}

u16 getVertexChunkTag(video::E_VERTEX_TYPE type)
{
	switch (type)
	{
	case video::EVT_2TCOORDS:
		return EVCT_MESH_VERTICES_2TCOORDS;
	case video::EVT_TANGENTS:
		return EVCT_MESH_VERTICES_TANGENTS;
	default:
		return EVCT_MESH_VERTICES_STANDARD;
	}
}

//! 32-bit indices are written only when every one fits the 16 bits of the format.
bool writeWideIndices(CVindelSerializer* writer, const scene::IMeshBuffer* buffer)
{
	const u32* wide = reinterpret_cast<const u32*>(buffer->getIndices());
	// All indices are checked before the chunk is opened, so a refusal leaves nothing half
	// written. 65535 still fits, 65536 does not.
	for (u32 i = 0; i < buffer->getIndexCount(); ++i)
		if (wide[i] > 0xFFFF)
			return false;
	writer->beginChunk(EVCT_MESH_INDICES);
	for (u32 i = 0; i < buffer->getIndexCount(); ++i)
		writer->writeU16(u16(wide[i]));
	writer->endChunk();
	return true;
}
} // namespace

// When the tag is not a vertex chunk, type keeps the value the caller gave it.
bool getVindelVertexType(u16 tag, video::E_VERTEX_TYPE& type)
{
	switch (tag)
	{
	case EVCT_MESH_VERTICES_STANDARD:
		type = video::EVT_STANDARD;
		return true;
	case EVCT_MESH_VERTICES_2TCOORDS:
		type = video::EVT_2TCOORDS;
		return true;
	case EVCT_MESH_VERTICES_TANGENTS:
		type = video::EVT_TANGENTS;
		return true;
	default:
		return false;
	}
}

void readVindelVertices(CVindelDeserializer* reader, core::array<video::S3DVertex>& vertices)
{
	readVertexArray(reader, vertices);
}

void readVindelVertices(CVindelDeserializer* reader, core::array<video::S3DVertex2TCoords>& vertices)
{
	readVertexArray(reader, vertices);
}

void readVindelVertices(CVindelDeserializer* reader, core::array<video::S3DVertexTangents>& vertices)
{
	readVertexArray(reader, vertices);
}

void readVindelIndices(CVindelDeserializer* reader, core::array<u16>& indices)
{
	// Works for plain 16-bit indices as well: an odd last byte is not counted.
	readVertexArray(reader, indices);
}

// Returns whether the list was changed. With 4 vertices, the indices 0 1 2 2 3 4 shrink to 0 1 2,
// because 4 names no vertex and takes its whole triangle with it.
bool removeVindelTrianglesOutside(core::array<u16>& indices, u32 vertexCount)
{
	u32 first = 0;
	// Looks for the first bad index, so that a valid list is neither copied nor altered.
	while (first < indices.size() && indices[first] < vertexCount)
		++first;
	if (first == indices.size())
		return false;
	core::array<u16> kept;
	kept.reallocate(indices.size());
	// Steps by whole triangles; one or two indices left over at the end are not carried into the
	// new list.
	for (u32 i = 0; i + 2 < indices.size(); i += 3)
	{
		if (indices[i] < vertexCount && indices[i + 1] < vertexCount && indices[i + 2] < vertexCount)
		{
			kept.push_back(indices[i]);
			kept.push_back(indices[i + 1]);
			kept.push_back(indices[i + 2]);
		}
	}
	indices.swap(kept);
	return true;
}

scene::IMeshBuffer* readVindelMeshBuffer(CVindelDeserializer* reader)
{
	// Taken before any child header is read, because from then on getChunkEnd gives the child's
	// end.
	const long end = reader->getChunkEnd();
	SBufferParts parts;
	parts.Box = reader->readBox();
	SBufferSlots slots;
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		readBufferChild(reader, tag, parts, slots);
		reader->seek(childEnd);
	}
	return finishBuffer(reader, slots, parts);
}

scene::SMesh* readVindelStaticMesh(CVindelDeserializer* reader)
{
	const long end = reader->getChunkEnd();
	scene::SMesh* mesh = new scene::SMesh();
	const core::aabbox3df box = reader->readBox();
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		if (tag == EVCT_MESH_BUFFER)
		{
			if (scene::IMeshBuffer* buffer = readVindelMeshBuffer(reader))
			{
				mesh->addMeshBuffer(buffer);
				// The mesh grabbed the buffer when it was added, so the reference from reading is
				// given up here. A record without vertices gave null and adds nothing.
				buffer->drop();
			}
		}
		reader->seek(childEnd);
	}
	// The stored box is kept as it is, not recomputed from the buffers.
	mesh->setBoundingBox(box);
	return mesh;
}

// Writes no chunk for a buffer without indices; reading such a record gives an empty index list
// again.
void writeVindelIndexChunk(CVindelSerializer* writer, const scene::IMeshBuffer* buffer)
{
	if (!buffer || buffer->getIndexCount() == 0)
		return;
	if (buffer->getIndexType() == video::EIT_32BIT)
	{
		writeWideIndices(writer, buffer);
		return;
	}
	writer->beginChunk(EVCT_MESH_INDICES);
	writer->writeBytes(buffer->getIndices(), buffer->getIndexCount() * 2);
	writer->endChunk();
}

void writeVindelVertexChunk(CVindelSerializer* writer, const scene::IMeshBuffer* buffer)
{
	if (!buffer)
		return;
	const video::E_VERTEX_TYPE type = buffer->getVertexType();
	writer->beginChunk(getVertexChunkTag(type));
	writer->writeBytes(buffer->getVertices(), buffer->getVertexCount() * getVertexSize(type));
	writer->endChunk();
}

// Needs a buffer, unlike the two chunk writers it calls, which accept null. The box comes first
// and without a header, as readVindelMeshBuffer expects it.
void writeVindelMeshBuffer(CVindelSerializer* writer, const scene::IMeshBuffer* buffer)
{
	writer->writeBox(buffer->getBoundingBox());
	writer->beginChunk(EVCT_MATERIAL);
	writeVindelMaterial(writer, buffer->getMaterial());
	writer->endChunk();
	writeVindelIndexChunk(writer, buffer);
	writeVindelVertexChunk(writer, buffer);
}

void writeVindelStaticMesh(CVindelSerializer* writer, const scene::IMesh* mesh)
{
	// A missing mesh is written as a box from -1 to 1 with no children, which reads back as an
	// empty mesh rather than null.
	writer->writeBox(mesh ? mesh->getBoundingBox() : core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
	if (!mesh)
		return;
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		writer->beginChunk(EVCT_MESH_BUFFER);
		writeVindelMeshBuffer(writer, mesh->getMeshBuffer(i));
		writer->endChunk();
	}
}
