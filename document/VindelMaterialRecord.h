#ifndef VINDEL_MATERIAL_RECORD_H_INCLUDED
#define VINDEL_MATERIAL_RECORD_H_INCLUDED

#include <SMaterial.h>

class CVindelDeserializer;
class CVindelSerializer;

//! A material chunk as the document stores it: the engine material, and the per-layer wrap values
//! widened with their sign. The engine keeps a wrap mode in four bits, so a stored value that names
//! no mode (such as -1) lives on only here; the engine material gets repeat for it, which is what
//! the drivers do with a mode they do not know.
struct SVindelMaterialRecord
{
	enum
	{
		LAYER_COUNT = 4
	};

	SVindelMaterialRecord();

	irr::video::SMaterial Material;
	irr::s32 TextureWrap[LAYER_COUNT];
};

//! Reads a material chunk's payload into record, starting from the engine's defaults.
void readVindelMaterial(CVindelDeserializer* reader, SVindelMaterialRecord& record);
//! Reads a material chunk's payload into material, starting from the engine's defaults.
void readVindelMaterial(CVindelDeserializer* reader, irr::video::SMaterial& material);
//! Writes the payload of a material chunk with the stored wrap values (the caller frames it).
void writeVindelMaterial(CVindelSerializer* writer, const SVindelMaterialRecord& record);
//! Writes the payload of a material chunk (the caller frames it).
void writeVindelMaterial(CVindelSerializer* writer, const irr::video::SMaterial& material);

//! The engine wrap mode for a stored wrap value: the value when it names a mode, repeat otherwise.
irr::u8 toVindelWrapMode(irr::s32 stored);

#endif
