#include "tools/COrvPackSkyBoxMesh.h"

#include <SMesh.h>
#include <SMeshBuffer.h>

using namespace irr;

namespace
{
//! A face's corners as seen from the centre: top left, top right, bottom right, bottom left.
struct SFaceCorners
{
	const char* Name;
	f32 Corners[4][3];
};

// clang-format off
const SFaceCorners FACES[COrvPackSkyBoxMesh::EF_COUNT] = {
	{"left",   {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}},
	{"front",  {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}},
	{"right",  {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}},
	{"back",   {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}},
	{"top",    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
	{"bottom", {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},
};
// clang-format on

const f32 TEXTURE_COORDINATES[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
// Clockwise on screen seen from the centre, the side the engine draws.
const u16 INDICES[6] = {0, 1, 2, 0, 2, 3};

video::SMaterial createFaceMaterial(video::ITexture* texture)
{
	video::SMaterial material;
	material.Lighting = false;
	// Drawn first and behind everything: no depth test, no depth written.
	material.ZBuffer = video::ECFN_NEVER;
	material.ZWriteEnable = false;
	material.setTexture(0, texture);
	material.TextureLayer[0].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
	material.TextureLayer[0].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
	return material;
}

core::vector3df getCorner(const SFaceCorners& face, u32 index)
{
	return core::vector3df(face.Corners[index][0], face.Corners[index][1], face.Corners[index][2]);
}

scene::SMeshBuffer* createFace(const SFaceCorners& face, video::ITexture* texture)
{
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	// The face's centre is half way between opposite corners; its normal points back at the cube's centre.
	const core::vector3df inward = -((getCorner(face, 0) + getCorner(face, 2)) * 0.5f).normalize();
	for (u32 i = 0; i < 4; ++i)
		buffer->Vertices.push_back(
		    video::S3DVertex(getCorner(face, i), inward, video::SColor(0xFFFFFFFF),
		                     core::vector2df(TEXTURE_COORDINATES[i][0], TEXTURE_COORDINATES[i][1])));
	for (const u16 index : INDICES)
		buffer->Indices.push_back(index);
	buffer->Material = createFaceMaterial(texture);
	buffer->recalculateBoundingBox();
	return buffer;
}
} // namespace

const char* COrvPackSkyBoxMesh::getFaceName(EFace face)
{
	return FACES[face].Name;
}

scene::SMesh* COrvPackSkyBoxMesh::create(video::ITexture* const textures[EF_COUNT])
{
	scene::SMesh* mesh = new scene::SMesh();
	for (u32 i = 0; i < EF_COUNT; ++i)
	{
		scene::SMeshBuffer* buffer = createFace(FACES[i], textures[i]);
		mesh->addMeshBuffer(buffer);
		buffer->drop();
	}
	mesh->recalculateBoundingBox();
	return mesh;
}
