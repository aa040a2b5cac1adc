// Natives answer from converted values and from the node itself where they can; these tests hold
// those answers against the attribute lists they stand in for, case by case.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/CVindel2DOverlayNode.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelBillboardSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelDummyTransformationSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/CVindelPathSceneNode.h"
#include "nodes/CVindelWaterSceneNode.h"
#include "scripting/CScriptArgumentValues.h"
#include "scripting/CScriptArguments.h"
#include "scripting/ScriptNodeProperties.h"
#include "scripting/ScriptValueConversion.h"
#include "tests/ScriptTestSupport.h"

using namespace irr;

namespace
{
// ---------------------------------------------------------------- arguments

std::vector<std::string> Mismatches;
bool GaveValues = false;

bool sameFloat(f32 a, f32 b)
{
	return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::ostream& operator<<(std::ostream& out, const core::vector3df& v)
{
	return out << "(" << v.X << ", " << v.Y << ", " << v.Z << ")";
}

template <typename T> void note(u32 index, const c8* what, const T& got, const T& expected, bool same)
{
	if (same)
		return;
	std::ostringstream line;
	line << "argument " << index << " " << what << ": " << got << " instead of " << expected;
	Mismatches.push_back(line.str());
}

//! Reads every argument, and one past the last, through each accessor and through the engine's
//! attribute list as natives read it (defaults past the end, 0 as a node's integer).
void compareArguments(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CScriptArgumentValues values;
	GaveValues = engine->getArgumentValues(values);
	io::IAttributes* list = engine->getArguments();
	const u32 count = list->getAttributeCount();
	note(count, "count", arguments.count(), count, arguments.count() == count);
	for (u32 i = 0; i <= count; ++i)
	{
		const bool inside = i < count;
		const io::E_ATTRIBUTE_TYPE kind = inside ? list->getAttributeType(i) : io::EAT_UNKNOWN;
		note(i, "type", int(arguments.type(i)), int(kind), arguments.type(i) == kind);
		const s32 integer = inside && kind != io::EAT_USER_POINTER ? list->getAttributeAsInt(i) : 0;
		note(i, "int", arguments.getInt(i), integer, arguments.getInt(i) == integer);
		const f32 number = inside ? list->getAttributeAsFloat(i) : 0.f;
		note(i, "float", arguments.getFloat(i), number, sameFloat(arguments.getFloat(i), number));
		const bool truth = inside && list->getAttributeAsBool(i);
		note(i, "bool", arguments.getBool(i), truth, arguments.getBool(i) == truth);
		const core::vector3df vector = inside ? list->getAttributeAsVector3d(i) : core::vector3df();
		const core::vector3df gotVector = arguments.getVector(i);
		note(i, "vector", gotVector, vector,
		     sameFloat(gotVector.X, vector.X) && sameFloat(gotVector.Y, vector.Y) &&
		         sameFloat(gotVector.Z, vector.Z));
		const core::stringc text = inside ? list->getAttributeAsString(i) : core::stringc();
		note(i, "string", std::string(arguments.getString(i).c_str()), std::string(text.c_str()),
		     arguments.getString(i) == text);
		void* pointer = kind == io::EAT_USER_POINTER ? list->getAttributeAsUserPointer(i) : nullptr;
		note(i, "pointer", arguments.getPointer(i), pointer, arguments.getPointer(i) == pointer);
	}
	list->drop();
}

void returnNullNode(IScriptEngine* engine)
{
	engine->setReturnValueSceneNode(nullptr);
}

class ScriptNativeShortcuts : public ScriptEngineTest
{
protected:
	void SetUp() override
	{
		ScriptEngineTest::SetUp();
		Mismatches.clear();
		Engine->registerFunction(&compareArguments, "compareArguments");
		Engine->registerFunction(&returnNullNode, "nullNode");
	}
};

TEST_F(ScriptNativeShortcuts, ArgumentsReadFromValuesAnswerAsTheAttributeListDoes)
{
	ASSERT_TRUE(Engine->executeCode("var root = orvGetRootSceneNode(); var gone = nullNode();"
	                                "var getterCalls = 0;"
	                                "var counted = { get x() { ++getterCalls; return 5; }, y: 2 };",
	                                "test"));
	const c8* const calls[] = {
	    "compareArguments()",
	    // Numbers: integers, integral doubles within the tolerance, fractions, beyond 32 bits and
	    // beyond a float's 24-bit mantissa, and the values without a number.
	    "compareArguments(2, -7, 0, 2.5, -2.5, 1e-9, 3.000000001, 2.05)",
	    "compareArguments(16777217, 2147483647, 2147483648, -2147483649, 1e20, -1e-30)",
	    "compareArguments(NaN, Infinity, -Infinity, -0, 0.1, 4294901760)",
	    // Strings: numbers, words, vectors and colours as text, an empty one, a zero byte, a byte
	    // beyond ASCII.
	    "compareArguments('12.5', 'abc', '', 'true', 'false', '1, 2, 3', '0xFF', ' 7 ')",
	    "compareArguments('a\\0b', '\\u00e9t\\u00e9', '-3', '1e3', '2.5.5')",
	    // Booleans and objects: plain objects become vectors, wrappers nodes, the rest integers.
	    "compareArguments(true, false, {x: 1, y: 2, z: 3}, {}, {x: '4', z: 1.5}, [1, 2])",
	    "compareArguments(root, gone, counted, undefined, null, function() {}, new vector3d(1, 2, 3))",
	    // More than the values kept on the stack, strings among them.
	    "compareArguments(1, 'one', 2.5, true, root, {x: 9}, 'two', 3, 'three', 4.25, false, 'four')",
	};
	for (const c8* call : calls)
	{
		Mismatches.clear();
		GaveValues = false;
		ASSERT_TRUE(Engine->executeCode(call, "test")) << call;
		EXPECT_TRUE(GaveValues) << call;
		EXPECT_EQ(Mismatches, std::vector<std::string>()) << call;
	}
	// Each of the three readings of that call converted the object once.
	EXPECT_EQ(evaluate("getterCalls"), "3");
	EXPECT_EQ(Log.Lines, std::vector<std::string>());
}

// ---------------------------------------------------------------- node properties

//! Answers as the common-property shortcut does, or "<declined>" when it does not answer.
void readDirectly(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = static_cast<scene::ISceneNode*>(arguments.getPointer(0));
	if (!node || !returnCommonNodeProperty(engine, node, arguments.getString(1).c_str()))
		engine->setReturnValueString("<declined>");
}

//! Answers from the list of all the node's attributes, or "<missing>".
void readFromList(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = static_cast<scene::ISceneNode*>(arguments.getPointer(0));
	if (!node || !returnNodePropertyFromAttributes(engine, node, arguments.getString(1).c_str()))
		engine->setReturnValueString("<missing>");
}

//! Writes its own "Position" before the engine's attributes: the first one found is its own.
class CPositionFirstNode : public scene::ISceneNode
{
public:
	CPositionFirstNode(scene::ISceneNode* parent, scene::ISceneManager* smgr) : ISceneNode(parent, smgr) {}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override
	{
		out->addVector3d("Position", core::vector3df(7.f, 8.f, 9.f));
		ISceneNode::serializeAttributes(out, options);
	}

private:
	core::aabbox3df Box;
};

//! Says it is visible whatever its flag, which is what its attributes give.
class CAlwaysVisibleNode : public scene::ISceneNode
{
public:
	CAlwaysVisibleNode(scene::ISceneNode* parent, scene::ISceneManager* smgr) : ISceneNode(parent, smgr) {}
	void render() override {}
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	bool isVisible() const override { return true; }

private:
	core::aabbox3df Box;
};

//! The node with a state that differs from every default in each common attribute.
void giveState(scene::ISceneNode* node, s32 index)
{
	node->setName((std::string("node") + std::to_string(index) + "\xE9").c_str());
	node->setID(40 + index);
	node->setPosition(core::vector3df(1.5f, -2.f, 3.1234567f));
	node->setRotation(core::vector3df(10.f, 20.f, 30.f));
	node->setScale(core::vector3df(2.f, 0.5f, 3.f));
	node->setVisible(index % 2 == 0);
	node->setAutomaticCulling(scene::EAC_OFF);
	node->setDebugDataVisible(scene::EDS_BBOX);
	node->setIsDebugObject(true);
}

class ScriptNodePropertyShortcuts : public ScriptNativeShortcuts
{
protected:
	void SetUp() override
	{
		ScriptNativeShortcuts::SetUp();
		Engine->registerFunction(&readDirectly, "readDirectly");
		Engine->registerFunction(&readFromList, "readFromList");
		ASSERT_TRUE(
		    Engine->executeCode("function show(v) { return typeof v + ' ' + (v && typeof v == 'object' ?"
		                        " [v.x, v.y, v.z, v instanceof vector3d].join(' ') : String(v)); }",
		                        "test"));
	}

	//! The node, named for the script as nodes[index].
	void add(scene::ISceneNode* node, bool dropIt = true)
	{
		const s32 index = s32(Nodes.size());
		giveState(node, index);
		Nodes.push_back(node);
		if (dropIt)
			node->drop();
	}

	std::vector<scene::ISceneNode*> Nodes;
};

TEST_F(ScriptNodePropertyShortcuts, CommonPropertiesReadFromTheNodeAnswerAsItsAttributesDo)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::ISceneNode* root = smgr->getRootSceneNode();
	// The engine's own node types, with the attributes of their kind after the common ones.
	add(smgr->addEmptySceneNode(), false);
	add(smgr->addCubeSceneNode(), false);
	add(smgr->addCameraSceneNode(), false);
	add(smgr->addLightSceneNode(), false);
	add(smgr->addBillboardSceneNode(), false);
	add(smgr->addDummyTransformationSceneNode(), false);
	// The system's own, which write extra attributes of their own.
	add(new CVindelMeshSceneNode(root, smgr, -1));
	add(new CVindelAnimatedMeshSceneNode(root, smgr, -1));
	add(new CVindelCameraSceneNode(root, smgr, -1));
	add(new CVindelLightSceneNode(root, smgr, -1));
	add(new CVindelBillboardSceneNode(root, smgr, -1));
	add(new CVindel2DOverlayNode(root, smgr, -1, nullptr, nullptr));
	add(new CVindelPathSceneNode(root, smgr, -1));
	add(new CVindelDummyTransformationSceneNode(root, smgr, -1));
	// Classes whose attributes are not what the node's fields and getters say.
	const size_t firstUnusual = Nodes.size();
	add(new CPositionFirstNode(root, smgr));
	add(new CAlwaysVisibleNode(root, smgr));
	for (size_t i = 0; i < Nodes.size(); ++i)
	{
		ASSERT_TRUE(Engine->executeCode(
		    ("var n" + std::to_string(i) + " = orvGetSceneNodeFromId(" + std::to_string(40 + i) + ");")
		        .c_str(),
		    "test"));
		ASSERT_EQ(evaluate("n" + std::to_string(i) + " !== undefined"), "true") << i;
	}

	const c8* const common[] = {"Name",         "Id",      "Position",         "Rotation",
	                            "Scale",        "Visible", "AutomaticCulling", "DebugDataVisible",
	                            "IsDebugObject"};
	// Names the shortcut must leave to the list: another letter case, near misses, kind-specific
	// attributes, and none at all.
	const c8* const others[] = {"visible", "position", "Position ", "",          "Nope",
	                            "Target",  "Fovy",     "Radius",    "Collision", "Looping"};
	for (size_t i = 0; i < Nodes.size(); ++i)
	{
		const std::string node = "n" + std::to_string(i);
		for (const c8* name : common)
		{
			const std::string args = "(" + node + ", '" + name + "')";
			const std::string listed = evaluate("show(readFromList" + args + ")");
			EXPECT_EQ(evaluate("show(orvGetSceneNodeProperty" + args + ")"), listed) << i << " " << name;
			// The shortcut answers for every class that writes the common attributes first.
			const std::string direct = evaluate("show(readDirectly" + args + ")");
			if (i < firstUnusual)
				EXPECT_EQ(direct, listed) << i << " " << name;
			else if (direct != "string <declined>")
				EXPECT_EQ(direct, listed) << i << " " << name;
		}
		for (const c8* name : others)
		{
			const std::string args = "(" + node + ", '" + name + "')";
			EXPECT_EQ(evaluate("show(readDirectly" + args + ")"), "string <declined>") << i << " " << name;
			const std::string listed = evaluate("show(readFromList" + args + ")");
			EXPECT_EQ(evaluate("show(orvGetSceneNodeProperty" + args + ")"),
			          listed == "string <missing>" ? "boolean false" : listed)
			    << i << " " << name;
		}
	}
	// The class that writes its own position first is left to its list.
	EXPECT_EQ(evaluate("show(readDirectly(n" + std::to_string(firstUnusual) + ", 'Id'))"),
	          "string <declined>");
	EXPECT_EQ(evaluate("show(orvGetSceneNodeProperty(n" + std::to_string(firstUnusual) + ", 'Position'))"),
	          "object 7 8 9 true");
	// A node that claims to be visible reads as its flag says, as its attributes do.
	EXPECT_EQ(evaluate("show(orvGetSceneNodeProperty(n" + std::to_string(firstUnusual + 1) + ", 'Visible'))"),
	          "boolean false");
	for (scene::ISceneNode* node : Nodes)
		node->remove();
}

// ---------------------------------------------------------------- writing node properties

std::vector<scene::ISceneNode*> Pairs;
bool Declined = false;

void returnPairNode(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	engine->setReturnValueSceneNode(Pairs.at(size_t(arguments.getInt(0))));
}

void setDirectly(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = static_cast<scene::ISceneNode*>(arguments.getPointer(0));
	Declined = !setCommonNodeProperty(node, arguments.getString(1).c_str(), arguments);
}

void setFromList(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneNode* node = static_cast<scene::ISceneNode*>(arguments.getPointer(0));
	setNodePropertyFromAttributes(engine, node, arguments.getString(1).c_str(), arguments);
}

//! Every attribute of the node by name and text, its visibility as it says, and its absolute
//! transformation.
std::string describeNode(IrrlichtDevice* device, scene::ISceneNode* node)
{
	io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
	node->serializeAttributes(attributes);
	std::ostringstream text;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		text << attributes->getAttributeName(s32(i)) << "="
		     << attributes->getAttributeAsString(s32(i)).c_str() << "; ";
	attributes->drop();
	text << "visible " << node->isVisible() << "; absolute";
	const core::matrix4& absolute = node->getAbsoluteTransformation();
	for (u32 i = 0; i < 16; ++i)
		text << " " << absolute[i];
	return text.str();
}

TEST_F(ScriptNativeShortcuts, CommonPropertiesWrittenWithoutTheListChangeTheNodeAsTheListDoes)
{
	Engine->registerFunction(&returnPairNode, "pairNode");
	Engine->registerFunction(&setDirectly, "setDirectly");
	Engine->registerFunction(&setFromList, "setFromList");
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::ISceneNode* root = smgr->addEmptySceneNode();
	root->setPosition(core::vector3df(5.f, 0.f, -1.f));
	root->setRotation(core::vector3df(0.f, 90.f, 0.f));
	root->updateAbsolutePosition();
	struct SClass
	{
		const c8* Name;
		std::function<scene::ISceneNode*()> Make;
		bool Shortcut;
	};
	const SClass classes[] = {
	    {"mesh", [&]() -> scene::ISceneNode* { return new CVindelMeshSceneNode(root, smgr, -1); }, true},
	    {"dummy",
	     [&]() -> scene::ISceneNode* { return new CVindelDummyTransformationSceneNode(root, smgr, -1); },
	     true},
	    // Classes that read back more than the common attributes, or whose reading is unknown here.
	    {"water", [&]() -> scene::ISceneNode* { return new CVindelWaterSceneNode(root, smgr, -1); }, false},
	    {"camera", [&]() -> scene::ISceneNode* { return new CVindelCameraSceneNode(root, smgr, -1); }, false},
	    {"light", [&]() -> scene::ISceneNode* { return new CVindelLightSceneNode(root, smgr, -1); }, false},
	    {"animated", [&]() -> scene::ISceneNode* { return new CVindelAnimatedMeshSceneNode(root, smgr, -1); },
	     false},
	    {"engine empty", [&]() -> scene::ISceneNode* { return smgr->addEmptySceneNode(root); }, false},
	};
	struct SCase
	{
		const c8* Arguments;
		bool Shortcut;
	};
	const SCase cases[] = {
	    {"'Position', 1.5, -2, 3.1234567", true},
	    {"'Rotation', 10, 400, -30.5", true},
	    {"'Scale', 2, 0.5, 3", true},
	    // Odd kinds become numbers as the list converts them.
	    {"'Position', '4.5', true, {}", true},
	    {"'Visible', false", true},
	    {"'Visible', true", true},
	    {"'Visible', false, 1, 2", true},
	    // Text the list parses is left to the list.
	    {"'Visible', 0", false},
	    {"'Visible', 'false'", false},
	    {"'Position', new vector3d(1, 2, 3)", false},
	    {"'Position', '1, 2, 3'", false},
	    {"'Name', 'renamed'", false},
	    {"'position', 1, 2, 3", false},
	    {"'Scale', 1, 2", false},
	};
	for (const SClass& nodeClass : classes)
	{
		Pairs = {nodeClass.Make(), nodeClass.Make()};
		for (scene::ISceneNode* node : Pairs)
		{
			giveState(node, 1);
			// The engine's own node is added to the tree, not created: it has no reference to give.
			if (std::string(nodeClass.Name) != "engine empty")
				node->drop();
		}
		for (const SCase& c : cases)
		{
			const std::string before = describeNode(Device, Pairs[0]);
			ASSERT_EQ(before, describeNode(Device, Pairs[1])) << nodeClass.Name;
			Declined = false;
			ASSERT_TRUE(Engine->executeCode(
			    (std::string("setDirectly(pairNode(0), ") + c.Arguments + ");").c_str(), "test"));
			EXPECT_EQ(Declined, !(nodeClass.Shortcut && c.Shortcut)) << nodeClass.Name << " " << c.Arguments;
			if (Declined)
			{
				EXPECT_EQ(describeNode(Device, Pairs[0]), before) << nodeClass.Name << " " << c.Arguments;
				ASSERT_TRUE(Engine->executeCode(
				    (std::string("setFromList(pairNode(0), ") + c.Arguments + ");").c_str(), "test"));
			}
			ASSERT_TRUE(Engine->executeCode(
			    (std::string("setFromList(pairNode(1), ") + c.Arguments + ");").c_str(), "test"));
			EXPECT_EQ(describeNode(Device, Pairs[0]), describeNode(Device, Pairs[1]))
			    << nodeClass.Name << " " << c.Arguments;
		}
		for (scene::ISceneNode* node : Pairs)
			node->remove();
	}
	Pairs.clear();
	// Through the native: a mesh node moves and hides, its absolute place at once below its parent.
	scene::ISceneNode* mesh = new CVindelMeshSceneNode(root, smgr, 77);
	mesh->drop();
	ASSERT_TRUE(Engine->executeCode("var m = orvGetSceneNodeFromId(77);"
	                                "orvSetSceneNodeProperty(m, 'Position', 1, 2, 3);"
	                                "orvSetSceneNodeProperty(m, 'Visible', false);",
	                                "test"));
	EXPECT_EQ(mesh->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_FALSE(mesh->isVisible());
	core::vector3df expected(1.f, 2.f, 3.f);
	root->getAbsoluteTransformation().transformVect(expected);
	EXPECT_TRUE(mesh->getAbsolutePosition().equals(expected));
	EXPECT_EQ(Log.Lines, std::vector<std::string>());
	root->remove();
}

// ---------------------------------------------------------------- vector results

//! What reading back the "%0.6f" text of the value gives.
double readBackSixDecimals(f32 value)
{
	c8 text[64];
	snprintf(text, sizeof(text), "%0.6f", double(value));
	return strtod(text, nullptr);
}

TEST(ScriptVectorResults, CoordinatesAreWhatTheirSixDecimalTextReadsBackAs)
{
	std::vector<f32> values = {0.f,       -0.f,    1.f,           -2.5f,    1.23456789f, 1e-7f,
	                           -1e-7f,    5e-7f,   4.9999997e-7f, 0.1f,     1e10f,       -9.0071e9f,
	                           9.0072e9f, 3.4e38f, 1e-45f,        INFINITY, -INFINITY,   NAN};
	// Exact ties at the sixth decimal: odd multiples of 2^-7 and of 2^-7 times powers of two.
	for (s32 m = -2001; m <= 2001; m += 2)
		for (s32 shift = 0; shift < 20; shift += 4)
			values.push_back(std::ldexp(f32(m), shift - 7));
	// Values of every size and sign from their bit patterns.
	u32 bits = 12345u;
	for (u32 i = 0; i < 100000; ++i)
	{
		bits = bits * 1664525u + 1013904223u;
		f32 value;
		std::memcpy(&value, &bits, sizeof(value));
		values.push_back(value);
		values.push_back(f32(s32(bits) % 2000000) / 1000000.f);
	}
	u32 mismatches = 0;
	for (f32 value : values)
	{
		const double got = roundToSixDecimals(value);
		const double expected = readBackSixDecimals(value);
		const bool same =
		    (std::isnan(got) && std::isnan(expected)) || std::memcmp(&got, &expected, sizeof(got)) == 0;
		if (!same && ++mismatches <= 10)
			ADD_FAILURE() << std::hexfloat << value << ": " << got << " instead of " << expected;
	}
	EXPECT_EQ(mismatches, 0u);
}
} // namespace
