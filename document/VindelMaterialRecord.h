#ifndef VINDEL_MATERIAL_RECORD_H_INCLUDED
#define VINDEL_MATERIAL_RECORD_H_INCLUDED

namespace irr { namespace video { struct SMaterial; } }
class CVindelDeserializer;
class CVindelSerializer;

//! Reads a material chunk's payload into material, starting from the engine's defaults.
void readVindelMaterial(CVindelDeserializer* reader, irr::video::SMaterial& material);
//! Writes the payload of a material chunk (the caller frames it).
void writeVindelMaterial(CVindelSerializer* writer, const irr::video::SMaterial& material);

#endif
