#include "document/VindelMaterialRecord.h"

#include <SMaterial.h>

#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
//! The engine keeps the wrap mode in four bits per direction; values it has no mode for repeat.
u8 toWrapMode(s32 stored)
{
	return (stored >= video::ETC_REPEAT && stored <= video::ETC_MIRROR_CLAMP_TO_BORDER) ? u8(stored)
																						: u8(video::ETC_REPEAT);
}

void readLayer(CVindelDeserializer* reader, video::SMaterialLayer& layer)
{
	layer.Texture = reader->readTexture();
	layer.BilinearFilter = reader->readBool();
	layer.TrilinearFilter = reader->readBool();
	// The engine's anisotropy is a level; a set switch asks for the highest the driver has.
	layer.AnisotropicFilter = reader->readBool() ? 0xFF : 0;
	const u8 wrap = toWrapMode(s32(reader->readS16()));
	layer.TextureWrapU = wrap;
	layer.TextureWrapV = wrap;
}

void writeLayer(CVindelSerializer* writer, const video::SMaterialLayer& layer)
{
	writer->writeTexture(layer.Texture);
	writer->writeBool(layer.BilinearFilter);
	writer->writeBool(layer.TrilinearFilter);
	writer->writeBool(layer.AnisotropicFilter != 0);
	writer->writeS16(s16(layer.TextureWrapU));
}
} // namespace

void readVindelMaterial(CVindelDeserializer* reader, video::SMaterial& material)
{
	material = video::SMaterial();
	material.MaterialType = video::E_MATERIAL_TYPE(reader->readU32());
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
	material.ZBuffer = reader->readU8();
	material.BackfaceCulling = reader->readBool();
	material.FrontfaceCulling = reader->readBool();
	material.FogEnable = reader->readBool();
	material.NormalizeNormals = reader->readBool();
	for (u32 i = 0; i < 4; ++i)
		readLayer(reader, material.TextureLayer[i]);
}

void writeVindelMaterial(CVindelSerializer* writer, const video::SMaterial& material)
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
	for (u32 i = 0; i < 4; ++i)
		writeLayer(writer, material.TextureLayer[i]);
}
