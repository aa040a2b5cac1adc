// The mesh, material and shader functions of the script API, run as JavaScript by the player's own
// engine on mesh nodes read from a document: buffers, vertices of the three layouts, indices,
// bounding boxes, material properties by name, textures and shader materials on the null driver,
// with their exact messages.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "tests/ScriptTestSupport.h"
#include "tests/TestScriptSceneNodesSupport.h"

using namespace irr;
using namespace scriptscenetest;

namespace
{
//! A new mesh with one square of side 2 * half in the XY plane at the origin; the caller drops it.
scene::SMesh* createSquareMesh(f32 half, video::SColor colour)
{
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	// Counter-clockwise from the lower left corner as seen from -Z, with x to the right and y up.
	// The index list below refers to this order.
	const f32 corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
	for (const auto& corner : corners)
		buffer->Vertices.push_back(
		    video::S3DVertex(corner[0], corner[1], 0.f, 0.f, 0.f, -1.f, colour, 0.f, 0.f));
	// Two triangles, 0-2-1 and 0-3-2, both clockwise when seen from -Z, which is the side the
	// normals and the camera are on.
	for (u16 index : {0, 2, 1, 0, 3, 2})
		buffer->Indices.push_back(index);
	// New materials are lit, so switching this off lets tests tell the square's material from that
	// of a buffer added later.
	buffer->getMaterial().Lighting = false;
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	// The mesh holds its own reference after addMeshBuffer, so dropping this one leaves the mesh
	// as the only owner.
	buffer->drop();
	// The mesh box is joined from the boxes of its buffers, so it has to come after the buffer's
	// own recalculation.
	mesh->recalculateBoundingBox();
	return mesh;
}

// Adds a buffer with a single vertex of layout T. Only the members that all three layouts share
// are filled, so the same values can be expected whichever layout a test reads.
template <class T> void addOneVertexBuffer(scene::SMesh* mesh, const core::vector3df& position)
{
	scene::CMeshBuffer<T>* buffer = new scene::CMeshBuffer<T>();
	T vertex;
	vertex.Pos = position;
	vertex.Normal.set(0.f, 1.f, 0.f);
	vertex.Color = video::SColor(255, 1, 2, 3);
	vertex.TCoords.set(0.25f, 0.75f);
	buffer->Vertices.push_back(vertex);
	buffer->recalculateBoundingBox();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
}

// Names a newly created node and gives up the creation reference. The node must already have a
// parent that holds it, otherwise the returned pointer would be dead.
template <class T> T* named(T* node, const c8* name)
{
	node->setName(name);
	node->drop();
	return node;
}

//! "square" (id 20, one unlit square of side 20), "layers" (21, one vertex in each of the three
//! layouts: standard, two texture coordinates, tangents), "empty" (22, a mesh without buffers),
//! "lamp" (23, no mesh node) and the camera "eye" looking at the origin from -Z.
void buildMeshScene(scene::ISceneManager* smgr)
{
	scene::ISceneNode* root = smgr->getRootSceneNode();
	scene::SMesh* square = createSquareMesh(10.f, video::SColor(255, 255, 255, 255));
	named(new CVindelMeshSceneNode(root, smgr, 20), "square")->setOwnedMesh(square);
	// The node keeps its own reference to the mesh, so the one from createSquareMesh is released
	// here.
	square->drop();
	scene::SMesh* layers = new scene::SMesh();
	// Buffer b gets the position (3b + 1, 3b + 2, 3b + 3), from which the vertex test computes
	// what it expects.
	addOneVertexBuffer<video::S3DVertex>(layers, core::vector3df(1.f, 2.f, 3.f));
	addOneVertexBuffer<video::S3DVertex2TCoords>(layers, core::vector3df(4.f, 5.f, 6.f));
	addOneVertexBuffer<video::S3DVertexTangents>(layers, core::vector3df(7.f, 8.f, 9.f));
	named(new CVindelMeshSceneNode(root, smgr, 21), "layers")->setOwnedMesh(layers);
	layers->drop();
	named(new CVindelMeshSceneNode(root, smgr, 22), "empty")->createEmptyOwnedMesh();
	named(new CVindelLightSceneNode(root, smgr, 23), "lamp");
	named(new CVindelCameraSceneNode(root, smgr, 24, core::vector3df(0.f, 0.f, -50.f), core::vector3df()),
	      "eye")
	    ->setActive(true);
}

// Fixture that starts the player on the mesh scene. Tests change meshes through script and then
// check them either through script again or directly on the nodes, so both views have to agree.
class ScriptMeshes : public ScriptSceneTest
{
protected:
	void startMeshScene()
	{
		start(writeSceneDocument(&buildMeshScene));
		// These globals stay defined for later run and evaluate calls, which is how the tests can
		// simply write square, layers and lamp.
		ASSERT_TRUE(run("var square = orvGetSceneNodeFromName('square'); var layers = "
		                "orvGetSceneNodeFromName('layers'); var lamp = orvGetSceneNodeFromName('lamp');"));
	}
	std::string describe(const std::string& expression)
	{
		// Puts the type in front of the value, so the number 0, the boolean false and undefined
		// cannot be confused. A function that returns nothing gives "undefined undefined".
		return evaluate("(function(v) { return typeof v + ' ' + v; })(" + expression + ")");
	}
	scene::IMesh* meshOf(const c8* name)
	{
		// The cast is unchecked, so the name has to belong to a mesh node; "lamp" would not do.
		// The returned mesh is borrowed from the node.
		return static_cast<scene::IMeshSceneNode*>(node(name))->getMesh();
	}
};
} // namespace

TEST_F(ScriptMeshes, BuffersAreAddedAndRemovedOnlyOnEditableMeshes)
{
	startMeshScene();
	EXPECT_EQ(evaluate("orvGetSceneNodeMeshBufferCount(square)"), "1");
	ASSERT_TRUE(run("orvAddMeshBuffer(square);"));
	EXPECT_EQ(evaluate("orvGetSceneNodeMeshBufferCount(square)"), "2");
	// Borrowed from the mesh and compared further down, after the buffer in front of it has been
	// removed.
	scene::IMeshBuffer* added = meshOf("square")->getMeshBuffer(1);
	EXPECT_EQ(added->getVertexType(), video::EVT_STANDARD);
	EXPECT_EQ(
	    evaluate("orvGetMeshBufferVertexCount(square, 1) + ' ' + orvGetMeshBufferIndexCount(square, 1)"),
	    "0 0");
	EXPECT_EQ(
	    evaluate("orvGetMeshBufferVertexCount(square, 0) + ' ' + orvGetMeshBufferIndexCount(square, 0)"),
	    "4 6");
	// Removing the first leaves the added one; numbers out of range change nothing.
	ASSERT_TRUE(run(
	    "orvRemoveMeshBuffer(square, 0); orvRemoveMeshBuffer(square, 1); orvRemoveMeshBuffer(square, -1);"));
	// Removing buffer 0 moves the added one to position 0, so position 1 is then out of range just
	// as -1 is, and one buffer remains.
	ASSERT_EQ(meshOf("square")->getMeshBufferCount(), 1u);
	// The very same buffer object moved down; it was not copied.
	EXPECT_EQ(meshOf("square")->getMeshBuffer(0), added);
	// For a valid mesh node a buffer number out of range answers 0 without a message, unlike a
	// wrong node, which is reported and gives undefined.
	EXPECT_EQ(describe("orvGetMeshBufferVertexCount(square, 5)"), "number 0");
	EXPECT_EQ(describe("orvGetMeshBufferIndexCount(square, -1)"), "number 0");
	// Invalid nodes and nodes without meshes count 0, silently.
	for (const c8* other : {"lamp", "{}", "orvGetRootSceneNode()"})
		EXPECT_EQ(describe(std::string("orvGetSceneNodeMeshBufferCount(") + other + ")"), "number 0")
		    << other;
	EXPECT_EQ(takeLog(), std::vector<std::string>());

	// A mesh the engine keeps in another form is left alone.
	scene::SMesh* inner = createSquareMesh(1.f, video::SColor(255, 0, 0, 0));
	// An animated mesh that wraps a plain one. It can be drawn and counted, but it is not the
	// editable kind that the add and remove functions work on.
	scene::SAnimatedMesh* wrapped = new scene::SAnimatedMesh(inner);
	inner->drop();
	scene()->addMeshSceneNode(wrapped, nullptr, 44)->setName("wrapped");
	wrapped->drop();
	ASSERT_TRUE(run("var wrapped = orvGetSceneNodeFromName('wrapped'); orvAddMeshBuffer(wrapped);"
	                "orvRemoveMeshBuffer(wrapped, 0);"));
	// Still 1: the add did not raise it and the remove did not lower it, both without a message.
	EXPECT_EQ(evaluate("orvGetSceneNodeMeshBufferCount(wrapped)"), "1");
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshes, TheEnginesMeshNodeKeepsOneOfItsOwnMaterialsPerBuffer)
{
	startMeshScene();
	scene::SMesh* mesh = createSquareMesh(1.f, video::SColor(255, 0, 0, 0));
	scene::IMeshSceneNode* stock = scene()->addMeshSceneNode(mesh, nullptr, 45);
	mesh->drop();
	stock->setName("stock");
	// Marks the first material, so that later checks can tell which of the two entries was
	// removed.
	stock->getMaterial(0).Wireframe = true;
	ASSERT_TRUE(run("var stock = orvGetSceneNodeFromName('stock'); orvAddMeshBuffer(stock);"));
	// The engine's node draws buffer i with its material i: the list grows with the buffers.
	ASSERT_EQ(stock->getMaterialCount(), 2u);
	// Growing the list must not reset the entries already there, and the new entry must not copy
	// the mark of the first.
	EXPECT_TRUE(stock->getMaterial(0).Wireframe);
	EXPECT_FALSE(stock->getMaterial(1).Wireframe);
	ASSERT_TRUE(run("orvRemoveMeshBuffer(stock, 0);"));
	ASSERT_EQ(stock->getMaterialCount(), 1u);
	// The wireframe material went together with its buffer. Had the last entry been cut off
	// instead, the remaining buffer would be drawn with the wrong material.
	EXPECT_FALSE(stock->getMaterial(0).Wireframe);
	// Draws the changed node once, which uses its buffers and materials together.
	Player->drawFrame();
}

TEST_F(ScriptMeshes, VerticesOfEveryLayoutAreReadAndWrittenInPlace)
{
	startMeshScene();
	for (int buffer = 0; buffer < 3; ++buffer)
	{
		const std::string b = std::to_string(buffer);
		// Left open on purpose: getters close it with a bracket, setters first append the value.
		const std::string at = "(layers, " + b + ", 0";
		// The position that buildMeshScene gave this buffer, for example "4, 5, 6" for buffer 1.
		const std::string position = std::to_string(3 * buffer + 1) + ", " + std::to_string(3 * buffer + 2) +
		                             ", " + std::to_string(3 * buffer + 3);
		EXPECT_EQ(evaluate("orvGetMeshBufferVertexPosition" + at + ")"), "(" + position + ")") << b;
		EXPECT_EQ(evaluate("orvGetMeshBufferVertexNormal" + at + ")"), "(0, 1, 0)") << b;
		EXPECT_EQ(evaluate("orvGetMeshBufferVertexTextureCoord" + at + ")"), "(0.25, 0.75, 0)") << b;
		// The colour reaches script as a signed number, which is negative here because alpha 255
		// sets the top bit. The shift by 0 turns it back into the unsigned value 0xFF010203.
		EXPECT_EQ(evaluate("orvGetMeshBufferVertexColor" + at + ") >>> 0"), std::to_string(0xFF010203u)) << b;

		// All four setters run before anything is checked, so a setter that used the wrong offset
		// in a layout would damage a neighbouring member. The third texture coordinate, 9, has no
		// place in a vertex and is ignored.
		ASSERT_TRUE(run("orvSetMeshBufferVertexPosition" + at +
		                ", new vector3d(-1, -2, -3));"
		                "orvSetMeshBufferVertexNormal" +
		                at +
		                ", new vector3d(0, 0, -1));"
		                "orvSetMeshBufferVertexTextureCoord" +
		                at +
		                ", new vector3d(0.5, 0.125, 9));"
		                "orvSetMeshBufferVertexColor" +
		                at + ", 0xFFFF0000);"));
		// Read from the node's mesh directly, which shows that script changed the mesh in use and
		// not a copy.
		scene::IMeshBuffer* edited = meshOf("layers")->getMeshBuffer(u32(buffer));
		EXPECT_EQ(edited->getPosition(0), core::vector3df(-1.f, -2.f, -3.f)) << b;
		EXPECT_EQ(edited->getNormal(0), core::vector3df(0.f, 0.f, -1.f)) << b;
		EXPECT_EQ(edited->getTCoords(0), core::vector2df(0.5f, 0.125f)) << b;
		EXPECT_EQ(evaluate("orvGetMeshBufferVertexColor" + at + ") >>> 0"), std::to_string(0xFFFF0000u)) << b;
	}
	// The other layouts' own fields stay.
	EXPECT_EQ(
	    static_cast<video::S3DVertex2TCoords*>(meshOf("layers")->getMeshBuffer(1)->getVertices())->Color,
	    video::SColor(0xFFFF0000));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshes, AddedVerticesAndIndicesAreExactlyWhatTheScriptGives)
{
	startMeshScene();
	// Buffer 1 gets two vertices and the indices 1, 0, 70000, and its first index is then
	// overwritten with 0. The last three calls name a buffer or an index position that does not
	// exist.
	ASSERT_TRUE(run("orvAddMeshBuffer(square);"
	                "orvAddMeshBufferVertex(square, 1, new vector3d(1, 2, 3));"
	                "orvAddMeshBufferVertex(square, 1, new vector3d(-4, 0, 6));"
	                "for (var i of [1, 0, 70000]) orvAddMeshBufferIndex(square, 1, i);"
	                "orvSetMeshBufferIndexValue(square, 1, 0, 0);"
	                // Out of range: nothing happens.
	                "orvAddMeshBufferVertex(square, 2, new vector3d(1, 1, 1));"
	                "orvAddMeshBufferIndex(square, 7, 1);"
	                "orvSetMeshBufferIndexValue(square, 1, 3, 1);"));
	scene::IMeshBuffer* buffer = meshOf("square")->getMeshBuffer(1);
	ASSERT_EQ(buffer->getVertexCount(), 2u);
	const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(buffer->getVertices());
	EXPECT_EQ(vertices[0].Pos, core::vector3df(1.f, 2.f, 3.f));
	// Only the position is given by script. Normal, texture coordinates and colour are all zero,
	// alpha included.
	EXPECT_EQ(vertices[0].Normal, core::vector3df());
	EXPECT_EQ(vertices[0].TCoords, core::vector2df());
	EXPECT_EQ(vertices[0].Color, video::SColor(0));
	// Writing to position 3 of a list of three does not lengthen it.
	ASSERT_EQ(buffer->getIndexCount(), 3u);
	// Indices are 16 bits and never offset by the vertices already there.
	EXPECT_EQ(buffer->getIndices()[0], 0);
	EXPECT_EQ(buffer->getIndices()[1], 0);
	// 70000 keeps only its low 16 bits: 70000 - 65536 = 4464. The index is stored although the
	// buffer has just two vertices, so script has to keep its indices valid itself.
	EXPECT_EQ(buffer->getIndices()[2], u16(70000));
	EXPECT_EQ(evaluate("orvGetMeshBufferIndexValue(square, 1, 2)"), std::to_string(u16(70000)));
	EXPECT_EQ(evaluate("orvGetMeshBufferVertexColor(square, 1, 1)"), "0");
	// Naming buffer 2 or 7 does not create them, and the first buffer is untouched.
	EXPECT_EQ(meshOf("square")->getMeshBufferCount(), 2u);
	EXPECT_EQ(meshOf("square")->getMeshBuffer(0)->getVertexCount(), 4u);

	// Positions equal to a count, or beyond, give nothing and say nothing.
	for (const c8* probe :
	     {"orvGetMeshBufferIndexValue(square, 1, 3)", "orvGetMeshBufferIndexValue(square, 1, -1)",
	      "orvGetMeshBufferIndexValue(square, 2, 0)", "orvGetMeshBufferVertexPosition(square, 1, 2)",
	      "orvGetMeshBufferVertexNormal(square, 0, 4)", "orvGetMeshBufferVertexTextureCoord(square, 3, 0)",
	      "orvGetMeshBufferVertexColor(square, 1, -1)"})
		EXPECT_EQ(describe(probe), "undefined undefined") << probe;
	// Bad positions in a valid mesh are silent, so a script can probe for the end of a list
	// without filling the log.
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshes, BoundingBoxesFollowTheVerticesOnlyWhenUpdated)
{
	startMeshScene();
	// Half the side is 10 and the square is flat, so z runs from 0 to 0.
	const core::aabbox3df squareBox(-10.f, -10.f, 0.f, 10.f, 10.f, 0.f);
	ASSERT_EQ(meshOf("square")->getBoundingBox(), squareBox);
	ASSERT_TRUE(run("orvAddMeshBuffer(square);"
	                "orvAddMeshBufferVertex(square, 1, new vector3d(1, 2, 3));"
	                "orvAddMeshBufferVertex(square, 1, new vector3d(-4, 0, 16));"
	                "orvSetMeshBufferVertexPosition(square, 0, 0, new vector3d(-30, -10, 0));"));
	// The edits above reach outside the box, yet it stays as it was until script asks for an
	// update.
	EXPECT_EQ(meshOf("square")->getBoundingBox(), squareBox);
	ASSERT_TRUE(run("orvUpdateSceneNodeBoundingBox(square);"));
	// The least and greatest of (1, 2, 3) and (-4, 0, 16) on each axis. The origin must not be
	// pulled in, which would have made the lowest z 0 instead of 3.
	EXPECT_EQ(meshOf("square")->getMeshBuffer(1)->getBoundingBox(),
	          core::aabbox3df(-4.f, 0.f, 3.f, 1.f, 2.f, 16.f));
	// Both buffers joined: x reaches down to -30 because of the moved corner, and z up to 16
	// because of the second added vertex.
	const core::aabbox3df whole(-30.f, -10.f, 0.f, 10.f, 10.f, 16.f);
	EXPECT_EQ(meshOf("square")->getBoundingBox(), whole);
	// The node culls with the new box at once.
	EXPECT_EQ(node("square")->getBoundingBox(), whole);
	// A mesh without buffers gets a zero box; other nodes and arguments are ignored silently.
	meshOf("empty")->setBoundingBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
	// The last call passes no argument at all. Unlike the other mesh functions, this one does not
	// report that either.
	ASSERT_TRUE(run("orvUpdateSceneNodeBoundingBox(orvGetSceneNodeFromName('empty'));"
	                "orvUpdateSceneNodeBoundingBox(lamp); orvUpdateSceneNodeBoundingBox({});"
	                "orvUpdateSceneNodeBoundingBox();"));
	EXPECT_EQ(meshOf("empty")->getBoundingBox(), core::aabbox3df(0.f, 0.f, 0.f, 0.f, 0.f, 0.f));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshes, MeshFunctionsReportWrongCountsInvalidNodesAndOtherNodes)
{
	startMeshScene();
	struct SCase
	{
		const c8* Function;
		// What follows the node in the call, with its leading comma, so each test call can put its
		// own node in front. Empty for a function that takes only the node.
		const c8* Arguments;
		// The name as the message has it. For orvAddMeshBufferVertex it differs from the
		// function's name, and the exact text is what is checked.
		const c8* Message;
	};
	const SCase cases[] = {
	    {"orvAddMeshBuffer", "", "orvAddMeshBuffer"},
	    {"orvRemoveMeshBuffer", ", 0", "orvRemoveMeshBuffer"},
	    {"orvGetMeshBufferVertexCount", ", 0", "orvGetMeshBufferVertexCount"},
	    {"orvGetMeshBufferIndexCount", ", 0", "orvGetMeshBufferIndexCount"},
	    {"orvAddMeshBufferVertex", ", 0, new vector3d(1, 2, 3)", "orvLibAddMeshBufferVertex"},
	    {"orvAddMeshBufferIndex", ", 0, 1", "orvAddMeshBufferIndex"},
	    {"orvGetMeshBufferIndexValue", ", 0, 0", "orvGetMeshBufferIndexValue"},
	    {"orvSetMeshBufferIndexValue", ", 0, 0, 1", "orvSetMeshBufferIndexValue"},
	    {"orvGetMeshBufferVertexPosition", ", 0, 0", "orvGetMeshBufferVertexPosition"},
	    {"orvSetMeshBufferVertexPosition", ", 0, 0, new vector3d(1, 2, 3)", "orvSetMeshBufferVertexPosition"},
	    {"orvGetMeshBufferVertexNormal", ", 0, 0", "orvGetMeshBufferVertexNormal"},
	    {"orvSetMeshBufferVertexNormal", ", 0, 0, new vector3d(1, 2, 3)", "orvSetMeshBufferVertexNormal"},
	    {"orvGetMeshBufferVertexTextureCoord", ", 0, 0", "orvGetMeshBufferVertexTextureCoord"},
	    {"orvSetMeshBufferVertexTextureCoord", ", 0, 0, new vector3d(1, 2, 3)",
	     "orvSetMeshBufferVertexTextureCoord"},
	    {"orvGetMeshBufferVertexColor", ", 0, 0", "orvGetMeshBufferVertexColor"},
	    {"orvSetMeshBufferVertexColor", ", 0, 0, 5", "orvSetMeshBufferVertexColor"},
	};
	for (const SCase& c : cases)
	{
		const std::string message = std::string("Could not call ") + c.Message + ", invalid parameters.";
		// The right arguments for another kind of node, for no node, and one argument too many.
		for (const std::string& call : {std::string(c.Function) + "(lamp" + c.Arguments + ")",
		                                std::string(c.Function) + "({}" + c.Arguments + ")",
		                                std::string(c.Function) + "(square" + c.Arguments + ", 1)"})
		{
			EXPECT_EQ(describe(call), "undefined undefined") << call;
			// Taking the log also empties it, so each of the three calls has to produce its own
			// single message.
			EXPECT_EQ(takeLog(), std::vector<std::string>{message}) << call;
		}
	}
	// This function reports only a wrong number of arguments. For a wrong node it answers 0, as
	// the buffer test shows.
	EXPECT_EQ(describe("orvGetSceneNodeMeshBufferCount()"), "undefined undefined");
	EXPECT_EQ(takeLog(),
	          std::vector<std::string>{"Could not call orvGetSceneNodeMeshBufferCount, invalid parameters."});
	// The calls with one argument too many named the real square, so this proves that they were
	// refused before they changed anything.
	EXPECT_EQ(meshOf("square")->getMeshBufferCount(), 1u);
	EXPECT_EQ(meshOf("square")->getMeshBuffer(0)->getVertexCount(), 4u);
}

TEST_F(ScriptMeshes, MaterialPropertiesAreReadByName)
{
	startMeshScene();
	EXPECT_EQ(describe("orvGetSceneNodeMaterialCount(square)"), "number 1");
	EXPECT_EQ(describe("orvGetSceneNodeMaterialCount(orvGetSceneNodeFromName('layers'))"), "number 3");
	EXPECT_EQ(describe("orvGetSceneNodeMaterialCount(lamp)"), "number 0");
	// The script type follows the kind of property: a flag gives a boolean, ZBuffer a number, an
	// enumeration its name, and a colour an object with the three channels but no alpha. An
	// unknown name gives false, which looks just like a flag that is off.
	const std::pair<const c8*, const c8*> cases[] = {
	    {"'Lighting'", "boolean false"},
	    {"'ZBuffer'", "number 1"},
	    {"'Shininess'", "number 0"},
	    {"'Type'", "string solid"},
	    {"'Diffuse'", "object (255, 255, 255)"},
	    {"'TextureWrapU1'", "string texture_clamp_repeat"},
	    {"'Nope'", "boolean false"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(describe(std::string("orvGetSceneNodeMaterialProperty(square, 0, ") + c.first + ")"),
		          c.second)
		    << c.first;
	ASSERT_TRUE(run("orvAddMeshBuffer(square);"));
	EXPECT_EQ(describe("orvGetSceneNodeMaterialCount(square)"), "number 2");
	// The added buffer brings a material with default values, which is lit, while the square's own
	// is not.
	EXPECT_EQ(describe("orvGetSceneNodeMaterialProperty(square, 1, 'Lighting')"), "boolean true");
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshes, MaterialPropertiesAreWrittenFromTheTextOfTheValueKeepingShaderTypes)
{
	startMeshScene();
	// A reference into the node, so it shows each change at once. This test adds no buffers, which
	// could move the material list.
	video::SMaterial& material = node("square")->getMaterial(0);
	// The boolean true and the text 'true' have to work alike, and a material type can be given by
	// its name.
	ASSERT_TRUE(run("orvSetSceneNodeMaterialProperty(square, 0, 'Lighting', true);"
	                "orvSetSceneNodeMaterialProperty(square, 0, 'Wireframe', 'true');"
	                "orvSetSceneNodeMaterialProperty(square, 0, 'Shininess', 12.5);"
	                "orvSetSceneNodeMaterialProperty(square, 0, 'Type', 'trans_add');"));
	EXPECT_TRUE(material.Lighting);
	EXPECT_TRUE(material.Wireframe);
	EXPECT_FLOAT_EQ(material.Shininess, 12.5f);
	EXPECT_EQ(material.MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	// Unknown names change nothing.
	const video::SMaterial before = material;
	ASSERT_TRUE(run("orvSetSceneNodeMaterialProperty(square, 0, 'Nope', 1);"));
	EXPECT_EQ(material, before);

	// A renderer without a name, as shader materials are: its number is the type, and writing other
	// properties keeps it.
	video::IVideoDriver* driver = Player->getDevice()->getVideoDriver();
	// The solid renderer is registered a second time without a name. It gets a new number, which
	// is then used as the material type.
	const s32 unnamed = driver->addMaterialRenderer(driver->getMaterialRenderer(video::EMT_SOLID));
	ASSERT_GT(unnamed, 0);
	ASSERT_TRUE(run("orvSetSceneNodeMaterialProperty(square, 0, 'Type', " + std::to_string(unnamed) + ");"));
	EXPECT_EQ(s32(material.MaterialType), unnamed);
	ASSERT_TRUE(run("orvSetSceneNodeMaterialProperty(square, 0, 'Lighting', false);"));
	EXPECT_EQ(s32(material.MaterialType), unnamed);
	EXPECT_FALSE(material.Lighting);
	// The numbers of built-in types work as well: 13 is the transparent alpha channel type.
	ASSERT_TRUE(run("orvSetSceneNodeMaterialProperty(square, 0, 'Type', 13);"));
	EXPECT_EQ(material.MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshes, MaterialFunctionsReportWrongCountsInvalidNodesAndIndices)
{
	startMeshScene();
	// The square has one material, so index 1 is already too high. The lamp is a valid node
	// without materials, so even index 0 is reported as a bad index and not as a bad node.
	const std::pair<const c8*, const c8*> cases[] = {
	    {"orvGetSceneNodeMaterialCount()", "Could not get material count, wrong amount of parameters."},
	    {"orvGetSceneNodeMaterialCount({})", "Could not get material count, provided scene node is invalid."},
	    {"orvGetSceneNodeMaterialProperty(square, 0)",
	     "Could not get material property, wrong amount of parameters."},
	    {"orvGetSceneNodeMaterialProperty({}, 0, 'Lighting')",
	     "Could not get material property, provided scene node is invalid."},
	    {"orvGetSceneNodeMaterialProperty(square, 1, 'Lighting')",
	     "Could not get material property, invalid material index."},
	    {"orvGetSceneNodeMaterialProperty(square, -1, 'Lighting')",
	     "Could not get material property, invalid material index."},
	    {"orvSetSceneNodeMaterialProperty(square, 0, 'Lighting')",
	     "Could not set material property, wrong amount of parameters."},
	    {"orvSetSceneNodeMaterialProperty({}, 0, 'Lighting', true)",
	     "Could not set material property, provided scene node is invalid."},
	    {"orvSetSceneNodeMaterialProperty(lamp, 0, 'Lighting', true)",
	     "Could not set material property, invalid material index."},
	    {"orvLoadTexture()", "Could not load texture, wrong amount of parameters."},
	};
	for (const auto& c : cases)
	{
		const std::string result = describe(c.first);
		const std::string call = c.first;
		// "Count" has to be tested first, since the name of the counting function contains "Get"
		// too. Failed counts answer 0, failed reads false, and the remaining functions nothing.
		const std::string expected = call.find("Count") != std::string::npos ? "number 0"
		                             : call.find("Get") != std::string::npos ? "boolean false"
		                                                                     : "undefined undefined";
		EXPECT_EQ(result, expected) << c.first;
		EXPECT_EQ(takeLog(), std::vector<std::string>{c.second}) << c.first;
	}
	// The refused calls tried to switch lighting on, so the material must still be as the scene
	// built it.
	EXPECT_TRUE(node("square")->getMaterial(0).ZBuffer);
	EXPECT_FALSE(node("square")->getMaterial(0).Lighting);
}

TEST_F(ScriptMeshes, TexturesAreLoadedOnceAndGivenByName)
{
	startMeshScene();
	video::IVideoDriver* driver = Player->getDevice()->getVideoDriver();
	video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
	image->fill(video::SColor(255, 0, 128, 255));
	const std::string path = Directory.path("blue.bmp");
	ASSERT_TRUE(driver->writeImageToFile(image, path.c_str()));
	// The file is written, so the image is no longer needed; the texture is loaded from the file.
	image->drop();
	const u32 before = driver->getTextureCount();
	const std::string name = evaluate("orvLoadTexture('" + path + "')");
	// Only the file name is looked for, so the form in which the driver keeps the path does not
	// matter.
	EXPECT_NE(name.find("blue.bmp"), std::string::npos) << name;
	EXPECT_EQ(driver->getTextureCount(), before + 1);
	// The second load gives the same name and, as the count shows, finds the texture already held
	// by the driver.
	EXPECT_EQ(evaluate("orvLoadTexture('" + path + "')"), name);
	EXPECT_EQ(driver->getTextureCount(), before + 1);
	// The name sets a material's texture.
	ASSERT_TRUE(
	    run("orvSetSceneNodeMaterialProperty(square, 0, 'Texture1', orvLoadTexture('" + path + "'));"));
	// The driver returns its cached texture for this path, so equal pointers mean the material
	// uses that one and not a second copy.
	EXPECT_EQ(node("square")->getMaterial(0).getTexture(0), driver->getTexture(path.c_str()));
	// Drops the lines logged so far, whose wording is not part of this test. A file that cannot be
	// loaded then answers false, not an empty name.
	takeLog();
	EXPECT_EQ(describe("orvLoadTexture('" + Directory.path("missing.png") + "')"), "boolean false");
}

TEST_F(ScriptMeshes, WithoutShaderSupportMaterialsAreRefusedAndConstantsNeedACallback)
{
	startMeshScene();
	RecordedCalls.clear();
	// The null driver has no shaders: the driver says so and the type is -1.
	ASSERT_TRUE(run("record(orvCreateMaterial('void main() {}', 'void main() {}', -1, function() { "
	                "record('called'); }));"));
	ASSERT_EQ(RecordedCalls.size(), 1u);
	// The refusal reaches script as an ordinary result, so script can test for -1 and go on.
	EXPECT_EQ(RecordedCalls[0][0].Int, -1);
	takeLog();
	Player->drawFrame();
	// Still the one record from above: the callback of a refused material is not called when a
	// frame is drawn.
	EXPECT_EQ(RecordedCalls.size(), 1u);

	// The first case calls the native directly, with three arguments instead of four. The last one
	// has no arguments but gets the message about the callback, so that check comes before the
	// count.
	const std::pair<const c8*, const c8*> cases[] = {
	    {"orvCreateMaterialImpl('a', 'b', -1)", "Wrong amount of arguments for orvCreateMaterial()."},
	    {"orvSetShaderConstant(2, 'color', 1, 0, 0, 1)",
	     "Your can call orvSetShaderConstant() only during a shader callback."},
	    {"orvSetShaderConstant()", "Your can call orvSetShaderConstant() only during a shader callback."},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(describe(c.first), "undefined undefined") << c.first;
		EXPECT_EQ(takeLog(), std::vector<std::string>{c.second}) << c.first;
	}
}
