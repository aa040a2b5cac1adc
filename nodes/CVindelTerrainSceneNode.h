#ifndef C_VINDEL_TERRAIN_SCENE_NODE_H_INCLUDED
#define C_VINDEL_TERRAIN_SCENE_NODE_H_INCLUDED

#include <ISceneNode.h>
#include <irrArray.h>
#include <SMaterial.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

class CVindelMeshSceneNode;
namespace irr
{
namespace scene
{
struct SMesh;
}
} // namespace irr

//! One cell of the terrain grid, with the texture blending worked out from its neighbours.
struct SVindelTerrainCell
{
	irr::f32 Height = 0.f;
	irr::s32 TextureIndex = 0;
	irr::s32 BaseTextureIndex = 0;
	irr::s32 OverlayTextureIndex = 0;
	//! Per corner (0: -x -z, 1: +x -z, 2: -x +z, 3: +x +z) 255 where the overlay shows, else 0.
	irr::u8 CornerBlend[4] = {0, 0, 0, 0};
};

//! A plant of the terrain: two crossing upright quads.
struct SVindelGrassInstance
{
	irr::f32 Height = 0.f;
	irr::f32 Width = 0.f;
	irr::f32 X = 0.f;
	irr::f32 Z = 0.f;
	//! Radians about Y.
	irr::f32 Angle = 0.f;
	irr::s32 TextureIndex = 0;
};

//! The document's terrain ("vtrr"): a height field of cells with a texture index each, the terrain
//! textures with one material each and the grass. Its geometry lives in child mesh nodes, one per
//! chunk of cells, which the terrain finds by id and rebuilds when the texture scale changes.
class CVindelTerrainSceneNode : public irr::scene::ISceneNode,
                                public IVindelSerializationSupport,
                                public IVindelNodeReferenceSupport
{
public:
	//! The first material type value the rebuilt meshes use for two textures.
	static constexpr irr::s32 BLEND_MATERIAL_TYPE = 25;

	CVindelTerrainSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                        irr::s32 id,
	                        const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f));
	~CVindelTerrainSceneNode() override;

	//! Works out base, overlay and corner bytes of every cell of a width x height grid from the
	//! texture indices; neighbours outside the grid are the nearest edge cells. Cells must hold
	//! width x height entries.
	static void computeBlendInformation(irr::core::array<SVindelTerrainCell>& cells, irr::s32 width,
	                                    irr::s32 height);

	// ISceneNode
	//! Keeps itself untransformed; draws only its debug data, the chunks draw themselves.
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	//! Material i carries texture i in layer 0; the list follows the textures.
	irr::video::SMaterial& getMaterial(irr::u32 index) override;
	irr::u32 getMaterialCount() const override { return Textures.size(); }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	//! The copy's chunk references are the copied chunk children.
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! A "TextureScale" that differs by more than 0.000001 rebuilds every chunk mesh.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	// IVindelNodeReferenceSupport
	void resolveNodeReferences() override;
	void replaceNodeReference(irr::scene::ISceneNode* oldNode, irr::scene::ISceneNode* newNode) override;

	const irr::core::vector3df& getOrigin() const { return Origin; }
	irr::f32 getTextureScale() const { return TextureScale; }
	//! Sets the scale; a change beyond 0.000001 rebuilds the chunk meshes.
	void setTextureScale(irr::f32 scale);
	//! Rebuilds every chunk mesh from the cells, the textures and the grass.
	void rebuildChunkMeshes();

	//! The grid, for the tools that build terrains and the tests.
	struct SLayout
	{
		irr::s32 TerrainSize = 0;
		irr::s32 CellSize = 0;
		irr::s32 GrassCellSize = 0;
		irr::s32 ChunksAcross = 0;
		irr::s32 ChunksDown = 0;
		irr::s32 CellsAcross = 0;
		irr::s32 CellsDown = 0;
		irr::s32 CellsPerChunkSide = 0;
		irr::s32 LightingMode = 1;
	};
	const SLayout& getLayout() const { return Layout; }
	//! Replaces grid and cells; the blend information is worked out again. False, changing
	//! nothing, when the cells do not fill the grid.
	bool setGrid(const SLayout& layout, const irr::core::vector3df& origin,
	             const irr::core::array<SVindelTerrainCell>& cells);
	const irr::core::array<SVindelTerrainCell>& getCells() const { return Cells; }
	//! Appends a texture (grabbed).
	void addTexture(irr::video::ITexture* texture);
	irr::u32 getTextureCount() const { return Textures.size(); }
	irr::core::array<SVindelGrassInstance>& getGrass() { return Grass; }
	//! Replaces the chunk list (each entry grabbed; none for an empty entry).
	void setChunkNodes(const irr::core::array<CVindelMeshSceneNode*>& chunks);
	//! Borrowed; chunk chunkX + chunksAcross x chunkY, or none.
	CVindelMeshSceneNode* getChunkNode(irr::u32 index) const;
	irr::u32 getChunkNodeCount() const { return ChunkNodes.size(); }
	//! Chunk ids read from the record and not resolved yet.
	irr::u32 getChunkIdCount() const { return ChunkNodeIds.size(); }
	//! The world position of grid point (x, z), clamped to the grid.
	irr::core::vector3df getGridPoint(irr::s32 x, irr::s32 z) const;
	//! A layout for a grid of cellsAcross x cellsDown cells in chunks of cellsPerChunkSide cells a side.
	static SLayout makeLayout(irr::s32 cellsAcross, irr::s32 cellsDown, irr::s32 cellSize,
	                          irr::s32 cellsPerChunkSide);
	//! For the tools that build terrains: one new mesh child per chunk, with ids from firstId on,
	//! as the chunk list, and their meshes built. Children there already stay.
	void createChunkNodes(irr::s32 firstId);
	//! True when the cells fill the grid, so that the grid can be built from them.
	bool hasCompleteGrid() const;

private:
	void syncMaterials();
	void releaseChunkNodes();
	void readCells(CVindelDeserializer* reader);
	void readGrass(CVindelDeserializer* reader);
	void readChunkIds(CVindelDeserializer* reader);
	const SVindelTerrainCell& cellAt(irr::s32 x, irr::s32 z) const;
	irr::core::vector3df getGridNormal(irr::s32 x, irr::s32 z) const;
	void computeGridNormals();
	struct SChunkBuffers;
	//! grass: the indices of the plants that stand in the chunk.
	void buildChunk(irr::s32 chunkX, irr::s32 chunkY, const irr::core::array<irr::u32>& grass,
	                irr::scene::SMesh* mesh);
	void addCellQuad(irr::s32 x, irr::s32 z, SChunkBuffers& buffers);
	void addGrass(const SVindelGrassInstance& grass, SChunkBuffers& buffers);
	irr::video::SMaterial makeBufferMaterial(irr::s32 base, irr::s32 overlay, bool grass);
	irr::video::ITexture* getTexture(irr::s32 index) const;
	irr::f32 getSurfaceHeight(irr::f32 x, irr::f32 z) const;
	irr::s32 findChunkIndex(irr::f32 x, irr::f32 z) const;

	SLayout Layout;
	irr::core::aabbox3df Box;
	irr::core::vector3df Origin;
	irr::f32 TextureScale;
	irr::core::array<irr::video::ITexture*> Textures;
	irr::core::array<SVindelTerrainCell> Cells;
	irr::core::array<SVindelGrassInstance> Grass;
	irr::core::array<CVindelMeshSceneNode*> ChunkNodes;
	irr::core::array<irr::s32> ChunkNodeIds;
	irr::core::array<irr::video::SMaterial> Materials;
	irr::video::SMaterial ScratchMaterial;
	//! Normals of the grid points while the chunk meshes are rebuilt.
	irr::core::array<irr::core::vector3df> GridNormals;
};

#endif
