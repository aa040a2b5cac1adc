// A published program with a falling box, observed from outside: its project script samples the
// box's height in every frame and writes the samples to a file. With physics switched on in the
// document's settings the box falls and lands on the floor; with it off the box stays.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "behaviours/CVindelAnimatorRigidPhysicsBody.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/SVindelPublishingSettings.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "scripting/CExtensionScriptCode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const u32 SAMPLES = 150;
const f32 START_HEIGHT = 100.f;

std::string projectScript(const std::string& resultPath)
{
	return "var resultPath = " + std::string(CExtensionScriptCode::quote(resultPath.c_str()).c_str()) +
	       ";\n"
	       "var samples = [];\n"
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  if (samples.length >= " +
	       std::to_string(SAMPLES) +
	       ") return;\n"
	       "  samples.push(orvGetSceneNodeProperty(orvGetSceneNodeFromName('box'), 'Position').y);\n"
	       "  if (samples.length == " +
	       std::to_string(SAMPLES) +
	       ") orvWriteFileContent(resultPath, samples.join('\\n'));\n"
	       "});\n";
}

void addBlock(scene::ISceneManager* smgr, const c8* name, const core::vector3df& position,
              const core::vector3df& edges)
{
	CVindelMeshSceneNode* node = new CVindelMeshSceneNode(smgr->getRootSceneNode(), smgr, -1, position);
	node->setName(name);
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(edges);
	node->setOwnedMesh(mesh);
	mesh->drop();
	node->drop();
}

//! A floor with its top at 0, a box of edge 10 with a rigid body above it, and a camera.
std::vector<u8> writeDocument(const std::string& resultPath, bool physics)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	SVindelPublishingSettings settings;
	settings.Application[6] = physics ? SVindelPublishingSettings::APPLICATION_FLAG_PHYSICS : 0;
	settings.writeRecord(&writer);
	vindeltest::writeProjectScript(writer, projectScript(resultPath));

	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	CVindelCameraSceneNode* camera =
	    new CVindelCameraSceneNode(smgr->getRootSceneNode(), smgr, -1, core::vector3df(0.f, 50.f, -150.f),
	                               core::vector3df(0.f, 30.f, 0.f));
	camera->setActive(true);
	camera->drop();
	addBlock(smgr, "floor", core::vector3df(0.f, -1.f, 0.f), core::vector3df(400.f, 2.f, 400.f));
	addBlock(smgr, "box", core::vector3df(0.f, START_HEIGHT, 0.f), core::vector3df(10.f, 10.f, 10.f));
	CVindelAnimatorRigidPhysicsBody* body = new CVindelAnimatorRigidPhysicsBody(smgr);
	smgr->getSceneNodeFromName("box")->addAnimator(body);
	body->drop();
	vindeltest::beginScene(writer, 0, "Main", 0xFF202060);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
	return vindeltest::finishDocument(writer);
}

//! The heights the program's script wrote, once it has written them.
std::vector<f32> runAndSample(const CTemporaryDirectory& directory, bool physics)
{
	const std::string name = physics ? "falling" : "standing";
	const std::string resultPath = directory.path(name + ".txt");
	std::istringstream lines(
	    runUntilFileWritten(directory, name, writeDocument(resultPath, physics), resultPath));
	std::vector<f32> heights;
	f32 height = 0.f;
	while (lines >> height)
		heights.push_back(height);
	return heights;
}
} // namespace

TEST(PhysicsEndToEnd, WithPhysicsOnABoxFallsAndLandsAndWithItOffItStays)
{
	CTemporaryDirectory directory;
	const std::vector<f32> falling = runAndSample(directory, true);
	ASSERT_EQ(falling.size(), SAMPLES);
	EXPECT_EQ(falling.front(), START_HEIGHT);
	// Down all the way, then settling on the floor after the landing pressed it in a little.
	bool inTheAir = false;
	for (size_t i = 1; i < falling.size(); ++i)
	{
		EXPECT_LE(falling[i], std::max(falling[i - 1], 6.f)) << "sample " << i;
		inTheAir = inTheAir || (falling[i] > 10.f && falling[i] < 90.f);
	}
	EXPECT_TRUE(inTheAir);
	EXPECT_NEAR(falling.back(), 5.f, 0.1f);

	const std::vector<f32> standing = runAndSample(directory, false);
	ASSERT_EQ(standing.size(), SAMPLES);
	for (f32 height : standing)
		EXPECT_EQ(height, START_HEIGHT);
}
