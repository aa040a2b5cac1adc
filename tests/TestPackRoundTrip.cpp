// Descriptions packed by the real orvane-pack and read back the ways the system reads documents:
// in-process through CVindelDocument, by orvane-inspect, and by orvane-run drawing the scene.
// What comes back must be what the description said, attribute by attribute.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "engine/CVindelSceneContext.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindel3DSoundSceneNode.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelSkyBoxSceneNode.h"
#include "tests/PlayerTestSupport.h"
#include "tests/TestPackSupport.h"

#include <cstdlib>
#include <string>

using namespace irr;
using namespace packtest;
using json = nlohmann::json;

namespace
{
// The directory macro is a string literal joined to the rest at compile time, so the path does not
// depend on where the test is started.
const char* const DEMO_CHARACTER = ORVANE_SOURCE_DIR "/examples/demo/assets/hero.b3d";
const char* const DEMO_DESCRIPTION = ORVANE_SOURCE_DIR "/examples/demo/scene.json";

// Two scenes with every node type the packer builds, attributes of both of the classes' sets,
// materials, an imported static mesh with a texture of its own, a skinned mesh with ranges and a
// static file declared as an animated mesh.
const char* const DESCRIPTION = R"({
  "settings": {"title": "Round trip", "applicationFlags": 16, "physics": true, "showFrameRate": true,
               "loadingText": "Wait $PROGRESS$", "loadingTextColor": "#FF336699"},
  "projectScript": "main.js",
  "files": [
    {"kind": "texture", "file": "red.png"},
    {"kind": "texture", "file": "textures/blue.png", "name": "#blue"},
    {"kind": "sound", "file": "beep.wav"},
    {"kind": "script", "file": "extra.js", "name": "extra"},
    {"kind": "texture", "file": "faces/left.png"}, {"kind": "texture", "file": "faces/front.png"},
    {"kind": "texture", "file": "faces/right.png"}, {"kind": "texture", "file": "faces/back.png"},
    {"kind": "texture", "file": "faces/top.png"}, {"kind": "texture", "file": "faces/bottom.png"}
  ],
  "meshes": [
    {"file": "hero.b3d", "name": "#hero", "framesPerSecond": 20,
     "animations": [{"name": "walk", "first": 0, "last": 30, "framesPerSecond": 30},
                    {"name": "wave", "first": 31, "last": 58}]},
    {"file": "box.obj", "name": "#box"}
  ],
  "startScene": "Second",
  "scenes": [
    {"name": "First", "backgroundColor": "#FF102030", "ambientLight": [0.25, 0.5, 0.75, 1],
     "defaultCamera": {"position": [1, 2, 3], "target": [4, 5, 6]}, "gravity": 4.5,
     "fog": {"enabled": true, "density": 0.02, "color": "#FF808080"}, "options": [1, 2, 3, 0.5, 7, true, false],
     "nodes": [
       {"type": "vmsh", "Name": "box", "Id": 20, "Position": [1, 2, 3], "Rotation": [0, 45, 0], "Scale": [2, 2, 2],
        "Mesh": "box.obj", "Collision": false, "OccludesLight": false, "ReadOnlyMaterials": true,
        "materials": [{"Lighting": false, "Texture1": "#red.png"}]},
       {"type": "vmsh", "Name": "textured", "Id": 30, "Mesh": "box.obj"},
       {"type": "vanm", "Name": "walker", "Id": 21, "Mesh": "#hero", "Animation": "wave", "Looping": false,
        "AnimationBlending": true, "BlendTimeMs": 100, "Position": [0, 0, 5]},
       {"type": "vanm", "Name": "crate", "Id": 22, "Mesh": "#box"},
       {"type": "vcam", "Name": "camera", "Id": 23, "Position": [0, 5, -20], "Target": [0, 1, 0],
        "FieldOfView_Degrees": 50, "NearPlane": 0.5, "FarPlane": 500, "Active": true, "AspectRatio": "16:9"},
       {"type": "vlgh", "Name": "sun", "Id": 24, "LightType": "Directional", "Direction": [0, -1, 0],
        "Color": [1, 0.5, 0.25, 1], "CastShadows": true},
       {"type": "vlgh", "Name": "lamp", "Id": 25, "Radius": 80, "Position": [5, 5, 5]},
       {"type": "vbll", "Name": "sign", "Id": 26, "Width": 6, "Height": 3, "IsVertical": true, "OccludesLight": true,
        "materials": [{"Type": "trans_alphach", "Texture1": "#blue"}]},
       {"type": "vsky", "Name": "sky",
        "faces": {"left": "#faces/left.png", "front": "#faces/front.png", "right": "#faces/right.png",
                  "back": "#faces/back.png", "top": "#faces/top.png", "bottom": "#faces/bottom.png"}},
       {"type": "vdyt", "Name": "group", "Id": 27, "Position": [10, 0, 0],
        "children": [{"type": "vmsh", "Name": "child", "Id": 28, "Mesh": "box.obj", "Visible": false,
                      "Position": [0, 1, 0]}]},
       {"type": "CVindelDummyTransformationSceneNode", "Name": "matrix", "Id": 29,
        "transformation": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 7, 0, 1]}
     ]},
    {"name": "Second", "nodes": [{"type": "vcam", "Name": "other camera", "ZNear": 2, "Active": true}]}
  ]
})";

// A cube of side 2 around the origin, its faces counter-clockwise from outside as OBJ files keep
// them, with a material whose texture the packer has to bring along.
const char* const BOX_OBJ = R"(mtllib box.mtl
usemtl green
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 4/4 3/3 2/2
f 5/1 6/2 7/3 8/4
f 1/1 5/2 8/3 4/4
f 2/1 3/2 7/3 6/4
f 4/1 8/2 7/3 3/4
f 1/1 2/2 6/3 5/4
)";

// Ties together what the tests need to know of one sky box face: the picture it is made from,
// where it must appear and how it is recognised once drawn.
struct SFace
{
	// Serves for the file and the texture name alike: "left" gives the file faces/left.png and the
	// embedded texture "#faces/left.png".
	const char* Name;
	// Points from the centre of the sky box towards the face; it is passed to getBufferFacing to
	// find the buffer that should hold the picture.
	core::vector3df Direction;
	// Fills the whole picture, and no two faces share a colour, so a single drawn pixel tells
	// which face is seen.
	video::SColor Colour;
};

// The order matters: PlayerDrawsThePackedScene takes FACES[1] as the front face. Colours are given
// as alpha, red, green, blue, so the front is opaque green.
const SFace FACES[] = {
    {"left", {-1, 0, 0}, {255, 255, 0, 0}}, {"front", {0, 0, 1}, {255, 0, 255, 0}},
    {"right", {1, 0, 0}, {255, 0, 0, 255}}, {"back", {0, 0, -1}, {255, 255, 255, 0}},
    {"top", {0, 1, 0}, {255, 0, 255, 255}}, {"bottom", {0, -1, 0}, {255, 255, 0, 255}},
};

// Puts all files DESCRIPTION refers to into the workspace and has to run before the packer.
// Changing a file name here means changing it in the description too.
void writeInputs(const CPackWorkspace& work)
{
	work.writePng("red.png", 4, 4, video::SColor(255, 255, 0, 0));
	work.writePng("textures/blue.png", 4, 4, video::SColor(128, 0, 0, 255));
	work.writePng("textures/green.png", 4, 4, video::SColor(255, 0, 255, 0));
	for (const SFace& face : FACES)
		work.writePng(std::string("faces/") + face.Name + ".png", 4, 4, face.Colour);
	work.writeWav("beep.wav");
	work.write("main.js", "var started = 1;\n");
	work.write("extra.js", "var extra = 2;\n");
	work.write("box.obj", BOX_OBJ);
	// textures/green.png is named only by this material, not under "files" in the description, so
	// it reaches the document only if the packer follows the OBJ to its material.
	work.write("box.mtl", "newmtl green\nKd 1 1 1\nmap_Kd textures/green.png\n");
	work.write("hero.b3d", readFileText(DEMO_CHARACTER));
}

// Reads eight hexadecimal digits as alpha, red, green and blue after skipping "#" or a
// two-character prefix such as "0x". "#FF336699" becomes 0xFF336699. With only six digits the
// alpha would come out as 0, and an empty text is not allowed.
video::SColor parseColour(const std::string& text)
{
	return video::SColor(u32(strtoul(text.c_str() + (text[0] == '#' ? 1 : 2), nullptr, 16)));
}

// Asks the node to write its attributes into a new, empty set; flags decides which of the class's
// sets it writes. The caller owns the result and has to drop it.
io::IAttributes* createAttributes(IrrlichtDevice* device, scene::ISceneNode* node, s32 flags)
{
	io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
	io::SAttributeReadWriteOptions options;
	options.Flags = flags;
	node->serializeAttributes(attributes, &options);
	return attributes;
}

//! The node's attribute name (from the set without the editor option, else from the one with it)
//! holds what the description gave.
void expectAttribute(IrrlichtDevice* device, scene::ISceneNode* node, const std::string& name,
                     const json& value)
{
	// Adds the attribute's name to any failure below, which otherwise would show only a line
	// shared by all attributes.
	SCOPED_TRACE(name);
	// Both sets are fetched because some attributes are written only with the editor option. One
	// found in both is read from the player's set; one found in neither ends at the existence
	// check below.
	io::IAttributes* player = createAttributes(device, node, 0);
	io::IAttributes* editor = createAttributes(device, node, CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG);
	io::IAttributes* in = player->existsAttribute(name.c_str()) ? player : editor;
	const c8* key = name.c_str();
	// The order of the branches matters. A string is compared as a colour when the node's
	// attribute is one, before the plain text comparison. A whole number is compared as an integer
	// only for an integer attribute; otherwise it falls through to the float comparison, which
	// lets the description write 500 for a float.
	if (!in->existsAttribute(key))
		ADD_FAILURE() << "the read node has no attribute " << name;
	else if (value.is_boolean())
		EXPECT_EQ(in->getAttributeAsBool(key), value.get<bool>());
	else if (value.is_string() && in->getAttributeType(key) == io::EAT_COLOR)
		EXPECT_EQ(in->getAttributeAsColor(key).color, parseColour(value.get<std::string>()).color);
	else if (value.is_string())
		EXPECT_EQ(in->getAttributeAsString(key), value.get<std::string>().c_str());
	else if (value.is_number_integer() && in->getAttributeType(key) == io::EAT_INT)
		EXPECT_EQ(in->getAttributeAsInt(key), value.get<int>());
	else if (value.is_number())
		EXPECT_NEAR(in->getAttributeAsFloat(key), value.get<double>(), 1e-4);
	else if (value.is_array() && value.size() == 3)
	{
		// Three numbers are read as a vector, such as a position or a light's direction, and
		// compared with a small tolerance because they pass through f32.
		const core::vector3df v = in->getAttributeAsVector3d(key);
		EXPECT_TRUE(
		    v.equals(core::vector3df(value[0].get<f32>(), value[1].get<f32>(), value[2].get<f32>()), 1e-4f))
		    << v.X << ", " << v.Y << ", " << v.Z;
	}
	else if (value.is_array() && value.size() == 4)
	{
		// Four numbers are read as a colour in the order red, green, blue, alpha, so [1, 0.5,
		// 0.25, 1] must have 0.5 as its green.
		const video::SColorf c = in->getAttributeAsColorf(key);
		const f32 read[4] = {c.r, c.g, c.b, c.a};
		for (u32 i = 0; i < 4; ++i)
			EXPECT_NEAR(read[i], value[i].get<f32>(), 1e-4);
	}
	else
		ADD_FAILURE() << "no comparison for " << value.dump();
	// The branches above record failures without returning, so both sets are released on each
	// path.
	player->drop();
	editor->drop();
}

//! Every node of the description is in the scene under its parent, of its type, with the
//! attributes the description gave.
void expectNodes(IrrlichtDevice* device, scene::ISceneManager* sceneManager, const json& nodes,
                 scene::ISceneNode* parent, u32& count)
{
	// Walks the description depth first. The count is passed by reference through the recursion,
	// so at the end it covers children as well as top-level nodes.
	for (const json& description : nodes)
	{
		// Nodes are found by name, so each description needs a "Name" that is unique within its
		// scene.
		const std::string name = description["Name"].get<std::string>();
		SCOPED_TRACE(name);
		scene::ISceneNode* node = sceneManager->getSceneNodeFromName(name.c_str());
		// A fatal assertion leaves only this call. The calling level continues, and the node count
		// compared afterwards is then too low as well.
		ASSERT_NE(node, nullptr);
		++count;
		EXPECT_EQ(node->getParent(), parent);
		const std::string type = description["type"].get<std::string>();
		const u32 code = u32(node->getType());
		// The type code holds its first letter in the lowest byte, so shifting by 0, 8, 16 and 24
		// bits spells "vmsh" from front to back. A description may use this code or the class
		// name, and either is accepted.
		const std::string typeCode = {char(code), char(code >> 8), char(code >> 16), char(code >> 24)};
		EXPECT_TRUE(type == getVindelNodeTypeName(code) || type == typeCode) << type;
		// A dummy node is placed by its matrix (checked on its children); the header's transform
		// is not read back into it.
		const bool placedByMatrix = code == EVNT_DUMMY_TRANSFORMATION;
		// Attribute names of the classes begin with a capital letter, "Name" and "Id" included.
		// Keys in lower case, such as "materials", "faces" or "children", belong to the
		// description format and are checked elsewhere.
		for (const auto& item : description.items())
		{
			const bool transform =
			    item.key() == "Position" || item.key() == "Rotation" || item.key() == "Scale";
			if (isupper(static_cast<unsigned char>(item.key()[0])) && !(placedByMatrix && transform))
				expectAttribute(device, node, item.key(), item.value());
		}
		// The children are expected under this node, which is why it is passed on as their parent.
		if (description.contains("children"))
			expectNodes(device, sceneManager, description["children"], node, count);
	}
}

// Gives the name of the material's first texture, or an empty string without one, so that a
// missing texture fails as a readable comparison. The material index must be below the node's
// material count.
std::string textureName(scene::ISceneNode* node, u32 material)
{
	video::ITexture* texture = node->getMaterial(material).getTexture(0);
	return texture ? texture->getName().getPath().c_str() : "";
}

// Each test gets its own inputs, device and document. Tests that compare in-process go through
// packAndLoad first and then use node(), while others run the tools directly and may leave
// Document null.
class PackRoundTrip : public testing::Test
{
protected:
	void SetUp() override
	{
		writeInputs(Work);
		Device = createLoadingDevice();
	}

	// The document goes before the device it was created on. This also runs when a test ended
	// early or was skipped.
	void TearDown() override
	{
		if (Document)
			Document->drop();
		Device->drop();
	}

	//! Packs text into out.vdoc and loads it; false when either fails.
	bool packAndLoad(const std::string& text)
	{
		// Uses EXPECT and a return value because fatal assertions work only in functions returning
		// void; callers wrap the call in ASSERT_TRUE to stop.
		const SToolRun run = Work.pack(text);
		EXPECT_EQ(run.ExitCode, 0) << run.Err;
		if (run.ExitCode != 0)
			return false;
		// Kept in the fixture before loading, so TearDown releases it after a failed load too.
		Document = new CVindelDocument(Device, nullptr);
		io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(Work.path("out.vdoc").c_str());
		const s32 result = Document->load(file, nullptr);
		// Released before the result is looked at, so success and failure treat the file alike.
		file->drop();
		EXPECT_EQ(result, CVindelDocument::LOAD_OK);
		return result == CVindelDocument::LOAD_OK;
	}

	//! Vertices of the box as the engine's own OBJ loader makes it.
	u32 engineBoxVertexCount() const
	{
		// The box uses a single material, so its first buffer holds the whole mesh. A failed load
		// gives 0, which then fails the comparison in the test. The mesh belongs to the engine's
		// cache and is not dropped.
		scene::IAnimatedMesh* mesh = Device->getSceneManager()->getMesh(Work.path("box.obj").c_str());
		return mesh ? mesh->getMeshBuffer(0)->getVertexCount() : 0;
	}

	// Needs a document that packAndLoad has loaded. The scene index counts from zero in the order
	// of the description, and an unknown name gives null.
	scene::ISceneNode* node(s32 scene, const c8* name) const
	{
		return Document->getScene(scene)->getSceneManager()->getSceneNodeFromName(name);
	}

	CPackWorkspace Work;
	IrrlichtDevice* Device = nullptr;
	// Null until a test loads something; at most one document is loaded in each test, since a
	// second would overwrite this reference.
	CVindelDocument* Document = nullptr;
};
} // namespace

TEST_F(PackRoundTrip, DocumentHoldsTheScenesNodesAndAttributesDescribed)
{
	ASSERT_TRUE(packAndLoad(DESCRIPTION));
	// The expected values are taken from the very text given to the packer, so a node or attribute
	// added to DESCRIPTION is checked without further code.
	const json description = json::parse(DESCRIPTION);
	ASSERT_EQ(Document->getSceneCount(), 2);
	// "startScene" names "Second", which has index 1. Index 0 would also be what an ignored
	// setting gives, so the later scene is the better test.
	EXPECT_EQ(Document->getStartSceneIndex(), 1);
	for (s32 i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(i);
		const json& scene = description["scenes"][i];
		scene::ISceneManager* sceneManager = Document->getScene(i)->getSceneManager();
		EXPECT_EQ(Document->getScene(i)->getName(), scene["name"].get<std::string>().c_str());
		u32 count = 0;
		expectNodes(Device, sceneManager, scene["nodes"], sceneManager->getRootSceneNode(), count);
		core::array<scene::ISceneNode*> all;
		// The listing includes the root node, which the description does not mention, hence the
		// one added below. The first scene describes 12 nodes, counting the child of "group", so
		// 13 are expected.
		sceneManager->getSceneNodesFromType(scene::ESNT_ANY, all);
		EXPECT_EQ(all.size(), count + 1) << "the document holds nodes the description does not";
	}
}

TEST_F(PackRoundTrip, SceneAndPublishingSettingsComeBack)
{
	ASSERT_TRUE(packAndLoad(DESCRIPTION));
	const SVindelPublishingSettings& settings = Document->getSettings();
	EXPECT_EQ(settings.ProjectTitle, "Round trip");
	// "physics" is stored as one bit of the application flags, so it is joined with the 16 given
	// directly and must not replace it.
	EXPECT_EQ(settings.getApplicationFlags(), 16 | SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS);
	EXPECT_TRUE(settings.isShowFrameRate());
	EXPECT_EQ(settings.LoadingText, "Wait $PROGRESS$");
	EXPECT_EQ(settings.LoadingTextColor, 0xFF336699u);
	// The description gives the script's file name, and the document holds the text of that file.
	EXPECT_EQ(Document->getProjectScript(), "var started = 1;\n");

	CVindel3DScene* first = static_cast<CVindel3DScene*>(Document->getScene(0));
	const CVindelSceneContext* context = first->getSceneContext();
	EXPECT_EQ(context->getBackgroundColor().color, 0xFF102030u);
	// The ambient light was given as [0.25, 0.5, 0.75, 1] in the order red, green, blue, alpha, so
	// differing green and blue values reveal swapped channels.
	const video::SColorf ambient = first->getSceneManager()->getAmbientLight();
	EXPECT_FLOAT_EQ(ambient.g, 0.5f);
	EXPECT_FLOAT_EQ(ambient.b, 0.75f);
	EXPECT_EQ(first->getDefaultCameraPosition(), core::vector3df(1, 2, 3));
	EXPECT_EQ(first->getDefaultCameraTarget(), core::vector3df(4, 5, 6));
	EXPECT_FLOAT_EQ(context->getGravity(), 4.5f);
	EXPECT_TRUE(context->getFogEnabled());
	EXPECT_FLOAT_EQ(context->getFogDensity(), 0.02f);
	EXPECT_EQ(context->getFogColor().color, 0xFF808080u);
	// The list [1, 2, 3, 0.5, 7, true, false] is spread by position: three values, then the
	// factor, the mode and two switches. Index 2 of Values is therefore 3.
	const SVindel3DSceneOptions& options = first->getOptions();
	EXPECT_EQ(options.Values[2], 3);
	EXPECT_FLOAT_EQ(options.Factor, 0.5f);
	EXPECT_EQ(options.Mode, 7);
	EXPECT_TRUE(options.Switches[0]);
	EXPECT_FALSE(options.Switches[1]);
	// A scene that says nothing keeps the defaults a new scene has.
	EXPECT_EQ(Document->getScene(1)->getSceneContext()->getBackgroundColor().color, 0x80414141u);
}

TEST_F(PackRoundTrip, MaterialsTexturesAndMeshesComeBack)
{
	ASSERT_TRUE(packAndLoad(DESCRIPTION));
	scene::ISceneNode* box = node(0, "box");
	ASSERT_EQ(box->getMaterialCount(), 1u);
	EXPECT_FALSE(box->getMaterial(0).Lighting);
	EXPECT_EQ(textureName(box, 0), "#red.png");
	// Compared with the engine's own loader instead of a fixed number, since how corners are
	// merged into vertices is up to the loader.
	EXPECT_EQ(static_cast<CVindelMeshSceneNode*>(box)->getOwnedMesh()->getMeshBuffer(0)->getVertexCount(),
	          engineBoxVertexCount());
	// The texture the OBJ's material names was embedded and the mesh refers to the embedded copy.
	EXPECT_EQ(textureName(node(0, "textured"), 0), "#textures/green.png");
	EXPECT_TRUE(node(0, "textured")->getMaterial(0).Lighting) << "another node's material reached it";
	// A matching name on the node is not enough; the driver must hold the texture under that name
	// as well.
	EXPECT_NE(Device->getVideoDriver()->findTexture("#textures/green.png"), nullptr);
	scene::ISceneNode* sign = node(0, "sign");
	// "trans_alphach" is the engine's text for this material type.
	EXPECT_EQ(sign->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	// The file textures/blue.png was listed with a name of its own, so the texture is known as
	// "#blue" and not by its path.
	EXPECT_EQ(textureName(sign, 0), "#blue");

	// Each face sits in the buffer the sky box shows for a view along its direction.
	scene::ISceneNode* sky = node(0, "sky");
	// Asserted because the loop below uses buffer indices as material indices.
	ASSERT_EQ(sky->getMaterialCount(), 6u);
	for (const SFace& face : FACES)
		EXPECT_EQ(textureName(sky, CVindelSkyBoxSceneNode::getBufferFacing(face.Direction)),
		          std::string("#faces/") + face.Name + ".png")
		    << face.Name;

	// The dummy's matrix places its child; the one given as a matrix keeps it.
	scene::ISceneNode* child = node(0, "child");
	// Nothing has been drawn yet, so the absolute positions have to be worked out by hand, parent
	// first because the child's is built on it. The group at (10, 0, 0) and the child at (0, 1, 0)
	// give (10, 1, 0).
	child->getParent()->updateAbsolutePosition();
	child->updateAbsolutePosition();
	EXPECT_TRUE(child->getAbsolutePosition().equals(core::vector3df(10, 1, 0)));
	// The translation is in elements 12 to 14 of the sixteen numbers; element 13 is the 7, hence
	// Y.
	EXPECT_FLOAT_EQ(node(0, "matrix")->getRelativeTransformation().getTranslation().Y, 7.f);
}

TEST_F(PackRoundTrip, SkinnedMeshKeepsJointsKeysWeightsAndRanges)
{
	ASSERT_TRUE(packAndLoad(DESCRIPTION));
	// Packed meshes are found in the engine's cache under the name the description gave them.
	scene::IAnimatedMesh* cached = Device->getSceneManager()->getMeshCache()->getMeshByName("#hero");
	CVindelSkinnedMesh* packed = CVindelSkinnedMesh::fromMesh(cached);
	ASSERT_NE(packed, nullptr);
	// The engine loads the same character straight from its B3D file, as the reference for the
	// comparisons below. The cast relies on this loader making a skinned mesh.
	scene::ISkinnedMesh* original =
	    static_cast<scene::ISkinnedMesh*>(Device->getSceneManager()->getMesh(DEMO_CHARACTER));
	ASSERT_NE(original, nullptr);

	EXPECT_EQ(packed->getFrameCount(), original->getFrameCount());
	// The speed comes from the "framesPerSecond" of the mesh in the description, not from the
	// file.
	EXPECT_FLOAT_EQ(packed->getAnimationSpeed(), 20.f);
	ASSERT_EQ(packed->getJointCount(), original->getJointCount());
	for (u32 i = 0; i < original->getJointCount(); ++i)
	{
		const scene::ISkinnedMesh::SJoint* from = original->getAllJoints()[i];
		// Joints are matched by name, so the packed mesh may keep them in another order. An
		// unknown name gives -1, which must be caught before the conversion to u32 below.
		const s32 index = packed->getJointNumber(from->Name.c_str());
		ASSERT_GE(index, 0) << from->Name.c_str();
		const scene::ISkinnedMesh::SJoint* to = packed->getAllJoints()[u32(index)];
		// For positions, weights and children the counts are compared; for rotations the key
		// values follow too.
		EXPECT_EQ(to->PositionKeys.size(), from->PositionKeys.size());
		EXPECT_EQ(to->RotationKeys.size(), from->RotationKeys.size());
		EXPECT_EQ(to->Weights.size(), from->Weights.size());
		EXPECT_EQ(to->Children.size(), from->Children.size());
		for (u32 k = 0; k < from->RotationKeys.size(); ++k)
			EXPECT_TRUE(to->RotationKeys[k].rotation.equals(from->RotationKeys[k].rotation, 1e-5f));
	}
	// The vertices are the ones the skin binds, not a posed frame.
	ASSERT_EQ(packed->getMeshBufferCount(), original->getMeshBufferCount());
	const scene::IMeshBuffer* packedBuffer = packed->getMeshBuffer(0);
	const scene::IMeshBuffer* originalBuffer = original->getMeshBuffer(0);
	ASSERT_EQ(packedBuffer->getVertexCount(), originalBuffer->getVertexCount());
	// A sample of vertices 0, 17, 34 and so on is compared, with a tolerance for rounding.
	for (u32 v = 0; v < originalBuffer->getVertexCount(); v += 17)
		EXPECT_TRUE(packedBuffer->getPosition(v).equals(originalBuffer->getPosition(v), 1e-4f)) << v;

	// "walk" has a speed of its own, 30, which differs from the mesh's 20. "wave" gives none and
	// must read back as 0, not as a copy of the mesh's speed.
	ASSERT_EQ(packed->getAnimationRangeCount(), 2u);
	EXPECT_EQ(packed->getAnimationRange(0).Name, "walk");
	EXPECT_FLOAT_EQ(packed->getAnimationRange(0).FramesPerSecond, 30.f);
	EXPECT_FLOAT_EQ(packed->getAnimationRange(1).FirstFrame, 31.f);
	EXPECT_FLOAT_EQ(packed->getAnimationRange(1).LastFrame, 58.f);
	EXPECT_FLOAT_EQ(packed->getAnimationRange(1).FramesPerSecond, 0.f);

	// A file without joints becomes a skinned mesh without joints, with the same geometry.
	CVindelSkinnedMesh* box =
	    CVindelSkinnedMesh::fromMesh(Device->getSceneManager()->getMeshCache()->getMeshByName("#box"));
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->getJointCount(), 0u);
	EXPECT_EQ(box->getMeshBuffer(0)->getVertexCount(), engineBoxVertexCount());
	// Compares pointers: the node has to use the mesh in the cache itself and not a copy.
	EXPECT_EQ(static_cast<CVindelAnimatedMeshSceneNode*>(node(0, "crate"))->getMesh(), box);
}

TEST_F(PackRoundTrip, InspectorShowsTheSameNodesAndEntries)
{
	// Packs without loading, as the inspector needs only the file.
	const SToolRun pack = Work.pack(DESCRIPTION);
	ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {Work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	EXPECT_EQ(inspect.Out.find("BROKEN"), std::string::npos) << inspect.Out;
	// The 13 nodes are 12 in the first scene and 1 in the second. Nodes described without an Id
	// appear as -1. A file without a name is embedded under "#" and its path, as "#beep.wav"
	// shows, while a given name such as "extra" is used as it stands. "#textures/green.png" is
	// listed although only the OBJ's material mentions it.
	const char* const lines[] = {
	    "summary: 2 scenes, 13 nodes",
	    "scene base: name \"First\", background 0xFF102030",
	    "node \"vmsh\" CVindelMeshSceneNode, id 20, name \"box\"",
	    "position (1, 2, 3), rotation (0, 45, 0), scale (2, 2, 2), visible yes",
	    "mesh node data: ReadOnlyMaterials yes, Collision no, OccludesLight no",
	    "node \"vanm\" CVindelAnimatedMeshSceneNode, id 21, name \"walker\"",
	    "node \"vcam\" CVindelCameraSceneNode, id 23, name \"camera\"",
	    "node \"vlgh\" CVindelLightSceneNode, id 24, name \"sun\"",
	    "node \"vbll\" CVindelBillboardSceneNode, id 26, name \"sign\"",
	    "node \"vsky\" CVindelSkyBoxSceneNode, id -1, name \"sky\"",
	    "node \"vdyt\" CVindelDummyTransformationSceneNode, id 27, name \"group\"",
	    "node \"vmsh\" CVindelMeshSceneNode, id 28, name \"child\"",
	    "node \"vcam\" CVindelCameraSceneNode, id -1, name \"other camera\"",
	    "embedded file \"#red.png\" (texture)",
	    "embedded file \"#textures/green.png\" (texture)",
	    "embedded file \"#beep.wav\" (sound)",
	    "embedded file \"extra\" (script)",
	    "embedded file \"#hero\" (mesh)",
	    "animation range \"wave\", frames 31 to 58",
	    "start scene index 1",
	};
	for (const char* line : lines)
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line;
}

TEST_F(PackRoundTrip, DemoProjectPacksWithBothAnimationsPlaying)
{
	// Packs the demo from the source tree but writes the result into the workspace, so the
	// example's directory stays unchanged.
	const SToolRun run = runPack({DEMO_DESCRIPTION, "-o", Work.path("demo.vdoc")});
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	// Stricter than the exit code: a pack that succeeds but prints something to its error output
	// fails here.
	EXPECT_EQ(run.Err, "");
	Document = new CVindelDocument(Device, nullptr);
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(Work.path("demo.vdoc").c_str());
	ASSERT_EQ(Document->load(file, nullptr), CVindelDocument::LOAD_OK);
	file->drop();
	// Checked first because the next line calls through the pointer.
	ASSERT_NE(Document->getStartScene(), nullptr);
	EXPECT_NE(Document->getStartScene()->findActiveCamera(), nullptr);
	const struct
	{
		const c8* Node;
		const c8* Range;
	} characters[] = {{"walker", "walk"}, {"greeter", "wave"}};
	// Each character plays a different range, so a range index applied to both alike would be
	// noticed.
	for (const auto& character : characters)
	{
		auto* animated = static_cast<CVindelAnimatedMeshSceneNode*>(node(0, character.Node));
		ASSERT_NE(animated, nullptr);
		const s32 range = animated->getCurrentAnimationRange();
		// A negative index would turn into a huge one in the conversion to u32 below.
		ASSERT_GE(range, 0);
		EXPECT_EQ(CVindelSkinnedMesh::fromMesh(animated->getMesh())->getAnimationRange(u32(range)).Name,
		          character.Range);
	}
	EXPECT_EQ(node(0, "sky")->getMaterialCount(), 6u);
	auto* hum = dynamic_cast<CVindel3DSoundSceneNode*>(node(0, "lantern hum"));
	ASSERT_NE(hum, nullptr);
	EXPECT_EQ(hum->PlayMode, CVindel3DSoundSceneNode::EPM_LOOPING);
	EXPECT_EQ(hum->SoundFileName, "#hum");
}

TEST_F(PackRoundTrip, PlayerDrawsThePackedScene)
{
	// The player has to open a window for this test; without a display it is reported as skipped,
	// not as failed.
	if (!hasDisplay())
		GTEST_SKIP() << "needs an X display";
	// The camera looks along +Z at an unlit red box in front of the sky box's front face.
	const char* const picture = R"({
	  "files": [{"kind": "texture", "file": "red.png"}, {"kind": "texture", "file": "faces/left.png"},
	            {"kind": "texture", "file": "faces/front.png"}, {"kind": "texture", "file": "faces/right.png"},
	            {"kind": "texture", "file": "faces/back.png"}, {"kind": "texture", "file": "faces/top.png"},
	            {"kind": "texture", "file": "faces/bottom.png"}],
	  "scenes": [{"nodes": [
	    {"type": "vsky", "faces": {"left": "#faces/left.png", "front": "#faces/front.png",
	     "right": "#faces/right.png", "back": "#faces/back.png", "top": "#faces/top.png",
	     "bottom": "#faces/bottom.png"}},
	    {"type": "vcam", "Position": [0, 0, -10], "Target": [0, 0, 0], "Active": true},
	    {"type": "vmsh", "Mesh": "box.obj", "materials": [{"Lighting": false, "Texture1": "#red.png"}]}
	  ]}]
	})";
	// The nodes in this picture have no names, which is fine here since they are judged by pixels
	// and never looked up.
	ASSERT_EQ(Work.pack(picture).ExitCode, 0);
	const std::string shot = Work.path("frame.png");
	// The player runs as its own process. The screenshot argument is a single string that joins
	// the number 2 and the target path with a colon.
	const SToolRun run = runTool(ORVANE_BINARY_DIR "/orvane-run",
	                             {Work.path("out.vdoc"), "--frames", "3", "--screenshot", "2:" + shot});
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	// The device of the fixture only decodes the file. The image belongs to the test and is
	// dropped at the end.
	video::IImage* image = Device->getVideoDriver()->createImageFromFile(shot.c_str());
	ASSERT_NE(image, nullptr);
	const core::dimension2du size = image->getDimension();
	// The camera looks straight at the origin, where the box sits, so the middle pixel lies on it.
	// The box is unlit, so the texture's red arrives unshaded; the mask leaves out the alpha.
	EXPECT_EQ(image->getPixel(size.Width / 2, size.Height / 2).color & 0xFFFFFF, 0xFF0000u);
	// The box reaches only 1 unit from the axis at a distance of 9, far from the picture's corner,
	// so this pixel shows the sky. Looking along +Z that is the front face, whose green is
	// 0x00FF00.
	EXPECT_EQ(image->getPixel(8, 8).color & 0xFFFFFF, FACES[1].Colour.color & 0xFFFFFF) << "the front face";
	image->drop();
}
