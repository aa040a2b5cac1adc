// A published terrain's TextureScale changed by the project script at run time: the chunk meshes
// are rebuilt with the new repeat, and setting the scale it has rebuilds nothing.
#include "tests/TestScriptSceneNodesSupport.h"

#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelTerrainSceneNode.h"

using namespace irr;
using namespace scriptscenetest;

namespace
{
void buildTerrain(scene::ISceneManager* smgr)
{
	CVindelTerrainSceneNode* terrain = new CVindelTerrainSceneNode(smgr->getRootSceneNode(), smgr, 30);
	terrain->setName("ground");
	terrain->addTexture(nullptr);
	core::array<SVindelTerrainCell> cells;
	for (u32 i = 0; i < 9; ++i)
		cells.push_back(SVindelTerrainCell());
	terrain->setGrid(CVindelTerrainSceneNode::makeLayout(3, 3, 10, 3), core::vector3df(), cells);
	terrain->createChunkNodes(40);
	terrain->drop();
}

class TerrainScript : public ScriptSceneTest
{
protected:
	//! The texture coordinate along X of the far corner of the chunk's first quad.
	f32 farCornerU()
	{
		CVindelTerrainSceneNode* terrain = dynamic_cast<CVindelTerrainSceneNode*>(node("ground"));
		EXPECT_NE(terrain, nullptr);
		scene::IMesh* mesh =
		    terrain && terrain->getChunkNode(0) ? terrain->getChunkNode(0)->getMesh() : nullptr;
		if (!mesh || !mesh->getMeshBufferCount())
			return -1.f;
		return static_cast<const video::S3DVertex*>(mesh->getMeshBuffer(0)->getVertices())[3].TCoords.X;
	}
};
} // namespace

TEST_F(TerrainScript, ASetTextureScaleRebuildsTheChunks)
{
	start(writeSceneDocument(&buildTerrain));
	frameAt(1000);
	EXPECT_FLOAT_EQ(farCornerU(), 10.f * 0.02f);
	ASSERT_TRUE(run("orvSetSceneNodeProperty(orvGetSceneNodeFromName('ground'), 'TextureScale', 0.25);"));
	EXPECT_FLOAT_EQ(farCornerU(), 10.f * 0.25f);
	EXPECT_EQ(evaluate("orvGetSceneNodeProperty(orvGetSceneNodeFromName('ground'), 'TextureScale')"), "0.25");
	// The terrain stays shown: the other attributes went in with their values.
	EXPECT_TRUE(node("ground")->isVisible());
	frameAt(1016);
	EXPECT_TRUE(takeLog().empty());
}
