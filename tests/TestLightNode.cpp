// The document's light node over the null driver: its record, radius and attenuation, culling by
// light type at registration, its attribute names and cloning.
#include "DocumentTestSupport.h"

#include "document/CVindelNodeRecordReader.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// The defaults describe a point light of radius 100 that shines straight down and is not culled. A
// test changes just the fields it is about.
struct SLightData
{
	u32 Type = video::ELT_POINT;
	u32 Culling = scene::EAC_OFF;
	f32 Radius = 100.f;
	core::vector3df Direction = core::vector3df(0.f, -1.f, 0.f);
};

class LightNode : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		registerVindelSystemTypes();
	}

	//! Reads one "vlgh" record per entry, each under a parent placed at (0, 10, 0).
	std::vector<CVindelLightSceneNode*> readLights(const std::vector<SLightData>& lights)
	{
		CVindelSerializer writer;
		beginNodeTree(writer);
		for (const SLightData& light : lights)
		{
			SNodeRecord record;
			record.Type = EVNT_LIGHT;
			record.Name = "lamp";
			record.Position = core::vector3df(1.f, 2.f, 3.f);
			record.Culling = light.Culling;
			beginNodeRecord(writer, record);
			writer.beginChunk(EVCT_NODE_DATA);
			// The order of the fields is the record layout: box, type, diffuse colour, specular
			// colour, shadow flag, direction, radius. A change here has to match what the light
			// node reads and writes.
			writer.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
			writer.writeU32(light.Type);
			writer.writeColorf(video::SColorf(0.5f, 0.25f, 1.f, 1.f));
			writer.writeColorf(video::SColorf(0.1f, 0.2f, 0.3f, 1.f));
			writer.writeBool(false);
			writer.writeVector3(light.Direction);
			writer.writeF32(light.Radius);
			// Closes the node data and then the record. The two calls after the loop close what
			// beginNodeTree left open; the chunks have to balance for their sizes to be right.
			writer.endChunk();
			writer.endChunk();
		}
		writer.endChunk();
		writer.endChunk();

		Parent = Smgr->addEmptySceneNode();
		Parent->setPosition(core::vector3df(0.f, 10.f, 0.f));
		// setPosition changes the relative position alone; this brings the world transform up to
		// date without waiting for a frame.
		Parent->updateAbsolutePosition();
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		// The tree's header has to be consumed before readNodeTree starts on its content. EXPECT
		// is used because ASSERT cannot return from a function that gives back a value.
		EXPECT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
		CVindelNodeRecordReader(reader, Smgr).readNodeTree();
		reader->drop();

		// Moved under the placed parent so that positions are world positions of their own.
		std::vector<CVindelLightSceneNode*> found;
		core::array<scene::ISceneNode*> nodes;
		Smgr->getSceneNodesFromType(scene::ESCENE_NODE_TYPE(EVNT_LIGHT), nodes);
		for (u32 i = 0; i < nodes.size(); ++i)
		{
			// The nodes were gathered first, since moving them during a walk of the scene would
			// change the child lists being walked. Their relative position stays (1, 2, 3), which
			// puts them at (1, 12, 3) in the world.
			Parent->addChild(nodes[i]);
			found.push_back(dynamic_cast<CVindelLightSceneNode*>(nodes[i]));
		}
		return found;
	}

	// The caller owns the returned attributes and drops them. Flags 0 gives the player's short set
	// and 8 the editor's full one; readAttributes needs the same flags, as the two sets use
	// different names.
	io::IAttributes* attributesOf(scene::ISceneNode* node, s32 flags = 0)
	{
		io::IAttributes* attributes =
		    Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
		io::SAttributeReadWriteOptions options;
		options.Flags = flags;
		node->serializeAttributes(attributes, &options);
		return attributes;
	}

	void readAttributes(scene::ISceneNode* node, io::IAttributes* attributes, s32 flags = 0)
	{
		io::SAttributeReadWriteOptions options;
		options.Flags = flags;
		node->deserializeAttributes(attributes, &options);
	}

	// Borrowed from the scene and null until readLights has run.
	scene::ISceneNode* Parent = nullptr;
};
} // namespace

TEST_F(LightNode, TheRecordSetsTypeColoursDirectionAndRadiusWithItsAttenuation)
{
	const std::vector<CVindelLightSceneNode*> lights = readLights({SLightData()});
	ASSERT_EQ(lights.size(), 1u);
	CVindelLightSceneNode* light = lights[0];
	ASSERT_NE(light, nullptr);
	const video::SLight& data = light->getLightData();
	EXPECT_EQ(data.Type, video::ELT_POINT);
	EXPECT_FLOAT_EQ(data.DiffuseColor.g, 0.25f);
	EXPECT_FLOAT_EQ(data.SpecularColor.b, 0.3f);
	EXPECT_FALSE(data.CastShadows);
	EXPECT_EQ(data.Direction, core::vector3df(0.f, -1.f, 0.f));
	EXPECT_FLOAT_EQ(light->getRadius(), 100.f);
	EXPECT_FLOAT_EQ(data.Attenuation.X, 0.f);
	// The linear part is one over the radius: 1 / 100 = 0.01, with the constant and quadratic
	// parts at 0. Setting the radius to 40 below must work it out again as 1 / 40 = 0.025.
	EXPECT_FLOAT_EQ(data.Attenuation.Y, 0.01f);
	EXPECT_FLOAT_EQ(data.Attenuation.Z, 0.f);
	// What the record leaves out keeps the engine's defaults.
	const video::SLight defaults;
	EXPECT_EQ(data.AmbientColor.toSColor(), defaults.AmbientColor.toSColor());
	EXPECT_FLOAT_EQ(data.OuterCone, defaults.OuterCone);
	EXPECT_FLOAT_EQ(data.Falloff, defaults.Falloff);

	light->setRadius(40.f);
	EXPECT_FLOAT_EQ(light->getLightData().Attenuation.Y, 0.025f);

	// Written back in the layout just read.
	CVindelSerializer writer;
	// Writes the light's own fields without a chunk header, so the reader starts directly at the
	// box. The radius comes back as the 40 set above, and isAtEnd shows that nothing follows it.
	light->writeRecord(&writer);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer reader(file, Device, nullptr);
	file->drop();
	EXPECT_EQ(reader.readBox(), core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
	EXPECT_EQ(reader.readU32(), u32(video::ELT_POINT));
	EXPECT_FLOAT_EQ(reader.readColorf().g, 0.25f);
	EXPECT_FLOAT_EQ(reader.readColorf().b, 0.3f);
	EXPECT_FALSE(reader.readBool());
	EXPECT_EQ(reader.readVector3(), core::vector3df(0.f, -1.f, 0.f));
	EXPECT_FLOAT_EQ(reader.readF32(), 40.f);
	EXPECT_TRUE(reader.isAtEnd());
}

TEST_F(LightNode, RegistrationSetsCullingByLightTypeAndPlacesTheLight)
{
	SLightData point, spot, directional;
	// Each light starts with a culling value other than the one expected after the frame: sphere
	// and off become box, and box becomes off for the directional light. The result therefore
	// cannot just be what the record held.
	point.Culling = scene::EAC_FRUSTUM_SPHERE;
	spot.Type = video::ELT_SPOT;
	directional.Type = video::ELT_DIRECTIONAL;
	directional.Culling = scene::EAC_BOX;
	const std::vector<CVindelLightSceneNode*> lights = readLights({point, spot, directional});
	ASSERT_EQ(lights.size(), 3u);
	Smgr->addCameraSceneNode();
	// Drawing the scene is what registers the nodes, and it is there that the lights set their
	// culling and world position.
	Smgr->drawAll();
	EXPECT_EQ(lights[0]->getAutomaticCulling(), scene::EAC_BOX);
	EXPECT_EQ(lights[1]->getAutomaticCulling(), scene::EAC_BOX);
	EXPECT_EQ(lights[2]->getAutomaticCulling(), scene::EAC_OFF);
	// The parent's (0, 10, 0) plus the light's own (1, 2, 3).
	EXPECT_EQ(lights[0]->getLightData().Position, core::vector3df(1.f, 12.f, 3.f));
	EXPECT_EQ(lights[1]->getLightData().Position, core::vector3df(1.f, 12.f, 3.f));
	// The stored direction stands; the node's rotation does not turn it.
	EXPECT_EQ(lights[2]->getLightData().Direction, core::vector3df(0.f, -1.f, 0.f));
}

TEST_F(LightNode, AnUnknownLightTypeBecomesAPointLightWithOneLogLine)
{
	SLightData strange;
	strange.Type = 77;
	const std::vector<CVindelLightSceneNode*> lights = readLights({strange});
	ASSERT_EQ(lights.size(), 1u);
	EXPECT_EQ(lights[0]->getLightType(), video::ELT_POINT);
	EXPECT_EQ(Log.count("unknown light type"), 1u);
	// The count for the node's name is 1 as well, so the log says which light was changed.
	EXPECT_EQ(Log.count("lamp"), 1u);
}

TEST_F(LightNode, PlayerAttributesDependOnTheLightType)
{
	SLightData point, directional;
	directional.Type = video::ELT_DIRECTIONAL;
	const std::vector<CVindelLightSceneNode*> lights = readLights({point, directional});
	ASSERT_EQ(lights.size(), 2u);

	io::IAttributes* pointAttributes = attributesOf(lights[0]);
	EXPECT_TRUE(pointAttributes->existsAttribute("Radius"));
	EXPECT_FALSE(pointAttributes->existsAttribute("Direction"));
	EXPECT_TRUE(pointAttributes->existsAttribute("CastShadows"));
	EXPECT_TRUE(pointAttributes->existsAttribute("Name"));
	EXPECT_FLOAT_EQ(pointAttributes->getAttributeAsColorf("Color").g, 0.25f);
	// The player sees one colour where the light has two. Setting it to green must replace both
	// the diffuse and the specular colour, which differed in the record.
	pointAttributes->setAttribute("Color", video::SColorf(0.f, 1.f, 0.f, 1.f));
	pointAttributes->setAttribute("Radius", 20.f);
	readAttributes(lights[0], pointAttributes);
	pointAttributes->drop();
	const video::SLight& lit = lights[0]->getLightData();
	EXPECT_EQ(lit.DiffuseColor.toSColor(), video::SColor(255, 0, 255, 0));
	EXPECT_EQ(lit.SpecularColor.toSColor(), video::SColor(255, 0, 255, 0));
	// The new radius of 20 also renews the attenuation: 1 / 20 = 0.05.
	EXPECT_FLOAT_EQ(lit.Attenuation.Y, 0.05f);

	io::IAttributes* directionalAttributes = attributesOf(lights[1]);
	EXPECT_FALSE(directionalAttributes->existsAttribute("Radius"));
	ASSERT_TRUE(directionalAttributes->existsAttribute("Direction"));
	// A direction of length 5, which is normalised when read: (3, 0, 4) / 5 = (0.6, 0, 0.8).
	directionalAttributes->setAttribute("Direction", core::vector3df(3.f, 0.f, 4.f));
	readAttributes(lights[1], directionalAttributes);
	directionalAttributes->drop();
	EXPECT_TRUE(lights[1]->getLightData().Direction.equals(core::vector3df(0.6f, 0.f, 0.8f)));
}

TEST_F(LightNode, EditorAttributesCarryTheWholeLightUnderOptionEight)
{
	const std::vector<CVindelLightSceneNode*> lights = readLights({SLightData()});
	ASSERT_EQ(lights.size(), 1u);
	io::IAttributes* attributes = attributesOf(lights[0], 8);
	for (const c8* name : {"AmbientColor", "DiffuseColor", "SpecularColor", "Radius", "Attenuation",
	                       "OuterCone", "InnerCone", "Falloff", "CastShadows", "LightType"})
		EXPECT_TRUE(attributes->existsAttribute(name)) << name;
	EXPECT_FALSE(attributes->existsAttribute("Color"));
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("LightType"), "Point");
	attributes->setAttribute("LightType", "Spot");
	attributes->setAttribute("Radius", 10.f);
	// The radius of 10 would by itself give (0, 0.1, 0). This value differs from that in each
	// component, so the check shows which of the two was applied.
	attributes->setAttribute("Attenuation", core::vector3df(1.f, 0.f, 0.5f));
	attributes->setAttribute("OuterCone", 30.f);
	readAttributes(lights[0], attributes, 8);
	attributes->drop();
	const video::SLight& data = lights[0]->getLightData();
	EXPECT_EQ(data.Type, video::ELT_SPOT);
	EXPECT_FLOAT_EQ(data.Radius, 10.f);
	// An attenuation of its own wins over the one the radius gives.
	EXPECT_EQ(data.Attenuation, core::vector3df(1.f, 0.f, 0.5f));
	EXPECT_FLOAT_EQ(data.OuterCone, 30.f);
}

TEST_F(LightNode, ACloneCopiesTheLight)
{
	SLightData spot;
	spot.Type = video::ELT_SPOT;
	spot.Radius = 25.f;
	const std::vector<CVindelLightSceneNode*> lights = readLights({spot});
	ASSERT_EQ(lights.size(), 1u);
	// Called without a parent, clone() puts the copy beside the original, and that parent owns it;
	// the test does not drop it.
	CVindelLightSceneNode* copy = dynamic_cast<CVindelLightSceneNode*>(lights[0]->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getParent(), Parent);
	EXPECT_EQ(copy->getLightType(), video::ELT_SPOT);
	EXPECT_FLOAT_EQ(copy->getRadius(), 25.f);
	// 1 / 25 = 0.04, so the copy has the attenuation that belongs to its radius and not that of a
	// default light.
	EXPECT_FLOAT_EQ(copy->getLightData().Attenuation.Y, 0.04f);
	EXPECT_EQ(copy->getLightData().DiffuseColor.toSColor(),
	          lights[0]->getLightData().DiffuseColor.toSColor());
	EXPECT_EQ(copy->getBoundingBox(), lights[0]->getBoundingBox());
	EXPECT_STREQ(copy->getName(), "lamp");
}
