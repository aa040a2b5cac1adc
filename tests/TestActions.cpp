/*
 * Exercises action lists on a null-driver device: running, editing, cloning, creating actions by
 * type, and the binary and attribute forms of lists, variable actions and node targets. The
 * fixture registers the action types, then makes a list without a device; recording actions append
 * their labels to a shared log, so run order can be compared as plain text. Binary tests write a
 * record into memory and read it back through a reader, with a marker behind it to show where
 * reading stopped. A second fixture adds two nodes with known ids for the target tests. The type
 * registry is static, so a replaced creator has to be put back.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "actions/IOrvEngineObjectsSupport.h"
#include "actions/OrvActionAttributes.h"
#include "actions/OrvActionRegistration.h"
#include "actions/SOrvNodeTarget.h"
#include "document/CVindelActionFactory.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "tests/TestActionsSupport.h"

using namespace irr;

namespace
{
// Written directly behind a record. Reading it back gives this value when the reader consumed the
// record exactly, neither stopping inside it nor running past its end.
const u32 END_MARKER = 0xC0FFEE11u;

//! An action that keeps the device its list hands it, as the quit action does.
class CDeviceAction : public CRecordingAction, public IOrvEngineObjectsSupport
{
public:
	CDeviceAction() : CRecordingAction(14, nullptr, "quit") {}
	IOrvAction* createClone() override
	{
		// The copy takes the device from its source rather than from a list, which is why a cloned
		// quit action keeps it even when the cloned list has none.
		CDeviceAction* clone = new CDeviceAction();
		clone->Device = Device;
		return clone;
	}
	// The pointer is kept without a grab, so the device has to outlive the action.
	void setDevice(IrrlichtDevice* device) override { Device = device; }
	IrrlichtDevice* Device = nullptr;
};

// A free function because the factory stores plain function pointers. The caller receives the one
// reference and has to drop it.
IOrvAction* createDeviceAction()
{
	return new CDeviceAction();
}

class ActionLists : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		// Has to come before a list creates or reads actions by type, since both look up the
		// creators registered here.
		registerOrvActionTypes();
		// No device is given on purpose: the reading test checks that the list then takes the one
		// of its reader.
		Handler = new COrvActionHandler(nullptr, nullptr);
	}

	void TearDown() override
	{
		// The list goes before the device, because actions in it may still hold pointers that
		// belong to the device.
		Handler->drop();
		Device->drop();
	}

	// Returns a pointer that lives on the list's reference alone, so it is valid only as long as
	// the action stays in a list.
	CRecordingAction* add(s32 type, const std::string& label, IOrvActionHandler* handler = nullptr)
	{
		CRecordingAction* action = new CRecordingAction(type, &Log, label);
		(handler ? handler : Handler)->addAction(action);
		action->drop();
		return action;
	}

	//! A reader over the writer's bytes, with the test's device; the caller drops it.
	CVindelDeserializer* createReader(const CVindelSerializer& writer, IrrlichtDevice* device)
	{
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "archive");
		CVindelDeserializer* reader = new CVindelDeserializer(file, device, nullptr);
		// The reader is now the one keeping the file, so dropping the reader also lets the file
		// go.
		file->drop();
		return reader;
	}

	// The field order is the record format: type 16, a zero, the variable name, the operation, the
	// value type and the value as text. The writing test spells out the same order by hand.
	static void writeSetAction(CVindelSerializer& writer, const char* name, s32 operation, const char* value)
	{
		writer.beginChunk(EVCT_ACTION);
		writer.writeS32(16);
		writer.writeS32(0);
		writer.writeString(name);
		writer.writeS32(operation);
		writer.writeS32(0);
		writer.writeString(value);
		writer.endChunk();
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	COrvActionHandler* Handler = nullptr;
	// The recording actions hold a pointer to this vector. It stays valid for them because
	// TearDown drops the list before the fixture's members are destroyed.
	std::vector<std::string> Log;
};

TEST_F(ActionLists, RunInOrderAndAnActionAppendedWhileRunningRunsInTheSamePass)
{
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	// An empty list must run without effect, so the log stays empty here.
	Handler->execute(node, Smgr);
	EXPECT_TRUE(Log.empty());

	CRecordingAction* first = add(1, "first");
	add(2, "second");
	bool appended = false;
	// Runs inside the list's own loop. The flag limits it to one append, however often the first
	// action is run.
	first->OnRun = [&]()
	{
		if (!appended)
			add(3, "appended");
		appended = true;
	};
	Handler->execute(node, Smgr);
	// The third entry shows that the pass looks at the list's length as it goes: with a count of 2
	// taken at the start, the appended action would be missing.
	EXPECT_EQ(Log, (std::vector<std::string>{"first", "second", "appended"}));
	EXPECT_EQ(first->LastCurrentNode, node);
}

TEST_F(ActionLists, AnActionThatRemovesItselfLivesUntilItsRunEnds)
{
	CRecordingAction* action = add(1, "leaving");
	add(2, "next");
	s32 countDuringRun = 0;
	action->OnRun = [&]()
	{
		// Takes away the list's reference while the action is still executing. Without a reference
		// held by the pass, the object would be destroyed under its own callback.
		Handler->removeAction(action);
		countDuringRun = action->getReferenceCount();
	};
	// The pass stands at index 0 when the action there is removed. "next" moves from index 1 to 0,
	// the pass goes on to 1, which equals the new count, and ends.
	Handler->execute(Smgr->getRootSceneNode(), Smgr);
	EXPECT_EQ(countDuringRun, 1) << "only the running pass still holds it";
	EXPECT_EQ(Handler->getActionCount(), 1);
	// The list shrank under the running index, so the action behind it moved into its place.
	EXPECT_EQ(Log, (std::vector<std::string>{"leaving"}));
}

TEST_F(ActionLists, EditingTheListIgnoresWhatIsNotThere)
{
	CRecordingAction* firstShot = add(13, "shot one");
	add(5, "sound");
	add(13, "shot two");
	// With two actions of type 13 in the list, the search returns the one nearer the front.
	EXPECT_EQ(Handler->findActionByType(13), firstShot);
	EXPECT_EQ(Handler->findActionByType(7), nullptr);

	Handler->addAction(nullptr);
	EXPECT_EQ(Handler->getActionCount(), 3);
	// Valid indices are 0 to 2 here, so both neighbours of that range are tried, for reading and
	// for removing.
	EXPECT_EQ(Handler->getAction(-1), nullptr);
	EXPECT_EQ(Handler->getAction(3), nullptr);
	Handler->removeActionByIndex(3);
	Handler->removeActionByIndex(-1);
	CRecordingAction* stranger = new CRecordingAction(1, &Log, "stranger");
	// The list must not drop an action it does not hold. A wrong drop would destroy the stranger,
	// whose only reference belongs to the test.
	Handler->removeAction(stranger);
	EXPECT_EQ(Handler->getActionCount(), 3);
	EXPECT_EQ(stranger->getReferenceCount(), 1);
	stranger->drop();

	// This frees the first shot, so its pointer must not be used from here on. The search below
	// then reaches the second one.
	Handler->removeActionByIndex(0);
	EXPECT_EQ(Handler->getActionCount(), 2);
	EXPECT_EQ(Handler->findActionByType(13)->getType(), 13);
	EXPECT_EQ(static_cast<CRecordingAction*>(Handler->findActionByType(13))->Label, "shot two");
}

TEST_F(ActionLists, ClonesAreDeepAndFollowRemappedIds)
{
	CRecordingAction* hide = add(0, "hide");
	hide->TargetId = 1234;
	IOrvActionHandler* clone = Handler->createClone();
	ASSERT_EQ(clone->getActionCount(), 1);
	EXPECT_NE(clone->getAction(0), hide);

	// The cloned node got id 1300; only the clone's list follows it.
	clone->remapReferencedNodeId(1234, 1300);
	// The copy went from 1234 to 1300 while the source kept 1234, so the two lists share no action
	// object.
	EXPECT_EQ(static_cast<CRecordingAction*>(clone->getAction(0))->TargetId, 1300);
	EXPECT_EQ(hide->TargetId, 1234);
	// Id 99 is referenced by no action, so the remap must leave the target alone.
	Handler->remapReferencedNodeId(99, 100);
	EXPECT_EQ(hide->TargetId, 1234);
	clone->drop();
}

TEST_F(ActionLists, TheFactoryMakesRegisteredTypesAndHandsOverTheDevice)
{
	IOrvAction* set = Handler->createActionByType(16);
	ASSERT_NE(set, nullptr);
	EXPECT_EQ(set->getType(), 16);
	// A new set action starts with the text "0" as its value, and a new store action starts in
	// loading mode.
	EXPECT_EQ(static_cast<COrvActionSetOrChangeAVariable*>(set)->Value, "0");
	set->drop();
	IOrvAction* store = Handler->createActionByType(19);
	ASSERT_NE(store, nullptr);
	EXPECT_TRUE(static_cast<COrvActionStoreLoadVariable*>(store)->Load);
	store->drop();
	// Numbers without a registered creator, a negative one included, give null instead of an
	// action.
	for (s32 type : {-1, 27, 99})
		EXPECT_EQ(Handler->createActionByType(type), nullptr) << type;

	// The creator table outlives this test, so the earlier entry is kept and restored at the end
	// for the tests that follow.
	const VindelActionCreator previous = CVindelActionFactory::getCreator(14);
	CVindelActionFactory::registerActionType(14, &createDeviceAction);
	COrvActionHandler* withDevice = new COrvActionHandler(nullptr, Device);
	IOrvAction* quit = withDevice->createActionByType(14);
	ASSERT_NE(quit, nullptr);
	// The list itself passes its device to a new action that supports engine objects; the creator
	// function knows nothing of it.
	EXPECT_EQ(static_cast<CDeviceAction*>(quit)->Device, Device);
	withDevice->addAction(quit);
	quit->drop();

	// A cloned list has no device: its own new quit actions cannot close it, cloned ones can.
	IOrvActionHandler* clone = withDevice->createClone();
	EXPECT_EQ(static_cast<CDeviceAction*>(clone->getAction(0))->Device, Device);
	IOrvAction* later = clone->createActionByType(14);
	ASSERT_NE(later, nullptr);
	EXPECT_EQ(static_cast<CDeviceAction*>(later)->Device, nullptr);
	later->drop();
	clone->drop();
	withDevice->drop();
	// Puts the former creator back, so later tests do not receive the test's device action for
	// type 14.
	CVindelActionFactory::registerActionType(14, previous);
}

TEST_F(ActionLists, ReadingSkipsUnknownTypesAndForeignChunksAndStopsAtTheListEnd)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_ACTION_LIST);
	writeSetAction(writer, "Score", 1, "2.5");
	// An action chunk of an unregistered type with content the list cannot interpret. It has to be
	// passed over as a whole, using the chunk's end.
	writer.beginChunk(EVCT_ACTION);
	writer.writeS32(99);
	writer.writeString("whatever type 99 keeps");
	writer.writeF32(1.f);
	writer.endChunk();
	// A chunk of another tag that starts with 16, a valid action type. A reader that ignored the
	// tag would take it for a set action.
	writer.beginChunk(EVCT_METADATA_LIST);
	writer.writeS32(16);
	writer.endChunk();
	writer.beginChunk(EVCT_ACTION);
	writer.writeS32(19);
	writer.writeS32(0);
	writer.writeString("Score");
	writer.writeBool(false);
	writer.endChunk();
	writer.endChunk();
	writer.writeU32(END_MARKER);

	CVindelDeserializer* reader = createReader(writer, Device);
	Handler->readRecord(reader);
	// Four chunks were written, and the two usable ones remain in their written order, as indices
	// 0 and 1.
	ASSERT_EQ(Handler->getActionCount(), 2);
	COrvActionSetOrChangeAVariable* set =
	    dynamic_cast<COrvActionSetOrChangeAVariable*>(Handler->getAction(0));
	COrvActionStoreLoadVariable* store = dynamic_cast<COrvActionStoreLoadVariable*>(Handler->getAction(1));
	ASSERT_NE(set, nullptr);
	ASSERT_NE(store, nullptr);
	EXPECT_EQ(set->VariableName, "Score");
	EXPECT_EQ(set->Operation, 1);
	EXPECT_EQ(set->Value, "2.5");
	EXPECT_EQ(store->VariableName, "Score");
	EXPECT_FALSE(store->Load);
	EXPECT_EQ(reader->readU32(), END_MARKER);
	// Skipping an unknown type or a foreign chunk is normal reading and does not count as a broken
	// chunk.
	EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
	// A list read without a device takes the reader's.
	EXPECT_EQ(Handler->getDevice(), Device);
	reader->drop();
}

TEST_F(ActionLists, AListUnderAnotherTagIsSkippedAndStaysEmpty)
{
	CVindelSerializer writer;
	// The content is a valid action; just the outer tag is wrong. The whole chunk is passed over,
	// so the marker is the next value read.
	writer.beginChunk(EVCT_PROJECT_SCRIPT);
	writeSetAction(writer, "Score", 0, "1");
	writer.endChunk();
	writer.writeU32(END_MARKER);

	CVindelDeserializer* reader = createReader(writer, nullptr);
	Handler->readRecord(reader);
	EXPECT_EQ(Handler->getActionCount(), 0);
	EXPECT_EQ(reader->readU32(), END_MARKER);
	reader->drop();
}

TEST_F(ActionLists, WritingGivesTheRecordThatReadingTakes)
{
	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "Lives";
	set->Operation = COrvActionSetOrChangeAVariable::OPERATION_MULTIPLY_INTEGER;
	set->ValueType = 1;
	set->Value = "Factor";
	Handler->addAction(set);
	set->drop();
	COrvActionStoreLoadVariable* store = new COrvActionStoreLoadVariable();
	store->VariableName = "Lives";
	store->Load = false;
	Handler->addAction(store);
	store->drop();

	CVindelSerializer written;
	Handler->writeRecord(&written);
	// The expected bytes are built by hand instead of by reading back. A layout change made in
	// both the writer and the reader would pass a round trip but fails here.
	CVindelSerializer expected;
	expected.beginChunk(EVCT_ACTION_LIST);
	expected.beginChunk(EVCT_ACTION);
	expected.writeS32(16);
	expected.writeS32(0);
	expected.writeString("Lives");
	// 6 is the stored number of the integer multiplication, so renumbering the operations would
	// change the meaning of existing records.
	expected.writeS32(6);
	expected.writeS32(1);
	expected.writeString("Factor");
	expected.endChunk();
	expected.beginChunk(EVCT_ACTION);
	expected.writeS32(19);
	expected.writeS32(0);
	expected.writeString("Lives");
	expected.writeBool(false);
	expected.endChunk();
	expected.endChunk();
	ASSERT_EQ(written.getSize(), expected.getSize());
	EXPECT_EQ(std::vector<u8>(written.getData(), written.getData() + written.getSize()),
	          std::vector<u8>(expected.getData(), expected.getData() + expected.getSize()));

	// The second half reads the bytes into a fresh list and writes them again; equal bytes mean
	// that reading lost no field.
	COrvActionHandler* copy = new COrvActionHandler(nullptr, nullptr);
	CVindelDeserializer* reader = createReader(written, nullptr);
	copy->readRecord(reader);
	reader->drop();
	CVindelSerializer rewritten;
	copy->writeRecord(&rewritten);
	EXPECT_EQ(std::vector<u8>(rewritten.getData(), rewritten.getData() + rewritten.getSize()),
	          std::vector<u8>(written.getData(), written.getData() + written.getSize()));
	copy->drop();
}

TEST_F(ActionLists, VariableActionsCloneEverySetting)
{
	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "A";
	set->Operation = 3;
	set->ValueType = 1;
	set->Value = "B";
	COrvActionSetOrChangeAVariable* setClone =
	    static_cast<COrvActionSetOrChangeAVariable*>(set->createClone());
	// Changing the source after cloning shows that the copy owns its text.
	set->VariableName = "changed";
	EXPECT_EQ(setClone->getType(), 16);
	EXPECT_EQ(setClone->VariableName, "A");
	EXPECT_EQ(setClone->Operation, 3);
	EXPECT_EQ(setClone->ValueType, 1);
	EXPECT_EQ(setClone->Value, "B");
	set->drop();
	setClone->drop();

	COrvActionStoreLoadVariable* store = new COrvActionStoreLoadVariable();
	store->VariableName = "A";
	store->Load = false;
	COrvActionStoreLoadVariable* storeClone = static_cast<COrvActionStoreLoadVariable*>(store->createClone());
	EXPECT_EQ(storeClone->getType(), 19);
	EXPECT_EQ(storeClone->VariableName, "A");
	EXPECT_FALSE(storeClone->Load);
	store->drop();
	storeClone->drop();
}

TEST_F(ActionLists, VariableActionsExchangeTheirChoicesAsTexts)
{
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "Gold";
	set->Operation = COrvActionSetOrChangeAVariable::OPERATION_DIVIDE_INTEGER;
	set->ValueType = 1;
	set->Value = "Share";
	set->serializeAttributes(attributes, Smgr);
	EXPECT_EQ(attributes->getAttributeType("Operation"), io::EAT_ENUM);
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("Operation"), "Divide integer ((int)/)");
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("ValueType"), "Variable");
	EXPECT_EQ(attributes->getAttributeAsString("VariableName"), "Gold");

	// A fresh action with default settings, so the values checked below can only come from the
	// attributes.
	COrvActionSetOrChangeAVariable* read = new COrvActionSetOrChangeAVariable();
	read->deserializeAttributes(attributes, Smgr);
	EXPECT_EQ(read->VariableName, "Gold");
	EXPECT_EQ(read->Operation, 4);
	EXPECT_EQ(read->ValueType, 1);
	EXPECT_EQ(read->Value, "Share");

	// A text that is no choice leaves the setting as it was.
	attributes->setAttribute("Operation", "Power (^)");
	// Operation stays at 4, the integer division read before, because the new text matches none of
	// the choices.
	read->deserializeAttributes(attributes, Smgr);
	EXPECT_EQ(read->Operation, 4);
	set->drop();
	read->drop();

	attributes->clear();
	COrvActionStoreLoadVariable* store = new COrvActionStoreLoadVariable();
	store->Load = false;
	store->serializeAttributes(attributes, Smgr);
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("Mode"), "Save Variable");
	attributes->setAttribute("Mode", "Load Variable");
	store->deserializeAttributes(attributes, Smgr);
	EXPECT_TRUE(store->Load);
	store->drop();
	attributes->drop();
}

class NodeTargets : public ActionLists
{
protected:
	void SetUp() override
	{
		// The base part comes first, since it creates the device and scene used below. TearDown
		// goes the opposite way.
		ActionLists::SetUp();
		// The scene owns both nodes, so the fixture does not drop them. Id 25 carries the name
		// "Door" and id 40 has no name.
		Named = Smgr->addEmptySceneNode(nullptr, 25);
		Named->setName("Door");
		Current = Smgr->addEmptySceneNode(nullptr, 40);
		Attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	}
	void TearDown() override
	{
		Attributes->drop();
		ActionLists::TearDown();
	}

	SOrvNodeTarget target(s32 id, bool useCurrent)
	{
		SOrvNodeTarget result;
		result.SceneNodeId = id;
		result.UseCurrentNode = useCurrent;
		return result;
	}

	scene::ISceneNode* Named = nullptr;
	scene::ISceneNode* Current = nullptr;
	io::IAttributes* Attributes = nullptr;
};

TEST_F(NodeTargets, ResolveToTheCurrentNodeOrTheNodeWithTheId)
{
	// The current-node flag wins although id 25 names an existing node.
	EXPECT_EQ(target(25, true).resolve(Current, Smgr), Current);
	EXPECT_EQ(target(25, false).resolve(Current, Smgr), Named);
	// Irrlicht gives nodes the id -1 by default, so a plain search for -1 could return an
	// unrelated node. The target must treat it as no node.
	EXPECT_EQ(target(-1, false).resolve(Current, Smgr), nullptr);
	EXPECT_EQ(target(777, false).resolve(Current, Smgr), nullptr);

	SOrvNodeTarget remapped = target(25, false);
	remapped.remapReferencedNodeId(25, 60);
	EXPECT_EQ(remapped.SceneNodeId, 60);
	// The target now holds 60, so a second remap of 25 no longer concerns it.
	remapped.remapReferencedNodeId(25, 70);
	EXPECT_EQ(remapped.SceneNodeId, 60);
}

TEST_F(NodeTargets, AttributeShowsTheChoiceInUse)
{
	struct SCase
	{
		s32 Id;
		bool UseCurrent;
		const char* Selected;
	} cases[] = {
	    {25, true, "[the current scene node]"}, {25, false, "Door"}, {-1, false, ""}, {777, false, ""}};
	for (const SCase& c : cases)
	{
		Attributes->clear();
		target(c.Id, c.UseCurrent).serializeAttribute(Attributes, "SceneNode", Smgr);
		EXPECT_EQ(Attributes->getAttributeType("SceneNode"), io::EAT_ENUM);
		EXPECT_STREQ(Attributes->getAttributeAsEnumeration("SceneNode"), c.Selected)
		    << c.Id << " " << c.UseCurrent;
		core::array<core::stringc> choices;
		Attributes->getAttributeEnumerationLiteralsOfEnumeration("SceneNode", choices);
		// The size is asserted before the fixed entries at 1 and 2 are read, as reading beyond the
		// array would be invalid.
		ASSERT_GE(choices.size(), 3u);
		EXPECT_EQ(choices[1], "<select>");
		EXPECT_EQ(choices[2], "[the current scene node]");
	}
}

TEST_F(NodeTargets, ReadingTheAttributeTextChoosesTheTarget)
{
	struct SCase
	{
		const char* Text;
		s32 StartId;
		bool StartCurrent;
		s32 Id;
		bool UseCurrent;
	} cases[] = {
	    {"25", -1, true, 25, false},
	    {"5", 25, true, -1, false},
	    {"[the current scene node]", 25, false, -1, true},
	    {"Door", 25, false, 25, false},
	    {"Door", 40, false, -1, false},
	    {"", 25, false, -1, false},
	    {"<select>", 25, true, -1, false},
	};
	// Digits are taken as an id if a node has it: "25" gives 25, "5" gives -1. A name does not
	// search the scene: "Door" keeps a stored 25, whose node bears that name, but turns a stored
	// 40 into -1.
	for (const SCase& c : cases)
	{
		Attributes->clear();
		Attributes->addString("SceneNode", c.Text);
		SOrvNodeTarget read = target(c.StartId, c.StartCurrent);
		read.deserializeAttribute(Attributes, "SceneNode", Smgr);
		EXPECT_EQ(read.SceneNodeId, c.Id) << c.Text << " from " << c.StartId;
		EXPECT_EQ(read.UseCurrentNode, c.UseCurrent) << c.Text << " from " << c.StartId;
	}
	// With the attribute absent, both the id and the flag must keep their values.
	Attributes->clear();
	SOrvNodeTarget untouched = target(25, true);
	untouched.deserializeAttribute(Attributes, "SceneNode", Smgr);
	EXPECT_EQ(untouched.SceneNodeId, 25);
	EXPECT_TRUE(untouched.UseCurrentNode);
}

TEST_F(ActionLists, NestedListsTravelAsAttributesWithoutLosingTheirReference)
{
	io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	addOrvActionListAttribute(attributes, "Action", Handler);
	EXPECT_EQ(attributes->getAttributeType("Action"), ORV_ACTION_LIST_ATTRIBUTE_KIND);

	IOrvActionHandler* stored = new COrvActionHandler(nullptr, nullptr);
	// The extra reference keeps the old list alive after it is replaced, so its count can still be
	// read.
	IOrvActionHandler* previous = stored;
	previous->grab();
	EXPECT_TRUE(readOrvActionListAttribute(attributes, "Action", stored));
	EXPECT_EQ(stored, Handler);
	// One reference is the fixture's and one belongs to the stored pointer. The attribute holds
	// none, so the list must outlive the attributes.
	EXPECT_EQ(Handler->getReferenceCount(), 2);
	EXPECT_EQ(previous->getReferenceCount(), 1) << "the replaced list was let go";
	previous->drop();

	// Absent names and pointers that are no action list change nothing.
	EXPECT_FALSE(readOrvActionListAttribute(attributes, "Other", stored));
	CRecordingAction* notAList = new CRecordingAction(1, nullptr, "not a list");
	// The pointer travels as an untyped one, so it has to be converted to the base class first;
	// reading it back as that base is valid only then.
	attributes->addUserPointer("Wrong", static_cast<IReferenceCounted*>(notAList));
	EXPECT_FALSE(readOrvActionListAttribute(attributes, "Wrong", stored));
	EXPECT_EQ(stored, Handler);
	notAList->drop();
	// Releases the reference taken while reading; the fixture's own is left for TearDown.
	stored->drop();
	attributes->drop();
}
} // namespace
