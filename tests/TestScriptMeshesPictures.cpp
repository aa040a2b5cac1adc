// Meshes and shader materials made by scripts, drawn by the player with OpenGL in a window of the
// X server: a triangle built from an empty mesh node, and shader materials whose constants a
// script callback sets while the driver draws.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "tests/ScriptTestSupport.h"
#include "tests/TestScriptSceneNodesSupport.h"

using namespace irr;
using namespace scriptscenetest;

namespace
{
const u32 WIDTH = 160;
const u32 HEIGHT = 120;
const video::SColor BACKGROUND(255, 0, 0, 64);

//! A mesh node "shape" (id 20) at the origin without buffers, and the camera "eye" looking at the
//! point (100, 0, 0) from 50 in front, so that a box round the origin is out of its view.
void buildEmptyShapeScene(scene::ISceneManager* smgr)
{
	scene::ISceneNode* root = smgr->getRootSceneNode();
	CVindelMeshSceneNode* shape = new CVindelMeshSceneNode(root, smgr, 20);
	shape->setName("shape");
	shape->createEmptyOwnedMesh();
	// Culled against the view itself, not against the box round the whole view.
	shape->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
	shape->drop();
	CVindelCameraSceneNode* eye = new CVindelCameraSceneNode(
	    root, smgr, 21, core::vector3df(100.f, 0.f, -50.f), core::vector3df(100.f, 0.f, 0.f));
	eye->setActive(true);
	eye->drop();
}

//! A square of side 40 at the origin, unlit and white, and the camera "eye" looking at it from -Z.
void buildSquareScene(scene::ISceneManager* smgr)
{
	scene::ISceneNode* root = smgr->getRootSceneNode();
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	const f32 corners[4][2] = {{-20.f, -20.f}, {20.f, -20.f}, {20.f, 20.f}, {-20.f, 20.f}};
	for (const auto& corner : corners)
		buffer->Vertices.push_back(video::S3DVertex(corner[0], corner[1], 0.f, 0.f, 0.f, -1.f,
		                                            video::SColor(255, 255, 255, 255), 0.f, 0.f));
	for (u16 index : {0, 2, 1, 0, 3, 2})
		buffer->Indices.push_back(index);
	buffer->getMaterial().Lighting = false;
	buffer->getMaterial().BackfaceCulling = false;
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	mesh->recalculateBoundingBox();
	CVindelMeshSceneNode* square = new CVindelMeshSceneNode(root, smgr, 20);
	square->setName("square");
	square->setOwnedMesh(mesh);
	mesh->drop();
	square->drop();
	CVindelCameraSceneNode* eye =
	    new CVindelCameraSceneNode(root, smgr, 21, core::vector3df(0.f, 0.f, -100.f), core::vector3df());
	eye->setActive(true);
	eye->drop();
}

const c8* const VERTEX_SHADER = R"(
uniform mat4 mWorldViewProj;
void main()
{
	gl_Position = mWorldViewProj * gl_Vertex;
}
)";

const c8* const CONSTANT_COLOUR_SHADER = R"(
uniform vec4 paint;
void main()
{
	gl_FragColor = paint;
}
)";

const c8* const FIXED_COLOUR_SHADER = R"(
void main()
{
	gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0);
}
)";

//! JavaScript for a string literal of the text, line breaks kept.
std::string literal(const c8* text)
{
	std::string quoted = "'";
	for (const c8* c = text; *c; ++c)
		quoted += *c == '\n' ? std::string("\\n") : std::string(1, *c);
	return quoted + "'";
}

class ScriptMeshPictures : public ScriptSceneTest
{
protected:
	bool startWindow(const std::function<void(scene::ISceneManager*)>& build)
	{
		if (!hasDisplay())
			return false;
		start(writeSceneDocument(build, false, BACKGROUND.color), video::EDT_OPENGL, WIDTH, HEIGHT);
		Player->setFrameObserver(&Keeper);
		return true;
	}
	void TearDown() override
	{
		if (Player)
			Player->setFrameObserver(nullptr);
		ScriptSceneTest::TearDown();
	}
	CFrameKeeper Keeper;
};
} // namespace

TEST_F(ScriptMeshPictures, ThreeVerticesAndIndicesWithAnUpdatedBoxMakeAVisibleTriangle)
{
	if (!startWindow(&buildEmptyShapeScene))
		GTEST_SKIP() << "needs an X display";
	// The triangle lies round (100, 0, 0), where the node's old box around the origin is not seen.
	ASSERT_TRUE(run("var shape = orvGetSceneNodeFromName('shape');"
	                "orvAddMeshBuffer(shape);"
	                "var b = orvGetSceneNodeMeshBufferCount(shape) - 1;"
	                "orvAddMeshBufferVertex(shape, b, new vector3d(80, -15, 0));"
	                "orvAddMeshBufferVertex(shape, b, new vector3d(100, 20, 0));"
	                "orvAddMeshBufferVertex(shape, b, new vector3d(120, -15, 0));"
	                "for (var i = 0; i < 3; ++i) {"
	                "  orvAddMeshBufferIndex(shape, b, i);"
	                "  orvSetMeshBufferVertexColor(shape, b, i, 0xFFFF0000);"
	                "}"
	                "orvSetSceneNodeMaterialProperty(shape, b, 'Lighting', false);"
	                "orvSetSceneNodeMaterialProperty(shape, b, 'BackfaceCulling', false);"));
	frameAt(1016);
	// Without the box update the node is culled with its old box.
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH / 2, HEIGHT / 2, BACKGROUND));
	ASSERT_TRUE(run("orvUpdateSceneNodeBoundingBox(shape);"));
	frameAt(1032);
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH / 2, HEIGHT / 2, video::SColor(255, 255, 0, 0)));
	EXPECT_TRUE(pixelNear(Keeper.Picture, 4, 4, BACKGROUND));
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH - 4, HEIGHT - 4, BACKGROUND));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshPictures, AShaderMaterialDrawsWithTheConstantsItsCallbackSets)
{
	if (!startWindow(&buildSquareScene))
		GTEST_SKIP() << "needs an X display";
	RecordedCalls.clear();
	ASSERT_TRUE(run(std::string("var paint = [0, 1, 0, 1];"
	                            "var type = orvCreateMaterial(") +
	                literal(VERTEX_SHADER) + ", " + literal(CONSTANT_COLOUR_SHADER) +
	                ", -1, function() {"
	                "  record('callback');"
	                "  orvSetShaderConstant(2, 'paint', paint[0], paint[1], paint[2], paint[3]);"
	                "});"
	                "record(type);"
	                "orvSetSceneNodeMaterialProperty(orvGetSceneNodeFromName('square'), 0, 'Type', type);"));
	ASSERT_EQ(RecordedCalls.size(), 1u);
	const s32 type = RecordedCalls[0][0].Int;
	ASSERT_GT(type, s32(video::EMT_ONETEXTURE_BLEND)) << "the driver refused the shaders";
	EXPECT_EQ(s32(node("square")->getMaterial(0).MaterialType), type);
	frameAt(1016);
	EXPECT_GE(RecordedCalls.size(), 2u);
	EXPECT_EQ(RecordedCalls.back()[0].String, "callback");
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH / 2, HEIGHT / 2, video::SColor(255, 0, 255, 0)));
	EXPECT_TRUE(pixelNear(Keeper.Picture, 4, 4, BACKGROUND));
	// The callback reads the script's state each time the material is set.
	ASSERT_TRUE(run("paint = [1, 0, 1, 1];"));
	frameAt(1032);
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH / 2, HEIGHT / 2, video::SColor(255, 255, 0, 255)));
	EXPECT_EQ(takeLog(), std::vector<std::string>());
}

TEST_F(ScriptMeshPictures, AShaderMaterialWithoutCallbackStillGetsItsMatrices)
{
	if (!startWindow(&buildSquareScene))
		GTEST_SKIP() << "needs an X display";
	RecordedCalls.clear();
	ASSERT_TRUE(
	    run(std::string("var type = orvCreateMaterial(") + literal(VERTEX_SHADER) + ", " +
	        literal(FIXED_COLOUR_SHADER) +
	        ", -1, null);"
	        "orvSetSceneNodeMaterialProperty(orvGetSceneNodeFromName('square'), 0, 'Type', type);"
	        // Outside a shader callback constants cannot be set.
	        "orvRegisterOnFrameEvent(function() { orvSetShaderConstant(1, 'paint', 1, 1, 1, 1); });"));
	frameAt(1016);
	EXPECT_TRUE(RecordedCalls.empty());
	// The square fills the middle and only the middle: the world-view-projection matrix was set.
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH / 2, HEIGHT / 2, video::SColor(255, 255, 255, 0)));
	EXPECT_TRUE(pixelNear(Keeper.Picture, 4, 4, BACKGROUND));
	EXPECT_TRUE(pixelNear(Keeper.Picture, WIDTH - 4, HEIGHT / 2, BACKGROUND));
	EXPECT_EQ(takeLog(), std::vector<std::string>{
	                         "Your can call orvSetShaderConstant() only during a shader callback."});
}

TEST_F(ScriptMeshPictures, ShaderConstantsInsideTheCallbackNeedSixArgumentsAndAShaderType)
{
	if (!startWindow(&buildSquareScene))
		GTEST_SKIP() << "needs an X display";
	ASSERT_TRUE(run(std::string("var type = orvCreateMaterial(") + literal(VERTEX_SHADER) + ", " +
	                literal(CONSTANT_COLOUR_SHADER) +
	                ", -1, function() {"
	                "  orvSetShaderConstant(1, 'paint', 1, 1, 1);"
	                "  orvSetShaderConstant(3, 'paint', 1, 1, 1, 1);"
	                "  orvSetShaderConstant(0, 'paint', 1, 1, 1, 1);"
	                "});"
	                "orvSetSceneNodeMaterialProperty(orvGetSceneNodeFromName('square'), 0, 'Type', type);"));
	frameAt(1016);
	const std::vector<std::string> expected = {"Wrong amount of arguments for orvSetShaderConstant().",
	                                           "Invalid shader type set for orvSetShaderConstant().",
	                                           "Invalid shader type set for orvSetShaderConstant()."};
	EXPECT_EQ(takeLog(), expected);
}
