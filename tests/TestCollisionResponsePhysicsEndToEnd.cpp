// A published program with a character that has a collision response, observed from outside: its
// project script samples the character's height every frame and, once it has stood still a while,
// gives it an upward physics velocity. With physics on it falls onto the floor, is thrown up and
// lands again; with physics off the sweep stands it on the floor and the velocity does nothing.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "format/SVindelPublishingSettings.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "scripting/CExtensionScriptCode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const f32 START_HEIGHT = 60.f;
//! The default ellipsoid (radius 12, translation 3) on a floor whose top is y = 0.
const f32 STANDING_Y = 15.f;

//! Samples the height; after 30 still frames throws the character up once ("kick" marks the
//! sample), then writes every sample when it has come to rest again, or when 300 frames and
//! 1.5 s after the throw it has not risen at all.
std::string projectScript(const std::string& resultPath)
{
	return "var resultPath = " + std::string(CExtensionScriptCode::quote(resultPath.c_str()).c_str()) +
	       ";\n"
	       "var samples = [], still = 0, kick = -1, kickTime = 0, risen = false, done = false;\n"
	       "orvRegisterOnFrameEvent(function() {\n"
	       "  if (done) return;\n"
	       "  var walker = orvGetSceneNodeFromName('walker');\n"
	       "  var y = orvGetSceneNodeProperty(walker, 'Position').y;\n"
	       "  var last = samples.length ? samples[samples.length - 1] : y + 1;\n"
	       "  samples.push(y);\n"
	       "  still = Math.abs(y - last) < 0.05 ? still + 1 : 0;\n"
	       "  if (kick < 0) {\n"
	       "    if (still < 30) return;\n"
	       "    kick = samples.length; kickTime = Date.now(); still = 0;\n"
	       "    orvSetPhysicsVelocity(walker, 0, 40, 0);\n"
	       "    return;\n"
	       "  }\n"
	       "  risen = risen || y > " +
	       std::to_string(STANDING_Y + 1.f) +
	       ";\n"
	       "  var quiet = !risen && samples.length - kick >= 300 && Date.now() - kickTime >= 1500;\n"
	       "  if ((risen && still >= 30) || quiet) {\n"
	       "    done = true;\n"
	       "    orvWriteFileContent(resultPath, 'kick ' + kick + '\\n' + samples.join('\\n'));\n"
	       "  }\n"
	       "});\n";
}

void addBlock(scene::ISceneManager* smgr, const core::vector3df& position, const core::vector3df& edges)
{
	CVindelMeshSceneNode* node = new CVindelMeshSceneNode(smgr->getRootSceneNode(), smgr, -1, position);
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(edges);
	node->setOwnedMesh(mesh);
	mesh->drop();
	node->drop();
}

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
	addBlock(smgr, core::vector3df(0.f, -1.f, 0.f), core::vector3df(400.f, 2.f, 400.f));
	// Off the diagonal edge of the floor's top.
	CVindelBillboardSceneNode* walker = new CVindelBillboardSceneNode(smgr->getRootSceneNode(), smgr, -1);
	walker->setName("walker");
	walker->setPosition(core::vector3df(30.f, START_HEIGHT, -10.f));
	CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(smgr);
	walker->addAnimator(response);
	response->drop();
	walker->drop();
	vindeltest::beginScene(writer, 0, "Main", 0xFF202060);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
	return vindeltest::finishDocument(writer);
}

struct SWalkerRun
{
	size_t Kick = 0;
	std::vector<f32> Heights;
};

SWalkerRun runAndSample(const CTemporaryDirectory& directory, bool physics)
{
	const std::string name = physics ? "thrown" : "swept";
	const std::string resultPath = directory.path(name + ".txt");
	std::istringstream lines(
	    runUntilFileWritten(directory, name, writeDocument(resultPath, physics), resultPath));
	SWalkerRun run;
	std::string word;
	lines >> word >> run.Kick;
	f32 height = 0.f;
	while (lines >> height)
		run.Heights.push_back(height);
	return run;
}
} // namespace

TEST(CollisionResponsePhysicsEndToEnd,
     WithPhysicsTheCharacterIsThrownUpAndLandsWithoutItTheVelocityDoesNothing)
{
	CTemporaryDirectory directory;
	for (bool physics : {true, false})
	{
		SCOPED_TRACE(physics ? "physics on" : "physics off");
		const SWalkerRun run = runAndSample(directory, physics);
		ASSERT_GT(run.Kick, 30u);
		ASSERT_GT(run.Heights.size(), run.Kick);
		EXPECT_EQ(run.Heights.front(), START_HEIGHT);
		// Down onto the floor before the throw, in both.
		EXPECT_NEAR(run.Heights[run.Kick - 1], STANDING_Y, 0.3f);
		const f32 highest = *std::max_element(run.Heights.begin() + long(run.Kick), run.Heights.end());
		if (physics)
			// 40 upwards against the world's gravity of 10 turns round 80 higher.
			EXPECT_NEAR(highest, STANDING_Y + 80.f, 8.f);
		else
			EXPECT_NEAR(highest, STANDING_Y, 0.3f);
		EXPECT_NEAR(run.Heights.back(), STANDING_Y, 0.3f);
	}
}
