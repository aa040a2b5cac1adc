// The flow-control and script actions in a real player with its real script engine: the if action's
// two lists, script texts run by actions, and extension-script actions with fresh instances.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cmath>
#include <regex>

#include "actions/COrvActionExecuteJavaScript.h"
#include "actions/COrvActionExtensionScript.h"
#include "actions/COrvActionIf.h"
#include "actions/COrvActionSetOrChangeAVariable.h"
#include "actions/IOrvVariable.h"
#include "actions/OrvVariableComparison.h"
#include "engine/VindelActionTypes.h"
#include "format/EVindelChunkTag.h"
#include "scripting/CExtensionScriptCode.h"
#include "tests/TestActionsSupport.h"
#include "tests/TestScriptActionsSupport.h"

using namespace irr;

namespace
{
// The returned action carries its creation reference, which the caller must drop or hand on. The
// two lists remain the caller's to drop as well, because the action takes references of its own; a
// null list leaves that branch missing.
COrvActionIf* createIf(const c8* variable, s32 comparison, s32 valueType, const c8* value,
                       IOrvActionHandler* thenList, IOrvActionHandler* elseList)
{
	COrvActionIf* action = new COrvActionIf();
	action->VariableName = variable;
	action->Comparison = comparison;
	action->ValueType = valueType;
	action->Value = value;
	action->setThenActions(thenList);
	action->setElseActions(elseList);
	return action;
}

// Returned as the base type so that calls can stand directly inside a createList() initializer,
// which takes over the creation reference of each action it is given.
IOrvAction* createScriptAction(const c8* code)
{
	COrvActionExecuteJavaScript* action = new COrvActionExecuteJavaScript();
	action->Code = code;
	return action;
}

// Returns the concrete type, unlike createScriptAction(), because callers still have to fill
// Properties before the action goes into a list.
COrvActionExtensionScript* createExtensionAction(const c8* className)
{
	COrvActionExtensionScript* action = new COrvActionExtensionScript();
	action->ClassName = className;
	return action;
}

// Value fields are left at their constructor defaults. Tests rely on this: a bool property without
// IntValue arrives as false, and an action list property without Actions counts as having no list.
SExtensionScriptProperty makeProperty(s32 kind, const c8* name)
{
	SExtensionScriptProperty property;
	property.Kind = kind;
	property.Name = name;
	return property;
}

class ScriptActions : public ScriptPlayerTest
{
protected:
	// Creates the variable if it is missing. getVariable() hands out a reference, so each
	// successful call needs the drop(). A failing ASSERT_NE leaves only this helper, not the test
	// that called it.
	void setVariable(const c8* name, const c8* value)
	{
		IOrvVariable* variable = Player->getVariable(name, true);
		ASSERT_NE(variable, nullptr);
		variable->setValueAsString(value);
		variable->drop();
	}
	// Stores a real integer instead of text, so comparisons such as 5 against 4.5 start from a
	// numeric variable.
	void setVariable(const c8* name, s32 value)
	{
		IOrvVariable* variable = Player->getVariable(name, true);
		ASSERT_NE(variable, nullptr);
		variable->setValueAsInt(value);
		variable->drop();
	}
	//! Runs the action once for node and drops it.
	void runOnce(IOrvAction* action, scene::ISceneNode* node)
	{
		// The drop() gives up the caller's reference, so the action must not be touched afterwards
		// unless the caller grabbed it before.
		action->execute(node, scene());
		action->drop();
	}
};
} // namespace

// ---------------------------------------------------------------- if

TEST_F(ScriptActions, IfRunsTheThenOrTheElseListOrNeither)
{
	setVariable("score", 5);
	setVariable("limit", 5);
	setVariable("word", "abc");
	// Expected is the label of the list that must run; an empty text means that neither list may
	// run.
	struct SCase
	{
		const c8* Variable;
		s32 Comparison;
		s32 ValueType;
		const c8* Value;
		const c8* Expected;
	};
	// With score at 5, "bigger than 4.5" gives the then list and "smaller than 4.5" the else list.
	// The EOVVT_VARIABLE row with "limit" looks up that variable and compares 5 with 5. The row
	// with "nothing" uses "not equal" on purpose: if a missing operand counted as a differing
	// value, the then list would run, so an empty log shows that the action stops before choosing.
	const SCase cases[] = {
	    // A new variable holds the integer 0.
	    {"fresh", EOVC_EQUAL, EOVVT_VALUE, "1", "else"},
	    {"score", EOVC_EQUAL, EOVVT_VALUE, "5", "then"},
	    {"score", EOVC_NOT_EQUAL, EOVVT_VALUE, "5", "else"},
	    {"score", EOVC_BIGGER, EOVVT_VALUE, "4.5", "then"},
	    {"score", EOVC_SMALLER, EOVVT_VALUE, "4.5", "else"},
	    {"word", EOVC_EQUAL, EOVVT_VALUE, "abc", "then"},
	    {"word", EOVC_NOT_EQUAL, EOVVT_VALUE, "abd", "then"},
	    {"score", EOVC_EQUAL, EOVVT_VARIABLE, "limit", "then"},
	    // A missing operand variable is no false comparison.
	    {"score", EOVC_NOT_EQUAL, EOVVT_VARIABLE, "nothing", ""},
	    {"", EOVC_EQUAL, EOVVT_VALUE, "0", ""},
	};
	scene::ISceneNode* node = addNode(30);
	for (const SCase& c : cases)
	{
		std::vector<std::string> log;
		CRecordingAction* thenAction = new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "then");
		CRecordingAction* elseAction = new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "else");
		// createList() takes over the creation references, so the test keeps its own to read Label
		// and LastCurrentNode later, independent of who still holds the lists. The drops at the
		// end of the loop body balance these.
		thenAction->grab();
		elseAction->grab();
		IOrvActionHandler* thenList = createList({thenAction});
		IOrvActionHandler* elseList = createList({elseAction});
		runOnce(createIf(c.Variable, c.Comparison, c.ValueType, c.Value, thenList, elseList), node);
		const std::vector<std::string> expected =
		    *c.Expected ? std::vector<std::string>{c.Expected} : std::vector<std::string>{};
		EXPECT_EQ(log, expected) << c.Variable << " " << c.Comparison << " " << c.Value;
		// Only the action that logged its label has been executed, so only that one can be asked
		// for the node it received.
		for (CRecordingAction* action : {thenAction, elseAction})
			if (!log.empty() && action->Label == log[0])
				EXPECT_EQ(action->LastCurrentNode, node);
		thenAction->drop();
		elseAction->drop();
		thenList->drop();
		elseList->drop();
	}
	// Comparing created the fresh variable, not the missing operand.
	IOrvVariable* fresh = Player->getVariable("fresh", false);
	// Looked up with false, so the check itself cannot create the variable it is looking for. A
	// found variable comes with a reference and has to be dropped.
	ASSERT_NE(fresh, nullptr);
	fresh->drop();
	EXPECT_EQ(Player->getVariable("nothing", false), nullptr);
}

// The same comparison is made twice in one list. At first door is new and holds 0, so 0 against 1
// takes the else list and logs "closed". After the set action it equals 1 and the second if logs
// "open". This works only if each condition is evaluated when its action is reached, not when the
// list starts.
TEST_F(ScriptActions, IfTakesTheThenListOnceTheVariableWasSet)
{
	std::vector<std::string> log;
	COrvActionSetOrChangeAVariable* set = new COrvActionSetOrChangeAVariable();
	set->VariableName = "door";
	set->Value = "1";
	IOrvActionHandler* thenList = createList({new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "open")});
	IOrvActionHandler* elseList = createList({new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "closed")});
	// The second if has no else list, so a wrong comparison there would log nothing instead of a
	// second "closed". Both if actions share the same then list object.
	IOrvActionHandler* list =
	    createList({createIf("door", EOVC_EQUAL, EOVVT_VALUE, "1", thenList, elseList), set,
	                createIf("door", EOVC_EQUAL, EOVVT_VALUE, "1", thenList, nullptr)});
	// The if actions hold the lists from here on, so the test can give up its references before
	// anything runs.
	thenList->drop();
	elseList->drop();
	list->execute(addNode(30), scene());
	list->drop();
	EXPECT_EQ(log, (std::vector<std::string>{"closed", "open"}));
}

TEST_F(ScriptActions, IfRecordsWithAndWithoutTheirElsePart)
{
	// A record with flags 0 ends after its then list; the action after it is read from its own start.
	CVindelSerializer writer;
	// The record is written by hand because the action's own writer always adds the else part and
	// so cannot produce this shorter form. The order is type, flags, variable name, comparison,
	// value type, value, then a 1 followed by the record of the then list.
	writer.beginChunk(EVCT_ACTION_LIST);
	writer.beginChunk(EVCT_ACTION);
	writer.writeS32(EOAT_IF);
	writer.writeS32(0);
	writer.writeString("lives");
	writer.writeS32(EOVC_SMALLER);
	writer.writeS32(EOVVT_VARIABLE);
	writer.writeString("minimum");
	writer.writeS32(1);
	IOrvActionHandler* thenList = createList({createScriptAction("then();")});
	thenList->writeRecord(&writer);
	thenList->drop();
	writer.endChunk();
	// This second action shows whether the reader stayed inside the first chunk. A reader that
	// looked for an else part despite flags 0 would run past the end of the if record, and the
	// text "after();" would no longer come out intact.
	writer.beginChunk(EVCT_ACTION);
	writer.writeS32(EOAT_EXECUTE_JAVASCRIPT);
	writer.writeS32(0);
	writer.writeString("after();");
	writer.endChunk();
	writer.endChunk();
	IOrvActionHandler* list = readList(writer);
	ASSERT_EQ(list->getActionCount(), 2);
	// The cast doubles as a check that the type number produced the right class. The pointer is
	// borrowed from the list and is valid only until the list is dropped.
	COrvActionIf* read = dynamic_cast<COrvActionIf*>(list->getAction(0));
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(read->VariableName, "lives");
	EXPECT_EQ(read->Comparison, s32(EOVC_SMALLER));
	EXPECT_EQ(read->ValueType, s32(EOVVT_VARIABLE));
	EXPECT_EQ(read->Value, "minimum");
	ASSERT_NE(read->getThenActions(), nullptr);
	EXPECT_EQ(read->getThenActions()->getActionCount(), 1);
	EXPECT_EQ(read->getElseActions(), nullptr);
	COrvActionExecuteJavaScript* after = dynamic_cast<COrvActionExecuteJavaScript*>(list->getAction(1));
	ASSERT_NE(after, nullptr);
	EXPECT_EQ(after->Code, "after();");

	// Written back, the record always carries the else part; a missing list stays missing.
	IOrvActionHandler* elseList =
	    createList({createScriptAction("else1();"), createScriptAction("else2();")});
	read->setElseActions(elseList);
	elseList->drop();
	// The round trip yields a separate list with its own reference, so the source can be dropped
	// while the copy is examined.
	IOrvActionHandler* again = roundTrip(list);
	list->drop();
	ASSERT_EQ(again->getActionCount(), 2);
	COrvActionIf* reread = dynamic_cast<COrvActionIf*>(again->getAction(0));
	ASSERT_NE(reread, nullptr);
	EXPECT_EQ(reread->Value, "minimum");
	ASSERT_NE(reread->getElseActions(), nullptr);
	EXPECT_EQ(reread->getElseActions()->getActionCount(), 2);
	EXPECT_EQ(reread->getThenActions()->getActionCount(), 1);
	// Takes the then list away while the two else actions stay. After another round trip the else
	// list must still have 2 actions and the then list must be null; a record that simply skipped
	// the missing list would let the else list be read in its place.
	reread->setThenActions(nullptr);
	IOrvActionHandler* withoutThen = roundTrip(again);
	again->drop();
	COrvActionIf* last = dynamic_cast<COrvActionIf*>(withoutThen->getAction(0));
	ASSERT_NE(last, nullptr);
	EXPECT_EQ(last->getThenActions(), nullptr);
	EXPECT_EQ(last->getElseActions()->getActionCount(), 2);
	withoutThen->drop();
}

TEST_F(ScriptActions, IfClonesItsListsAndExchangesItsAttributes)
{
	std::vector<std::string> log;
	CRecordingAction* target = new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "then");
	target->TargetId = 1234;
	IOrvActionHandler* thenList = createList({target});
	IOrvActionHandler* elseList = createList({createScriptAction("x();")});
	COrvActionIf* action = createIf("score", EOVC_BIGGER, EOVVT_VARIABLE, "limit", thenList, elseList);
	thenList->drop();
	elseList->drop();

	COrvActionIf* clone = dynamic_cast<COrvActionIf*>(action->createClone());
	ASSERT_NE(clone, nullptr);
	EXPECT_EQ(clone->VariableName, "score");
	EXPECT_EQ(clone->Comparison, s32(EOVC_BIGGER));
	EXPECT_EQ(clone->ValueType, s32(EOVVT_VARIABLE));
	EXPECT_EQ(clone->Value, "limit");
	ASSERT_NE(clone->getThenActions(), nullptr);
	// Comparing addresses is valid although the test has dropped its references, because the
	// original action still holds both lists. Different addresses mean that the clone received
	// copies and does not share them.
	EXPECT_NE(clone->getThenActions(), thenList);
	EXPECT_NE(clone->getElseActions(), elseList);
	EXPECT_EQ(clone->getElseActions()->getActionCount(), 1);
	// The if action's nested lists keep their node references when ids are remapped.
	clone->remapReferencedNodeId(1234, 99);
	EXPECT_EQ(dynamic_cast<CRecordingAction*>(clone->getThenActions()->getAction(0))->TargetId, 1234);

	io::IAttributes* attributes = Player->getDevice()->getFileSystem()->createEmptyAttributes();
	// Comparison and value type are exchanged as readable names, not numbers. These exact texts
	// are what deserializeAttributes() must map back to the enum values, so rewording one affects
	// both directions.
	action->serializeAttributes(attributes, scene());
	EXPECT_STREQ(attributes->getAttributeAsString("VariableName").c_str(), "score");
	EXPECT_STREQ(attributes->getAttributeAsString("If").c_str(), "Is bigger than (>)");
	EXPECT_STREQ(attributes->getAttributeAsString("ValueType").c_str(), "Variable");
	EXPECT_STREQ(attributes->getAttributeAsString("Value").c_str(), "limit");
	COrvActionIf* fresh = new COrvActionIf();
	// The default is checked first, so that "limit" further down can only have come from the
	// attributes.
	EXPECT_EQ(fresh->Value, "1");
	fresh->deserializeAttributes(attributes, scene());
	EXPECT_EQ(fresh->VariableName, "score");
	EXPECT_EQ(fresh->Comparison, s32(EOVC_BIGGER));
	EXPECT_EQ(fresh->ValueType, s32(EOVVT_VARIABLE));
	EXPECT_EQ(fresh->Value, "limit");
	// Through attributes the lists travel as the same objects, so both actions now share them.
	// This differs from createClone(), which copies them.
	EXPECT_EQ(fresh->getThenActions(), action->getThenActions());
	EXPECT_EQ(fresh->getElseActions(), action->getElseActions());
	attributes->drop();
	fresh->drop();
	clone->drop();
	action->drop();
}

// ---------------------------------------------------------------- execute JavaScript

TEST_F(ScriptActions, ScriptErrorsInActionsAreReportedOnceAndTheListGoesOn)
{
	IOrvActionHandler* list = createList(
	    {createScriptAction("record('first');"), createScriptAction("var = 1;"), createScriptAction(""),
	     createScriptAction("\nundefinedThing();"), createScriptAction("record('after');")});
	list->execute(addNode(30), scene());
	list->drop();
	// RecordedCalls has one entry per record() call in the script, and each entry holds the
	// arguments of that call in order.
	ASSERT_EQ(RecordedCalls.size(), 2u);
	EXPECT_EQ(RecordedCalls[0][0].String, "first");
	EXPECT_EQ(RecordedCalls[1][0].String, "after");
	// One line per failing action, "file:line:message"; the empty one is silent.
	ASSERT_EQ(Log.Lines.size(), 2u);
	// Only the file, the line and the error class are fixed here, since the wording of a syntax
	// error is up to the script engine.
	EXPECT_TRUE(std::regex_match(Log.Lines[0], std::regex("script:1:SyntaxError: .+\n"))) << Log.Lines[0];
	EXPECT_EQ(Log.Lines[1], "script:2:ReferenceError: undefinedThing is not defined\n");
}

TEST_F(ScriptActions, ExecuteJavaScriptRecordAttributeAndClone)
{
	// The code contains quotes and a real line break, so the record, the clone and the attribute
	// must each carry the text unchanged, without trimming or escaping it.
	IOrvActionHandler* list = createList({createScriptAction("a = \"two\nlines\";")});
	IOrvActionHandler* read = roundTrip(list);
	list->drop();
	COrvActionExecuteJavaScript* action = dynamic_cast<COrvActionExecuteJavaScript*>(read->getAction(0));
	ASSERT_NE(action, nullptr);
	EXPECT_EQ(action->Code, "a = \"two\nlines\";");
	COrvActionExecuteJavaScript* clone = dynamic_cast<COrvActionExecuteJavaScript*>(action->createClone());
	EXPECT_EQ(clone->Code, action->Code);
	io::IAttributes* attributes = Player->getDevice()->getFileSystem()->createEmptyAttributes();
	action->serializeAttributes(attributes, scene());
	EXPECT_STREQ(attributes->getAttributeAsString("JavaScript").c_str(), "a = \"two\nlines\";");
	// Replaces the text with something runnable and loads it into the clone only. The recorded 7
	// then proves that the clone executes the code from the attributes and not the text it was
	// cloned with.
	attributes->setAttribute("JavaScript", "record(7);");
	clone->deserializeAttributes(attributes, scene());
	attributes->drop();
	runOnce(clone, addNode(30));
	ASSERT_EQ(RecordedCalls.size(), 1u);
	EXPECT_EQ(RecordedCalls[0][0].Int, 7);
	read->drop();
}

// ---------------------------------------------------------------- extension-script action

TEST_F(ScriptActions, EveryRunMakesAFreshInstanceThatGetsTheCurrentNode)
{
	// The constructor stores each instance in made and takes the array length before the push as
	// its serial, so instances number themselves 0, 1, 2 and so on. The label is not set by the
	// constructor; it can only come from the action's property, assigned before execute is called.
	ASSERT_TRUE(
	    run("var made = [];\n"
	        "function Counter() { this.serial = made.length; made.push(this); }\n"
	        "Counter.prototype.execute = function(node) { record(this.serial, this.label, node); };"));
	COrvActionExtensionScript* first = createExtensionAction("Counter");
	SExtensionScriptProperty label = makeProperty(EESPK_STRING, "label");
	label.StringValue = "a";
	first->Properties.add(label);
	COrvActionExtensionScript* second = dynamic_cast<COrvActionExtensionScript*>(first->createClone());
	// Changes the clone's property only. The first action must still record "a", which shows that
	// cloning copies the properties instead of sharing them.
	second->Properties.get(0)->StringValue = "b";
	IOrvActionHandler* list = createList({first, second});
	scene::ISceneNode* node = addNode(42);
	list->execute(node, scene());
	ASSERT_EQ(RecordedCalls.size(), 2u);
	EXPECT_EQ(RecordedCalls[0][0].Int, 0);
	EXPECT_EQ(RecordedCalls[0][1].String, "a");
	EXPECT_EQ(RecordedCalls[0][2].Pointer, node);
	EXPECT_EQ(RecordedCalls[1][0].Int, 1);
	EXPECT_EQ(RecordedCalls[1][1].String, "b");
	EXPECT_EQ(RecordedCalls[1][2].Pointer, node);
	// The global _orvScriptTmp holds the most recently created instance, here the second one.
	// Later actions overwrite it, and the tests on script errors depend on that too.
	EXPECT_EQ(evaluate("made.length + ' ' + (made[0] !== made[1]) + ' ' + (_orvScriptTmp === made[1])"),
	          "2 true true");
	// Running the list again makes new instances again.
	list->execute(node, scene());
	// Two actions run twice make 2 + 2 = 4 instances; had any instance been kept and reused, the
	// count would be lower.
	list->drop();
	EXPECT_EQ(evaluate("made.length"), "4");
	EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(ScriptActions, ExtensionScriptErrorsAreReportedAndTheListGoesOn)
{
	ASSERT_TRUE(
	    run("function NoExecute() {}\n"
	        "function Guarded() { Object.defineProperty(this, 'second', { set: function(v) { throw "
	        "new Error('refused ' + v); } }); }\n"
	        "Guarded.prototype.execute = function() { record('guarded', this.first, typeof this.third); };"));
	COrvActionExtensionScript* guarded = createExtensionAction("Guarded");
	// All three properties get 7, in this order. "first" is assigned, "second" throws "refused 7",
	// and "third" is never reached, so it is still undefined when execute runs.
	for (const c8* name : {"first", "second", "third"})
	{
		SExtensionScriptProperty property = makeProperty(EESPK_INTEGER, name);
		property.IntValue = 7;
		guarded->Properties.add(property);
	}
	// The order matters: Guarded comes directly before Missing, so the instance left in
	// _orvScriptTmp when Missing fails is the guarded one.
	IOrvActionHandler* list =
	    createList({createExtensionAction("NoExecute"), createScriptAction("record('next');"), guarded,
	                createExtensionAction("Missing")});
	list->execute(addNode(42), scene());
	list->drop();
	ASSERT_EQ(Log.Lines.size(), 3u);
	EXPECT_TRUE(std::regex_match(Log.Lines[0], std::regex("NoExecute:1:TypeError: .*execute.*\n")))
	    << Log.Lines[0];
	// An assignment that throws stops the ones after it: they run without a try block.
	EXPECT_EQ(Log.Lines[1], "test:2:Error: refused 7\n");
	// A class that does not exist leaves the last instance, which runs once more.
	EXPECT_EQ(Log.Lines[2], "script:1:ReferenceError: Missing is not defined\n");
	// One call comes from the plain script between the failing actions, one from Guarded itself,
	// and one from the Missing action, which fails to create its instance and then executes the
	// guarded one again.
	ASSERT_EQ(RecordedCalls.size(), 3u);
	EXPECT_EQ(RecordedCalls[0][0].String, "next");
	EXPECT_EQ(RecordedCalls[1][0].String, "guarded");
	EXPECT_EQ(RecordedCalls[1][1].Int, 7);
	EXPECT_EQ(RecordedCalls[1][2].String, "undefined");
	EXPECT_EQ(RecordedCalls[2][0].String, "guarded");
}

TEST_F(ScriptActions, ExtensionScriptActionDoesNothingWithoutItsArguments)
{
	ASSERT_TRUE(run("function Noted() {}\nNoted.prototype.execute = function() { record('ran'); };"));
	// Each of the three runs below lacks one thing: the node, the scene manager, or the class
	// name.
	COrvActionExtensionScript* action = createExtensionAction("Noted");
	action->execute(nullptr, scene());
	action->execute(addNode(42), nullptr);
	action->ClassName = "";
	action->execute(addNode(43), scene());
	action->drop();
	EXPECT_TRUE(RecordedCalls.empty());
	// Beyond no execute call, not even an instance was made. The typeof operator is used because
	// reading an undeclared global directly would throw.
	EXPECT_EQ(evaluate("typeof _orvScriptTmp"), "undefined");
}

// ---------------------------------------------------------------- property values

TEST_F(ScriptActions, AssignmentCodeHasOneStatementPerProperty)
{
	IOrvActionHandler* list = createList({createScriptAction("x();")});
	// Int serves two purposes: it is the integer value, and for action lists any nonzero value
	// attaches the list. A null Expected means that the text depends on the index the player
	// assigns and is built in the loop; an empty one means that the property adds no statement.
	struct SCase
	{
		s32 Kind;
		const c8* Name;
		s32 Int;
		f32 Float;
		const c8* Text;
		const c8* Expected;
	};
	const SCase cases[] = {
	    {EESPK_INTEGER, "a", 5, 0.f, "", "P.a = 5; "},
	    {EESPK_FLOAT, "b", 0, 0.5f, "", "P.b = 0.500000; "},
	    {EESPK_STRING, "c", 0, 0.f, "x\"y\\", "P.c = \"x\\\"y\\\\\"; "},
	    {EESPK_BOOL, "d", 1, 0.f, "", "P.d = true; "},
	    {EESPK_INTEGER_OTHER, "e", -3, 0.f, "", "P.e = -3; "},
	    {EESPK_COLOR, "f", s32(0xFF000000u), 0.f, "", "P.f = -16777216; "},
	    {EESPK_VECTOR, "g", 0, 2.f, "", "P.g = new vector3d(2.000000, -0.125000, 0.000000); "},
	    {EESPK_TEXTURE, "h", 0, 0.f, "", "P.h = \"\"; "},
	    {EESPK_SCENE_NODE, "i", 25, 0.f, "", "P.i = orvGetSceneNodeFromId(25); "},
	    {EESPK_SCENE_NODE, "j", -1, 0.f, "", "P.j = undefined; "},
	    {EESPK_ACTION_LIST, "k", 0, 0.f, "", "P.k = -1; "},
	    {EESPK_ACTION_LIST, "l", 1, 0.f, "", nullptr},
	    {10, "m", 1, 0.f, "", ""},
	    {EESPK_INTEGER, "bad name", 1, 0.f, "", ""},
	    {EESPK_INTEGER,
	     "_$\xC3\xA9t\xC3\xA9"
	     "_1",
	     1, 0.f, "",
	     "P._$\xC3\xA9t\xC3\xA9"
	     "_1 = 1; "},
	};
	CExtensionScriptProperties properties;
	std::string expected;
	for (const SCase& c : cases)
	{
		SExtensionScriptProperty property = makeProperty(c.Kind, c.Name);
		// Every property gets all value fields, whatever its kind, so the output also shows that
		// the kind alone decides which field is read.
		property.IntValue = c.Int;
		property.FloatValue = c.Float;
		property.StringValue = c.Text;
		property.VectorValue = core::vector3df(c.Float, -0.125f, 0.f);
		property.Actions = c.Int ? list : nullptr;
		properties.add(property);
		// Registering the list here first does not disturb the result, because registering the
		// same list again returns the same index.
		expected += c.Expected ? c.Expected
		                       : "P." + std::string(c.Name) + " = " +
		                             std::to_string(Player->registerActionHandler(list)) + "; ";
	}
	list->drop();
	const core::stringc code = CExtensionScriptCode::createAssignmentCode(properties, "P.", Player,
	                                                                      Player->getDevice()->getLogger());
	EXPECT_EQ(std::string(code.c_str()), expected);
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0], "Extension script property left out, its name is no script identifier: bad name");
	// Without a control interface a list has no index.
	CExtensionScriptProperties single;
	// Index 11 is the property "l", the one with an attached list. Inserting a case above it in
	// the table shifts this number.
	single.add(*properties.get(11));
	EXPECT_STREQ(CExtensionScriptCode::createAssignmentCode(single, "P.", nullptr, nullptr).c_str(),
	             "P.l = -1; ");
}

TEST_F(ScriptActions, StringPropertiesArriveIntact)
{
	ASSERT_TRUE(run("function Echo() {}\nEcho.prototype.execute = function() { record(this.text); };"));
	// The text starting with a backslash and a quote would, if only the quote were escaped, end
	// the literal early and run a second record() call. Raw line breaks would be a syntax error
	// inside a quoted literal, so they have to be escaped as well.
	const std::string texts[] = {
	    "say \"hi\"", "\"",          "back\\slash", "ends in \\", "\\\"); record('injected'); //",
	    "two\nlines", "cr\rand\r\n", "'single'",    "",           "\t\x01\x7F"};
	for (const std::string& text : texts)
	{
		COrvActionExtensionScript* action = createExtensionAction("Echo");
		SExtensionScriptProperty property = makeProperty(EESPK_STRING, "text");
		property.StringValue = text.c_str();
		action->Properties.add(property);
		// The calls of all texts collect in the same array, so it is emptied to let the size check
		// below mean exactly one call for this text.
		RecordedCalls.clear();
		runOnce(action, addNode(42));
		ASSERT_EQ(RecordedCalls.size(), 1u) << text;
		EXPECT_EQ(RecordedCalls[0][0].String, text);
	}
	EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(ScriptActions, NumbersVectorsNodesAndListsArriveAsScriptValues)
{
	// The numbers are compared inside the script, because they pass through six-decimal text:
	// 1.23456789 arrives as exactly 1.234568 and 1/3 as 0.333333. The three orvInvokeAction calls
	// cover a list with a node, the same list without one, and a property with no list.
	ASSERT_TRUE(
	    run("function Values() {}\n"
	        "Values.prototype.execute = function(node) {\n"
	        "  record(this.f, this.f == 1.234568, isNaN(this.nan), String(this.inf), this.v instanceof "
	        "vector3d,\n"
	        "         this.v.x, this.v.y, this.v.z == 0.333333, this.on, this.off, this.colour, this.count,\n"
	        "         this.other, typeof this.none, this.image);\n"
	        "  orvInvokeAction(this.list, node); orvInvokeAction(this.list); orvInvokeAction(this.empty);\n"
	        "};"));
	scene::ISceneNode* node = addNode(42);
	scene::ISceneNode* other = addNode(43);
	std::vector<std::string> log;
	CRecordingAction* invoked = new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "invoked");
	invoked->grab();
	IOrvActionHandler* invokedList = createList({invoked});
	// The name contains quotes, so it also tests escaping for texture properties. The driver keeps
	// ownership of a texture from addTexture(), so the test does not drop it.
	video::ITexture* texture = Player->getDevice()->getVideoDriver()->addTexture(
	    core::dimension2du(4, 4), "textures/say \"cheese\".png");
	ASSERT_NE(texture, nullptr);

	COrvActionExtensionScript* action = createExtensionAction("Values");
	// One variable is reused for all properties. This works because add() stores a copy, and
	// assigning a new makeProperty() result clears the value left from the previous kind.
	SExtensionScriptProperty property = makeProperty(EESPK_FLOAT, "f");
	property.FloatValue = 1.23456789f;
	action->Properties.add(property);
	property = makeProperty(EESPK_FLOAT, "nan");
	property.FloatValue = std::nanf("");
	action->Properties.add(property);
	property = makeProperty(EESPK_FLOAT, "inf");
	property.FloatValue = -HUGE_VALF;
	action->Properties.add(property);
	property = makeProperty(EESPK_VECTOR, "v");
	property.VectorValue = core::vector3df(1.5f, -2.25f, 1.f / 3.f);
	action->Properties.add(property);
	property = makeProperty(EESPK_BOOL, "on");
	property.IntValue = 1;
	action->Properties.add(property);
	property = makeProperty(EESPK_BOOL, "off");
	action->Properties.add(property);
	property = makeProperty(EESPK_COLOR, "colour");
	property.IntValue = 0x7F102030;
	action->Properties.add(property);
	property = makeProperty(EESPK_INTEGER_OTHER, "count");
	property.IntValue = -12;
	action->Properties.add(property);
	property = makeProperty(EESPK_SCENE_NODE, "other");
	property.IntValue = 43;
	action->Properties.add(property);
	property = makeProperty(EESPK_SCENE_NODE, "none");
	property.IntValue = -1;
	action->Properties.add(property);
	property = makeProperty(EESPK_TEXTURE, "image");
	property.Texture = texture;
	action->Properties.add(property);
	property = makeProperty(EESPK_ACTION_LIST, "list");
	property.Actions = invokedList;
	action->Properties.add(property);
	property = makeProperty(EESPK_ACTION_LIST, "empty");
	action->Properties.add(property);
	// The action's copy of the property holds the list from here on, so it is still alive when
	// runOnce() executes the action.
	invokedList->drop();
	runOnce(action, node);

	// The message operand is evaluated only when the check fails, that is, when there is at least
	// one line, so the index is never applied to an empty array.
	EXPECT_TRUE(Log.Lines.empty()) << Log.Lines[0];
	ASSERT_EQ(RecordedCalls.size(), 1u);
	const std::vector<SRecordedValue>& values = RecordedCalls[0];
	// The indexes below follow the argument order of the record() call in the script; adding an
	// argument there shifts all the later ones.
	ASSERT_EQ(values.size(), 15u);
	EXPECT_FLOAT_EQ(values[0].Float, 1.234568f);
	EXPECT_TRUE(values[1].Bool);
	EXPECT_TRUE(values[2].Bool);
	EXPECT_EQ(values[3].String, "-Infinity");
	EXPECT_TRUE(values[4].Bool);
	EXPECT_FLOAT_EQ(values[5].Float, 1.5f);
	EXPECT_FLOAT_EQ(values[6].Float, -2.25f);
	EXPECT_TRUE(values[7].Bool);
	EXPECT_TRUE(values[8].Bool);
	// Checks the type as well, since a plain number 1 would also count as true.
	EXPECT_EQ(values[8].Type, io::EAT_BOOL);
	EXPECT_FALSE(values[9].Bool);
	EXPECT_EQ(values[10].Int, 0x7F102030);
	EXPECT_EQ(values[11].Int, -12);
	EXPECT_EQ(values[12].Pointer, other);
	EXPECT_EQ(values[13].String, "undefined");
	EXPECT_EQ(values[14].String, "textures/say \"cheese\".png");
	// The list arrives as its index in the player's table: with a node it runs for that node, without
	// one for the scene's root; a missing list registers nothing that could run.
	EXPECT_EQ(log, (std::vector<std::string>{"invoked", "invoked"}));
	// The call without a node came second, so the root is the last node seen. The two log entries
	// show that the empty list property ran nothing.
	EXPECT_EQ(invoked->LastCurrentNode, scene()->getRootSceneNode());
	invoked->drop();
}

TEST_F(ScriptActions, InvokeActionRunsOnlyRegisteredListsForNodesOfTheScene)
{
	std::vector<std::string> log;
	CRecordingAction* invoked = new CRecordingAction(EOAT_QUIT_APPLICATION, &log, "invoked");
	invoked->grab();
	IOrvActionHandler* list = createList({invoked});
	const s32 index = Player->registerActionHandler(list);
	// A list already in the table keeps its index instead of getting a second entry. The table
	// also keeps the list alive, so the test can drop it and still invoke it by number.
	EXPECT_EQ(Player->registerActionHandler(list), index);
	list->drop();
	scene::ISceneNode* node = addNode(50);
	scene::ISceneNode* removed = addNode(51);
	// remove() takes the node out of the scene and gives up the scene's reference. This extra one
	// keeps the object valid until the end of the test, while the script still has a wrapper for
	// it.
	removed->grab();
	const std::string call = "orvInvokeAction(" + std::to_string(index);
	// The wrapper must be fetched while the node is still in the scene, since the lookup by id
	// goes through the scene.
	ASSERT_TRUE(run("var kept = orvGetSceneNodeFromId(51);"));
	removed->remove();
	struct SCase
	{
		std::string Code;
		scene::ISceneNode* Expected;
	};
	// Each row completes the unfinished call text. With index 3, for example, the last row becomes
	// "orvInvokeAction(3.0, {});", so a number written with a fraction part is accepted as an
	// index and a foreign object counts as no node.
	const SCase cases[] = {
	    {call + ", orvGetSceneNodeFromId(50));", node},
	    {call + ");", scene()->getRootSceneNode()},
	    // A wrapper of a node that left the scene, or no node at all, gives the root.
	    {call + ", kept);", scene()->getRootSceneNode()},
	    {call + ", 50);", scene()->getRootSceneNode()},
	    {call + ".0, {});", scene()->getRootSceneNode()},
	};
	for (const SCase& c : cases)
	{
		log.clear();
		// Cleared for each case, because several rows in a row expect the root and a pointer left
		// from the previous one would hide a list that did not run.
		invoked->LastCurrentNode = nullptr;
		EXPECT_TRUE(run(c.Code));
		EXPECT_EQ(log.size(), 1u) << c.Code;
		EXPECT_EQ(invoked->LastCurrentNode, c.Expected) << c.Code;
	}
	// Covers a negative index, the one just past the only registered list, no argument, and a node
	// in place of the index. None of them may run the list, and none may raise a script error.
	log.clear();
	EXPECT_TRUE(run("orvInvokeAction(-1); orvInvokeAction(" + std::to_string(index + 1) +
	                "); orvInvokeAction(); orvInvokeAction(orvGetSceneNodeFromId(50));"));
	EXPECT_TRUE(log.empty());
	EXPECT_TRUE(Log.Lines.empty());
	removed->drop();
	invoked->drop();
}
