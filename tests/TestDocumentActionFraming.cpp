/*
 * Checks that an action list record survives entries it cannot read, and that the factories accept
 * only types they know. The fixture replaces the creators of types 5 and 0 by ones for
 * CTestAction, which stores a single number, and restores them afterwards. Tests write a list by
 * hand, read it into a COrvActionHandler and compare the actions that remain. The factory table is
 * shared by the whole program, so the replacement must be undone after each test.
 */
#include "DocumentTestSupport.h"

#include <memory>

#include "actions/COrvActionHandler.h"
#include "actions/OrvActionRegistration.h"
#include "document/CVindelActionFactory.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;
using namespace vindeltest;

namespace
{
//! An action whose record is one value.
class CTestAction : public IOrvAction
{
public:
	explicit CTestAction(s32 type) : Type(type) {}
	s32 getType() const override { return Type; }
	IOrvAction* createClone() override { return new CTestAction(Type); }
	void execute(scene::ISceneNode*, scene::ISceneManager*) override {}
	void serializeAttributes(io::IAttributes*, scene::ISceneManager*) override {}
	void deserializeAttributes(io::IAttributes*, scene::ISceneManager*) override {}
	// The type is not part of this record. It stands in front of it in the action chunk, where it
	// is needed to choose the creator before the action exists.
	void writeRecord(CVindelSerializer* writer) override { writer->writeS32(Value); }
	void readRecord(CVindelDeserializer* reader) override { Value = reader->readS32(); }
	s32 Type;
	s32 Value = 0;
};

template <s32 TYPE> IOrvAction* createTestAction()
{
	// A creator takes no arguments, so the type is fixed as a template argument and each type gets
	// a function of its own.
	return new CTestAction(TYPE);
}

class CScopedActionType
{
public:
	CScopedActionType(s32 type, VindelActionCreator creator)
	    : Type(type), Previous(CVindelActionFactory::getCreator(type))
	{
		// The previous creator was fetched in the initializer list, before this call replaces it.
		// The destructor puts it back, so objects for the same type have to end in reverse order.
		CVindelActionFactory::registerActionType(type, creator);
	}
	~CScopedActionType() { CVindelActionFactory::registerActionType(Type, Previous); }

private:
	s32 Type;
	VindelActionCreator Previous;
};

class DocumentActionFraming : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		// The real table first, so that the test types replace and restore it rather than race it.
		registerOrvActionTypes();
		PlaySound.reset(new CScopedActionType(5, createTestAction<5>));
		MakeInvisible.reset(new CScopedActionType(0, createTestAction<0>));
	}
	void TearDown() override
	{
		// The creators go back before the base fixture is torn down, in the reverse order of
		// SetUp.
		MakeInvisible.reset();
		PlaySound.reset();
		DocumentTest::TearDown();
	}

	void writeAction(CVindelSerializer& writer, s32 type, s32 value)
	{
		writer.beginChunk(EVCT_ACTION);
		writer.writeS32(type);
		writer.writeS32(value);
		writer.endChunk();
	}

	//! Reads one action list record into a new handler; the caller drops it.
	COrvActionHandler* read(const CVindelSerializer& writer)
	{
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		COrvActionHandler* handler = new COrvActionHandler(nullptr, nullptr);
		handler->readRecord(reader);
		// The handler has to consume the record to its last byte, including entries it skips and a
		// chunk it does not accept at all.
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();
		return handler;
	}

	std::unique_ptr<CScopedActionType> PlaySound;
	std::unique_ptr<CScopedActionType> MakeInvisible;
};
} // namespace

TEST_F(DocumentActionFraming, UnknownActionTypesAreSkipped)
{
	CVindelSerializer writer;
	writer.beginChunk(EVCT_ACTION_LIST);
	writeAction(writer, 5, 50);
	// Type 99 has no creator, and the material chunk after it is no action. Both are stepped over,
	// so the action of type 0, fourth in the list, ends up at index 1.
	writeAction(writer, 99, 990);
	writer.beginChunk(EVCT_MATERIAL);
	writer.endChunk();
	writeAction(writer, 0, 7);
	writer.endChunk();
	COrvActionHandler* handler = read(writer);
	ASSERT_EQ(handler->getActionCount(), 2);
	EXPECT_EQ(handler->getAction(0)->getType(), 5);
	EXPECT_EQ(static_cast<CTestAction*>(handler->getAction(0))->Value, 50);
	EXPECT_EQ(handler->getAction(1)->getType(), 0);
	EXPECT_EQ(static_cast<CTestAction*>(handler->getAction(1))->Value, 7);
	// The handler was created without a device and takes it from the reader together with the
	// list.
	EXPECT_EQ(handler->getDevice(), Device);

	// What the handler writes reads back the same.
	CVindelSerializer rewritten;
	handler->writeRecord(&rewritten);
	handler->drop();
	handler = read(rewritten);
	ASSERT_EQ(handler->getActionCount(), 2);
	EXPECT_EQ(static_cast<CTestAction*>(handler->getAction(1))->Value, 7);
	handler->drop();
}

TEST_F(DocumentActionFraming, AnotherChunkWhereTheListShouldBeLeavesItEmpty)
{
	CVindelSerializer writer;
	// The action inside is valid, but its parent has the wrong tag, so it is not read and the
	// handler does not take the device either.
	writer.beginChunk(EVCT_PROJECT_SCRIPT);
	writeAction(writer, 5, 50);
	writer.endChunk();
	COrvActionHandler* handler = read(writer);
	EXPECT_EQ(handler->getActionCount(), 0);
	EXPECT_EQ(handler->getDevice(), nullptr);
	handler->drop();
}

TEST_F(DocumentActionFraming, OnlyTypesOfTheTableCanBeRegistered)
{
	// Registration fails for types outside the table, negative ones included, and creating such a
	// type gives null. The creator passed along does not matter.
	EXPECT_FALSE(CVindelActionFactory::registerActionType(27, createTestAction<27>));
	EXPECT_FALSE(CVindelActionFactory::registerActionType(-1, createTestAction<27>));
	EXPECT_EQ(CVindelActionFactory::createAction(27), nullptr);
	EXPECT_FALSE(CVindelBehaviourFactory::registerBehaviourType(99, createTestBehaviour<99>));
	EXPECT_FALSE(CVindelBehaviourFactory::registerBehaviourType(119, createTestBehaviour<119>));
	EXPECT_EQ(CVindelBehaviourFactory::createBehaviour(119, Smgr, nullptr), nullptr);
	// Type 5 is in the table, and SetUp gave it a creator, so this call returns an object that the
	// test owns and drops.
	IOrvAction* action = CVindelActionFactory::createAction(5);
	ASSERT_NE(action, nullptr);
	EXPECT_EQ(action->getType(), 5);
	action->drop();
}
