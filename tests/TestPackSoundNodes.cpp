// Sound nodes through the real orvane-pack: described with the class's attribute names, loaded
// back through CVindelDocument and shown by orvane-inspect.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "nodes/CVindel3DSoundSceneNode.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

TEST(PackSoundNodes, SoundNodesComeBackAsDescribedAndTheInspectorShowsThem)
{
	CPackWorkspace work;
	work.writeWav("rain.wav");
	const SToolRun run = work.pack(R"json({
  "files": [{"kind": "sound", "file": "rain.wav"}],
  "scenes": [{"name": "Main", "nodes": [
    {"type": "v3ds", "Name": "rain", "Id": 30, "SoundFileName": "#rain.wav", "PlayMode": "random",
     "MinTimeMsInterval": 500, "MaxTimeMsInterval": 4000, "Volume": 60, "3DRadius": 25},
    {"type": "CVindel3DSoundSceneNode", "Name": "music", "SoundFileName": "#rain.wav", "PlayAs2D": true,
     "PlayMode": "play_once"}
  ]}]
})json");
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	CLoadedDocument loaded(work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	CVindelDocument* document = loaded.document();
	scene::ISceneManager* smgr = document->getScene(0)->getSceneManager();
	CVindel3DSoundSceneNode* rain =
	    dynamic_cast<CVindel3DSoundSceneNode*>(smgr->getSceneNodeFromName("rain"));
	ASSERT_NE(rain, nullptr);
	EXPECT_EQ(rain->getID(), 30);
	EXPECT_EQ(rain->SoundFileName, "#rain.wav");
	EXPECT_EQ(rain->PlayMode, CVindel3DSoundSceneNode::EPM_RANDOM);
	EXPECT_EQ(rain->MinTimeMsInterval, 500);
	EXPECT_EQ(rain->MaxTimeMsInterval, 4000);
	EXPECT_FLOAT_EQ(rain->Volume, 0.6f);
	EXPECT_FLOAT_EQ(rain->MinDistance, 25.f);
	CVindel3DSoundSceneNode* music =
	    dynamic_cast<CVindel3DSoundSceneNode*>(smgr->getSceneNodeFromName("music"));
	ASSERT_NE(music, nullptr);
	EXPECT_TRUE(music->PlayAs2D);
	EXPECT_EQ(music->PlayMode, CVindel3DSoundSceneNode::EPM_PLAY_ONCE);

	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	for (const char* line :
	     {"node \"v3ds\" CVindel3DSoundSceneNode, id 30, name \"rain\"",
	      "sound node data: SoundFileName \"#rain.wav\", PlayMode 1 random, Volume 0.6, PlayAs2D no",
	      "MinDistance 25, MaxDistance -1, MinTimeMsInterval 500, MaxTimeMsInterval 4000",
	      "PlayMode 3 play_once, Volume 1, PlayAs2D yes"})
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line << "\n" << inspect.Out;
}
