// The document's sky box node over the null driver: the mesh node's record under its own type,
// clamped textures, the face an orthographic camera sees, and cloning.
#include "DocumentTestSupport.h"

#include "document/CVindelNodeRecordReader.h"
#include "engine/CVindelVideoDriverExtras.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelSkyBoxSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// Fixture for the sky box tests. createRepeatingMesh supplies the mesh, readSkyBox sends it
// through a serialized record into the scene, and expectClamped checks the textures of the node
// that comes out, or of its clone.
class SkyBox : public DocumentTest
{
protected:
	void SetUp() override
	{
		// This override replaces the base set-up, so the base has to be called by hand. The types
		// are registered before a test reads its record.
		DocumentTest::SetUp();
		registerVindelSystemTypes();
	}

	//! A mesh of two buffers whose textures repeat.
	scene::SMesh* createRepeatingMesh()
	{
		// The caller receives the only reference to the new mesh and has to drop it.
		scene::SMesh* mesh = new scene::SMesh();
		for (u32 i = 0; i < 2; ++i)
		{
			scene::IMesh* cube = Smgr->getGeometryCreator()->createCubeMesh();
			scene::IMeshBuffer* buffer = cube->getMeshBuffer(0);
			// Neither direction of layer 0 starts out clamped, and the two differ, so clamping
			// just one of them would show. Layer 1 repeats so that expectClamped can tell it was
			// left alone.
			buffer->getMaterial().TextureLayer[0].TextureWrapU = video::ETC_REPEAT;
			buffer->getMaterial().TextureLayer[0].TextureWrapV = video::ETC_MIRROR;
			buffer->getMaterial().TextureLayer[1].TextureWrapU = video::ETC_REPEAT;
			// The mesh grabs the buffer, which is why the cube around it can be dropped at once.
			mesh->addMeshBuffer(buffer);
			cube->drop();
		}
		// Irrlicht's SMesh does not update its box when a buffer is added.
		mesh->recalculateBoundingBox();
		return mesh;
	}

	//! A "vsky" record whose data chunk is a mesh node's, written by a plain mesh node.
	CVindelSkyBoxSceneNode* readSkyBox()
	{
		// Without a parent the source stays outside the scene graph, so the lookup at the end
		// cannot find it, and the drop below releases it.
		CVindelMeshSceneNode* source = new CVindelMeshSceneNode(nullptr, Smgr, -1);
		scene::SMesh* mesh = createRepeatingMesh();
		source->setOwnedMesh(mesh);
		mesh->drop();
		source->setCollisionEnabled(false);
		source->setMeshName("sky.obj");

		CVindelSerializer writer;
		beginNodeTree(writer);
		SNodeRecord record;
		record.Type = EVNT_SKY_BOX;
		record.Id = 3;
		// A position other than the origin, so that the first test can see whether the header's
		// value reached the node.
		record.Position = core::vector3df(7.f, 8.f, 9.f);
		beginNodeRecord(writer, record);
		writer.beginChunk(EVCT_NODE_DATA);
		source->writeRecord(&writer);
		// One of these four ends closes the data chunk. The other three close what beginNodeTree
		// and beginNodeRecord opened between them.
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		writer.endChunk();
		source->drop();

		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		// The header has to be consumed first, because readNodeTree continues from inside the
		// tree's chunk.
		EXPECT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
		CVindelNodeRecordReader(reader, Smgr).readNodeTree();
		reader->drop();
		// Null when the scene has no such node or it is of another class, so callers assert on it.
		// The scene keeps ownership, so the result is not dropped.
		return dynamic_cast<CVindelSkyBoxSceneNode*>(
		    Smgr->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(EVNT_SKY_BOX)));
	}

	static void expectClamped(scene::ISceneNode* node)
	{
		// A failed ASSERT leaves just this helper; the calling test goes on.
		ASSERT_EQ(node->getMaterialCount(), 2u);
		for (u32 i = 0; i < node->getMaterialCount(); ++i)
		{
			const video::SMaterial& material = node->getMaterial(i);
			EXPECT_EQ(material.TextureLayer[0].TextureWrapU, video::ETC_CLAMP_TO_EDGE);
			EXPECT_EQ(material.TextureLayer[0].TextureWrapV, video::ETC_CLAMP_TO_EDGE);
			EXPECT_EQ(material.TextureLayer[1].TextureWrapU, video::ETC_REPEAT) << "other layers stay";
		}
	}
};
} // namespace

TEST_F(SkyBox, AMeshNodeRecordUnderTheSkyBoxTypeOwnsItsMeshWithClampedTextures)
{
	CVindelSkyBoxSceneNode* sky = readSkyBox();
	ASSERT_NE(sky, nullptr);
	EXPECT_EQ(sky->getID(), 3);
	EXPECT_EQ(u32(sky->getType()), u32(EVNT_SKY_BOX));
	// No position is given at construction; the header's is not applied to a sky box.
	EXPECT_EQ(sky->getPosition(), core::vector3df(0.f, 0.f, 0.f));
	ASSERT_NE(sky->getOwnedMesh(), nullptr);
	EXPECT_EQ(sky->getOwnedMesh()->getMeshBufferCount(), 2u);
	EXPECT_FALSE(sky->isCollisionEnabled());
	EXPECT_STREQ(sky->getMeshName().c_str(), "sky.obj");
	expectClamped(sky);
}

TEST_F(SkyBox, DrawingCountsUnlessTheDriversSwitchIsSetOrNoCameraIsThere)
{
	CVindelSkyBoxSceneNode* sky = readSkyBox();
	ASSERT_NE(sky, nullptr);
	Smgr->drawAll();
	EXPECT_EQ(sky->getRenderCount(), 0u) << "no camera to centre on";
	// The new camera also becomes the active one, which gives the box a point to centre on.
	Smgr->addCameraSceneNode();
	Smgr->drawAll();
	EXPECT_EQ(sky->getRenderCount(), 1u);
	CVindelVideoDriverExtras::get(Device->getVideoDriver())->setSkyBoxDisabled(true);
	Smgr->drawAll();
	// The count falls from 1 back to 0, so it tells about the last drawAll and is no running
	// total.
	EXPECT_EQ(sky->getRenderCount(), 0u);
	// The node is hidden before the switch is cleared, so the last zero can only come from its
	// visibility.
	sky->setVisible(false);
	CVindelVideoDriverExtras::get(Device->getVideoDriver())->setSkyBoxDisabled(false);
	Smgr->drawAll();
	EXPECT_EQ(sky->getRenderCount(), 0u);
}

TEST_F(SkyBox, AnOrthographicViewShowsTheBufferOfItsMainDirection)
{
	struct SCase
	{
		core::vector3df Direction;
		u32 Buffer;
	};
	// The component with the largest magnitude picks the axis and its sign the side: (2, 1, -1) is
	// mainly +x and gives 2. The last two cases are ties: (1, 1, 1) goes to x before y and z, and
	// (0, -1, -1) to y before z.
	const SCase cases[] = {{core::vector3df(-1.f, 0.f, 0.f), 0}, {core::vector3df(2.f, 1.f, -1.f), 2},
	                       {core::vector3df(0.f, 3.f, 1.f), 4},  {core::vector3df(0.5f, -3.f, 1.f), 5},
	                       {core::vector3df(0.f, 0.f, 1.f), 1},  {core::vector3df(0.2f, 0.3f, -1.f), 3},
	                       {core::vector3df(1.f, 1.f, 1.f), 2},  {core::vector3df(0.f, -1.f, -1.f), 5}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Direction.X << ", " << c.Direction.Y << ", " << c.Direction.Z);
		EXPECT_EQ(CVindelSkyBoxSceneNode::getBufferFacing(c.Direction), c.Buffer);
	}
}

TEST_F(SkyBox, ACloneIsASkyBoxWithAMeshOfItsOwn)
{
	CVindelSkyBoxSceneNode* sky = readSkyBox();
	ASSERT_NE(sky, nullptr);
	CVindelSkyBoxSceneNode* copy = dynamic_cast<CVindelSkyBoxSceneNode*>(sky->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getParent(), sky->getParent());
	ASSERT_NE(copy->getOwnedMesh(), nullptr);
	// Two separate meshes, so that neither node depends on the other's.
	EXPECT_NE(copy->getOwnedMesh(), sky->getOwnedMesh());
	EXPECT_FALSE(copy->isCollisionEnabled());
	expectClamped(copy);
}
