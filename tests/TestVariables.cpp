/*
 * Checks typed variables: how they convert between text, integer and float, how a store finds them
 * by name, and how actions set, compare, save and load them. Most tests share a fixture that puts
 * a real store behind a test control and hands that control to the services object, through which
 * an executed action reaches the store. The tests then read the result back from the store itself.
 * Ending and starting a run replaces the store and the control but keeps the services object with
 * its persistent store, so saved values can pass from one run to the next. Names such as
 * #hero.health stand for values of a scene node's behaviours, which small test behaviours play
 * here.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <climits>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "actions/COrvActionIf.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/COrvActionStoreLoadVariable.h"
#include "actions/CVindelVariable.h"
#include "actions/CVindelVariableStore.h"
#include "actions/IVindelGameCharacterSupport.h"
#include "actions/IVindelMoveSpeedSupport.h"
#include "actions/IVindelSlidingValueSupport.h"
#include "actions/OrvVariableComparison.h"
#include "platform/COrvPersistentStore.h"
#include "player/CPlayer.h"
#include "scripting/CKavrinServices.h"
#include "tests/SoundTestSupport.h"
#include "tests/TestActionsSupport.h"
#include "tests/TestStoreSupport.h"

using namespace irr;
typedef COrvActionSetOrChangeAVariable SetAction;

namespace
{
// One row of the conversion table: Set brings a new variable into a state, and the last three
// fields are what it must then read as.
struct SConversion
{
	const char* Label;
	std::function<void(CVindelVariable&)> Set;
	const char* Text;
	s32 Int;
	f32 Float;
};

TEST(VindelVariable, ConvertsBetweenTextIntegerAndFloat)
{
	// A whole float prints without decimals and others with six; 2.0000005 is near enough to 2 to
	// count as whole. Reading as an integer cuts towards zero, so -2.75 gives -2, while 3e9 does
	// not fit 32 bits and gives INT_MIN. Text is read as far as it makes sense for the wanted
	// type: "-1.5e2x" stops at the point for the integer, -1, but takes the exponent for the
	// float, -150.
	const SConversion cases[] = {
	    {"new", [](CVindelVariable&) {}, "0", 0, 0.f},
	    {"negative int", [](CVindelVariable& v) { v.setValueAsInt(-42); }, "-42", -42, -42.f},
	    {"lowest int", [](CVindelVariable& v) { v.setValueAsInt(INT_MIN); }, "-2147483648", INT_MIN,
	     -2147483648.f},
	    {"almost whole", [](CVindelVariable& v) { v.setValueAsFloat(2.0000005f); }, "2", 2, 2.0000005f},
	    {"negative whole", [](CVindelVariable& v) { v.setValueAsFloat(-2.f); }, "-2", -2, -2.f},
	    {"fraction", [](CVindelVariable& v) { v.setValueAsFloat(2.5f); }, "2.500000", 2, 2.5f},
	    {"negative fraction", [](CVindelVariable& v) { v.setValueAsFloat(-2.75f); }, "-2.750000", -2, -2.75f},
	    {"whole beyond 32 bits", [](CVindelVariable& v) { v.setValueAsFloat(3e9f); }, "3000000000", INT_MIN,
	     3e9f},
	    {"number text", [](CVindelVariable& v) { v.setValueAsString("12abc"); }, "12abc", 12, 12.f},
	    {"exponent text", [](CVindelVariable& v) { v.setValueAsString("-1.5e2x"); }, "-1.5e2x", -1, -150.f},
	    // atoi skips leading blanks, the engine's float reading does not.
	    {"blank first", [](CVindelVariable& v) { v.setValueAsString("  7"); }, "  7", 7, 0.f},
	    {"no digits", [](CVindelVariable& v) { v.setValueAsString("abc"); }, "abc", 0, 0.f},
	    {"huge text", [](CVindelVariable& v) { v.setValueAsString("99999999999"); }, "99999999999", INT_MAX,
	     1e11f},
	    {"null text", [](CVindelVariable& v) { v.setValueAsString(nullptr); }, "", 0, 0.f},
	    {"text read, then new text",
	     [](CVindelVariable& v)
	     {
		     // The float read in between may leave a number beside the text. The second text must
		     // replace that too, or the variable would still read 1.5.
		     v.setValueAsString("1.5");
		     v.getValueAsFloat();
		     v.setValueAsString("4");
	     },
	     "4", 4, 4.f},
	    {"copy of a text read before",
	     [](CVindelVariable& v)
	     {
		     // Same concern for copyFrom(): after the copy neither the text 8 nor the number read
		     // from it may show through.
		     v.setValueAsString("8");
		     v.getValueAsFloat();
		     CVindelVariable* source = new CVindelVariable();
		     source->setValueAsString("2.25");
		     v.copyFrom(source);
		     // The source is released before the checks, so the copy has to hold its own text.
		     source->drop();
	     },
	     "2.25", 2, 2.25f},
	    {"int text, then back to text",
	     [](CVindelVariable& v)
	     {
		     // Here the type changes on the way, with a conversion read after each write, so a
		     // leftover 3 or 6 would show up in the final reads.
		     v.setValueAsString("3");
		     v.getValueAsFloat();
		     v.setValueAsInt(6);
		     v.getValueAsString();
		     v.setValueAsString("9");
	     },
	     "9", 9, 9.f},
	};
	for (const SConversion& c : cases)
	{
		CVindelVariable* variable = new CVindelVariable();
		c.Set(*variable);
		// The three reads go to the same variable one after the other, so they also show that one
		// conversion does not disturb the next.
		EXPECT_STREQ(variable->getValueAsString(), c.Text) << c.Label;
		EXPECT_EQ(variable->getValueAsInt(), c.Int) << c.Label;
		EXPECT_FLOAT_EQ(variable->getValueAsFloat(), c.Float) << c.Label;
		variable->drop();
	}
}

// Reading a float as text must not turn it into a string, and a copy takes over value and type
// while the target stays known by its own name.
TEST(VindelVariable, ConvertingKeepsTheTypeAndCopyingKeepsTheName)
{
	CVindelVariable* source = new CVindelVariable();
	source->setName("Source");
	source->setValueAsFloat(1.25f);
	EXPECT_STREQ(source->getValueAsString(), "1.250000");
	EXPECT_TRUE(source->isFloat());

	CVindelVariable* target = new CVindelVariable();
	target->setName("Target");
	target->copyFrom(source);
	EXPECT_STREQ(target->getName(), "Target");
	EXPECT_TRUE(target->isFloat());
	EXPECT_FLOAT_EQ(target->getValueAsFloat(), 1.25f);
	// Copying from null is allowed and leaves the value as it was.
	target->copyFrom(nullptr);
	EXPECT_FLOAT_EQ(target->getValueAsFloat(), 1.25f);
	source->drop();
	target->drop();
}

//! Variables over the real store, with actions reaching them through the services object.
class Variables : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The null driver supplies a scene manager without opening a window.
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		// Must exist before startRun(), which takes the persistent store from it and registers the
		// control with it.
		Services = new kavrin::CKavrinServices(nullptr, nullptr);
		startRun();
	}

	void TearDown() override
	{
		// The run ends first because endRun() still needs the services object.
		endRun();
		Services->drop();
		Device->drop();
	}

	//! A fresh store of variables, as the next run of the program would have.
	void startRun(IOrvSoundEngine* soundEngine = nullptr)
	{
		// The persistent store belongs to the services object and not to the run, which is why a
		// value saved before endRun() can be loaded after the next startRun().
		Store = new CVindelVariableStore(soundEngine, Services->getPersistentStore());
		Control = new CTestControl(Store);
		Control->Scene = Smgr;
		Services->setControlInterface(Control);
	}

	void endRun()
	{
		// The services object lets go of the control before it is deleted, so no action can be led
		// to a dead one. The control in turn goes before the store it was built on.
		Services->setControlInterface(nullptr);
		delete Control;
		Store->drop();
	}

	// Uses a new action for each call, so nothing an action might remember from an earlier
	// execution plays a part.
	void change(const char* name, s32 operation, const char* value, s32 valueType = EOVVT_VALUE)
	{
		SetAction* action = new SetAction();
		action->VariableName = name;
		action->Operation = operation;
		action->Value = value;
		action->ValueType = valueType;
		action->execute(nullptr, Smgr);
		action->drop();
	}

	// With load true the saved value is brought into the variable, with false the variable's value
	// is saved. The action is new each time, as in change().
	void storeOrLoad(const char* name, bool load)
	{
		COrvActionStoreLoadVariable* action = new COrvActionStoreLoadVariable();
		action->VariableName = name;
		action->Load = load;
		action->execute(nullptr, Smgr);
		action->drop();
	}

	//! The variable's text, or "<none>" when it does not exist.
	std::string text(const char* name)
	{
		// The false asks for no creation, so looking at a missing name does not change the
		// variable count that tests check.
		IOrvVariable* variable = Store->getVariable(name, false, Smgr);
		if (!variable)
			return "<none>";
		// The text is copied before the drop: the store does not keep the snapshot behind a node
		// name, so this may be its last reference.
		const std::string value = variable->getValueAsString();
		variable->drop();
		return value;
	}

	// The type as one letter: s for string, i for integer, f for anything else, and a dash when
	// the variable does not exist.
	char kind(const char* name)
	{
		IOrvVariable* variable = Store->getVariable(name, false, Smgr);
		if (!variable)
			return '-';
		const char result = variable->isString() ? 's' : (variable->isInt() ? 'i' : 'f');
		variable->drop();
		return result;
	}

	// The operand is a literal, which arrives as a string. A missing variable is handed on as
	// null, hence the check before its drop.
	bool compare(const char* name, s32 mode, const char* literal)
	{
		IOrvVariable* variable = Store->getVariable(name, false, Smgr);
		IOrvVariable* operand = createOrvVariableOperand(Control, EOVVT_VALUE, literal);
		const bool result = compareOrvVariables(variable, mode, operand);
		if (variable)
			variable->drop();
		operand->drop();
		return result;
	}

	// As a member it is in place before SetUp() makes the services object and stays until after
	// TearDown(), so the tests' saved values go to a private place.
	CPrivateDataHome Home;
	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	kavrin::CKavrinServices* Services = nullptr;
	// Store and Control form a pair: startRun() makes both, endRun() releases both, and a test
	// that swaps one has to swap the other.
	CVindelVariableStore* Store = nullptr;
	CTestControl* Control = nullptr;
};

TEST_F(Variables, NamesIgnoreCaseAndLookupsHandOutAReference)
{
	IOrvVariable* score = Store->getVariable("Score", true, Smgr);
	ASSERT_NE(score, nullptr);
	score->setValueAsInt(12);
	IOrvVariable* same = Store->getVariable("SCORE", false, Smgr);
	EXPECT_EQ(same, score);
	// One reference is the store's own and two come from the lookups, so each successful lookup
	// has to be matched by a drop.
	EXPECT_EQ(score->getReferenceCount(), 3);
	EXPECT_EQ(Store->getVariableCount(), 1u);
	same->drop();
	score->drop();

	EXPECT_EQ(Store->getVariable("Missing", false, Smgr), nullptr);
	// Without a name nothing is made, even though creation is asked for.
	EXPECT_EQ(Store->getVariable(nullptr, true, Smgr), nullptr);
	EXPECT_EQ(Store->getVariableCount(), 1u);
}

// One execution of the action, with the text and type letter the variable must have afterwards.
struct SChangeStep
{
	s32 Operation;
	const char* Value;
	const char* Text;
	char Kind;
};

// Each case runs its steps in order on one variable that does not exist beforehand and so counts
// from 0. In "add", 0 + 2.5 prints as 2.500000, and adding 0.5 gives 3, which is whole and prints
// without decimals but is still a float.
TEST_F(Variables, SetOrChangeAppliesEachOperationToTheFloats)
{
	// Setting copies the literal as a string, plain arithmetic leaves a float, and the integer
	// operations cut the result towards zero. The cut comes last: 2.5 times -3 is -7.5 and gives
	// -7, where cutting 2.5 first would give -6. Dividing by zero gives 0, also when the divisor
	// is text without digits. An unknown operation leaves value and type alone.
	struct SCase
	{
		const char* Label;
		std::vector<SChangeStep> Steps;
	} cases[] = {
	    {"add",
	     {{SetAction::OPERATION_ADD, "2.5", "2.500000", 'f'}, {SetAction::OPERATION_ADD, "0.5", "3", 'f'}}},
	    {"set literal", {{SetAction::OPERATION_SET, "5", "5", 's'}}},
	    {"subtract", {{SetAction::OPERATION_SUBTRACT, "1.5", "-1.500000", 'f'}}},
	    {"divide integer",
	     {{SetAction::OPERATION_SET, "7", "7", 's'}, {SetAction::OPERATION_DIVIDE_INTEGER, "2", "3", 'i'}}},
	    {"divide negative integer",
	     {{SetAction::OPERATION_SET, "-7", "-7", 's'},
	      {SetAction::OPERATION_DIVIDE_INTEGER, "2", "-3", 'i'}}},
	    {"divide",
	     {{SetAction::OPERATION_SET, "1", "1", 's'}, {SetAction::OPERATION_DIVIDE, "4", "0.250000", 'f'}}},
	    {"divide by zero",
	     {{SetAction::OPERATION_SET, "3", "3", 's'}, {SetAction::OPERATION_DIVIDE, "0", "0", 'f'}}},
	    {"divide integer by zero",
	     {{SetAction::OPERATION_SET, "3", "3", 's'}, {SetAction::OPERATION_DIVIDE_INTEGER, "abc", "0", 'i'}}},
	    {"multiply",
	     {{SetAction::OPERATION_SET, "2.5", "2.5", 's'}, {SetAction::OPERATION_MULTIPLY, "2", "5", 'f'}}},
	    {"multiply integer",
	     {{SetAction::OPERATION_SET, "2.5", "2.5", 's'},
	      {SetAction::OPERATION_MULTIPLY_INTEGER, "-3", "-7", 'i'}}},
	    {"unknown operation",
	     {{SetAction::OPERATION_SET, "4", "4", 's'}, {7, "100", "4", 's'}, {-1, "1", "4", 's'}}},
	};
	for (const SCase& c : cases)
	{
		// The cases share one store, so the label in the name keeps them from seeing each other's
		// values.
		const std::string name = std::string("V ") + c.Label;
		for (const SChangeStep& step : c.Steps)
		{
			change(name.c_str(), step.Operation, step.Value);
			EXPECT_EQ(text(name.c_str()), step.Text) << c.Label << " " << step.Value;
			EXPECT_EQ(kind(name.c_str()), step.Kind) << c.Label << " " << step.Value;
		}
	}
	// The steps add up to 21: two for "add", one each for "set literal" and "subtract", two for
	// each of the next seven cases, and three for "unknown operation".
	EXPECT_EQ(Control->ChangeCount, 21) << "every run reports its change, also one that changed nothing";
}

TEST_F(Variables, AnOperandVariableIsCopiedAndAMissingOneStopsTheAction)
{
	IOrvVariable* other = Store->getVariable("Other", true, Smgr);
	other->setValueAsInt(4);
	other->drop();

	// The operand is found although its case differs, and its type comes along: the target becomes
	// an integer, where a literal would have made it a string.
	change("Target", SetAction::OPERATION_SET, "other", EOVVT_VARIABLE);
	EXPECT_EQ(kind("Target"), 'i');
	EXPECT_EQ(text("Target"), "4");

	// Remembered to show that a missing operand stops the action before it reports a change,
	// unlike an unknown operation, which does report.
	const int changes = Control->ChangeCount;
	change("Target", SetAction::OPERATION_ADD, "Nobody", EOVVT_VARIABLE);
	EXPECT_EQ(text("Target"), "4");
	EXPECT_EQ(Control->ChangeCount, changes);
	// Looking for the operand must not create it.
	EXPECT_EQ(text("Nobody"), "<none>");

	// The target of a failed operation is still made, as integer 0.
	change("Fresh", SetAction::OPERATION_ADD, "Nobody", EOVVT_VARIABLE);
	EXPECT_EQ(kind("Fresh"), 'i');

	change("", SetAction::OPERATION_SET, "1");
	// These are Other, Target and Fresh; Nobody is not among them.
	EXPECT_EQ(Store->getVariableCount(), 3u);
}

TEST_F(Variables, ActionsWithoutAPlayerDoNothing)
{
	Services->setControlInterface(nullptr);
	change("Score", SetAction::OPERATION_SET, "1");
	// Loading is the telling case here, since with a control in place it would create the missing
	// variable.
	storeOrLoad("Score", true);
	EXPECT_EQ(Store->getVariableCount(), 0u);
	Services->setControlInterface(Control);
}

//! One action kept across runs, as a behaviour's list keeps it, unlike change() above.
SetAction* makeChange(const char* name, s32 operation, const char* value, s32 valueType = EOVVT_VALUE)
{
	// The caller receives the only reference and has to drop it.
	SetAction* action = new SetAction();
	action->VariableName = name;
	action->Operation = operation;
	action->Value = value;
	action->ValueType = valueType;
	return action;
}

// Whatever an action keeps between executions must not hide a variable made later, a new operand
// value or a changed field.
TEST_F(Variables, KeptActionsSeeVariablesMadeLaterAndReadOperandsEachRun)
{
	SetAction* add = makeChange("Score", SetAction::OPERATION_ADD, "Bonus", EOVVT_VARIABLE);
	// The missing operand stops the addition, yet Score itself is made, as integer 0.
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "0") << "no operand yet";

	// Made by something else, as a script would.
	IOrvVariable* bonus = Store->getVariable("BONUS", true, Smgr);
	// The running sum from here: 0 + 5 = 5, then + 7 = 12 with the operand now a string, then + 2
	// = 14 and + 3 = 17 with literals.
	bonus->setValueAsInt(5);
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "5");
	bonus->setValueAsString("7");
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "12");
	// Switches the same action from a variable to a literal operand, so a reference found for
	// Bonus must no longer be used.
	add->Value = "2";
	add->ValueType = EOVVT_VALUE;
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "14");
	add->Value = "3";
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "17") << "a changed literal is read anew";
	// A new target name starts a new variable at 0, giving 3, while Score keeps its 17.
	add->VariableName = "Other";
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Other"), "3");
	EXPECT_EQ(text("Score"), "17");

	std::vector<std::string> log;
	COrvActionIf* check = new COrvActionIf();
	check->VariableName = "score";
	check->Comparison = EOVC_BIGGER;
	check->ValueType = EOVVT_VARIABLE;
	check->Value = "Limit";
	// Gives the check one list per branch, each with an action that writes its branch's name to
	// the log.
	for (bool then : {true, false})
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* entry = new CRecordingAction(0, &log, then ? "then" : "else");
		list->addAction(entry);
		entry->drop();
		then ? check->setThenActions(list) : check->setElseActions(list);
		list->drop();
	}
	scene::ISceneNode* node = Smgr->addEmptySceneNode();
	// Limit does not exist yet, so neither branch runs; a missing operand is not treated as a
	// failed comparison.
	check->execute(node, Smgr);
	IOrvVariable* limit = Store->getVariable("Limit", true, Smgr);
	// Score is 17: against 20 the check takes the else branch, and against 10 further down the
	// then branch.
	limit->setValueAsInt(20);
	check->execute(node, Smgr);
	limit->setValueAsInt(10);
	check->execute(node, Smgr);
	EXPECT_EQ(log, (std::vector<std::string>{"else", "then"})) << "nothing runs while Limit is missing";

	COrvActionStoreLoadVariable* save = new COrvActionStoreLoadVariable();
	save->VariableName = "Later";
	save->Load = false;
	// Saving a variable that does not exist does nothing, but the action must still find it once
	// it has been made.
	save->execute(nullptr, Smgr);
	IOrvVariable* later = Store->getVariable("Later", true, Smgr);
	later->setValueAsInt(9);
	save->execute(nullptr, Smgr);
	c8 saved[16] = {};
	EXPECT_TRUE(Services->getPersistentStore()->readString(CVindelVariableStore::PERSISTENT_KEY, "Later",
	                                                       saved, sizeof(saved)));
	EXPECT_STREQ(saved, "9");

	for (IReferenceCounted* object : std::vector<IReferenceCounted*>{bonus, limit, later, add, check, save})
		object->drop();
}

TEST_F(Variables, AKeptVariableBelongsToTheStoreItCameFrom)
{
	SetAction* add = makeChange("Score", SetAction::OPERATION_ADD, "1");
	// Score is now 1 in the first store.
	add->execute(nullptr, Smgr);
	// The first run's store and control are taken over here and released at the end.
	CVindelVariableStore* first = Store;
	CTestControl* firstControl = Control;

	// Two stores alive at once, so that neither can stand in for the other by its address.
	Store = new CVindelVariableStore(nullptr, nullptr);
	Control = new CTestControl(Store);
	Services->setControlInterface(Control);
	// The second store has no Score yet, so two executions count from 0 to 2. An action still
	// holding the first store's variable would change that one instead.
	add->execute(nullptr, Smgr);
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "2");
	Services->setControlInterface(firstControl);
	// Back on the first control the count goes on from 1 to 2, untouched by the two executions in
	// the other store.
	add->execute(nullptr, Smgr);
	IOrvVariable* firstScore = first->getVariable("Score", false, Smgr);
	EXPECT_STREQ(firstScore->getValueAsString(), "2");
	firstScore->drop();

	// A control that does not offer its store is asked each run.
	Services->setControlInterface(Control);
	// The store's own count goes on from 2 to 3, so the action still reaches the right variable
	// this way.
	Control->OffersStore = false;
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "3");
	Control->OffersStore = true;

	// Releases the second pair, which Store and Control point to now. The first pair is released
	// by hand at the end, control before store as in endRun().
	endRun();
	startRun();
	add->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "1") << "the next run starts from its own store";
	add->drop();
	delete firstControl;
	first->drop();
}

TEST_F(Variables, ACloneKeepsNothingOfTheOriginal)
{
	SetAction* add = makeChange("Score", SetAction::OPERATION_ADD, "1");
	add->execute(nullptr, Smgr);
	// Cloned after an execution, when the original may already hold on to Score. With its new name
	// the clone must find Other instead.
	IOrvAction* clone = add->createClone();
	static_cast<SetAction*>(clone)->VariableName = "Other";
	clone->execute(nullptr, Smgr);
	// The original goes before the clone's second execution, so the clone cannot lean on it.
	add->drop();
	clone->execute(nullptr, Smgr);
	EXPECT_EQ(text("Score"), "1");
	EXPECT_EQ(text("Other"), "2");

	endRun();
	startRun();
	// The clone has outlived the store it worked with and has to start from 0 in the new one.
	clone->execute(nullptr, Smgr);
	EXPECT_EQ(text("Other"), "1");
	clone->drop();
}

TEST_F(Variables, ComparisonComparesTextsOnlyBetweenStrings)
{
	// Set from a literal, Text is a string like the operand, so equality compares characters: 5
	// and 5.0 differ. Bigger and smaller go by the numbers all the same.
	change("Text", SetAction::OPERATION_SET, "5");
	EXPECT_FALSE(compare("Text", EOVC_EQUAL, "5.0"));
	EXPECT_TRUE(compare("Text", EOVC_NOT_EQUAL, "5.0"));
	EXPECT_TRUE(compare("Text", EOVC_BIGGER, "4"));
	EXPECT_FALSE(compare("Text", EOVC_SMALLER, "4"));
	change("Word", SetAction::OPERATION_SET, "abc");
	EXPECT_TRUE(compare("Word", EOVC_EQUAL, "abc"));
	EXPECT_FALSE(compare("Word", EOVC_EQUAL, "ABC"));

	// With an integer on one side equality goes by number, within a small tolerance: 1.0000005
	// still equals 1 and 1.00001 does not. The text 1abc reads as 1.
	IOrvVariable* number = Store->getVariable("Number", true, Smgr);
	number->setValueAsInt(1);
	EXPECT_TRUE(compare("Number", EOVC_EQUAL, "1"));
	EXPECT_TRUE(compare("Number", EOVC_EQUAL, "1.0000005"));
	EXPECT_FALSE(compare("Number", EOVC_EQUAL, "1.00001"));
	EXPECT_TRUE(compare("Number", EOVC_EQUAL, "1abc"));
	// This mode gives false although the values are equal, and so does a null operand in the next
	// check.
	EXPECT_FALSE(compare("Number", 4, "1"));
	EXPECT_FALSE(compareOrvVariables(number, EOVC_EQUAL, nullptr));
	number->drop();
	// An operand naming a missing variable is null, which is how such a comparison comes out
	// false.
	EXPECT_EQ(createOrvVariableOperand(Control, EOVVT_VARIABLE, "Nobody"), nullptr);
}

TEST_F(Variables, StoredValuesComeBackInTheNextRun)
{
	// Saved from a float but loaded as a string: the text 41.500000 comes back, the type does not.
	// Saving and loading spell the name differently, so the persistent store must ignore case as
	// well.
	change("Best Score", SetAction::OPERATION_ADD, "41.5");
	storeOrLoad("best score", false);
	// The quote, semicolon and dashes have a meaning in SQL and must come back as plain text.
	change("Name", SetAction::OPERATION_SET, "O'Brien; --");
	storeOrLoad("Name", false);
	endRun();

	startRun();
	storeOrLoad("BEST SCORE", true);
	storeOrLoad("Name", true);
	EXPECT_EQ(text("Best Score"), "41.500000");
	EXPECT_EQ(kind("Best Score"), 's');
	EXPECT_EQ(text("name"), "O'Brien; --");

	// Loading a value that was never saved makes the variable and leaves it at integer 0.
	storeOrLoad("Never Saved", true);
	EXPECT_EQ(kind("Never Saved"), 'i');
	EXPECT_EQ(text("Never Saved"), "0");
}

TEST_F(Variables, SavingAnUnusedVariableWritesAndCreatesNothing)
{
	storeOrLoad("Unused", false);
	EXPECT_EQ(text("Unused"), "<none>");
	// access() returns 0 for a file that exists, so anything else means that saving did not even
	// create the store file.
	EXPECT_NE(access(Home.storePath().c_str(), F_OK), 0) << "the store file was made";
}

TEST_F(Variables, AStoredValueLongerThanTheReadBufferIsNotLoaded)
{
	COrvPersistentStore* persistent = Services->getPersistentStore();
	// 4083 characters is the longest value that is loaded; with one more, the load is refused as a
	// whole and not cut short.
	ASSERT_TRUE(persistent->writeString(CVindelVariableStore::PERSISTENT_KEY, "Fits",
	                                    std::string(4083, 'f').c_str()));
	ASSERT_TRUE(persistent->writeString(CVindelVariableStore::PERSISTENT_KEY, "TooLong",
	                                    std::string(4084, 't').c_str()));
	// Gives the variable a float beforehand. A successful load would turn it into a string, so
	// both value and type show that the failed one left it alone.
	change("TooLong", SetAction::OPERATION_ADD, "1.5");

	storeOrLoad("Fits", true);
	storeOrLoad("TooLong", true);
	EXPECT_EQ(text("Fits"), std::string(4083, 'f'));
	EXPECT_EQ(text("TooLong"), "1.500000");
	EXPECT_EQ(kind("TooLong"), 'f');
}

//! The game character behaviour as far as the node variables see it.
class CTestGameCharacter : public CTestBehaviour, public IVindelGameCharacterSupport
{
public:
	CTestGameCharacter() : CTestBehaviour(113) {}
	s32 getHealth() const override { return Health; }
	void setHealth(s32 health) override { Health = health; }
	// Records each hit so that a test can tell it from a plain setHealth(), and stops at 0: a hit
	// of 40 takes 150 to 110, one of 200 takes 100 to 0.
	void takeDamage(s32 amount, scene::ISceneNode* node) override
	{
		Damages.push_back(amount);
		DamagedNode = node;
		Health = amount > Health ? 0 : Health - amount;
	}
	f32 getMovementSpeed() const override { return Speed; }
	void setMovementSpeed(f32 speed) override { Speed = speed; }
	s32 Health = 100;
	// The three speed holders start with different values, 50 here and 0.25 and 0.1 below, so that
	// a value read tells which of them answered.
	f32 Speed = 50.f;
	std::vector<s32> Damages;
	scene::ISceneNode* DamagedNode = nullptr;
};

class CTestKeyboardControlled : public CTestBehaviour, public IVindelMoveSpeedSupport
{
public:
	CTestKeyboardControlled() : CTestBehaviour(115) {}
	f32 getMoveSpeed() const override { return Speed; }
	void setMoveSpeed(f32 speed) override { Speed = speed; }
	f32 Speed = 0.25f;
};

//! The first-person camera speaks the engine's own camera interface.
class CTestFpsCamera : public scene::ISceneNodeAnimatorCameraFPS
{
public:
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return scene::ESCENE_NODE_ANIMATOR_TYPE(104);
	}
	// Apart from the move speed, the interface is filled with members that do nothing or give
	// fixed answers.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	f32 getMoveSpeed() const override { return Speed; }
	void setMoveSpeed(f32 speed) override { Speed = speed; }
	f32 getRotateSpeed() const override { return 0.f; }
	void setRotateSpeed(f32) override {}
	void setKeyMap(SKeyMap*, u32) override {}
	void setKeyMap(const core::array<SKeyMap>&) override {}
	const core::array<SKeyMap>& getKeyMap() const override { return KeyMap; }
	void setVerticalMovement(bool) override {}
	void setInvertMouse(bool) override {}
	f32 Speed = 0.1f;
	// getKeyMap() returns a reference, so there has to be an array that lives as long as the
	// camera.
	core::array<SKeyMap> KeyMap;
};

class CTestCollisionResponse : public CTestBehaviour, public IVindelSlidingValueSupport
{
public:
	CTestCollisionResponse() : CTestBehaviour(103) {}
	f32 getSlidingValue() const override { return Value; }
	void setSlidingValue(f32 value) override { Value = value; }
	// Leaves a mark that tells a locked write from a plain change of the value.
	void lockSlidingValue() override { Locked = true; }
	f32 Value = 0.0005f;
	bool Locked = false;
};

template <class T> T* attach(scene::ISceneNode* node, T* behaviour)
{
	// The node takes its own reference, so the caller's can be dropped at once. The returned
	// pointer stays usable as long as the node keeps the behaviour.
	node->addAnimator(behaviour);
	behaviour->drop();
	return behaviour;
}

TEST_F(Variables, NodeNamesStandForTheirBehavioursLiveValues)
{
	scene::ISceneNode* hero = Smgr->addEmptySceneNode();
	hero->setName("hero");
	CTestGameCharacter* character = attach(hero, new CTestGameCharacter());

	EXPECT_EQ(text("#hero.health"), "100");
	EXPECT_EQ(kind("#hero.health"), 'i');
	EXPECT_EQ(Store->getVariableCount(), 0u) << "a snapshot is never kept";

	// Raising health goes through setHealth() and records no hit. Lowering it, as the next change
	// does from 150 to 110, arrives as takeDamage() with the difference of 40.
	change("#hero.health", SetAction::OPERATION_SET, "150");
	EXPECT_EQ(character->Health, 150);
	EXPECT_TRUE(character->Damages.empty()) << "a rise is no hit";
	change("#hero.health", SetAction::OPERATION_SUBTRACT, "40");
	ASSERT_EQ(character->Damages.size(), 1u);
	EXPECT_EQ(character->Damages[0], 40);
	EXPECT_EQ(character->DamagedNode, hero);
	EXPECT_EQ(text("#hero.health"), "110");

	EXPECT_EQ(text("#hero.movementspeed"), "50");
	EXPECT_EQ(kind("#hero.movementspeed"), 'f');
	// The node exists but has no such property: the write is lost, reading gives integer 0, and no
	// ordinary variable is made in its place.
	change("#hero.mana", SetAction::OPERATION_SET, "9");
	EXPECT_EQ(text("#hero.mana"), "0");
	EXPECT_EQ(kind("#hero.mana"), 'i');
	EXPECT_EQ(text("#hero.Health"), "0") << "property names are case-sensitive";
	EXPECT_EQ(Store->getVariableCount(), 0u);
}

TEST_F(Variables, NamesThatDoNotResolveAreOrdinaryVariables)
{
	// None of these reaches the hero's behaviour: no node is called player, "#hero." names no
	// property, "hero.health" lacks the leading sign, and the last two have no dot.
	const char* names[] = {"#player.health", "#hero.", "hero.health", "#hero", "#system"};
	scene::ISceneNode* hero = Smgr->addEmptySceneNode();
	hero->setName("hero");
	attach(hero, new CTestGameCharacter());
	for (const char* name : names)
	{
		change(name, SetAction::OPERATION_SET, "7");
		EXPECT_EQ(text(name), "7") << name;
	}
	EXPECT_EQ(Store->getVariableCount(), 5u);

	// Without a current scene even a node's name is ordinary.
	Control->Scene = nullptr;
	// The action is still handed the scene manager, so it is the control's scene that decides
	// whether the name is looked up among nodes.
	change("#hero.health", SetAction::OPERATION_SET, "3");
	// Asked for without a scene manager, because text() passes one and would show the hero's
	// health instead of the stored variable.
	IOrvVariable* stored = Store->getVariable("#hero.health", false, nullptr);
	ASSERT_NE(stored, nullptr);
	EXPECT_STREQ(stored->getValueAsString(), "3");
	stored->drop();
	EXPECT_EQ(Store->getVariableCount(), 6u);
}

TEST_F(Variables, SpecialNamesAreReadAgainOnEveryRun)
{
	scene::ISceneNode* hero = Smgr->addEmptySceneNode();
	hero->setName("hero");
	CTestGameCharacter* character = attach(hero, new CTestGameCharacter());
	// Adds to the health of the moment: 100 becomes 110, and after the outside change to 20 the
	// next execution gives 30, not 120.
	SetAction* heal = makeChange("#hero.health", SetAction::OPERATION_ADD, "10");
	// No node is called HERO, so the operand is missing and the action stops after making Copy as
	// integer 0.
	SetAction* copy = makeChange("Copy", SetAction::OPERATION_SET, "#HERO.health", EOVVT_VARIABLE);
	heal->execute(nullptr, Smgr);
	EXPECT_EQ(character->Health, 110);
	character->Health = 20;
	heal->execute(nullptr, Smgr);
	EXPECT_EQ(character->Health, 30);
	copy->execute(nullptr, Smgr);
	EXPECT_EQ(text("Copy"), "0") << "the object part is a node name, compared as written";
	copy->Value = "#hero.health";
	copy->execute(nullptr, Smgr);
	EXPECT_EQ(text("Copy"), "30");
	character->Health = 45;
	copy->execute(nullptr, Smgr);
	EXPECT_EQ(text("Copy"), "45");
	EXPECT_EQ(Store->getVariableCount(), 1u) << "only Copy is stored";
	heal->drop();
	copy->drop();
}

TEST_F(Variables, MovementSpeedPrefersCameraThenKeyboardThenCharacter)
{
	struct SCase
	{
		// Which behaviours the node gets; Read is the speed of the first one present, in the order
		// camera, keyboard, character.
		bool Camera, Keyboard, Character;
		const char* Read;
	} cases[] = {
	    {true, true, true, "0.100000"},
	    {false, true, true, "0.250000"},
	    {false, false, true, "50"},
	    {false, false, false, "0"},
	};
	int index = 0;
	for (const SCase& c : cases)
	{
		// Each case needs its own node name, as the nodes of earlier cases stay in the scene.
		const std::string nodeName = "walker" + std::to_string(index++);
		scene::ISceneNode* node = Smgr->addEmptySceneNode();
		node->setName(nodeName.c_str());
		CTestFpsCamera* camera = c.Camera ? attach(node, new CTestFpsCamera()) : nullptr;
		CTestKeyboardControlled* keyboard =
		    c.Keyboard ? attach(node, new CTestKeyboardControlled()) : nullptr;
		CTestGameCharacter* character = c.Character ? attach(node, new CTestGameCharacter()) : nullptr;
		const std::string name = "#" + nodeName + ".movementspeed";
		EXPECT_EQ(text(name.c_str()), c.Read) << nodeName;

		// The write goes to the same behaviour the read came from, and the others keep their
		// starting speeds.
		change(name.c_str(), SetAction::OPERATION_SET, "2");
		if (camera)
			EXPECT_FLOAT_EQ(camera->Speed, 2.f);
		if (keyboard)
			EXPECT_FLOAT_EQ(keyboard->Speed, camera ? 0.25f : 2.f) << nodeName;
		if (character)
			EXPECT_FLOAT_EQ(character->Speed, camera || keyboard ? 50.f : 2.f) << nodeName;
	}
}

TEST_F(Variables, DamageReadsTheLastShootActionAndWritesThemAll)
{
	scene::ISceneNode* gunner = Smgr->addEmptySceneNode();
	gunner->setName("gunner");
	CTestShootAction* shots[] = {new CTestShootAction(10), new CTestShootAction(25)};
	for (CTestShootAction* shot : shots)
	{
		// The behaviour holds the shot from here on, which keeps the pointers in shots usable
		// after the drop.
		attach(gunner, new CTestBehaviour(107))->setAction(shot);
		shot->drop();
	}
	// A last behaviour without a shoot action must be passed over, so that reading still gives 25.
	attach(gunner, new CTestBehaviour(111));
	EXPECT_EQ(text("#gunner.damage"), "25");
	change("#gunner.damage", SetAction::OPERATION_SET, "7");
	EXPECT_EQ(shots[0]->Damage, 7);
	EXPECT_EQ(shots[1]->Damage, 7);
}

TEST_F(Variables, SmallDistanceIsLockedWhenWritten)
{
	scene::ISceneNode* walker = Smgr->addEmptySceneNode();
	walker->setName("walker");
	CTestCollisionResponse* response = attach(walker, new CTestCollisionResponse());
	// Reading does not lock the value; the write below does.
	EXPECT_EQ(text("#walker.colsmalldistance"), "0.000500");
	EXPECT_FALSE(response->Locked);
	change("#walker.colsmalldistance", SetAction::OPERATION_SET, "0.01");
	EXPECT_TRUE(response->Locked);
	EXPECT_FLOAT_EQ(response->Value, 0.01f);
}

TEST_F(Variables, LoadingASpecialNameChangesOnlyTheSnapshot)
{
	scene::ISceneNode* hero = Smgr->addEmptySceneNode();
	hero->setName("hero");
	CTestGameCharacter* character = attach(hero, new CTestGameCharacter());
	ASSERT_TRUE(Services->getPersistentStore()->writeString(CVindelVariableStore::PERSISTENT_KEY,
	                                                        "#hero.health", "5"));
	// Loads 5 into a snapshot that is then thrown away, so the hero's health stays at 100 and no
	// hit is recorded.
	storeOrLoad("#hero.health", true);
	EXPECT_EQ(character->Health, 100);
	EXPECT_TRUE(character->Damages.empty());

	storeOrLoad("#hero.health", false);
	c8 saved[16] = {};
	ASSERT_TRUE(Services->getPersistentStore()->readString(CVindelVariableStore::PERSISTENT_KEY,
	                                                       "#hero.health", saved, sizeof(saved)));
	// Saving takes the live health, so 100 has replaced the 5 written before.
	EXPECT_STREQ(saved, "100");
}

TEST_F(Variables, SoundVolumeIsTheMasterVolumeInPercent)
{
	soundtest::CMixSession session;
	if (!session.engine())
		GTEST_SKIP() << "no OpenAL device";
	// SetUp() began the run without a sound engine, so it is replaced by one that has the
	// session's.
	endRun();
	startRun(session.engine());

	// Percent divided by 100 and kept between 0 and 1: 150 becomes 1, which reads back as 100;
	// taking off 75 leaves 25, or 0.25; and -20 becomes 0.
	change("#system.soundvolume", SetAction::OPERATION_SET, "150");
	EXPECT_FLOAT_EQ(session.engine()->getSoundVolume(), 1.f);
	EXPECT_EQ(text("#system.soundvolume"), "100");
	change("#system.soundvolume", SetAction::OPERATION_SUBTRACT, "75");
	EXPECT_FLOAT_EQ(session.engine()->getSoundVolume(), 0.25f);
	EXPECT_EQ(text("#system.soundvolume"), "25");
	change("#system.soundvolume", SetAction::OPERATION_SET, "-20");
	EXPECT_FLOAT_EQ(session.engine()->getSoundVolume(), 0.f);
	EXPECT_EQ(text("#system.soundvolume"), "0");
	EXPECT_EQ(Store->getVariableCount(), 0u);

	// The store that was given the session's engine goes before the session does at the end of
	// this test. A new run is started because TearDown() ends one.
	endRun();
	startRun();
}
TEST(PlayerVariables, ActionsReachThePlayersVariablesAndItsStoreOutlivesTheRun)
{
	// Outlives both players, so what the first one saves is there for the second.
	CPrivateDataHome home;
	SRecordingPlatform::reset();
	// Made before a player exists and used with two in turn, so the actions have to find the
	// current player's variables at each execution.
	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "Coins";
	set->Value = "12";
	COrvActionStoreLoadVariable* save = new COrvActionStoreLoadVariable();
	save->VariableName = "COINS";
	save->Load = false;
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), "/nonexistent");
		ASSERT_NE(player.getDevice(), nullptr);
		set->execute(nullptr, nullptr);
		save->execute(nullptr, nullptr);
		IOrvVariable* coins = player.getVariable("coins", false);
		ASSERT_NE(coins, nullptr);
		EXPECT_STREQ(coins->getValueAsString(), "12");
		coins->drop();
	}
	{
		CPlayer player(SPlayerStartOptions(), SRecordingPlatform::get(), "/nonexistent");
		ASSERT_NE(player.getDevice(), nullptr);
		// Variables end with their player; without a load the second one knows nothing of Coins.
		EXPECT_EQ(player.getVariable("Coins", false), nullptr);
		// The same action that saved for the first player now loads for the second, which makes
		// the variable and fills it with 12.
		save->Load = true;
		save->execute(nullptr, nullptr);
		IOrvVariable* coins = player.getVariable("Coins", false);
		ASSERT_NE(coins, nullptr);
		EXPECT_STREQ(coins->getValueAsString(), "12");
		coins->drop();
	}
	set->drop();
	save->drop();
}
} // namespace
