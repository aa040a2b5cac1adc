#ifndef VINDEL_SKINNED_MESH_RECORD_H_INCLUDED
#define VINDEL_SKINNED_MESH_RECORD_H_INCLUDED

#include <irrTypes.h>

namespace irr
{
namespace scene
{
class IAnimatedMesh;
class ISkinnedMesh;
} // namespace scene
} // namespace irr
class CVindelDeserializer;
class CVindelSerializer;

//! Reads a skinned mesh record of length bytes from the reader's position (the content of an
//! embedded mesh entry): buffers, joints and named animation ranges, finalized by the engine. A
//! record that ends early still gives the mesh built so far. A new CVindelSkinnedMesh the caller
//! drops; none when the reader has no scene manager to make one with.
irr::scene::IAnimatedMesh* readVindelSkinnedMesh(CVindelDeserializer* reader, irr::u32 length);

//! Writes a skinned mesh record: flags with the box, the speed, every buffer as it is now, the
//! joints with parents before their children, and the named ranges when the mesh has them.
void writeVindelSkinnedMesh(CVindelSerializer* writer, irr::scene::ISkinnedMesh* mesh);

//! Makes readVindelSkinnedMesh the reader of embedded mesh entries.
void installVindelSkinnedMeshRecordReader();

#endif
