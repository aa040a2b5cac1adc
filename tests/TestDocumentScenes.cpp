/*
 * Checks the 3D and panorama scenes on their own, outside a document except for the last test:
 * defaults, writing and reading back, resetting, the world collision selector and the search for
 * the active camera. The fixture gives each test a separate scene manager with a 3D scene on it,
 * and the tests hang their nodes below its root. Test nodes are reference counted, so a test that
 * creates one with new drops its own reference, while the tree keeps another for as long as the
 * node is attached.
 */
#include "DocumentTestSupport.h"

#include <typeinfo>

#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "document/CVindelPanoramaScene.h"
#include "engine/CVindelSceneContext.h"
#include "engine/CVindelTriangleSelector.h"
#include "engine/IVindelMetaTriangleSelector.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// Root is borrowed from Manager. Manager and Scene each hold a reference that TearDown gives back.
class DocumentScenes : public DocumentTest
{
protected:
	void SetUp() override
	{
		// The base fixture goes first because it provides the Smgr and Device used below.
		DocumentTest::SetUp();
		Manager = Smgr->createNewSceneManager(false);
		Scene = new CVindel3DScene(Manager, Device->getTimer());
		Root = Manager->getRootSceneNode();
	}
	void TearDown() override
	{
		// The reverse of SetUp: the scene goes before the manager it works on, and the base
		// fixture with its device goes last.
		Scene->drop();
		Manager->drop();
		DocumentTest::TearDown();
	}

	//! Writes the scene's record and reads it into a fresh scene of the same kind.
	template <class TScene> TScene* roundTrip(TScene* scene)
	{
		// The record is wrapped in a scene chunk, whose header is read back before readRecord
		// runs, since readRecord expects to start at the payload. The caller must drop the
		// returned scene.
		CVindelSerializer writer;
		writer.beginChunk(EVCT_SCENE);
		scene->writeRecord(&writer);
		writer.endChunk();
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		EXPECT_EQ(reader->readChunkHeader(), EVCT_SCENE);
		scene::ISceneManager* manager = Smgr->createNewSceneManager(false);
		TScene* read = new TScene(manager, Device->getTimer());
		// The new scene holds the manager from here on, so dropping the scene later also releases
		// the manager.
		manager->drop();
		read->readRecord(reader, false);
		// Being at the end without broken chunks shows that the reader consumed exactly what the
		// writer produced. A field missing on one side would show up here.
		EXPECT_TRUE(reader->isAtEnd());
		EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
		reader->drop();
		return read;
	}

	// Makes a skinned mesh without geometry. One position key on one joint is enough for it to
	// count as animated, and without any key it is static. The caller owns the returned reference.
	scene::IMesh* createSkinnedMesh(bool animated, const core::aabbox3df& box)
	{
		scene::ISkinnedMesh* mesh = Manager->createSkinnedMesh();
		if (animated)
		{
			scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(nullptr);
			scene::ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
			key->frame = 5.f;
			key->position = core::vector3df(1.f, 0.f, 0.f);
		}
		mesh->finalize();
		// Set after finalize, so the given box is the one that stays on a mesh that has no
		// vertices to derive one from.
		mesh->setBoundingBox(box);
		return mesh;
	}

	// Looks through the engine's own wrapper at the selector inside and searches its type name for
	// "Octree". A null selector, or one that is not wrapped, gives false, so a false result alone
	// does not prove that a selector exists.
	static bool isOctree(scene::ITriangleSelector* selector)
	{
		const CVindelTriangleSelector* own = dynamic_cast<const CVindelTriangleSelector*>(selector);
		const scene::ITriangleSelector* inner = own ? own->getInner() : nullptr;
		return inner && std::string(typeid(*inner).name()).find("Octree") != std::string::npos;
	}

	scene::ISceneManager* Manager = nullptr;
	CVindel3DScene* Scene = nullptr;
	scene::ISceneNode* Root = nullptr;
};
} // namespace

TEST_F(DocumentScenes, DefaultsOfNewScenes)
{
	const SVindel3DSceneOptions& options = Scene->getOptions();
	EXPECT_EQ(options.Values[0], 4);
	EXPECT_EQ(options.Values[1], 256);
	EXPECT_EQ(options.Values[2], 1000);
	// Exact comparison of floats is fine here, because no arithmetic happens between setting the
	// default and reading it.
	EXPECT_EQ(options.Factor, 0.8f);
	EXPECT_EQ(options.Mode, 1);
	EXPECT_FALSE(options.Switches[0]);
	EXPECT_TRUE(options.Switches[1]);
	EXPECT_EQ(Scene->getDefaultCameraPosition(), core::vector3df(0.f, 0.f, 0.f));
	EXPECT_EQ(Scene->getKind(), CVindelScene::KIND_3D);
	CVindelSceneContext* context = Scene->getSceneContext();
	EXPECT_EQ(context->getBackgroundColor().color, 0x80414141u);
	EXPECT_EQ(context->getGravity(), 10.f);
	EXPECT_FALSE(context->getFogEnabled());
	EXPECT_EQ(context->getFogDensity(), 0.007f);
	EXPECT_EQ(context->getFogColor().color, 0xFFC8C8C8u);

	// Shares the manager with the fixture's 3D scene, which is harmless here because only settings
	// are read and no nodes are added.
	CVindelPanoramaScene* panorama = new CVindelPanoramaScene(Manager, Device->getTimer());
	const SVindelPanoramaSettings& settings = panorama->getSettings();
	EXPECT_EQ(settings.Values[0], 32u);
	EXPECT_EQ(settings.Values[1], 32u);
	EXPECT_EQ(settings.Values[2], 1u);
	EXPECT_EQ(settings.Values[3], 100u);
	EXPECT_TRUE(settings.Switch);
	EXPECT_EQ(panorama->getKind(), CVindelScene::KIND_PANORAMA);
	EXPECT_EQ(panorama->getPanoramaTexture(), nullptr);
	panorama->drop();
}

TEST_F(DocumentScenes, A3DSceneRecordReadsBackWhatWasWritten)
{
	Scene->setName("Level 1");
	SVindel3DSceneOptions options;
	// The values differ from the defaults, for example 512 against 256, so a field that was lost
	// on the way cannot pass by falling back to its default.
	options.Values[1] = 512;
	options.Factor = 0.25f;
	options.Mode = 3;
	options.Switches[0] = true;
	Scene->setOptions(options);
	Scene->setDefaultCamera(core::vector3df(1.f, 2.f, 3.f), core::vector3df(4.f, 5.f, 6.f));
	CVindelSceneContext* context = Scene->getSceneContext();
	context->setBackgroundColor(video::SColor(0xFF010203));
	context->setGravity(-9.81f);
	context->setFog(true, 0.02f, video::SColor(0xFF808080));

	CVindel3DScene* read = roundTrip(Scene);
	EXPECT_STREQ(read->getName().c_str(), "Level 1");
	EXPECT_EQ(read->getOptions().Values[1], 512);
	EXPECT_EQ(read->getOptions().Factor, 0.25f);
	EXPECT_EQ(read->getOptions().Mode, 3);
	EXPECT_TRUE(read->getOptions().Switches[0]);
	EXPECT_EQ(read->getDefaultCameraTarget(), core::vector3df(4.f, 5.f, 6.f));
	EXPECT_EQ(read->getSceneContext()->getBackgroundColor().color, 0xFF010203u);
	EXPECT_EQ(read->getSceneContext()->getGravity(), -9.81f);
	EXPECT_TRUE(read->getSceneContext()->getFogEnabled());
	EXPECT_EQ(read->getSceneContext()->getFogDensity(), 0.02f);
	EXPECT_EQ(read->getSceneContext()->getFogColor().color, 0xFF808080u);

	CTestCamera* camera =
	    new CTestCamera(read->getSceneManager()->getRootSceneNode(), read->getSceneManager(), -1, false);
	// The stored default view is copied to a camera handed in from outside. The position is
	// checked only through this call, the target also through its getter.
	read->prepareDefaultCamera(camera);
	EXPECT_EQ(camera->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_EQ(camera->getTarget(), core::vector3df(4.f, 5.f, 6.f));
	camera->drop();
	read->drop();
}

TEST_F(DocumentScenes, APanoramaSceneCollectsItsMeshNodeAndHotspots)
{
	CScopedNodeType meshes{EVNT_MESH, createTestNode<EVNT_MESH, 1>};
	CScopedNodeType hotspots{EVNT_HOTSPOT, createTestNode<EVNT_HOTSPOT, 0>};
	CVindelPanoramaScene* panorama = new CVindelPanoramaScene(Manager, Device->getTimer());
	panorama->setName("Pano");
	SVindelPanoramaSettings settings;
	settings.Values[0] = 64;
	settings.Values[3] = 7;
	settings.Switch = false;
	panorama->setSettings(settings);
	// A single pixel is enough, since only the texture's identity matters. The driver knows it by
	// name, and the scene read back must end up with this same object.
	video::IImage* image =
	    Device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
	video::ITexture* texture = Device->getVideoDriver()->addTexture("#panorama", image);
	image->drop();
	panorama->setPanoramaTexture(texture);
	// The tree is group 1 with hotspot 2 and mesh 3 below it, then hotspot 4 and mesh 5 at the
	// root. Walking it depth first meets mesh 3 before mesh 5, and hotspot 2 before hotspot 4.
	CTestNode* group = new CTestNode(Root, Manager, 1, EVNT_BILLBOARD, 0, core::vector3df());
	CTestNode* spotA = new CTestNode(group, Manager, 2, EVNT_HOTSPOT, 0, core::vector3df());
	CTestNode* mesh = new CTestNode(group, Manager, 3, EVNT_MESH, 1, core::vector3df());
	CTestNode* spotB = new CTestNode(Root, Manager, 4, EVNT_HOTSPOT, 0, core::vector3df());
	CTestNode* otherMesh = new CTestNode(Root, Manager, 5, EVNT_MESH, 1, core::vector3df());
	for (CTestNode* node : {group, spotA, mesh, spotB, otherMesh})
		node->drop();
	{
		// The group is a billboard, so reading it back needs a factory for that type. The block
		// keeps the factory registered until the scene that was read is dropped.
		CScopedNodeType billboards{EVNT_BILLBOARD, createTestNode<EVNT_BILLBOARD, 0>};
		CVindelPanoramaScene* read = roundTrip(panorama);
		EXPECT_STREQ(read->getName().c_str(), "Pano");
		EXPECT_EQ(read->getSettings().Values[0], 64u);
		// This one was left alone above and still has its default, so the settings come back as a
		// whole and not only where they were changed.
		EXPECT_EQ(read->getSettings().Values[1], 32u);
		EXPECT_EQ(read->getSettings().Values[3], 7u);
		EXPECT_FALSE(read->getSettings().Switch);
		EXPECT_EQ(read->getPanoramaTexture(), texture);
		ASSERT_NE(read->getPanoramaMeshNode(), nullptr);
		EXPECT_EQ(read->getPanoramaMeshNode()->getID(), 3);
		ASSERT_EQ(read->getHotspotCount(), 2u);
		EXPECT_EQ(read->getHotspot(0)->getID(), 2);
		EXPECT_EQ(read->getHotspot(1)->getID(), 4);
		// An index past the last hotspot gives null.
		EXPECT_EQ(read->getHotspot(2), nullptr);
		read->drop();
	}
	panorama->drop();
}

TEST_F(DocumentScenes, ResettingA3DSceneRemovesEveryNode)
{
	CTestNode* node = new CTestNode(Root, Manager, 1, EVNT_BILLBOARD, 0, core::vector3df());
	CTestNode* queued = new CTestNode(Root, Manager, 2, EVNT_BILLBOARD, 0, core::vector3df());
	// The queued node is known to both the tree and the deletion queue, and a reset has to release
	// it from both.
	Scene->getSceneContext()->addToDeletionQueue(queued, 100000);
	Scene->resetContent();
	EXPECT_TRUE(Root->getChildren().empty());
	EXPECT_EQ(Scene->getSceneContext()->getDeletionQueueSize(), 0u);
	// The test kept its own references, so a count of 1 means that nothing else holds the nodes
	// any more. A reference left in the queue would make it 2.
	EXPECT_EQ(node->getReferenceCount(), 1);
	EXPECT_EQ(queued->getReferenceCount(), 1);
	node->drop();
	queued->drop();
}

TEST_F(DocumentScenes, ResettingAPanoramaBuildsACubeThatFacesInwards)
{
	CVindelPanoramaScene* panorama = new CVindelPanoramaScene(Manager, Device->getTimer());
	(new CTestNode(Root, Manager, 1, EVNT_BILLBOARD, 0, core::vector3df()))->drop();
	panorama->resetContent();
	// The billboard added before is gone, and the only child is the new panorama mesh.
	ASSERT_EQ(Root->getChildren().size(), 1u);
	scene::IMeshSceneNode* node = dynamic_cast<scene::IMeshSceneNode*>(panorama->getPanoramaMeshNode());
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node, *Root->getChildren().begin());
	scene::IMesh* mesh = node->getMesh();
	ASSERT_EQ(mesh->getMeshBufferCount(), 6u);
	EXPECT_EQ(mesh->getBoundingBox().MinEdge, core::vector3df(-50.f, -50.f, -50.f));
	EXPECT_EQ(mesh->getBoundingBox().MaxEdge, core::vector3df(50.f, 50.f, 50.f));
	core::vector3df faceCentres;
	for (u32 b = 0; b < 6; ++b)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
		ASSERT_EQ(buffer->getVertexCount(), 4u);
		ASSERT_EQ(buffer->getIndexCount(), 6u);
		// Each face is a quad split into the triangles 0, 1, 2 and 0, 2, 3, which share the
		// diagonal from corner 0 to corner 2.
		const u16 expected[6] = {0, 1, 2, 0, 2, 3};
		for (u32 i = 0; i < 6; ++i)
			EXPECT_EQ(buffer->getIndices()[i], expected[i]);
		const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
		for (u32 t = 0; t < 2; ++t)
		{
			// For t = 1 this takes expected[3] to expected[5], which are the corners 0, 2 and 3.
			const core::triangle3df triangle(vertices[expected[3 * t]].Pos, vertices[expected[3 * t + 1]].Pos,
			                                 vertices[expected[3 * t + 2]].Pos);
			// Seen from the centre the triangle is front-facing.
			const core::vector3df centroid = (triangle.pointA + triangle.pointB + triangle.pointC) / 3.f;
			// The viewer sits at the origin, so the centroid is also the direction of view towards
			// the triangle.
			EXPECT_TRUE(triangle.isFrontFacing(centroid)) << "buffer " << b;
		}
		for (u32 v = 0; v < 4; ++v)
		{
			// A largest coordinate of 50 puts the corner on the surface of the cube.
			EXPECT_NEAR(
			    core::max_(fabsf(vertices[v].Pos.X), fabsf(vertices[v].Pos.Y), fabsf(vertices[v].Pos.Z)),
			    50.f, 0.001f);
			// The position points away from the centre, so a negative product means that the
			// normal points back towards it.
			EXPECT_LT(vertices[v].Normal.dotProduct(vertices[v].Pos), 0.f);
		}
		// Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the face.
		faceCentres += (vertices[0].Pos + vertices[2].Pos) / 2.f;
	}
	// Six different faces: their centres cancel out.
	EXPECT_TRUE(faceCentres.equals(core::vector3df(0.f, 0.f, 0.f), 0.001f));
	panorama->drop();
}

TEST_F(DocumentScenes, TheWorldSelectorCoversCollidableMeshes)
{
	scene::IMesh* cube = Manager->getGeometryCreator()->createCubeMesh();
	scene::IMesh* sphere = Manager->getGeometryCreator()->createSphereMesh(5.f, 16, 16);
	// The sphere stands for a detailed mesh and must have far more triangles than the cube's 12,
	// because it alone is expected to get an octree.
	ASSERT_GT(Manager->getMeshManipulator()->getPolyCount(sphere), 64);
	CTestMeshNode* plain = new CTestMeshNode(Root, Manager, cube, true);
	CTestMeshNode* off = new CTestMeshNode(Root, Manager, cube, false);
	CTestMeshNode* detailed = new CTestMeshNode(Root, Manager, sphere, true);
	// This node wants collision but has no mesh, so it must add no selector.
	CTestMeshNode* empty = new CTestMeshNode(Root, Manager, nullptr, true);
	CTestNode* terrain = new CTestNode(Root, Manager, 9, EVNT_TERRAIN, 0, core::vector3df());
	CTestMeshNode* piece = new CTestMeshNode(terrain, Manager, cube, true);
	// The piece gets a selector in advance, to show that building the world does not replace it.
	scene::ITriangleSelector* own = Manager->createTriangleSelectorFromBoundingBox(piece);
	piece->setTriangleSelector(own);

	// With false the selectors are built but not handed to the nodes. The three come from plain,
	// detailed and piece.
	scene::IMetaTriangleSelector* unassigned = Scene->createWorldSelector(false);
	EXPECT_EQ(unassigned->getSelectorCount(), 3u);
	EXPECT_EQ(detailed->getTriangleSelector(), nullptr);
	unassigned->drop();

	scene::IMetaTriangleSelector* world = Scene->createWorldSelector(true);
	ASSERT_NE(world, nullptr);
	IVindelMetaTriangleSelector* vindelWorld = getVindelMetaTriangleSelector(world);
	ASSERT_NE(vindelWorld, nullptr);
	ASSERT_EQ(world->getSelectorCount(), 3u);
	// Selectors follow the order of the tree: plain, detailed, then piece. Only the last counts as
	// terrain, because its node lies below a terrain node.
	EXPECT_FALSE(isOctree(world->getSelector(0)));
	EXPECT_TRUE(isOctree(world->getSelector(1)));
	EXPECT_FALSE(isOctree(world->getSelector(2)));
	EXPECT_FALSE(vindelWorld->isTerrainEntry(0));
	EXPECT_FALSE(vindelWorld->isTerrainEntry(1));
	EXPECT_TRUE(vindelWorld->isTerrainEntry(2));
	// Plain and piece add 12 triangles each, two for each side of a box, and the sphere adds all
	// of its own.
	EXPECT_EQ(world->getTriangleCount(), 12 + Manager->getMeshManipulator()->getPolyCount(sphere) + 12);
	EXPECT_EQ(plain->getTriangleSelector(), world->getSelector(0));
	EXPECT_EQ(off->getTriangleSelector(), nullptr);
	EXPECT_EQ(empty->getTriangleSelector(), nullptr);
	// A node that has a selector keeps it.
	EXPECT_EQ(piece->getTriangleSelector(), own);
	EXPECT_EQ(detailed->getTriangleSelector(), world->getSelector(1));
	world->drop();

	own->drop();
	// The nodes have different classes, so the list has to name their common base type. A bare
	// braced list would not compile here.
	for (scene::ISceneNode* node :
	     std::initializer_list<scene::ISceneNode*>{plain, off, detailed, empty, terrain, piece})
		node->drop();
	cube->drop();
	sphere->drop();
}

TEST_F(DocumentScenes, StaticSkinnedMeshesCollideWithTheirBox)
{
	const core::aabbox3df box(-1.f, 0.f, -1.f, 1.f, 2.f, 1.f);
	scene::IMesh* staticMesh = createSkinnedMesh(false, box);
	scene::IMesh* animatedMesh = createSkinnedMesh(true, box);
	// This box has no extent in x and y and only about 0.0000001 in z, so it is almost a point
	// without being exactly empty.
	scene::IMesh* flatMesh = createSkinnedMesh(false, core::aabbox3df(1.f, 1.f, 1.f, 1.f, 1.f, 1.0000001f));
	scene::SAnimatedMesh* notSkinned =
	    new scene::SAnimatedMesh(Manager->getGeometryCreator()->createCubeMesh());
	// The animated mesh took its own reference to the cube, so the one from the geometry creator
	// is given back here.
	notSkinned->getMesh(0)->drop();
	ASSERT_TRUE(static_cast<scene::ISkinnedMesh*>(staticMesh)->isStatic());
	ASSERT_FALSE(static_cast<scene::ISkinnedMesh*>(animatedMesh)->isStatic());
	CTestAnimatedMeshNode* nodes[4] = {
	    new CTestAnimatedMeshNode(Root, Manager, static_cast<scene::IAnimatedMesh*>(staticMesh)),
	    new CTestAnimatedMeshNode(Root, Manager, static_cast<scene::IAnimatedMesh*>(animatedMesh)),
	    new CTestAnimatedMeshNode(Root, Manager, static_cast<scene::IAnimatedMesh*>(flatMesh)),
	    new CTestAnimatedMeshNode(Root, Manager, notSkinned)};

	scene::IMetaTriangleSelector* world = Scene->createWorldSelector(true);
	// Only the static mesh with a real box counts. The animated one, the flat one and the mesh
	// that is not skinned all add nothing.
	ASSERT_EQ(world->getSelectorCount(), 1u);
	// The skinned mesh has no triangles itself, so these 12 can only come from its box.
	EXPECT_EQ(world->getTriangleCount(), 12);
	EXPECT_EQ(nodes[0]->getTriangleSelector(), world->getSelector(0));
	EXPECT_EQ(nodes[1]->getTriangleSelector(), nullptr);
	world->drop();

	for (CTestAnimatedMeshNode* node : nodes)
		node->drop();
	staticMesh->drop();
	animatedMesh->drop();
	flatMesh->drop();
	notSkinned->drop();
}

TEST_F(DocumentScenes, TheActiveCameraIsTheFirstMarkedOneDepthFirst)
{
	// Without any camera the search gives null rather than failing.
	EXPECT_EQ(Scene->findActiveCamera(), nullptr);
	CTestCamera* inactive = new CTestCamera(Root, Manager, 1, false);
	CTestNode* group = new CTestNode(Root, Manager, 2, EVNT_BILLBOARD, 0, core::vector3df());
	CTestCamera* nested = new CTestCamera(group, Manager, 3, true);
	// This camera is marked too and sits closer to the root, but its branch comes after the group,
	// so nested is found first.
	CTestCamera* later = new CTestCamera(Root, Manager, 4, true);
	// A plain engine camera has no such mark and must never be returned. It belongs to the tree,
	// so it is not dropped below.
	scene::ICameraSceneNode* stock = Manager->addCameraSceneNode();
	EXPECT_EQ(Scene->findActiveCamera(), nested);
	// Removing only detaches the camera. The test's own reference keeps the object valid until the
	// drop at the end.
	nested->remove();
	EXPECT_EQ(Scene->findActiveCamera(), later);
	later->remove();
	EXPECT_EQ(Scene->findActiveCamera(), nullptr);
	EXPECT_NE(stock, nullptr);
	for (scene::ISceneNode* node : std::initializer_list<scene::ISceneNode*>{inactive, group, nested, later})
		node->drop();
}

TEST_F(DocumentScenes, AnEmptyValueChunkKeepsItsDefaultAndTheNextChunkStillReads)
{
	CVindelSerializer writer;
	beginDocument(writer);
	beginScene(writer, 0, "Empty gravity");
	// The chunk is opened and closed with nothing in it, so there is no value to read for the
	// gravity.
	writer.beginChunk(EVCT_SCENE_GRAVITY);
	writer.endChunk();
	writer.beginChunk(EVCT_SCENE_FOG);
	writer.writeBool(true);
	writer.writeF32(0.05f);
	writer.writeU32(0xFF404040);
	writer.endChunk();
	writer.endChunk();
	writeStartScene(writer, 0);
	writer.endChunk();

	CVindelDocument* document = loadDocument(writer);
	ASSERT_EQ(document->getSceneCount(), 1);
	CVindelSceneContext* context = document->getScene(0)->getSceneContext();
	// The default stays, instead of a zero or the first bytes of the fog chunk that follows. The
	// fog values below show that reading went on at the right place.
	EXPECT_EQ(context->getGravity(), 10.f);
	EXPECT_TRUE(context->getFogEnabled());
	EXPECT_EQ(context->getFogDensity(), 0.05f);
	EXPECT_EQ(context->getFogColor().color, 0xFF404040u);
	document->drop();
}
