#ifndef VINDEL_EMBEDDED_MESH_READER_H_INCLUDED
#define VINDEL_EMBEDDED_MESH_READER_H_INCLUDED

#include <irrTypes.h>
#include <path.h>

namespace irr
{
namespace scene
{
class IAnimatedMesh;
}
} // namespace irr
class CVindelDeserializer;

//! Reads a skinned mesh record of exactly length bytes from the reader's position and returns a
//! new mesh the caller drops, or none.
typedef irr::scene::IAnimatedMesh* (*VindelSkinnedMeshRecordReader)(CVindelDeserializer* reader,
                                                                    irr::u32 length);

//! Installs the reader of embedded mesh records; none removes it. Process-wide.
void setVindelSkinnedMeshRecordReader(VindelSkinnedMeshRecordReader reader);
VindelSkinnedMeshRecordReader getVindelSkinnedMeshRecordReader();

//! Reads one embedded mesh entry with the installed reader, confined to its length, and adds the
//! mesh to the device's mesh cache under name. False when no reader is installed or no mesh results.
bool readVindelEmbeddedMesh(CVindelDeserializer* reader, const irr::io::path& name, irr::u32 length);

#endif
