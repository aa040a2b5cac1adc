// A published program with a looping sound node to its camera's right, heard in the mix it
// writes, that stores a variable and ends itself with the quit action.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <initializer_list>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionQuitApplication.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "actions/OrvVariableComparison.h"
#include "behaviours/CVindelAnimatorTimer.h"
#include "document/CVindelNodeRecordWriter.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindel3DSoundSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "tests/DocumentTestSupport.h"
#include "tests/InteractivityTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/SoundTestSupport.h"

#include <sndfile.h>

using namespace irr;

namespace
{
const char* const STORE_KEY = "Software\\Halcyra\\OrvaneApp";

IOrvActionHandler* createList(std::initializer_list<IOrvAction*> actions)
{
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	for (IOrvAction* action : actions)
	{
		list->addAction(action);
		action->drop();
	}
	return list;
}

//! One scene: a camera at z -50 looking along +z, a looping sound 20 to its right, and a timer
//! that after two seconds sets and stores "leaving" and quits.
std::vector<u8> writeDocument(const std::string& soundFile)
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	CVindelCameraSceneNode* camera = vindeltest::addActiveCamera(smgr, 10);
	CVindel3DSoundSceneNode* sound = new CVindel3DSoundSceneNode(nullptr, smgr->getRootSceneNode(), smgr, 20,
	                                                             core::vector3df(20.f, 0.f, -50.f));
	sound->SoundFileName = soundFile.c_str();
	sound->MinDistance = 10.f;
	sound->drop();

	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "leaving";
	set->Operation = COrvActionSetOrChangeAVariable::OPERATION_SET;
	set->ValueType = EOVVT_VALUE;
	set->Value = "yes";
	COrvActionStoreLoadVariable* store = new COrvActionStoreLoadVariable();
	store->VariableName = "leaving";
	store->Load = false;
	CVindelAnimatorTimer* timer = new CVindelAnimatorTimer(smgr);
	timer->setInterval(2000);
	IOrvActionHandler* list = createList({set, store, new COrvActionQuitApplication()});
	timer->setAction(list);
	list->drop();
	camera->addAnimator(timer);
	timer->drop();

	vindeltest::beginScene(writer, 0, "Main", 0xFF202060);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
	return vindeltest::finishDocument(writer);
}
} // namespace

TEST(MediaEndToEnd, ALoopingSoundNodeIsHeardOnItsSideUntilTheQuitActionEndsTheProgramCleanly)
{
	using namespace soundtest;
	const std::string tone = pathOf("e2e-loop.wav");
	ASSERT_TRUE(writeTone(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.3, 440.0, 0.3f));
	CTemporaryDirectory directory;
	const std::string program = publishProgram(directory, "quitting", writeDocument(tone));
	ASSERT_FALSE(program.empty());
	CPrivateDisplay server;
	ASSERT_TRUE(server.started()) << "Xvfb did not start";
	const std::string dataHome = directory.path("data");
	// The program inherits this process' OpenAL config, so it mixes into this process' mix file.
	CPlayerProcess process(program, server.name(), dataHome, directory.path("log"));
	ASSERT_TRUE(process.started());
	CPlayerWindow window(server.name());
	ASSERT_TRUE(window.connected());
	// Frames run only once the window has the focus.
	ASSERT_TRUE(window.waitForPicture([](const CWindowPicture& picture) { return true; }, 20000))
	    << process.log();
	ASSERT_EQ(process.wait(15000), 0) << "the quit action ends the program by itself\n" << process.log();

	SStoredValue value;
	ASSERT_TRUE(readStoredValue(dataHome + "/orvane/store.sqlite", STORE_KEY, "leaving", &value))
	    << process.log();
	EXPECT_EQ(value.Text, "yes");

	SMix mix;
	ASSERT_TRUE(readMix(mixPath(), mix)) << process.log();
	double first = 0.0, last = 0.0;
	ASSERT_TRUE(findSound(mix, 0.02f, first, last)) << "the loop was not heard";
	EXPECT_GT(last - first, 1.5) << "the loop plays on past its length until the program ends";
	EXPECT_GT(mix.seconds() - last, -0.1);
	const double right = toneAmplitude(mix.Right, first + 0.1, last - 0.1, 440.0);
	const double left = toneAmplitude(mix.Left, first + 0.1, last - 0.1, 440.0);
	EXPECT_GT(right, 0.05);
	EXPECT_GT(right, 2.0 * left) << "a sound right of the camera is heard on the right";
}
