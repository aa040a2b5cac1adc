#ifndef VINDEL_MESH_RECORDS_H_INCLUDED
#define VINDEL_MESH_RECORDS_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>
#include <S3DVertex.h>

namespace irr
{
namespace scene
{
struct SMesh;
class IMesh;
class IMeshBuffer;
} // namespace scene
} // namespace irr
class CVindelDeserializer;
class CVindelSerializer;

//! Reads a static mesh record (the payload of a mesh chunk): the stored box, then one buffer per
//! mesh buffer chunk that holds vertices. A new mesh the caller drops; never none.
irr::scene::SMesh* readVindelStaticMesh(CVindelDeserializer* reader);
//! Writes a static mesh record: the mesh's box and one mesh buffer chunk per buffer (the caller
//! frames the record).
void writeVindelStaticMesh(CVindelSerializer* writer, const irr::scene::IMesh* mesh);

//! Reads a mesh buffer record (the payload of a mesh buffer chunk). A new buffer of the vertex type
//! the record holds, which the caller drops, or none for a record without vertices.
irr::scene::IMeshBuffer* readVindelMeshBuffer(CVindelDeserializer* reader);
//! Writes a mesh buffer record: box, material, indices and vertices (the caller frames it).
void writeVindelMeshBuffer(CVindelSerializer* writer, const irr::scene::IMeshBuffer* buffer);

//! Pieces shared by the static and the skinned mesh record.

//! The vertex type a vertex chunk tag holds; false for a tag that holds no vertices.
bool getVindelVertexType(irr::u16 tag, irr::video::E_VERTEX_TYPE& type);
//! The rest of the current chunk as whole vertices; a trailing part of a vertex is left unread.
void readVindelVertices(CVindelDeserializer* reader, irr::core::array<irr::video::S3DVertex>& vertices);
void readVindelVertices(CVindelDeserializer* reader,
                        irr::core::array<irr::video::S3DVertex2TCoords>& vertices);
void readVindelVertices(CVindelDeserializer* reader,
                        irr::core::array<irr::video::S3DVertexTangents>& vertices);
//! The rest of the current chunk as 16-bit indices.
void readVindelIndices(CVindelDeserializer* reader, irr::core::array<irr::u16>& indices);
//! Keeps the indices when every one names a vertex below vertexCount; otherwise keeps only the
//! whole triangles that do, so that drawing never reads outside the vertices. True when it removed any.
bool removeVindelTrianglesOutside(irr::core::array<irr::u16>& indices, irr::u32 vertexCount);
//! The index chunk and the vertex chunk of a buffer; nothing for parts it does not have.
void writeVindelIndexChunk(CVindelSerializer* writer, const irr::scene::IMeshBuffer* buffer);
void writeVindelVertexChunk(CVindelSerializer* writer, const irr::scene::IMeshBuffer* buffer);

#endif
