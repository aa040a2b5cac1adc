// The JavaScript engine on its own: evaluation and error lines, calls of global functions, the
// native dispatcher with its argument and result conversions, the preludes, engine life.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cstdio>

#include "scripting/ScriptPreludes.h"
#include "tests/PlayerTestSupport.h"
#include "tests/ScriptTestSupport.h"

using namespace irr;

namespace
{
// Borrowed pointer that returnNode hands to script. No reference is taken here, so the test must
// set it before each script run and keep the node alive itself.
scene::ISceneNode* NodeToReturn = nullptr;
CSpidermonkeyScriptEngine* Running = nullptr;

void returnNode(IScriptEngine* engine)
{
	engine->setReturnValueSceneNode(NodeToReturn);
}
void returnInt(IScriptEngine* engine)
{
	engine->setReturnValueInt(-5);
}
void returnBool(IScriptEngine* engine)
{
	engine->setReturnValueBool(true);
}
void returnFloat(IScriptEngine* engine)
{
	engine->setReturnValueFloat(5.5f);
}
void returnNullString(IScriptEngine* engine)
{
	engine->setReturnValueString(nullptr);
}
void returnWide(IScriptEngine* engine)
{
	engine->setReturnValueWideString(L"wide");
}
// The values are picked for the six-decimal text form: 1.23456789 must come out as 1.234568 and
// 1e-7 must come out as 0, while -2.5 passes unchanged.
void returnVector(IScriptEngine* engine)
{
	engine->setReturnValueVector3d(1.23456789f, -2.5f, 1e-7f);
}
void returnNothing(IScriptEngine* engine) {}

//! inner(n) is n * 10.
void inner(IScriptEngine* engine)
{
	// The list comes with a reference that belongs to the caller, so each native that asks for it
	// has to drop it once it has read its values.
	io::IAttributes* arguments = engine->getArguments();
	engine->setReturnValueInt(arguments->getAttributeAsInt(0) * 10);
	arguments->drop();
}

//! outer(n) runs script that calls another native, then answers n + 1.
void outer(IScriptEngine* engine)
{
	io::IAttributes* arguments = engine->getArguments();
	// The number is read and the list dropped before the nested script runs, so nothing of this
	// call is still borrowed when inner asks for its own arguments.
	const s32 n = arguments->getAttributeAsInt(0);
	arguments->drop();
	engine->executeCode("record(inner(2));", "nested");
	// Set only after the nested script has finished. If the engine did not return to this call's
	// frame, the result would be lost or would land in the wrong call.
	engine->setReturnValueInt(n + 1);
}

// Owns the reference that keepArguments took. Whichever test uses it has to drop it and set it
// back to null, or the next keepArguments call would drop a dead pointer.
io::IAttributes* KeptList = nullptr;

//! Keeps its argument list past the call.
void keepArguments(IScriptEngine* engine)
{
	// Only the newest list is held: a second call releases the first list before it takes its own.
	if (KeptList)
		KeptList->drop();
	KeptList = engine->getArguments();
}

//! Changes its list before dropping it, as a careless native might.
void spoilArguments(IScriptEngine* engine)
{
	io::IAttributes* arguments = engine->getArguments();
	// One value is overwritten and one attribute is added, so a list reused for a later call would
	// show up both as a wrong value and as a wrong count.
	arguments->setAttribute(0, 99);
	arguments->addString("extra", "x");
	arguments->drop();
}

// Incremented before it is returned, so the first request after a reset to 0 gets number 1.
s32 NextRequestId = 0;
void fakeRequest(IScriptEngine* engine)
{
	engine->setReturnValueInt(++NextRequestId);
}

// Fixture with one running engine per test, to which it adds the natives above. Tests feed it
// script, then compare what "record" received in RecordedCalls and what the engine wrote to Log.
class ScriptEngine : public ScriptEngineTest
{
protected:
	void SetUp() override
	{
		// The base class creates Engine, so it has to run before the registrations that use it.
		ScriptEngineTest::SetUp();
		Engine->registerFunction(&returnNode, "makeNode");
		Engine->registerFunction(&returnInt, "retInt");
		Engine->registerFunction(&returnBool, "retBool");
		Engine->registerFunction(&returnFloat, "retFloat");
		Engine->registerFunction(&returnNullString, "retNullString");
		Engine->registerFunction(&returnWide, "retWide");
		Engine->registerFunction(&returnVector, "retVector");
		Engine->registerFunction(&returnNothing, "retNothing");
		Engine->registerFunction(&inner, "inner");
		Engine->registerFunction(&outer, "outer");
	}

	//! Runs code that must succeed without a log line.
	void run(const std::string& code)
	{
		EXPECT_TRUE(Engine->executeCode(code.c_str(), "test")) << code;
		// The whole log is compared, not just the lines this code added. A test that has provoked
		// an error must therefore clear Log.Lines before it calls run again.
		EXPECT_EQ(Log.Lines, std::vector<std::string>()) << code;
	}

	//! The names "record" was called with, one per call.
	std::vector<std::string> recordedNames() const
	{
		std::vector<std::string> names;
		// Reads the text form of the first argument, so numbers appear as digits, such as "4". A
		// call without arguments gives an empty string and still holds its place in the order.
		for (const auto& call : RecordedCalls)
			names.push_back(call.empty() ? "" : call[0].String);
		return names;
	}
};
} // namespace

TEST_F(ScriptEngine, ErrorsAreLoggedAsFileLineAndMessage)
{
	struct SCase
	{
		const c8* Code;
		const c8* FileName;
		const c8* Line;
	};
	const SCase cases[] = {
	    {"var a = ;", "action.js", "action.js:1:SyntaxError: expected expression, got ';'\n"},
	    {"\n\nnoSuchFunction();", "file.js", "file.js:3:ReferenceError: noSuchFunction is not defined\n"},
	    {"throw 'plain';", nullptr, "script:1:uncaught exception: plain\n"},
	    {"function f()\n{\n\tthrow new Error('inner');\n}\nf();", "lib.js", "lib.js:3:Error: inner\n"},
	    {"throw '\xE9t\xE9';", "bytes.js", "bytes.js:1:uncaught exception: \xE9t\xE9\n"},
	};
	for (const SCase& c : cases)
	{
		Log.Lines.clear();
		// A null name selects the call without a file name, which has to fall back to "script" in
		// the logged line.
		const bool ran = c.FileName ? Engine->executeCode(c.Code, c.FileName) : Engine->executeCode(c.Code);
		EXPECT_FALSE(ran) << c.Code;
		EXPECT_EQ(Log.Lines, std::vector<std::string>{c.Line}) << c.Code;
		// A failed piece of code leaves the engine as it was: the next one runs.
		EXPECT_EQ(evaluate("1 + 1"), "2");
	}
}

TEST_F(ScriptEngine, LongErrorLinesAreCutAndRunawayRecursionIsAnError)
{
	EXPECT_FALSE(Engine->executeCode("throw 'too long '.repeat(1000);", "long.js"));
	ASSERT_EQ(Log.Lines.size(), 1u);
	// The text is 9 characters repeated 1000 times, so the full line would pass 9000 characters.
	// It is cut to 2047, and the beginning with file and line survives.
	EXPECT_EQ(Log.Lines[0].size(), 2047u);
	EXPECT_EQ(Log.Lines[0].rfind("long.js:1:uncaught exception: too long too long ", 0), 0u);

	Log.Lines.clear();
	// Each level calls the next without end, so the engine's own stack limit has to stop it. The
	// result must be an ordinary script error, after which the same engine still evaluates code.
	EXPECT_FALSE(Engine->executeCode("function down(n) { return down(n + 1) + 1; }\ndown(0);", "deep.js"));
	EXPECT_EQ(Log.count("deep.js:1:InternalError: too much recursion"), 1u);
	EXPECT_EQ(evaluate("'still' + ' here'"), "still here");
}

TEST_F(ScriptEngine, WarningsGoThroughTheSameLine)
{
	// asm.js code that does not validate is run as plain script, with a warning.
	EXPECT_TRUE(Engine->executeCode("function m() { 'use asm'; var x = 1; return x; }", "asm.js"));
	// A warning does not make executeCode fail, yet it leaves a line. That is why this test cannot
	// use run, which demands an empty log.
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0].compare(0, 9, "asm.js:1:"), 0) << Log.Lines[0];
	EXPECT_NE(Log.Lines[0].find("asm.js type error"), std::string::npos) << Log.Lines[0];
}

TEST_F(ScriptEngine, CallFunctionInItsFourForms)
{
	run("function none() { record(); }\n"
	    "function number(n) { record(n); }\n"
	    "function text(t) { record(t); }\n"
	    "function data(n, d) { record(n, d.length, d.charCodeAt(1), d.charCodeAt(3), d.charCodeAt(4)); }\n"
	    "function fails() {\n\tnoSuchThing();\n}\n");
	EXPECT_TRUE(Engine->callFunction("none"));
	EXPECT_TRUE(Engine->callFunction("number", 42));
	EXPECT_TRUE(Engine->callFunction("text", "word"));
	// Null text is refused before the function is entered: the call returns false, logs nothing
	// and adds no record, so four calls are counted below and not five.
	EXPECT_FALSE(Engine->callFunction("text", static_cast<const c8*>(nullptr)));
	// The length 5 covers a, zero, b, zero and 0xE9. The rest of the literal, "tail", must not
	// arrive, and the first zero must not end the string.
	EXPECT_TRUE(Engine->callFunction("data", 7, "a\0b\0\xE9tail", 5));
	ASSERT_EQ(RecordedCalls.size(), 4u);
	EXPECT_TRUE(RecordedCalls[0].empty());
	EXPECT_EQ(RecordedCalls[1][0].Int, 42);
	EXPECT_EQ(RecordedCalls[2][0].String, "word");
	ASSERT_EQ(RecordedCalls[3].size(), 5u);
	// Exactly the given length, zeros included, each byte one character.
	EXPECT_EQ(RecordedCalls[3][0].Int, 7);
	EXPECT_EQ(RecordedCalls[3][1].Int, 5);
	EXPECT_EQ(RecordedCalls[3][2].Int, 0);
	EXPECT_EQ(RecordedCalls[3][3].Int, 0);
	EXPECT_EQ(RecordedCalls[3][4].Int, 0xE9);
	EXPECT_EQ(Log.Lines, std::vector<std::string>());

	EXPECT_FALSE(Engine->callFunction("fails"));
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"test:6:ReferenceError: noSuchThing is not defined\n"});
	Log.Lines.clear();
	EXPECT_FALSE(Engine->callFunction("noSuchFunction", 1));
	ASSERT_EQ(Log.Lines.size(), 1u);
	// Only the end of the message is checked here, together with the single line.
	EXPECT_NE(Log.Lines[0].find("is not a function\n"), std::string::npos) << Log.Lines[0];
}

TEST_F(ScriptEngine, ArgumentsFollowTheConversionTable)
{
	struct SCase
	{
		const c8* Expression;
		io::E_ATTRIBUTE_TYPE Type;
		const c8* Text;
	};
	// A number becomes an integer if it is whole, or as near to whole as 3 + 1e-9, and fits 32
	// signed bits. So -2147483648 is still an integer while 2147483648 turns into a float. Objects
	// are read through x, y and z, with missing or null members as 0, which is why an array gives
	// a zero vector.
	const SCase cases[] = {
	    {"undefined", io::EAT_INT, "0"},
	    {"null", io::EAT_INT, "0"},
	    {"function() {}", io::EAT_INT, "0"},
	    {"'text'", io::EAT_STRING, "text"},
	    {"3.0", io::EAT_INT, "3"},
	    {"-7", io::EAT_INT, "-7"},
	    {"3 + 1e-9", io::EAT_INT, "3"},
	    {"3.5", io::EAT_FLOAT, "3.500000"},
	    {"2147483648", io::EAT_FLOAT, "2147483648.000000"},
	    {"-2147483648", io::EAT_INT, "-2147483648"},
	    {"true", io::EAT_BOOL, "true"},
	    {"{}", io::EAT_VECTOR3D, "0.000000, 0.000000, 0.000000"},
	    {"{x: 1, y: '2.5', z: null}", io::EAT_VECTOR3D, "1.000000, 2.500000, 0.000000"},
	    {"[4, 5]", io::EAT_VECTOR3D, "0.000000, 0.000000, 0.000000"},
	    {"new vector3d(1, 2, 3)", io::EAT_VECTOR3D, "1.000000, 2.000000, 3.000000"},
	};
	for (const SCase& c : cases)
	{
		RecordedCalls.clear();
		run(std::string("record(") + c.Expression + ");");
		// Both sizes are asserted before lastRecorded is read, since the checks after them need
		// exactly one call with one argument.
		ASSERT_EQ(RecordedCalls.size(), 1u) << c.Expression;
		ASSERT_EQ(RecordedCalls[0].size(), 1u) << c.Expression;
		EXPECT_EQ(lastRecorded().Type, c.Type) << c.Expression;
		EXPECT_EQ(lastRecorded().String, c.Text) << c.Expression;
	}

	// A float handed to an integer parameter is truncated by the attribute list.
	run("record(2.5);");
	EXPECT_EQ(lastRecorded().Int, 2);
	// Arguments arrive in order, as many as were passed.
	run("record(1, 'two', 3.25);");
	ASSERT_EQ(RecordedCalls.back().size(), 3u);
	EXPECT_EQ(RecordedCalls.back()[1].String, "two");
	EXPECT_FLOAT_EQ(RecordedCalls.back()[2].Float, 3.25f);
}

TEST_F(ScriptEngine, StringsAreByteStrings)
{
	run("record('\xE9\\u0000z');");
	// The expected string is built with an explicit length of 3, because the zero in its middle
	// would otherwise end it after one byte.
	EXPECT_EQ(lastRecorded().String, std::string("\xE9\0z", 3));
	// A character beyond one byte keeps its low byte, as the source bytes would.
	run("record('\\u20ac'.length, '\\u20ac');");
	// Inside script the character is whole, with length 1. Only on the way to the native is 0x20AC
	// reduced to its low byte 0xAC.
	EXPECT_EQ(RecordedCalls.back()[0].Int, 1);
	EXPECT_EQ(RecordedCalls.back()[1].String, "\xAC");
	// Source is read one byte per character, so the two bytes that UTF-8 uses for one letter count
	// as two.
	EXPECT_EQ(evaluate("'\xC3\xA9'.length"), "2");
}

TEST_F(ScriptEngine, ObjectArgumentsWithFailingPropertiesGiveZeros)
{
	// The throwing getter costs only its own member: x becomes 0, y is still read as 2, and the
	// native is still called. The error is logged, but executeCode returns true, so run would not
	// fit here.
	EXPECT_TRUE(Engine->executeCode("record({get x() { throw 'no x'; }, y: 2});", "getter.js"));
	EXPECT_EQ(lastRecorded().Vector, core::vector3df(0.f, 2.f, 0.f));
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"getter.js:1:uncaught exception: no x\n"});
}

TEST_F(ScriptEngine, NodeObjectsHoldThePointerWithoutKeepingTheNode)
{
	scene::ISceneNode* node = Device->getSceneManager()->addEmptySceneNode();
	// Taken before any wrapper exists. The later comparison happens while the global "kept" still
	// holds one, so a reference taken by the wrapper would be seen.
	const s32 references = node->getReferenceCount();
	NodeToReturn = node;
	run("var kept = makeNode(); record(kept); record(kept == makeNode());");
	EXPECT_EQ(RecordedCalls[0][0].Type, io::EAT_USER_POINTER);
	EXPECT_EQ(RecordedCalls[0][0].Pointer, node);
	// Each lookup makes its own wrapper.
	EXPECT_FALSE(RecordedCalls[1][0].Bool);
	EXPECT_EQ(node->getReferenceCount(), references);
	// The pointer is not stored as an ordinary property, so script cannot list it.
	EXPECT_EQ(evaluate("Object.keys(kept).length"), "0");

	NodeToReturn = nullptr;
	run("record(makeNode());");
	// A null node still arrives as a node argument with a null pointer, so a native can tell "no
	// node" from a missing argument or a vector.
	EXPECT_EQ(lastRecorded().Type, io::EAT_USER_POINTER);
	EXPECT_EQ(lastRecorded().Pointer, nullptr);
	// An empty object is a vector, never a node.
	run("record({});");
	EXPECT_EQ(lastRecorded().Type, io::EAT_VECTOR3D);
}

TEST_F(ScriptEngine, ResultsBecomeScriptValues)
{
	struct SCase
	{
		const c8* Expression;
		const c8* Text;
	};
	// The two sums on the vector also prove that its members are numbers, since strings would be
	// joined: -2.5 + 1 is -1.5. That z gives exactly 1 shows that 1e-7 was already rounded to 0 in
	// the script object.
	const SCase cases[] = {
	    {"retInt()", "-5"},
	    {"typeof retInt()", "number"},
	    {"retBool() === true", "true"},
	    {"retFloat()", "5.5"},
	    {"typeof retNullString() + retNullString().length", "string0"},
	    {"retWide()", "wide"},
	    {"typeof retNothing()", "undefined"},
	    {"retVector() instanceof vector3d", "true"},
	    // Six decimals at most, as the coordinates' text form gives them.
	    {"retVector()", "(1.234568, -2.5, 0)"},
	    {"retVector().add(new vector3d(1, 1, 1)).y", "-1.5"},
	    {"retVector().add(new vector3d(1, 1, 1)).z", "1"},
	};
	for (const SCase& c : cases)
		EXPECT_EQ(evaluate(c.Expression), c.Text) << c.Expression;
	EXPECT_EQ(Log.Lines, std::vector<std::string>());
}

TEST_F(ScriptEngine, NestedNativesEachKeepTheirOwnCallFrame)
{
	// outer(5) first runs record(inner(2)), which gives 20, and then answers 5 + 1. The records
	// therefore come as 20 and 6, and 20 must not leak into outer's result.
	run("record(outer(5));");
	ASSERT_EQ(RecordedCalls.size(), 2u);
	EXPECT_EQ(RecordedCalls[0][0].Int, 20);
	EXPECT_EQ(RecordedCalls[1][0].Int, 6);
	// Outside a native there is no frame: no arguments, and results go nowhere.
	io::IAttributes* arguments = Engine->getArguments();
	// Even without a call the list is a real, empty object, so callers may read and drop it
	// without a null check.
	ASSERT_NE(arguments, nullptr);
	EXPECT_EQ(arguments->getAttributeCount(), 0u);
	arguments->drop();
}

TEST_F(ScriptEngine, ArgumentListsAreFreshForEveryCall)
{
	Engine->registerFunction(&keepArguments, "keep");
	Engine->registerFunction(&spoilArguments, "spoil");
	// The first kept list is released by the second keep call, with a record call of the same
	// shape in between that could have reused it.
	run("keep(1, 'one'); record(2, 'two'); keep(3, 'three');");
	ASSERT_NE(KeptList, nullptr);
	EXPECT_EQ(KeptList->getAttributeAsInt(0), 3);
	EXPECT_STREQ(KeptList->getAttributeAsString(1).c_str(), "three");
	// A list kept by one native is never handed to the next.
	run("record(4, 'four');");
	EXPECT_EQ(KeptList->getAttributeAsInt(0), 3);
	EXPECT_EQ(RecordedCalls.back()[0].Int, 4);
	KeptList->drop();
	KeptList = nullptr;

	RecordedCalls.clear();
	// record is called with the same number of arguments right after each spoil. A reused list
	// would bring back the 99 or the added "extra", and the sizes checked below would grow.
	run("spoil(5); record(6); spoil(7, 'x'); record(8, 'y'); record(9);");
	ASSERT_EQ(RecordedCalls.size(), 3u);
	ASSERT_EQ(RecordedCalls[0].size(), 1u);
	EXPECT_EQ(RecordedCalls[0][0].Int, 6);
	ASSERT_EQ(RecordedCalls[1].size(), 2u);
	EXPECT_EQ(RecordedCalls[1][0].Int, 8);
	EXPECT_EQ(RecordedCalls[1][1].String, "y");
	ASSERT_EQ(RecordedCalls[2].size(), 1u);
	EXPECT_EQ(RecordedCalls[2][0].Int, 9);
}

TEST_F(ScriptEngine, Vector3dPrelude)
{
	struct SCase
	{
		const c8* Expression;
		const c8* Text;
	};
	// The null case has to give zeros, 3 and 4 give length 5, and normalizing changes the vector
	// in place, hence the small functions that return it afterwards. A vector of length 0 stays
	// zero and does not become a division by zero.
	const SCase cases[] = {
	    {"new vector3d(null)", "(0, 0, 0)"},
	    {"new vector3d(1, 2, 3)", "(1, 2, 3)"},
	    {"new vector3d(1, 2, 3).substract(new vector3d(1, 1, 1))", "(0, 1, 2)"},
	    {"new vector3d(3, 4, 0).getLength()", "5"},
	    {"(function() { var v = new vector3d(0, 0, 5); v.normalize(); return v; })()", "(0, 0, 1)"},
	    {"(function() { var v = new vector3d(0, 0, 0); v.normalize(); return v; })()", "(0, 0, 0)"},
	};
	for (const SCase& c : cases)
		EXPECT_EQ(evaluate(c.Expression), c.Text) << c.Expression;
}

TEST_F(ScriptEngine, FrameEventsPrelude)
{
	run(FRAME_EVENTS_PRELUDE);
	run("function f() { record('f'); }\nfunction g() { record('g'); }\n"
	    "orvRegisterOnFrameEvent(f); orvRegisterOnFrameEvent(g); orvRegisterOnFrameEvent(f);");
	EXPECT_TRUE(Engine->callFunction("orvInternalCallFrameEventFunctions"));
	// Functions run in the order of registration, and one registered twice runs twice per frame.
	EXPECT_EQ(recordedNames(), (std::vector<std::string>{"f", "g", "f"}));

	// Unregistering removes one of the two; a function never registered changes nothing.
	RecordedCalls.clear();
	run("orvUnregisterOnFrameEvent(f); orvUnregisterOnFrameEvent(function() {});");
	EXPECT_TRUE(Engine->callFunction("orvInternalCallFrameEventFunctions"));
	// From f, g, f the first f is taken out, which leaves g, f. Removing the last one would have
	// given f, g.
	EXPECT_EQ(recordedNames(), (std::vector<std::string>{"g", "f"}));
}

TEST_F(ScriptEngine, HttpRequestsPrelude)
{
	// The counter outlives a single test, so it is reset to make the ids below start at 1.
	NextRequestId = 0;
	Engine->registerFunction(&fakeRequest, "orvDoHTTPRequestImpl");
	run(HTTP_REQUESTS_PRELUDE);
	run("record(orvDoHTTPRequest('http://a/', function(d) { record('first', d); }));"
	    "record(orvDoHTTPRequest('http://b/', null));"
	    "record(orvDoHTTPRequest('http://c/', function(d) { record('third', d); }));");
	EXPECT_EQ(recordedNames(), (std::vector<std::string>{"1", "2", "3"}));

	RecordedCalls.clear();
	// Answers arrive in another order than the requests, so callbacks must be found by id and not
	// by position. Request 2 had no callback and its answer is accepted silently.
	EXPECT_TRUE(Engine->callFunction("orvDoHTTPRequestFinishImpl", 3, "x\0y", 3));
	EXPECT_TRUE(Engine->callFunction("orvDoHTTPRequestFinishImpl", 2, "ignored", 7));
	EXPECT_TRUE(Engine->callFunction("orvDoHTTPRequestFinishImpl", 1, "", 0));
	// Each record is used once.
	EXPECT_TRUE(Engine->callFunction("orvDoHTTPRequestFinishImpl", 1, "again", 5));
	ASSERT_EQ(RecordedCalls.size(), 2u);
	EXPECT_EQ(RecordedCalls[0][0].String, "third");
	EXPECT_EQ(RecordedCalls[0][1].String, std::string("x\0y", 3));
	EXPECT_EQ(RecordedCalls[1][0].String, "first");
	EXPECT_EQ(RecordedCalls[1][1].String, "");
	// Finished requests leave the array, including the one without a callback, so it does not grow
	// with each request.
	EXPECT_EQ(evaluate("orvRegisteredHTTPCallbackArray.length"), "0");
}

TEST_F(ScriptEngine, MaterialsPrelude)
{
	run(MATERIALS_PRELUDE);
	// The creating function is defined in script here and returns 30 plus the callback id, so the
	// result shows which id it got. The first callback gets id 0 and gives 30; no callback gives
	// id -1 and so 29.
	run("function orvCreateMaterialImpl(v, f, base, id) { record('impl', id); return 30 + id; }\n"
	    "record(orvCreateMaterial('vs', 'fs', 0, function() { record('callback'); }));"
	    "record(orvCreateMaterial('vs', 'fs', 0, null));");
	ASSERT_EQ(RecordedCalls.size(), 4u);
	EXPECT_EQ(RecordedCalls[0][1].Int, 0);
	EXPECT_EQ(RecordedCalls[1][0].Int, 30);
	EXPECT_EQ(RecordedCalls[2][1].Int, -1);
	EXPECT_EQ(RecordedCalls[3][0].Int, 29);
	RecordedCalls.clear();
	// Calling back with id 0 has to reach the function stored by the first orvCreateMaterial call.
	EXPECT_TRUE(Engine->callFunction("orvCallShaderCallbackImpl", 0));
	EXPECT_EQ(recordedNames(), std::vector<std::string>{"callback"});
}

TEST_F(ScriptEngine, UniqueIdsCountFromZero)
{
	EXPECT_EQ(Engine->createUniqueId(), 0);
	EXPECT_EQ(Engine->createUniqueId(), 1);
	EXPECT_EQ(Engine->createUniqueId(), 2);
}

TEST_F(ScriptEngine, PromiseJobsRunWhenTheOutermostScriptEnds)
{
	// The promise is already resolved, but its handler waits until the script has ended, so
	// 'first' is recorded before 4.
	run("Promise.resolve(4).then(function(v) { record(v); }); record('first');");
	EXPECT_EQ(recordedNames(), (std::vector<std::string>{"first", "4"}));
	// An error that rejects a promise nobody handles is reported once the jobs have run; one that a
	// handler takes, even a handler attached after the rejection, is not.
	RecordedCalls.clear();
	// The call succeeds although a job fails afterwards: the result covers only the script itself.
	// The throw happens while record's argument is evaluated, so that record call never takes
	// place.
	EXPECT_TRUE(
	    Engine->executeCode("Promise.resolve().then(function() {\n\trecord(executed());\n});\n"
	                        "var late = Promise.reject('late'); late.catch(function(e) { record(e); });",
	                        "jobs.js"));
	EXPECT_EQ(recordedNames(), std::vector<std::string>{"late"});
	EXPECT_EQ(Log.Lines, std::vector<std::string>{"jobs.js:2:ReferenceError: executed is not defined\n"});
	Log.Lines.clear();
	RecordedCalls.clear();
	// Even awaiting null puts the rest of the function off until the script has ended, so 'called'
	// comes before 'awaited'.
	run("async function later() { await null; record('awaited'); }\nlater(); record('called');");
	EXPECT_EQ(recordedNames(), (std::vector<std::string>{"called", "awaited"}));
}

TEST_F(ScriptEngine, HeapGrowsBeyondEightMegabytes)
{
	// Each array has 262144 elements of 8 bytes, about 2 megabytes, so 32 of them need about 64.
	// All stay reachable through "keep", so collecting garbage cannot make room.
	run("var keep = []; for (var i = 0; i < 32; ++i) keep.push(new Array(262144).fill(i + 0.5));"
	    "record(keep.length, keep[31][262143]);");
	EXPECT_EQ(RecordedCalls.back()[0].Int, 32);
	EXPECT_FLOAT_EQ(RecordedCalls.back()[1].Float, 31.5f);
}

TEST_F(ScriptEngine, ExecuteFileRunsItUnderItsName)
{
	CTemporaryDirectory directory;
	const std::string path = directory.path("lib.js");
	// The error is on the second line, which shows that line numbers count from the start of the
	// file and that the path is used as the name.
	const std::string text = "function fromFile() { return 3; }\nfromFile(;";
	ASSERT_TRUE(writeFileBytes(path, std::vector<u8>(text.begin(), text.end())));
	EXPECT_FALSE(Engine->executeFile(path.c_str()));
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0].rfind(path + ":2:SyntaxError", 0), 0u) << Log.Lines[0];

	Log.Lines.clear();
	const std::string good = "function fromFile() { return 3; }";
	ASSERT_TRUE(writeFileBytes(path, std::vector<u8>(good.begin(), good.end())));
	// The same path is run again after its content changed, so the file has to be read anew.
	EXPECT_TRUE(Engine->executeFile(path.c_str()));
	EXPECT_EQ(evaluate("fromFile()"), "3");

	EXPECT_FALSE(Engine->executeFile(directory.path("missing.js").c_str()));
	EXPECT_EQ(Log.count("Could not open script file"), 1u);
}

TEST_F(ScriptEngine, SceneManagerOverride)
{
	scene::ISceneManager* other = Device->getSceneManager()->createNewSceneManager(false);
	const s32 references = other->getReferenceCount();
	EXPECT_EQ(Engine->getSceneManager(), Device->getSceneManager());
	Engine->setSceneManager(other);
	EXPECT_EQ(Engine->getSceneManager(), other);
	// The engine holds its own reference to the manager it is given. Null releases it and goes
	// back to the device's manager.
	EXPECT_EQ(other->getReferenceCount(), references + 1);
	Engine->setSceneManager(nullptr);
	EXPECT_EQ(other->getReferenceCount(), references);
	EXPECT_EQ(Engine->getSceneManager(), Device->getSceneManager());
	// Releases the reference that createNewSceneManager gave to this test.
	other->drop();
}

TEST_F(ScriptEngine, EnginesComeOneAfterAnother)
{
	// This thread holds one context: a second engine beside it stays inert and says so.
	CSpidermonkeyScriptEngine* second = new CSpidermonkeyScriptEngine(Device, nullptr, true, false);
	EXPECT_FALSE(second->isReady());
	EXPECT_FALSE(second->executeCode("1"));
	EXPECT_EQ(Log.count("Could not start the JavaScript engine."), 1u);
	// Dropping the inert engine must not tear down the context of the first one, which is used
	// again right after.
	second->drop();
	EXPECT_EQ(evaluate("'first ' + 'works'"), "first works");

	// The fixture's engine has to go first, because the thread can hold only one. The member is
	// cleared so that nothing touches the dropped object.
	Engine->drop();
	Engine = nullptr;
	for (s32 i = 0; i < 3; ++i)
	{
		CSpidermonkeyScriptEngine* next = new CSpidermonkeyScriptEngine(Device, nullptr, true, false);
		ASSERT_TRUE(next->isReady());
		registerRecorder(next);
		RecordedCalls.clear();
		// The var declaration is hoisted, so typeof gives "undefined" in a new global scope. A
		// value left by the previous round would give "number". vector3d has to be there without
		// any further setup.
		EXPECT_TRUE(next->executeCode(
		    "var fresh = typeof earlier; var earlier = 1; record(fresh, new vector3d(1, 2, 3));"));
		ASSERT_EQ(RecordedCalls.size(), 1u);
		EXPECT_EQ(RecordedCalls[0][0].String, "undefined");
		EXPECT_EQ(RecordedCalls[0][1].Vector, core::vector3df(1.f, 2.f, 3.f));
		next->drop();
	}
}
