/*
 * Converts materials between the engine's structure and the payload of a material chunk. The
 * payload is a fixed part followed by one block per texture layer, without tags or lengths between
 * fields, so each read function must mirror its write function in order and width. Reading goes
 * through SVindelMaterialRecord, which keeps the raw wrap values beside the engine's. The
 * overloads that take a plain material wrap the record versions.
 */
#include "document/VindelMaterialRecord.h"

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

// The loops below index TextureLayer up to LAYER_COUNT, so an engine built with fewer layers would
// be accessed out of bounds.
static_assert(SVindelMaterialRecord::LAYER_COUNT <= video::MATERIAL_MAX_TEXTURES,
              "the engine must hold every texture layer a material record stores");

namespace
{
// Hands the wrap value back twice: raw in storedWrap for writing it again, and as a valid mode in
// the layer. A stored -1 stays -1 in storedWrap while both layer directions get repeat.
void readLayer(CVindelDeserializer* reader, video::SMaterialLayer& layer, s32& storedWrap)
{
	layer.Texture = reader->readTexture();
	layer.BilinearFilter = reader->readBool();
	layer.TrilinearFilter = reader->readBool();
	// The engine's anisotropy is a level; a set switch asks for the highest the driver has.
	layer.AnisotropicFilter = reader->readBool() ? 0xFF : 0;
	storedWrap = s32(reader->readS16());
	const u8 wrap = toVindelWrapMode(storedWrap);
	layer.TextureWrapU = wrap;
	layer.TextureWrapV = wrap;
}

void writeLayer(CVindelSerializer* writer, const video::SMaterialLayer& layer, s32 storedWrap)
{
	writer->writeTexture(layer.Texture);
	writer->writeBool(layer.BilinearFilter);
	writer->writeBool(layer.TrilinearFilter);
	// Only on or off is stored, so a level of 4 is written as true and comes back as 0xFF.
	writer->writeBool(layer.AnisotropicFilter != 0);
	writer->writeS16(s16(storedWrap));
}

void readFixedPart(CVindelDeserializer* reader, video::SMaterial& material)
{
	// Renderer numbers are never negative; the drivers skip numbers they have no renderer for.
	const u32 type = reader->readU32();
	// Numbers above the enum's largest value, such as 0xFFFFFFFF, become the solid type; numbers
	// up to it pass unchanged, including those of renderers added at run time.
	material.MaterialType =
	    type <= u32(video::EMT_FORCE_32BIT) ? video::E_MATERIAL_TYPE(type) : video::EMT_SOLID;
	material.AmbientColor = reader->readColor();
	material.DiffuseColor = reader->readColor();
	material.EmissiveColor = reader->readColor();
	material.SpecularColor = reader->readColor();
	material.Shininess = reader->readF32();
	material.MaterialTypeParam = reader->readF32();
	material.MaterialTypeParam2 = reader->readF32();
	material.Wireframe = reader->readBool();
	material.GouraudShading = reader->readBool();
	material.Lighting = reader->readBool();
	material.ZWriteEnable = reader->readBool();
	// Kept as stored: the comparison the byte names, whatever it is.
	material.ZBuffer = reader->readU8();
	material.BackfaceCulling = reader->readBool();
	material.FrontfaceCulling = reader->readBool();
	material.FogEnable = reader->readBool();
	material.NormalizeNormals = reader->readBool();
}

// Must stay in step with readFixedPart: a field added, moved or resized in one alone shifts
// everything read after it.
void writeFixedPart(CVindelSerializer* writer, const video::SMaterial& material)
{
	writer->writeU32(u32(material.MaterialType));
	writer->writeColor(material.AmbientColor);
	writer->writeColor(material.DiffuseColor);
	writer->writeColor(material.EmissiveColor);
	writer->writeColor(material.SpecularColor);
	writer->writeF32(material.Shininess);
	writer->writeF32(material.MaterialTypeParam);
	writer->writeF32(material.MaterialTypeParam2);
	writer->writeBool(material.Wireframe);
	writer->writeBool(material.GouraudShading);
	writer->writeBool(material.Lighting);
	writer->writeBool(material.ZWriteEnable);
	writer->writeU8(material.ZBuffer);
	writer->writeBool(material.BackfaceCulling);
	writer->writeBool(material.FrontfaceCulling);
	writer->writeBool(material.FogEnable);
	writer->writeBool(material.NormalizeNormals);
}
} // namespace

SVindelMaterialRecord::SVindelMaterialRecord()
{
	for (u32 i = 0; i < LAYER_COUNT; ++i)
		TextureWrap[i] = video::ETC_REPEAT;
}

// Relies on the engine's modes being numbered without gaps from repeat onwards. With 7 as the last
// mode, 7 is kept while 8 and -1 give repeat.
u8 toVindelWrapMode(s32 stored)
{
	return (stored >= video::ETC_REPEAT && stored <= video::ETC_MIRROR_CLAMP_TO_BORDER)
	           ? u8(stored)
	           : u8(video::ETC_REPEAT);
}

// Each part is read into a temporary and copied only if the broken chunk count has not changed. If
// the data ends inside layer 2, the fixed part and layers 0 and 1 are kept, while layers 2 and 3
// stay at their defaults.
void readVindelMaterial(CVindelDeserializer* reader, SVindelMaterialRecord& record)
{
	record = SVindelMaterialRecord();
	// A part cut off by the chunk's end keeps its defaults rather than the zeros a broken chunk reads.
	const u32 broken = reader->getBrokenChunkCount();
	video::SMaterial material;
	readFixedPart(reader, material);
	if (reader->getBrokenChunkCount() != broken)
		return;
	record.Material = material;
	for (u32 i = 0; i < SVindelMaterialRecord::LAYER_COUNT; ++i)
	{
		video::SMaterialLayer layer;
		s32 wrap = video::ETC_REPEAT;
		readLayer(reader, layer, wrap);
		if (reader->getBrokenChunkCount() != broken)
			return;
		record.Material.TextureLayer[i] = layer;
		record.TextureWrap[i] = wrap;
	}
}

// The raw wrap values are lost here; a caller that wants to write them back unchanged needs the
// record version.
void readVindelMaterial(CVindelDeserializer* reader, video::SMaterial& material)
{
	SVindelMaterialRecord record;
	readVindelMaterial(reader, record);
	material = record.Material;
}

void writeVindelMaterial(CVindelSerializer* writer, const SVindelMaterialRecord& record)
{
	writeFixedPart(writer, record.Material);
	for (u32 i = 0; i < SVindelMaterialRecord::LAYER_COUNT; ++i)
		writeLayer(writer, record.Material.TextureLayer[i], record.TextureWrap[i]);
}

void writeVindelMaterial(CVindelSerializer* writer, const video::SMaterial& material)
{
	SVindelMaterialRecord record;
	record.Material = material;
	// The format has one wrap value per layer, and it is taken from the U direction.
	for (u32 i = 0; i < SVindelMaterialRecord::LAYER_COUNT; ++i)
		record.TextureWrap[i] = material.TextureLayer[i].TextureWrapU;
	writeVindelMaterial(writer, record);
}
