/*
 * Turns a grid of height and texture cells, plus a list of grass plants, into meshes held by child
 * mesh nodes, one for each square chunk of cells. The cells arrive through setGrid or readRecord,
 * which also work out how neighbouring textures blend; neither rebuilds the meshes.
 * rebuildChunkMeshes does that: it computes the shared normals, sorts the plants by chunk and
 * refills each chunk's mesh. After a record is read the chunks are known only by id, and
 * resolveNodeReferences must find the nodes before a rebuild can reach them. The terrain holds its
 * own references to textures and chunk nodes.
 */
#include "nodes/CVindelTerrainSceneNode.h"

#include <IAttributes.h>
#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMesh.h>
#include <SMeshBuffer.h>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelMeshSceneNode.h"

using namespace irr;

namespace
{
// With this bit set in the options' flags, the texture scale is neither written nor read.
const s32 EDITOR_ATTRIBUTES = 8;
const f32 SCALE_TOLERANCE = 0.000001f;
// Applies to vertices and to indices, and keeps vertex numbers within 16 bits. With six indices
// for four vertices the indices run out first: 10922 quads make 65532 indices but only 43688
// vertices.
const u32 BUFFER_LIMIT = 65535;
// Angle in radians between the two crossed quads of a plant, about 77 degrees.
const f32 GRASS_TURN = 1.34f;
const f32 GRASS_ALPHA_REFERENCE = 0.5f;

//! Neighbour offsets (dx, dz) that share each corner, in the order the neighbours are scanned.
const s32 CORNER_NEIGHBOURS[4][3][2] = {{{-1, -1}, {0, -1}, {-1, 0}},
                                        {{0, -1}, {1, -1}, {1, 0}},
                                        {{-1, 0}, {-1, 1}, {0, 1}},
                                        {{1, 0}, {0, 1}, {1, 1}}};

// The count must be at least 1; callers make sure of a complete grid first.
s32 clampIndex(s32 value, s32 count)
{
	return core::clamp(value, 0, count - 1);
}

// Positions off the grid read the nearest edge cell, so the terrain's border never blends with
// anything outside. In a grid 4 wide, (-1, 2) reads cell (0, 2), element 8.
const SVindelTerrainCell& neighbour(const core::array<SVindelTerrainCell>& cells, s32 width, s32 height,
                                    s32 x, s32 z)
{
	return cells[u32(clampIndex(x, width) + width * clampIndex(z, height))];
}

// Decides which texture is laid over the cell's own and at which corners. Only a neighbour with a
// higher index makes an overlay, so one side of a border carries the transition: next to a cell of
// index 3, a cell of index 1 gets overlay 3, while the other cell gets no overlay from it.
void blendCell(core::array<SVindelTerrainCell>& cells, s32 width, s32 height, s32 x, s32 z)
{
	SVindelTerrainCell& cell = cells[u32(x + width * z)];
	const s32 own = cell.TextureIndex;
	// Base equal to overlay is how makeBufferMaterial recognises a cell that needs no blending.
	cell.BaseTextureIndex = cell.OverlayTextureIndex = own;
	for (u8& corner : cell.CornerBlend)
		corner = 0;
	bool found = false;
	for (s32 dx = -1; dx <= 1; ++dx)
		for (s32 dz = -1; dz <= 1; ++dz)
		{
			const s32 index = neighbour(cells, width, height, x + dx, z + dz).TextureIndex;
			if (index <= own)
				continue;
			cell.OverlayTextureIndex = index;
			found = true;
			// Leaves only the dz loop. A later dx column with a higher neighbour replaces the
			// choice, so the last such column decides.
			break;
		}
	if (!found)
		return;
	// A corner counts as blended when one of the three other cells touching it has a different
	// texture. addCellQuad stores the value as vertex alpha.
	for (u32 corner = 0; corner < 4; ++corner)
		for (const auto& offset : CORNER_NEIGHBOURS[corner])
			if (neighbour(cells, width, height, x + offset[0], z + offset[1]).TextureIndex != own)
				cell.CornerBlend[corner] = 255;
}

// Looks from the newest buffer back, as the older ones are the likeliest to be full. Null tells
// the caller to start another buffer.
scene::SMeshBuffer* findRoom(core::array<scene::SMeshBuffer*>& buffers, u32 vertices, u32 indices)
{
	for (u32 i = buffers.size(); i > 0; --i)
	{
		scene::SMeshBuffer* buffer = buffers[i - 1];
		if (buffer->Vertices.size() + vertices <= BUFFER_LIMIT &&
		    buffer->Indices.size() + indices <= BUFFER_LIMIT)
			return buffer;
	}
	return nullptr;
}

void addQuad(scene::SMeshBuffer* buffer, const video::S3DVertex* corners)
{
	// Taken before the corners are added, so that the indices point at this quad. The caller must
	// have found room, or the number would not fit 16 bits.
	const u16 first = u16(buffer->Vertices.size());
	for (u32 i = 0; i < 4; ++i)
		buffer->Vertices.push_back(corners[i]);
	// Corners in the order -x -z, +x -z, -x +z, +x +z; both triangles face up.
	static const u16 ORDER[6] = {0, 2, 1, 1, 2, 3};
	for (u16 index : ORDER)
		buffer->Indices.push_back(u16(first + index));
}
} // namespace

//! The buffers of the chunk being built, by the texture pair they draw.
struct CVindelTerrainSceneNode::SChunkBuffers
{
	struct SEntry
	{
		s32 Base;
		s32 Overlay;
		// Part of the key because grass also has base equal to overlay, and would otherwise share
		// a buffer, and so a material, with solid ground of the same texture.
		bool Grass;
		// Plain pointers: the mesh holds the references, so an entry is good only while its chunk
		// is being built.
		core::array<scene::SMeshBuffer*> Buffers;
	};
	scene::SMesh* Mesh;
	core::array<SEntry> Entries;

	// The reference points into Entries, and another call may add an entry and move them all, so
	// it must not be kept across calls.
	SEntry& entryFor(s32 base, s32 overlay, bool grass)
	{
		for (u32 i = 0; i < Entries.size(); ++i)
			if (Entries[i].Base == base && Entries[i].Overlay == overlay && Entries[i].Grass == grass)
				return Entries[i];
		Entries.push_back(SEntry{base, overlay, grass, core::array<scene::SMeshBuffer*>()});
		return Entries.getLast();
	}
};

CVindelTerrainSceneNode::CVindelTerrainSceneNode(scene::ISceneNode* parent,
                                                 scene::ISceneManager* sceneManager, s32 id,
                                                 const core::vector3df& position)
    : ISceneNode(parent, sceneManager, id, position), TextureScale(0.02f)
{
}

// Gives back the references taken by setChunkNodes and addTexture.
CVindelTerrainSceneNode::~CVindelTerrainSceneNode()
{
	releaseChunkNodes();
	for (u32 i = 0; i < Textures.size(); ++i)
		if (Textures[i])
			Textures[i]->drop();
	// Materials hold no references of their own.
}

scene::ESCENE_NODE_TYPE CVindelTerrainSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_TERRAIN);
}

// Can work in place: a cell's result depends only on texture indices, which blending does not
// change, so the order of the cells does not matter. An array that does not fill the grid is left
// untouched.
void CVindelTerrainSceneNode::computeBlendInformation(core::array<SVindelTerrainCell>& cells, s32 width,
                                                      s32 height)
{
	if (width <= 0 || height <= 0 || s64(cells.size()) != s64(width) * s64(height))
		return;
	for (s32 z = 0; z < height; ++z)
		for (s32 x = 0; x < width; ++x)
			blendCell(cells, width, height, x, z);
}

// The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and match an empty
// array.
bool CVindelTerrainSceneNode::hasCompleteGrid() const
{
	return Layout.CellsAcross > 0 && Layout.CellsDown > 0 &&
	       s64(Cells.size()) == s64(Layout.CellsAcross) * s64(Layout.CellsDown);
}

// Checks everything before it changes anything, so a refused grid leaves the old one whole. The
// chunk meshes keep their old shape until rebuildChunkMeshes runs.
bool CVindelTerrainSceneNode::setGrid(const SLayout& layout, const core::vector3df& origin,
                                      const core::array<SVindelTerrainCell>& cells)
{
	if (layout.CellsAcross <= 0 || layout.CellsDown <= 0 ||
	    s64(cells.size()) != s64(layout.CellsAcross) * s64(layout.CellsDown))
		return false;
	Layout = layout;
	Origin = origin;
	Cells = cells;
	computeBlendInformation(Cells, Layout.CellsAcross, Layout.CellsDown);
	return true;
}

void CVindelTerrainSceneNode::addTexture(video::ITexture* texture)
{
	if (texture)
		texture->grab();
	// A null texture still takes its place, because cells and grass refer to textures by position.
	Textures.push_back(texture);
}

video::ITexture* CVindelTerrainSceneNode::getTexture(s32 index) const
{
	return index >= 0 && u32(index) < Textures.size() ? Textures[u32(index)] : nullptr;
}

// Matches the materials to the textures one for one. Other settings of a material survive, but
// texture 0 is set again at each call, so one assigned through getMaterial does not last.
void CVindelTerrainSceneNode::syncMaterials()
{
	while (Materials.size() > Textures.size())
		Materials.erase(Materials.size() - 1);
	while (Materials.size() < Textures.size())
		Materials.push_back(video::SMaterial());
	// SMaterial keeps plain texture pointers; the terrain's own references keep them alive.
	for (u32 i = 0; i < Materials.size(); ++i)
		Materials[i].setTexture(0, Textures[i]);
}

// Changes made through the result reach the chunks at the next rebuild, when makeBufferMaterial
// copies the material.
video::SMaterial& CVindelTerrainSceneNode::getMaterial(u32 index)
{
	syncMaterials();
	if (index < Materials.size())
		return Materials[index];
	// Reset each time, so that what one caller wrote through an index out of range does not show
	// up for the next.
	ScratchMaterial = video::SMaterial();
	return ScratchMaterial;
}

void CVindelTerrainSceneNode::OnRegisterSceneNode()
{
	// The chunk vertices already contain Origin, so the node is held at its parent's place; a
	// transform set on it lasts only until the next registration.
	RelativeTranslation.set(0.f, 0.f, 0.f);
	RelativeRotation.set(0.f, 0.f, 0.f);
	RelativeScale.set(1.f, 1.f, 1.f);
	if (IsVisible && DebugDataVisible)
		SceneManager->registerNodeForRendering(this);
	ISceneNode::OnRegisterSceneNode();
}

void CVindelTerrainSceneNode::render()
{
	if (video::IVideoDriver* driver = SceneManager->getVideoDriver())
		driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
}

const SVindelTerrainCell& CVindelTerrainSceneNode::cellAt(s32 x, s32 z) const
{
	return neighbour(Cells, Layout.CellsAcross, Layout.CellsDown, x, z);
}

// Cell size 10, origin (100, 0, 50) and height 4 put grid point (3, 2) at (130, 4, 70). Indices
// outside the grid give the nearest border point.
core::vector3df CVindelTerrainSceneNode::getGridPoint(s32 x, s32 z) const
{
	if (!hasCompleteGrid())
		return Origin;
	x = clampIndex(x, Layout.CellsAcross);
	z = clampIndex(z, Layout.CellsDown);
	return core::vector3df(f32(x) * f32(Layout.CellSize) + Origin.X, cellAt(x, z).Height + Origin.Y,
	                       f32(z) * f32(Layout.CellSize) + Origin.Z);
}

// Averages the directions of the four faces around the point. Each is brought to length 1 first,
// so that a large steep face does not outweigh the others.
core::vector3df CVindelTerrainSceneNode::getGridNormal(s32 x, s32 z) const
{
	const core::vector3df centre = getGridPoint(x, z);
	// Right, forward, left, back: each pair that follows each other spans one face.
	const core::vector3df around[4] = {getGridPoint(x + 1, z) - centre, getGridPoint(x, z + 1) - centre,
	                                   getGridPoint(x - 1, z) - centre, getGridPoint(x, z - 1) - centre};
	core::vector3df sum(0.f, 0.f, 0.f);
	for (u32 i = 0; i < 4; ++i)
	{
		// Next times current points up: on flat ground, forward cross right gives +Y. At the
		// border a clamped neighbour equals the centre, which makes the face's length zero, and
		// the face is skipped.
		const core::vector3df face = around[(i + 1) % 4].crossProduct(around[i]);
		const f32 length = std::sqrt(face.getLengthSQ());
		if (length > 0.f)
			sum += face / length;
	}
	const f32 length = std::sqrt(sum.getLengthSQ());
	// No face had an area, as in a grid of a single cell: straight up is used.
	if (length == 0.f)
		return core::vector3df(0.f, 1.f, 0.f);
	return sum / length;
}

// Must stay in step with getGridNormal, which addGrass still uses for single points. Origin is
// left out because only differences between points count.
void CVindelTerrainSceneNode::computeGridNormals()
{
	// Every grid point's normal once, as getGridNormal gives it; four quads share each.
	const s32 w = Layout.CellsAcross, h = Layout.CellsDown;
	const f32 size = f32(Layout.CellSize);
	// Only sets the size; the loop below writes each element before it is read.
	GridNormals.set_used(Cells.size());
	for (s32 z = 0; z < h; ++z)
		for (s32 x = 0; x < w; ++x)
		{
			const f32 centre = Cells[u32(x + w * z)].Height;
			// At the border the neighbour becomes the point itself, giving a zero vector whose
			// faces are skipped below.
			const s32 left = core::max_(x - 1, 0), right = core::min_(x + 1, w - 1);
			const s32 back = core::max_(z - 1, 0), forward = core::min_(z + 1, h - 1);
			const core::vector3df around[4] = {
			    core::vector3df(f32(right - x) * size, Cells[u32(right + w * z)].Height - centre, 0.f),
			    core::vector3df(0.f, Cells[u32(x + w * forward)].Height - centre, f32(forward - z) * size),
			    core::vector3df(f32(left - x) * size, Cells[u32(left + w * z)].Height - centre, 0.f),
			    core::vector3df(0.f, Cells[u32(x + w * back)].Height - centre, f32(back - z) * size)};
			core::vector3df sum(0.f, 0.f, 0.f);
			for (u32 i = 0; i < 4; ++i)
			{
				const core::vector3df face = around[(i + 1) % 4].crossProduct(around[i]);
				const f32 length = std::sqrt(face.getLengthSQ());
				if (length > 0.f)
					sum += face / length;
			}
			const f32 length = std::sqrt(sum.getLengthSQ());
			GridNormals[u32(x + w * z)] = length > 0.f ? sum / length : core::vector3df(0.f, 1.f, 0.f);
		}
}

void CVindelTerrainSceneNode::setTextureScale(f32 scale)
{
	if (core::equals(scale, TextureScale, SCALE_TOLERANCE))
		return;
	// The scale is baked into the texture coordinates of the vertices, so a new one takes effect
	// only through a rebuild.
	TextureScale = scale;
	rebuildChunkMeshes();
}

// Starts from the base texture's material, so that settings made there carry over, then sets what
// the kind of buffer requires. An index without a texture gives a default material with no
// texture.
video::SMaterial CVindelTerrainSceneNode::makeBufferMaterial(s32 base, s32 overlay, bool grass)
{
	syncMaterials();
	video::SMaterial material;
	if (base >= 0 && u32(base) < Materials.size())
		material = Materials[u32(base)];
	material.setTexture(0, getTexture(base));
	if (grass)
	{
		// Texels are either drawn or dropped by comparing their alpha with the reference, so
		// plants need no sorting by depth.
		material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF;
		material.MaterialTypeParam = GRASS_ALPHA_REFERENCE;
		material.BackfaceCulling = false;
		// Grass faces every way; the terrain's lights would darken half of it.
		material.Lighting = false;
		return material;
	}
	// Only mode 1 turns lighting on; any other value leaves the ground unlit.
	material.Lighting = Layout.LightingMode == 1;
	if (base == overlay)
	{
		material.MaterialType = video::EMT_SOLID;
		return material;
	}
	material.MaterialType = video::E_MATERIAL_TYPE(BLEND_MATERIAL_TYPE);
	material.setTexture(1, getTexture(overlay));
	return material;
}

void CVindelTerrainSceneNode::rebuildChunkMeshes()
{
	// ChunksAcross is a divisor below and must be positive.
	if (!hasCompleteGrid() || Layout.CellsPerChunkSide <= 0 || Layout.ChunksAcross <= 0)
		return;
	// Has to come before the first buildChunk, since addCellQuad reads GridNormals.
	computeGridNormals();
	// Each plant is placed once, not looked up again for every chunk.
	core::array<core::array<u32>> grassByChunk;
	// The engine's array leaves elements set_used adds unconstructed.
	grassByChunk.reallocate(ChunkNodes.size());
	for (u32 i = 0; i < ChunkNodes.size(); ++i)
		grassByChunk.push_back(core::array<u32>());
	for (u32 i = 0; i < Grass.size(); ++i)
	{
		// A plant outside the grid gets -1 and ends up in no mesh, though it stays in Grass and is
		// still written to the record.
		const s32 chunk = findChunkIndex(Grass[i].X, Grass[i].Z);
		if (chunk >= 0 && u32(chunk) < grassByChunk.size())
			grassByChunk[u32(chunk)].push_back(i);
	}
	for (u32 i = 0; i < ChunkNodes.size(); ++i)
	{
		CVindelMeshSceneNode* chunk = ChunkNodes[i];
		if (!chunk)
			continue;
		// A chunk with no mesh, or with one of another class, gets a new empty mesh to fill.
		scene::SMesh* mesh = dynamic_cast<scene::SMesh*>(chunk->getOwnedMesh());
		if (!mesh)
			mesh = chunk->createEmptyOwnedMesh();
		// Chunks are numbered row by row: with 4 across, chunk 6 is column 2 of row 1.
		buildChunk(s32(i) % Layout.ChunksAcross, s32(i) / Layout.ChunksAcross, grassByChunk[i], mesh);
		// The node takes the new boxes.
		chunk->setOwnedMesh(mesh);
	}
	// The normals serve one rebuild only; the next computes them afresh from the cells.
	GridNormals.clear();
}

void CVindelTerrainSceneNode::buildChunk(s32 chunkX, s32 chunkY, const core::array<u32>& grass,
                                         scene::SMesh* mesh)
{
	// The mesh is refilled, not replaced. Clearing it first keeps a rebuild from adding a second
	// copy of the ground.
	mesh->clear();
	SChunkBuffers buffers;
	buffers.Mesh = mesh;
	// In 64 bits: the sizes come from the document.
	const s64 side = Layout.CellsPerChunkSide;
	// Chunks at the far edges may be smaller: of 100 cells with 32 to a side, the last chunk
	// covers cells 96 to 99.
	const s64 endX = core::min_(s64(Layout.CellsAcross), (chunkX + 1) * side);
	const s64 endZ = core::min_(s64(Layout.CellsDown), (chunkY + 1) * side);
	for (s64 z = chunkY * side; z < endZ; ++z)
		for (s64 x = chunkX * side; x < endX; ++x)
			addCellQuad(s32(x), s32(z), buffers);
	for (u32 i = 0; i < grass.size(); ++i)
		addGrass(Grass[grass[i]], buffers);
	// Vertices were added directly, which does not update the boxes. The buffers come first
	// because the mesh's box is made from theirs.
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
		mesh->getMeshBuffer(i)->recalculateBoundingBox();
	mesh->recalculateBoundingBox();
	// Tells the driver that copies it may hold in hardware buffers are out of date.
	mesh->setDirty();
}

// Adds the square between grid point (x, z) and its next neighbours to a buffer with the cell's
// texture pair. Corners are not shared between cells, because each cell has its own blend values.
void CVindelTerrainSceneNode::addCellQuad(s32 x, s32 z, SChunkBuffers& buffers)
{
	const SVindelTerrainCell& cell = cellAt(x, z);
	SChunkBuffers::SEntry& entry = buffers.entryFor(cell.BaseTextureIndex, cell.OverlayTextureIndex, false);
	scene::SMeshBuffer* buffer = findRoom(entry.Buffers, 4, 6);
	if (!buffer)
	{
		buffer = new scene::SMeshBuffer();
		buffer->Material = makeBufferMaterial(entry.Base, entry.Overlay, false);
		buffers.Mesh->addMeshBuffer(buffer);
		// The mesh took its own reference, so the one from new is given back.
		buffer->drop();
		entry.Buffers.push_back(buffer);
	}
	video::S3DVertex corners[4];
	for (s32 corner = 0; corner < 4; ++corner)
	{
		// Bit 0 of the corner steps in x and bit 1 in z, the order that addQuad and
		// CORNER_NEIGHBOURS use. In the last column or row the clamp makes both sides meet, so
		// that quad has no area.
		const s32 gx = clampIndex(x + (corner & 1), Layout.CellsAcross);
		const s32 gz = clampIndex(z + (corner >> 1), Layout.CellsDown);
		const core::vector3df position = getGridPoint(gx, gz);
		// Texture coordinates come from the position, not the cell, so a texture runs on across
		// cells and chunks. At scale 0.02 it repeats every 50 units.
		corners[corner] =
		    video::S3DVertex(position, GridNormals[u32(gx + Layout.CellsAcross * gz)],
		                     video::SColor(cell.CornerBlend[corner], 255, 255, 255),
		                     core::vector2df(position.X * TextureScale, position.Z * TextureScale));
	}
	addQuad(buffer, corners);
}

// With cell size 10, 16 cells to a chunk side, 4 chunks across and the origin at 0, the position
// (205, 170) lies in cell (20, 17), so in chunk (1, 1), index 5.
s32 CVindelTerrainSceneNode::findChunkIndex(f32 x, f32 z) const
{
	if (Layout.CellSize <= 0 || Layout.CellsPerChunkSide <= 0)
		return -1;
	const f32 cellX = std::floor((x - Origin.X) / f32(Layout.CellSize));
	const f32 cellZ = std::floor((z - Origin.Z) / f32(Layout.CellSize));
	// Written as a negation so that a position that is no number fails too. It must come before
	// the conversions to s32, which are undefined for values out of range.
	if (!(cellX >= 0.f && cellZ >= 0.f && cellX < f32(Layout.CellsAcross) && cellZ < f32(Layout.CellsDown)))
		return -1;
	const s32 chunkX = s32(cellX) / Layout.CellsPerChunkSide;
	const s32 chunkZ = s32(cellZ) / Layout.CellsPerChunkSide;
	// In 64 bits, as a large layout could overflow the product.
	const s64 index = chunkX + s64(Layout.ChunksAcross) * chunkZ;
	return index <= 0x7FFFFFFF ? s32(index) : -1;
}

// Interpolates between the four grid points around the position, first along x, then along z. Near
// heights 2 and 4 and far heights 6 and 8, at tx 0.5 and tz 0.25, give 3 and 7, then 4. Inside an
// uneven cell this can differ slightly from the two flat triangles drawn.
f32 CVindelTerrainSceneNode::getSurfaceHeight(f32 x, f32 z) const
{
	// At least 1, so that a layout without a cell size does not divide by zero.
	const f32 size = f32(core::max_(Layout.CellSize, 1));
	const f32 fx = (x - Origin.X) / size, fz = (z - Origin.Z) / size;
	const s32 ix = s32(std::floor(fx)), iz = s32(std::floor(fz));
	const f32 tx = fx - f32(ix), tz = fz - f32(iz);
	const f32 near = getGridPoint(ix, iz).Y * (1.f - tx) + getGridPoint(ix + 1, iz).Y * tx;
	const f32 far = getGridPoint(ix, iz + 1).Y * (1.f - tx) + getGridPoint(ix + 1, iz + 1).Y * tx;
	return near * (1.f - tz) + far * tz;
}

void CVindelTerrainSceneNode::addGrass(const SVindelGrassInstance& grass, SChunkBuffers& buffers)
{
	SChunkBuffers::SEntry& entry = buffers.entryFor(grass.TextureIndex, grass.TextureIndex, true);
	// Asks for both quads at once, so that a plant is never split between buffers.
	scene::SMeshBuffer* buffer = findRoom(entry.Buffers, 8, 12);
	if (!buffer)
	{
		buffer = new scene::SMeshBuffer();
		buffer->Material = makeBufferMaterial(grass.TextureIndex, grass.TextureIndex, true);
		buffers.Mesh->addMeshBuffer(buffer);
		buffer->drop();
		entry.Buffers.push_back(buffer);
	}
	const f32 ground = getSurfaceHeight(grass.X, grass.Z);
	const f32 size = f32(core::max_(Layout.CellSize, 1));
	// Adding 0.5 picks the nearest grid point: 37 units from the origin at cell size 10 gives 4.
	const core::vector3df normal =
	    -getGridNormal(s32((grass.X - Origin.X) / size + 0.5f), s32((grass.Z - Origin.Z) / size + 0.5f));
	const core::vector3df foot(grass.X, ground, grass.Z);
	// Two upright quads cross at the foot, so the plant keeps some width from whichever side it is
	// seen.
	for (f32 angle : {grass.Angle, grass.Angle + GRASS_TURN})
	{
		// Half the width along the quad's direction on the ground: width 2 at angle 0 reaches from
		// 1 unit before the foot to 1 unit after it in x.
		const core::vector3df half(std::cos(angle) * grass.Width * 0.5f, 0.f,
		                           std::sin(angle) * grass.Width * 0.5f);
		const core::vector3df up(0.f, grass.Height, 0.f);
		const video::SColor white(0xFFFFFFFF);
		// The foot has V 1 and the top V 0, since V runs down the picture.
		video::S3DVertex corners[4] = {
		    video::S3DVertex(foot - half, normal, white, core::vector2df(0.f, 1.f)),
		    video::S3DVertex(foot + half, normal, white, core::vector2df(1.f, 1.f)),
		    video::S3DVertex(foot - half + up, normal, white, core::vector2df(0.f, 0.f)),
		    video::S3DVertex(foot + half + up, normal, white, core::vector2df(1.f, 0.f))};
		addQuad(buffer, corners);
	}
}

// Gives up only the terrain's references; chunks that are its children stay in the scene.
void CVindelTerrainSceneNode::releaseChunkNodes()
{
	for (u32 i = 0; i < ChunkNodes.size(); ++i)
		if (ChunkNodes[i])
			ChunkNodes[i]->drop();
	ChunkNodes.clear();
}

void CVindelTerrainSceneNode::setChunkNodes(const core::array<CVindelMeshSceneNode*>& chunks)
{
	// The new nodes are grabbed before the old are released: a node in both lists could otherwise
	// lose its last reference in between.
	for (u32 i = 0; i < chunks.size(); ++i)
		if (chunks[i])
			chunks[i]->grab();
	releaseChunkNodes();
	// Null entries are kept, because an entry's position says which part of the grid it draws.
	ChunkNodes = chunks;
}

CVindelMeshSceneNode* CVindelTerrainSceneNode::getChunkNode(u32 index) const
{
	return index < ChunkNodes.size() ? ChunkNodes[index] : nullptr;
}

// Turns the ids from the record into nodes, in the same order. An id that finds no fitting node
// leaves a null, so the chunks after it keep their places.
void CVindelTerrainSceneNode::resolveNodeReferences()
{
	core::array<CVindelMeshSceneNode*> found;
	for (u32 i = 0; i < ChunkNodeIds.size(); ++i)
	{
		scene::ISceneNode* node =
		    ChunkNodeIds[i] == -1 ? nullptr : SceneManager->getSceneNodeFromId(ChunkNodeIds[i], this);
		// The terrain itself or a node of another kind is no chunk.
		found.push_back(node && node != this ? dynamic_cast<CVindelMeshSceneNode*>(node) : nullptr);
	}
	setChunkNodes(found);
	// An empty id list is what tells writeRecord that the chunks are resolved.
	ChunkNodeIds.clear();
}

// A new node of another class, or none, leaves the slot null and does not shift the others.
void CVindelTerrainSceneNode::replaceNodeReference(scene::ISceneNode* oldNode, scene::ISceneNode* newNode)
{
	CVindelMeshSceneNode* replacement = dynamic_cast<CVindelMeshSceneNode*>(newNode);
	for (u32 i = 0; i < ChunkNodes.size(); ++i)
	{
		if (!ChunkNodes[i] || ChunkNodes[i] != oldNode)
			continue;
		// Grabbed before the old one is dropped, which matters when both are the same node.
		if (replacement)
			replacement->grab();
		ChunkNodes[i]->drop();
		ChunkNodes[i] = replacement;
	}
}

void CVindelTerrainSceneNode::readCells(CVindelDeserializer* reader)
{
	const s32 count = reader->readS32();
	// Eight bytes a cell: a height and a texture index of four each. A count that fails the check
	// adds no cells, so readRecord finds the grid incomplete.
	if (!reader->checkCount(count, 8))
		return;
	Cells.reallocate(Cells.size() + u32(count));
	for (s32 i = 0; i < count; ++i)
	{
		SVindelTerrainCell cell;
		cell.Height = reader->readF32();
		cell.TextureIndex = reader->readS32();
		Cells.push_back(cell);
	}
}

void CVindelTerrainSceneNode::readGrass(CVindelDeserializer* reader)
{
	const s32 count = reader->readS32();
	// Five floats and one integer, 24 bytes a plant.
	if (!reader->checkCount(count, 24))
		return;
	Grass.reallocate(Grass.size() + u32(count));
	for (s32 i = 0; i < count; ++i)
	{
		SVindelGrassInstance grass;
		grass.Height = reader->readF32();
		grass.Width = reader->readF32();
		grass.X = reader->readF32();
		grass.Z = reader->readF32();
		grass.Angle = reader->readF32();
		grass.TextureIndex = reader->readS32();
		Grass.push_back(grass);
	}
}

void CVindelTerrainSceneNode::readChunkIds(CVindelDeserializer* reader)
{
	const s32 count = reader->readS32();
	// Cleared before the check, so a broken count leaves no ids rather than those of an earlier
	// record.
	ChunkNodeIds.clear();
	if (!reader->checkCount(count, 4))
		return;
	for (s32 i = 0; i < count; ++i)
		ChunkNodeIds.push_back(reader->readS32());
}

// Reads the fields in the order writeRecord writes them. Cells, grass and textures are added to
// what the node holds, so it expects a fresh node. No mesh is rebuilt: chunk nodes cannot be
// reached until their ids are resolved.
void CVindelTerrainSceneNode::readRecord(CVindelDeserializer* reader)
{
	Box = reader->readBox();
	// Read only to move past it; writeRecord puts a 0 here.
	reader->readS32();
	// The order of this list is the order in the record, and must equal the list in writeRecord.
	s32* fields[8] = {&Layout.TerrainSize,  &Layout.CellSize,         &Layout.GrassCellSize,
	                  &Layout.ChunksAcross, &Layout.ChunksDown,       &Layout.CellsAcross,
	                  &Layout.CellsDown,    &Layout.CellsPerChunkSide};
	for (s32* field : fields)
		*field = reader->readS32();
	Layout.LightingMode = reader->readS32();
	Origin = reader->readVector3();
	TextureScale = reader->readF32();
	const s32 textures = reader->readS32();
	// A texture reference is at least its four length bytes.
	if (reader->checkCount(textures, 4))
		for (s32 i = 0; i < textures; ++i)
			addTexture(reader->readTexture());
	readCells(reader);
	readGrass(reader);
	readChunkIds(reader);
	if (hasCompleteGrid())
	{
		// Blend values are not part of the record, so they are derived again from the texture
		// indices.
		computeBlendInformation(Cells, Layout.CellsAcross, Layout.CellsDown);
		return;
	}
	// A terrain with neither cells nor grid size is simply empty and deserves no warning.
	if (!Cells.size() && !Layout.CellsAcross && !Layout.CellsDown)
		return;
	IrrlichtDevice* device = reader->getDevice();
	if (!device || !device->getLogger())
		return;
	char line[192];
	snprintf(line, sizeof(line),
	         "Terrain node %d: %u cells do not fill its %d x %d grid; its chunks stay as stored", ID,
	         Cells.size(), Layout.CellsAcross, Layout.CellsDown);
	device->getLogger()->log(line, ELL_WARNING);
}

void CVindelTerrainSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeS32(0);
	const s32 fields[8] = {Layout.TerrainSize,  Layout.CellSize,         Layout.GrassCellSize,
	                       Layout.ChunksAcross, Layout.ChunksDown,       Layout.CellsAcross,
	                       Layout.CellsDown,    Layout.CellsPerChunkSide};
	for (s32 field : fields)
		writer->writeS32(field);
	writer->writeS32(Layout.LightingMode);
	writer->writeVector3(Origin);
	writer->writeF32(TextureScale);
	writer->writeS32(s32(Textures.size()));
	for (u32 i = 0; i < Textures.size(); ++i)
		writer->writeTexture(Textures[i]);
	// Only height and texture index are stored for a cell; readRecord derives the rest.
	writer->writeS32(s32(Cells.size()));
	for (u32 i = 0; i < Cells.size(); ++i)
	{
		writer->writeF32(Cells[i].Height);
		writer->writeS32(Cells[i].TextureIndex);
	}
	writer->writeS32(s32(Grass.size()));
	for (u32 i = 0; i < Grass.size(); ++i)
	{
		const SVindelGrassInstance& grass = Grass[i];
		for (f32 value : {grass.Height, grass.Width, grass.X, grass.Z, grass.Angle})
			writer->writeF32(value);
		writer->writeS32(grass.TextureIndex);
	}
	// Chunks not resolved yet keep their stored ids.
	const bool resolved = ChunkNodeIds.empty();
	const u32 count = resolved ? ChunkNodes.size() : ChunkNodeIds.size();
	writer->writeS32(s32(count));
	// A null chunk is written as -1, which resolveNodeReferences turns back into null, so the
	// positions survive saving and loading.
	for (u32 i = 0; i < count; ++i)
		writer->writeS32(resolved ? (ChunkNodes[i] ? ChunkNodes[i]->getID() : -1) : ChunkNodeIds[i]);
}

void CVindelTerrainSceneNode::serializeAttributes(io::IAttributes* out,
                                                  io::SAttributeReadWriteOptions* options) const
{
	ISceneNode::serializeAttributes(out, options);
	if (!out || (options && (options->Flags & EDITOR_ATTRIBUTES)))
		return;
	out->addFloat("TextureScale", TextureScale);
}

void CVindelTerrainSceneNode::deserializeAttributes(io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions* options)
{
	ISceneNode::deserializeAttributes(in, options);
	if (!in || (options && (options->Flags & EDITOR_ATTRIBUTES)) || !in->existsAttribute("TextureScale"))
		return;
	// Goes through the setter, so that a changed scale also rebuilds the chunk meshes.
	setTextureScale(in->getAttributeAsFloat("TextureScale"));
}

scene::ISceneNode* CVindelTerrainSceneNode::clone(scene::ISceneNode* newParent,
                                                  scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelTerrainSceneNode* copy =
	    new CVindelTerrainSceneNode(newParent, newManager, ID, RelativeTranslation);
	copy->cloneMembers(this, newManager);
	copy->Layout = Layout;
	copy->Box = Box;
	copy->Origin = Origin;
	copy->TextureScale = TextureScale;
	// Added one by one, so that the copy takes its own references and can outlive this node.
	for (u32 i = 0; i < Textures.size(); ++i)
		copy->addTexture(Textures[i]);
	copy->Cells = Cells;
	copy->Grass = Grass;
	copy->Materials = Materials;
	// Ids still unresolved go along, so that a copy made before resolving can find its chunks
	// later.
	copy->ChunkNodeIds = ChunkNodeIds;
	// cloneMembers copied the children in order: a chunk's copy sits where the chunk sits.
	core::array<CVindelMeshSceneNode*> chunks;
	// Walks both child lists in step: the copy of the third child is the third child of the copy.
	// A chunk that is no child of this terrain, or a null one, gives a null entry.
	const core::list<scene::ISceneNode*>& copied = copy->getChildren();
	for (u32 i = 0; i < ChunkNodes.size(); ++i)
	{
		CVindelMeshSceneNode* match = nullptr;
		auto source = Children.begin();
		auto target = copied.begin();
		for (; ChunkNodes[i] && source != Children.end() && target != copied.end(); ++source, ++target)
			if (*source == ChunkNodes[i])
			{
				match = dynamic_cast<CVindelMeshSceneNode*>(*target);
				break;
			}
		chunks.push_back(match);
	}
	// Grabs the copied chunks for the new terrain, as its destructor will drop them.
	copy->setChunkNodes(chunks);
	if (newParent)
		copy->drop();
	return copy;
}

CVindelTerrainSceneNode::SLayout CVindelTerrainSceneNode::makeLayout(s32 cellsAcross, s32 cellsDown,
                                                                     s32 cellSize, s32 cellsPerChunkSide)
{
	SLayout layout;
	layout.CellsAcross = cellsAcross;
	layout.CellsDown = cellsDown;
	layout.CellSize = cellSize;
	layout.GrassCellSize = cellSize;
	// At least 1, because the chunk counts below divide by it.
	layout.CellsPerChunkSide = core::max_(cellsPerChunkSide, 1);
	// Rounds up, so that a partly filled chunk still counts: 100 cells with 32 to a side make 131
	// / 32, which is 4 chunks.
	layout.ChunksAcross = (cellsAcross + layout.CellsPerChunkSide - 1) / layout.CellsPerChunkSide;
	layout.ChunksDown = (cellsDown + layout.CellsPerChunkSide - 1) / layout.CellsPerChunkSide;
	// The longer side in units: 100 by 60 cells of size 10 give 1000.
	layout.TerrainSize = core::max_(cellsAcross, cellsDown) * cellSize;
	return layout;
}

// Makes an empty chunk node for each place in the layout, then lets rebuildChunkMeshes fill them.
// The ids run on from firstId, so the caller must keep as many free as there are chunks.
void CVindelTerrainSceneNode::createChunkNodes(s32 firstId)
{
	if (!hasCompleteGrid() || Layout.ChunksAcross <= 0 || Layout.ChunksDown <= 0)
		return;
	core::array<CVindelMeshSceneNode*> chunks;
	const s32 count = Layout.ChunksAcross * Layout.ChunksDown;
	for (s32 i = 0; i < count; ++i)
	{
		CVindelMeshSceneNode* chunk = new CVindelMeshSceneNode(this, SceneManager, firstId + i);
		// Generated geometry: it collides, and it casts no light shadows.
		chunk->setOccludesLight(false);
		chunk->setFourthFlag(false);
		chunk->createEmptyOwnedMesh();
		chunks.push_back(chunk);
		// The terrain, as parent, holds the chunk, so the pointer in the list stays valid.
		chunk->drop();
	}
	// Must come before the rebuild, which fills the nodes listed in ChunkNodes.
	setChunkNodes(chunks);
	rebuildChunkMeshes();
	// Starts from a point of the terrain so that the box does not take in the world's origin. The
	// chunks' boxes are right only after the rebuild.
	Box.reset(getGridPoint(0, 0));
	for (s32 i = 0; i < count; ++i)
		Box.addInternalBox(chunks[u32(i)]->getBoundingBox());
}
