// Triggers read from a document and run by the player: its frames teach them their nodes, its
// input reaches them through the scene, and their actions reach its variables.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/IOrvVariable.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "behaviours/CVindelAnimatorOnKeyPress.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "format/CVindelSerializer.h"
#include "player/CPlayer.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
//! A key trigger on the scene's root that adds 1 to "presses" when Space goes down.
void writeCountingKeyTrigger(CVindelSerializer& writer)
{
	// Nothing is run here, only written out, so the trigger needs no scene manager.
	CVindelAnimatorOnKeyPress* key = new CVindelAnimatorOnKeyPress(nullptr);
	key->setKey(KEY_SPACE);
	COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
	COrvActionSetOrChangeAVariable* add = new COrvActionSetOrChangeAVariable();
	add->VariableName = "presses";
	add->Operation = COrvActionSetOrChangeAVariable::OPERATION_ADD;
	// The operand is given as text; the test later reads the variable's sum as an integer.
	add->Value = "1";
	list->addAction(add);
	add->drop();
	key->setAction(list);
	list->drop();
	CVindelBehaviourFactory::writeBehaviourChunk(&writer, key);
	// The serializer has the trigger's data by now, so the object can go.
	key->drop();
}

// Chunks nest, and each endChunk() closes the innermost open one. The triggers are written while
// the root's record is open, which makes them the root's own, and the last endChunk() closes the
// document.
std::vector<u8> writeDocument()
{
	CVindelSerializer writer;
	vindeltest::beginDocument(writer);
	vindeltest::beginScene(writer, 0, "Main");
	vindeltest::beginNodeTree(writer);
	writeCountingKeyTrigger(writer);
	// This trigger has no actions; it is there to show which world the player hands it.
	CVindelAnimatorOnClick* click = new CVindelAnimatorOnClick(nullptr);
	CVindelBehaviourFactory::writeBehaviourChunk(&writer, click);
	click->drop();
	writer.endChunk(); // root record
	writer.endChunk(); // node tree
	writer.endChunk(); // scene
	vindeltest::writeStartScene(writer, 0);
	writer.endChunk();
	// The bytes are copied out because the writer and its buffer end with this function.
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

SEvent spaceEvent(bool down)
{
	SEvent event;
	event.EventType = EET_KEY_INPUT_EVENT;
	event.KeyInput.Key = KEY_SPACE;
	event.KeyInput.PressedDown = down;
	event.KeyInput.Char = L' ';
	event.KeyInput.Shift = event.KeyInput.Control = false;
	return event;
}

class TriggerPlayer : public ::testing::Test
{
protected:
	// The recording platform is shared between tests, so it is reset both before and after each
	// one.
	void SetUp() override { SRecordingPlatform::reset(); }
	void TearDown() override
	{
		// Deleting null is harmless when a test stopped before making its player. The player goes
		// first, while the platform and the directory with its program file still exist.
		delete Player;
		SRecordingPlatform::reset();
	}

	CTemporaryDirectory Directory;
	CPlayer* Player = nullptr;
};
} // namespace

TEST_F(TriggerPlayer, AKeyTriggerOfADocumentCountsEveryRepeatIntoAVariable)
{
	const std::vector<u8> document = writeDocument();
	SPlayerSettings settings;
	settings.Magic = SPlayerSettings::MAGIC;
	// The document follows 64 filler bytes standing for the program, so the offset must equal the
	// size of that filler below.
	settings.ArchiveOffset = 64;
	settings.ArchiveSize = u32(document.size());
	ASSERT_TRUE(writeFileBytes(Directory.path("program"),
	                           makeProgramBytes(std::vector<u8>(64, 0), document, settings)));
	Player = new CPlayer(SPlayerStartOptions(), SRecordingPlatform::get(), Directory.path("program").c_str());
	ASSERT_NE(Player->getDevice(), nullptr);
	scene::ISceneManager* smgr = Player->getCurrentSceneManager();
	ASSERT_NE(smgr, nullptr);
	scene::ISceneNode* root = smgr->getRootSceneNode();

	// The click trigger was handed the scene's world selector when the scene was first shown.
	CVindelAnimatorOnClick* click =
	    dynamic_cast<CVindelAnimatorOnClick*>(getAnimatorOfType(root, EVBT_ON_CLICK));
	ASSERT_NE(click, nullptr);
	EXPECT_NE(click->getWorld(), nullptr);
	EXPECT_EQ(click->getWorld(), CVindelSceneContext::get(smgr)->getWorldSelector());

	Player->OnEvent(spaceEvent(true));
	// The false asks for the variable without creating it, so null shows that the press changed
	// nothing.
	EXPECT_EQ(Player->getVariable("presses", false), nullptr) << "no trigger listens before the first frame";
	Player->drawFrame();
	for (int i = 0; i < 3; ++i)
		Player->OnEvent(spaceEvent(true));
	// Three presses without a release between them, as a held key sends them, count three times,
	// and the release adds nothing: the result is 3.
	Player->OnEvent(spaceEvent(false));
	IOrvVariable* presses = Player->getVariable("presses", false);
	ASSERT_NE(presses, nullptr);
	EXPECT_EQ(presses->getValueAsInt(), 3);
	// The lookup returned a reference that belongs to the caller.
	presses->drop();
}
