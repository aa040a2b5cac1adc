/*
 * Builds mesh records and scene documents for the tests through CVindelSerializer, and helps
 * drawing tests get a window and judge its pixels. The small writers append at the writer's
 * current position, so the order of calls is the record layout. skinnedQuadRecord chains them into
 * raw bytes, which writeSceneDocument can embed by name after a scene whose nodes a callback
 * writes.
 */
#include "tests/TestMeshRecordsSupport.h"

#include <unistd.h>

#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "format/CVindelEmbeddedFiles.h"
#include "format/EVindelChunkTag.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace meshtest
{

// Opens no chunk itself: the caller does, then calls this once per vertex. The two longer vertex
// kinds use it as their prefix, so reordering fields here changes their layouts too.
void writeStandardVertex(CVindelSerializer& writer, const video::S3DVertex& vertex)
{
	writer.writeVector3(vertex.Pos);
	writer.writeVector3(vertex.Normal);
	writer.writeColor(vertex.Color);
	writer.writeVector2(vertex.TCoords);
}

void write2TCoordsVertex(CVindelSerializer& writer, const video::S3DVertex2TCoords& vertex)
{
	writeStandardVertex(writer, vertex);
	writer.writeVector2(vertex.TCoords2);
}

void writeTangentsVertex(CVindelSerializer& writer, const video::S3DVertexTangents& vertex)
{
	writeStandardVertex(writer, vertex);
	writer.writeVector3(vertex.Tangent);
	writer.writeVector3(vertex.Binormal);
}

// No index count is stored, so the chunk's end is what tells a reader where the list stops.
void writeIndexChunk(CVindelSerializer& writer, const std::vector<u16>& indices)
{
	writer.beginChunk(EVCT_MESH_INDICES);
	for (u16 index : indices)
		writer.writeU16(index);
	writer.endChunk();
}

void writeMaterialChunk(CVindelSerializer& writer, video::E_MATERIAL_TYPE type, bool lighting,
                        video::SColor diffuse)
{
	writer.beginChunk(EVCT_MATERIAL);
	writer.writeU32(u32(type));
	writer.writeColor(video::SColor(0xFFFFFFFF));
	writer.writeColor(diffuse);
	writer.writeColor(video::SColor(0));
	writer.writeColor(video::SColor(0xFFFFFFFF));
	writer.writeF32(0.f);
	writer.writeF32(0.f);
	writer.writeF32(0.f);
	writer.writeBool(false);
	writer.writeBool(true);
	writer.writeBool(lighting);
	writer.writeBool(true);
	writer.writeU8(1);
	// No back-face culling: the quads are seen from either side.
	writer.writeBool(false);
	writer.writeBool(false);
	writer.writeBool(false);
	writer.writeBool(false);
	for (u32 layer = 0; layer < 4; ++layer)
	{
		writer.writeString("");
		writer.writeBool(true);
		writer.writeBool(false);
		writer.writeBool(false);
		writer.writeS16(0);
	}
	writer.endChunk();
}

// Corners run bottom left, top left, top right, bottom right, with V growing downwards: for h = 5
// the first is (-5, -5) at texture coordinates (0, 1), the third (5, 5) at (1, 0). quadIndices
// relies on this order.
std::vector<video::S3DVertex> quadVertices(f32 h, video::SColor colour)
{
	return {video::S3DVertex(-h, -h, 0.f, 0.f, 0.f, -1.f, colour, 0.f, 1.f),
	        video::S3DVertex(-h, h, 0.f, 0.f, 0.f, -1.f, colour, 0.f, 0.f),
	        video::S3DVertex(h, h, 0.f, 0.f, 0.f, -1.f, colour, 1.f, 0.f),
	        video::S3DVertex(h, -h, 0.f, 0.f, 0.f, -1.f, colour, 1.f, 1.f)};
}

const std::vector<u16>& quadIndices()
{
	// Two triangles share the diagonal from corner 0 to corner 2. The vector is static, so the
	// returned reference outlives the call.
	static const std::vector<u16> indices = {0, 1, 2, 0, 2, 3};
	return indices;
}

void writeQuadBufferChunk(CVindelSerializer& writer, f32 h, video::SColor colour, bool lighting)
{
	writer.beginChunk(EVCT_MESH_BUFFER);
	writer.writeBox(core::aabbox3df(-h, -h, 0.f, h, h, 0.f));
	writeMaterialChunk(writer, video::EMT_SOLID, lighting);
	writeIndexChunk(writer, quadIndices());
	writer.beginChunk(EVCT_MESH_VERTICES_STANDARD);
	for (const video::S3DVertex& vertex : quadVertices(h, colour))
		writeStandardVertex(writer, vertex);
	writer.endChunk();
	writer.endChunk();
}

// Every list is preceded by its length as a signed 32-bit number, and an empty one still writes
// its zero, because the next list follows directly.
void writeJointChunk(CVindelSerializer& writer, const SJointData& joint)
{
	writer.beginChunk(EVCT_SKINNED_JOINT);
	writer.writeString(joint.Name.c_str());
	writer.writeMatrix(joint.Local);
	writer.writeMatrix(joint.GlobalInverse);
	writer.writeS32(joint.Parent);
	writer.writeS32(s32(joint.Attached.size()));
	for (u32 index : joint.Attached)
		writer.writeU32(index);
	// Positions must precede scales: both have the same layout, so nothing in the bytes would
	// reveal a swap.
	for (const std::vector<SKey>* keys : {&joint.Positions, &joint.Scales})
	{
		writer.writeS32(s32(keys->size()));
		for (const SKey& key : *keys)
		{
			writer.writeF32(key.Frame);
			writer.writeF32(key.X);
			writer.writeF32(key.Y);
			writer.writeF32(key.Z);
		}
	}
	writer.writeS32(s32(joint.Rotations.size()));
	for (const SRotationKey& key : joint.Rotations)
	{
		writer.writeF32(key.Frame);
		writer.writeF32(key.W);
		writer.writeF32(key.X);
		writer.writeF32(key.Y);
		writer.writeF32(key.Z);
	}
	writer.writeS32(s32(joint.Weights.size()));
	for (const SWeightData& weight : joint.Weights)
	{
		writer.writeU16(weight.Buffer);
		writer.writeU32(weight.Vertex);
		writer.writeF32(weight.Strength);
	}
	writer.endChunk();
}

void writeRangeChunk(CVindelSerializer& writer, const c8* name, f32 first, f32 last, f32 fps)
{
	writer.beginChunk(EVCT_SKINNED_ANIMATION_RANGE);
	writer.writeString(name);
	writer.writeF32(first);
	writer.writeF32(last);
	writer.writeF32(fps);
	writer.endChunk();
}

void writeSkinnedHeader(CVindelSerializer& writer, f32 speed, const core::aabbox3df* box)
{
	// The first number tells whether a box follows the speed; without one, the next bytes already
	// belong to the first chunk.
	writer.writeU32(box ? 1 : 0);
	writer.writeF32(speed);
	if (box)
		writer.writeBox(*box);
}

std::vector<u8> skinnedQuadRecord(f32 h, video::SColor colour, const std::vector<SKey>& positions,
                                  const std::vector<SRangeData>& ranges, f32 speed)
{
	CVindelSerializer writer;
	writeSkinnedHeader(writer, speed, nullptr);
	writeQuadBufferChunk(writer, h, colour, false);
	// Parent stays -1 and the matrices stay identity, matrix4's default, so the position keys
	// alone move the joint. Full weight on vertices 0 to 3 of buffer 0 makes the quad follow it
	// rigidly.
	SJointData joint;
	joint.Name = "body";
	joint.Positions = positions;
	for (u32 vertex = 0; vertex < 4; ++vertex)
		joint.Weights.push_back(SWeightData{0, vertex, 1.f});
	writeJointChunk(writer, joint);
	for (const SRangeData& range : ranges)
		writeRangeChunk(writer, range.Name.c_str(), range.First, range.Last, range.Fps);
	return bytesOf(writer);
}

std::vector<u8> bytesOf(const CVindelSerializer& writer)
{
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

// The callback runs with the node tree chunk open and must close whatever chunks it opens itself;
// otherwise the four endChunk calls below close the wrong ones and the embedded files end up
// nested in the scene.
CVindelSerializer writeSceneDocument(const std::function<void(CVindelSerializer&)>& nodes,
                                     const std::vector<SEmbeddedMesh>& meshes)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::beginScene(writer, CVindelScene::KIND_3D, "scene");
	vindeltest::beginNodeTree(writer);
	nodes(writer);
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	writer.endChunk();
	if (meshes.empty())
		return writer;
	writer.beginChunk(EVCT_EMBEDDED_FILES);
	for (const SEmbeddedMesh& mesh : meshes)
		CVindelEmbeddedFiles::writeEntry(&writer, CVindelEmbeddedFiles::FLAG_MESH, mesh.Name.c_str(),
		                                 mesh.Record.data(), u32(mesh.Record.size()));
	writer.endChunk();
	return writer;
}

scene::ISceneManager* sceneManagerOf(CVindelDocument* document)
{
	CVindelScene* scene = document ? document->getScene(0) : nullptr;
	return scene ? scene->getSceneManager() : nullptr;
}

scene::ISceneNode* findNode(CVindelDocument* document, u32 type)
{
	scene::ISceneManager* manager = sceneManagerOf(document);
	return manager ? manager->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(type)) : nullptr;
}

bool hasDisplayNow()
{
	const char* name = getenv("DISPLAY");
	if (!name || !*name)
		return false;
	// Ten tries with 50 ms after each failure cost about half a second at worst. An unset or empty
	// DISPLAY has already returned without waiting.
	for (u32 attempt = 0; attempt < 10; ++attempt)
	{
		if (hasDisplay())
			return true;
		usleep(50000);
	}
	return false;
}

// The caller owns the device and must drop it; null means ten attempts failed.
IrrlichtDevice* createWindowDevice(video::E_DRIVER_TYPE type, u32 width, u32 height)
{
	for (u32 attempt = 0; attempt < 10; ++attempt)
	{
		if (IrrlichtDevice* device = createDevice(type, core::dimension2du(width, height), 32))
			return device;
		usleep(50000);
	}
	return nullptr;
}

testing::AssertionResult colourNear(video::IImage* image, s32 x, s32 y, video::SColor expected, u32 tolerance)
{
	const video::SColor actual = image->getPixel(u32(x), u32(y));
	// Signed values keep a negative difference from wrapping, and alpha is not compared. With a
	// tolerance of 24, 100 against 124 passes and 100 against 125 fails.
	const s32 channels[3][2] = {{s32(actual.getRed()), s32(expected.getRed())},
	                            {s32(actual.getGreen()), s32(expected.getGreen())},
	                            {s32(actual.getBlue()), s32(expected.getBlue())}};
	for (const auto& channel : channels)
		if (abs(channel[0] - channel[1]) > s32(tolerance))
			return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
			                                   << actual.color << ", expected " << expected.color;
	return testing::AssertionSuccess();
}

core::recti coveredArea(video::IImage* image, video::SColor background)
{
	const core::dimension2du size = image->getDimension();
	// Starts inside out so that the first differing pixel sets all four sides. A 64x48 image
	// begins with (64, 48, -1, -1); a lone pixel at (10, 5) makes it (10, 5, 11, 6), the lower
	// right being exclusive. Differences within colourNear's default tolerance count as
	// background.
	core::recti area(s32(size.Width), s32(size.Height), -1, -1);
	for (u32 y = 0; y < size.Height; ++y)
		for (u32 x = 0; x < size.Width; ++x)
			if (!colourNear(image, s32(x), s32(y), background))
			{
				area.UpperLeftCorner.X = core::min_(area.UpperLeftCorner.X, s32(x));
				area.UpperLeftCorner.Y = core::min_(area.UpperLeftCorner.Y, s32(y));
				area.LowerRightCorner.X = core::max_(area.LowerRightCorner.X, s32(x) + 1);
				area.LowerRightCorner.Y = core::max_(area.LowerRightCorner.Y, s32(y) + 1);
			}
	return area;
}

} // namespace meshtest
