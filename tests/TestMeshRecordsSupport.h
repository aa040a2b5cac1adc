#ifndef TEST_MESH_RECORDS_SUPPORT_H_INCLUDED
#define TEST_MESH_RECORDS_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>

#include <irrlicht.h>
#include <functional>
#include <string>
#include <vector>

#include "format/CVindelSerializer.h"

class CVindelDocument;

//! Documents with mesh records, written field by field the way the format lays them out, so that
//! the tests do not lean on the writers they check.
namespace meshtest
{

void writeStandardVertex(CVindelSerializer& writer, const irr::video::S3DVertex& vertex);
void write2TCoordsVertex(CVindelSerializer& writer, const irr::video::S3DVertex2TCoords& vertex);
void writeTangentsVertex(CVindelSerializer& writer, const irr::video::S3DVertexTangents& vertex);
void writeIndexChunk(CVindelSerializer& writer, const std::vector<irr::u16>& indices);

//! A material chunk: the given type and unlit flag; every other field at the document default.
void writeMaterialChunk(CVindelSerializer& writer, irr::video::E_MATERIAL_TYPE type, bool lighting,
                        irr::video::SColor diffuse = irr::video::SColor(0xFFFFFFFF));

//! A quad of half size h around the origin in the XY plane, facing -Z, of one vertex colour.
std::vector<irr::video::S3DVertex> quadVertices(irr::f32 h, irr::video::SColor colour);
const std::vector<irr::u16>& quadIndices();

//! A mesh buffer chunk (tag 15) with a box, an optional material, the quad's indices and its
//! standard vertices.
void writeQuadBufferChunk(CVindelSerializer& writer, irr::f32 h, irr::video::SColor colour, bool lighting);

struct SKey
{
	irr::f32 Frame;
	irr::f32 X, Y, Z;
};

struct SRotationKey
{
	irr::f32 Frame;
	irr::f32 W, X, Y, Z;
};

struct SWeightData
{
	irr::u16 Buffer;
	irr::u32 Vertex;
	irr::f32 Strength;
};

struct SJointData
{
	std::string Name;
	irr::core::matrix4 Local;
	irr::core::matrix4 GlobalInverse;
	irr::s32 Parent = -1;
	std::vector<irr::u32> Attached;
	std::vector<SKey> Positions;
	std::vector<SKey> Scales;
	std::vector<SRotationKey> Rotations;
	std::vector<SWeightData> Weights;
};

void writeJointChunk(CVindelSerializer& writer, const SJointData& joint);
void writeRangeChunk(CVindelSerializer& writer, const irr::c8* name, irr::f32 first, irr::f32 last,
                     irr::f32 fps);

//! The start of a skinned mesh record: flags, speed and, with a box, the box.
void writeSkinnedHeader(CVindelSerializer& writer, irr::f32 speed, const irr::core::aabbox3df* box);

//! A skinned quad record: one buffer of h-sized quad vertices, one joint weighting all four with
//! the given position keys, and the ranges.
struct SRangeData
{
	std::string Name;
	irr::f32 First, Last, Fps;
};
std::vector<irr::u8> skinnedQuadRecord(irr::f32 h, irr::video::SColor colour,
                                       const std::vector<SKey>& positions,
                                       const std::vector<SRangeData>& ranges, irr::f32 speed = 30.f);

std::vector<irr::u8> bytesOf(const CVindelSerializer& writer);

//! Writes a document: header, one 3D scene whose root record holds what nodes writes, then an
//! embedded-files chunk with the meshes (name, skinned mesh record) when there are any.
struct SEmbeddedMesh
{
	std::string Name;
	std::vector<irr::u8> Record;
};
CVindelSerializer writeSceneDocument(const std::function<void(CVindelSerializer&)>& nodes,
                                     const std::vector<SEmbeddedMesh>& meshes = std::vector<SEmbeddedMesh>());

//! Borrowed; the first node of the type in the document's first scene.
irr::scene::ISceneNode* findNode(CVindelDocument* document, irr::u32 type);
//! Borrowed; the first scene's manager.
irr::scene::ISceneManager* sceneManagerOf(CVindelDocument* document);

//! A window device for the drawing tests. The X server turns away a connection that follows
//! another within a few milliseconds, so a refused one is tried again a few times.
//! hasDisplay(), asked again after a refusal while a display is named.
bool hasDisplayNow();
irr::IrrlichtDevice* createWindowDevice(irr::video::E_DRIVER_TYPE type, irr::u32 width, irr::u32 height);

//! Pixels of the drawing tests.
testing::AssertionResult colourNear(irr::video::IImage* image, irr::s32 x, irr::s32 y,
                                    irr::video::SColor expected, irr::u32 tolerance = 24);
//! The rectangle of pixels that differ from background; empty (upper left beyond lower right) when none do.
irr::core::recti coveredArea(irr::video::IImage* image, irr::video::SColor background);

} // namespace meshtest

#endif
