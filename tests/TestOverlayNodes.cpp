// The 2D overlay, mobile-input and hotspot nodes over the null driver: records, rectangles,
// attributes, clones, text lines and fonts, the joystick and button keys, hotspot placement.
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "actions/COrvActionSetOverlayText.h"
#include "behaviours/CVindel2DMobileInputAnimator.h"
#include "document/CVindelNodeFactory.h"
#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindel2DMobileInputNode.h"
#include "nodes/CVindel2DOverlayNode.h"
#include "nodes/CVindelHotspotNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;

namespace
{
// Comparisons with this value are false, so a clamp written as plain comparisons can let it
// through.
const f32 NOT_A_NUMBER = std::numeric_limits<f32>::quiet_NaN();

//! Notes the key events the scene hears, in order: "+37" for a press of key 37, "-37" for its release.
class CKeyRecorder : public scene::ISceneNodeAnimator
{
public:
	// The recorder is registered with the scene context and not added to a node, so it has nothing
	// to animate and no node clone to follow.
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	// Irrlicht's animators answer false by default, which marks them as not wanting events.
	bool isEventReceiverEnabled() const override { return true; }
	bool OnEvent(const SEvent& event) override
	{
		if (event.EventType == EET_KEY_INPUT_EVENT)
			Keys.push_back((event.KeyInput.PressedDown ? "+" : "-") +
			               std::to_string(int(event.KeyInput.Key)));
		// False leaves the event unconsumed, so recording does not keep it from other receivers.
		return false;
	}
	std::vector<std::string> Keys;
};

// The view is 800 by 600, and the expected rectangles and screen points below are worked out from
// that size. Mouse events go in through the context and key events come back out through the
// recorder.
class OverlayNodes : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Runs before each test, so the registration has to bear being repeated within one
		// process.
		registerVindelSystemTypes();
		Device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Timer = Device->getTimer();
		// With the timer stopped, time does not run on with the real clock during a test.
		Timer->stop();
		Context = CVindelSceneContext::attach(Smgr, Timer);
		// The fixture keeps the reference from new until TearDown, so takeKeys() can read the
		// recorder at any point of a test.
		Recorder = new CKeyRecorder();
		Context->registerEventAnimator(Recorder);
	}
	void TearDown() override
	{
		// The device goes last, because the context was attached to its scene manager and timer.
		Recorder->drop();
		Context->detach();
		Context->drop();
		Device->drop();
	}

	// The root node holds the overlay after the drop, so a test ends its life with remove(), not
	// drop(). The id 5 is the one the overlay text action aims at further down.
	CVindel2DOverlayNode* addOverlay()
	{
		CVindel2DOverlayNode* node =
		    new CVindel2DOverlayNode(Smgr->getRootSceneNode(), Smgr, 5, Device->getGUIEnvironment(), nullptr);
		node->drop();
		return node;
	}
	CVindel2DMobileInputNode* addMobileInput()
	{
		CVindel2DMobileInputNode* node = new CVindel2DMobileInputNode(Smgr->getRootSceneNode(), Smgr, 6,
		                                                              Device->getGUIEnvironment(), nullptr);
		node->drop();
		return node;
	}
	// The caller drops the result. The driver is passed along so that the set can hold texture
	// attributes.
	io::IAttributes* attributesOf(scene::ISceneNode* node)
	{
		io::IAttributes* attributes =
		    Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
		node->serializeAttributes(attributes);
		return attributes;
	}
	// Cuts off whatever stands before "Name"; if that name were missing, the result would be
	// empty.
	std::vector<std::string> attributeNames(scene::ISceneNode* node)
	{
		io::IAttributes* attributes = attributesOf(node);
		std::vector<std::string> names;
		for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
			names.push_back(attributes->getAttributeName(s32(i)));
		attributes->drop();
		// The engine's own node attributes come first; the class's follow "Visible".
		while (!names.empty() && names.front() != "Name")
			names.erase(names.begin());
		return names;
	}
	// The reader is left as the holder of the file, and the caller drops the reader.
	CVindelDeserializer* createReader(const CVindelSerializer& writer)
	{
		io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "archive");
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		return reader;
	}
	// The driver keeps the texture under the given name, so a record that carries the same name
	// can find it without a file on disk.
	video::ITexture* addTexture(const c8* name, u32 width, u32 height)
	{
		video::IImage* image =
		    Device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(width, height));
		video::ITexture* texture = Device->getVideoDriver()->addTexture(name, image);
		image->drop();
		return texture;
	}
	// ButtonStates stays 0 even for a press, so what a node does in these tests has to follow from
	// the kind of event and the position.
	void mouse(EMOUSE_INPUT_EVENT kind, s32 x, s32 y)
	{
		SEvent event;
		event.EventType = EET_MOUSE_INPUT_EVENT;
		event.MouseInput.Event = kind;
		event.MouseInput.X = x;
		event.MouseInput.Y = y;
		event.MouseInput.Wheel = 0.f;
		event.MouseInput.ButtonStates = 0;
		event.MouseInput.Shift = false;
		event.MouseInput.Control = false;
		Context->postEventFromUser(event);
	}
	// Takes the node's full set of attributes, lets change alter some and hands them all back, so
	// the others keep their values. A function pointer accepts only lambdas without captures.
	void edit(scene::ISceneNode* node, void (*change)(io::IAttributes*))
	{
		io::IAttributes* attributes = attributesOf(node);
		change(attributes);
		node->deserializeAttributes(attributes);
		attributes->drop();
	}
	// Swapping empties the recorder, so each check sees just the keys sent since the one before.
	std::vector<std::string> takeKeys()
	{
		std::vector<std::string> keys;
		keys.swap(Recorder->Keys);
		return keys;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	ITimer* Timer = nullptr;
	CVindelSceneContext* Context = nullptr;
	CKeyRecorder* Recorder = nullptr;
};

// The order of these writes is the format. The tests read it back and compare the node's own
// output with it byte for byte, so a field moved here has to move in the node's reader and writer
// too.
void writeOverlayRecord(CVindelSerializer& writer, bool pixelMode, const c8* text)
{
	writer.writeU32(1);
	writer.writeBool(pixelMode);
	if (pixelMode)
	{
		// Left, top, width and height, in pixels.
		writer.writeS32(10);
		writer.writeS32(20);
		writer.writeS32(300);
		writer.writeS32(40);
	}
	else
	{
		// The same four values as fractions of the view. The attributes show them as percentages,
		// so the top of 0.5 is expected back as 50.
		writer.writeF32(0.25f);
		writer.writeF32(0.5f);
		writer.writeF32(0.5f);
		writer.writeF32(0.25f);
	}
	writer.writeBool(false);
	writer.writeColor(video::SColor(0x40102030));
	writer.writeString("");
	writer.writeString("");
	writer.writeBool(true);
	writer.writeBool(true);
	// The attributes show this value as the alignment "multiline".
	writer.writeU8(2);
	writer.writeString(text);
	writer.writeString("#fnt_12;Default;Liberation Serif;Italic;Bold;False");
	writer.writeColor(video::SColor(0xFF00FF00));
	writer.writeBool(true);
	// The switch for the hover text colour is off, yet the colour still follows in the record. The
	// attribute is then expected to be absent, while the bytes written back must still contain the
	// colour.
	writer.writeBool(false);
	writer.writeColor(video::SColor(0xFF111111));
	writer.writeBool(true);
	writer.writeColor(video::SColor(0xFF222222));
	writer.writeBool(false);
}
} // namespace

TEST_F(OverlayNodes, RectanglesInPixelsAndInFractionsOfTheView)
{
	// The default corner lies at half of 800 and half of 600. The size of 133 by 100 is about a
	// sixth of the view each way.
	CVindel2DOverlayNode* overlay = addOverlay();
	EXPECT_EQ(overlay->computeRect(false), core::recti(400, 300, 533, 400));
	EXPECT_EQ(overlay->computeRect(true), core::recti(400, 300, 533, 400));

	// The first four arguments are a corner and a size, not two corners: 10 + 30 = 40 and 20 + 40
	// = 60.
	overlay->setPixelRect(10, 20, 30, 40, true);
	EXPECT_EQ(overlay->computeRect(false), core::recti(10, 20, 40, 60));

	// Numbers that are no coordinates give an empty corner, not a crash.
	overlay->setRelativeRect(NOT_A_NUMBER, 0.5f, std::numeric_limits<f32>::infinity(), 1e30f);
	// The left edge is no number and becomes 0, while the valid top still gives 0.5 * 600 = 300.
	// Converting an infinite or far too large float to an integer is undefined in C++, so the
	// values need bounding before the cast.
	const core::recti broken = overlay->computeRect(true);
	EXPECT_EQ(broken.UpperLeftCorner.X, 0);
	EXPECT_EQ(broken.UpperLeftCorner.Y, 300);
	// Left edge plus width is 4294967264, beyond the largest s32 of 2147483647; the rectangle must
	// still not come out with a negative width.
	overlay->setPixelRect(0x7FFFFFF0, 0, 0x7FFFFFF0, 10, true);
	EXPECT_GE(overlay->computeRect(true).getWidth(), 0);
}

TEST_F(OverlayNodes, TheRecordIsReadInOrderAndWrittenBackTheSame)
{
	for (bool pixelMode : {true, false})
	{
		SCOPED_TRACE(pixelMode);
		CVindelSerializer writer;
		writeOverlayRecord(writer, pixelMode, "Hello");
		CVindelDeserializer* reader = createReader(writer);
		CVindel2DOverlayNode* overlay = addOverlay();
		overlay->readRecord(reader);
		// Shows that the node read the whole record: a field left unread would fail here.
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();

		io::IAttributes* attributes = attributesOf(overlay);
		// The value is a C string, so one side is made a std::string to compare the characters and
		// not the addresses.
		EXPECT_EQ(attributes->getAttributeAsEnumeration("Position Mode"),
		          std::string(pixelMode ? "absolute (pixels)" : "relative (percent)"));
		if (pixelMode)
			EXPECT_EQ(attributes->getAttributeAsInt("Width (pixels)"), 300);
		else
			EXPECT_FLOAT_EQ(attributes->getAttributeAsFloat("Pos Y (percent)"), 50.f);
		EXPECT_FALSE(attributes->getAttributeAsBool("Draw Background"));
		EXPECT_STREQ(attributes->getAttributeAsString("Text").c_str(), "Hello");
		EXPECT_EQ(attributes->getAttributeAsEnumeration("Alignment"), std::string("multiline"));
		// The attribute shows the font without the "#fnt_" prefix that the record has.
		EXPECT_STREQ(attributes->getAttributeAsString("Font").c_str(),
		             "12;Default;Liberation Serif;Italic;Bold;False");
		EXPECT_EQ(attributes->getAttributeAsColor("TextColor"), video::SColor(0xFF00FF00));
		EXPECT_FALSE(attributes->getAttributeAsBool("OnHover Set TextColor"));
		EXPECT_FALSE(attributes->existsAttribute("OnHover TextColor"));
		EXPECT_EQ(attributes->getAttributeAsColor("OnHover BackgroundColor"), video::SColor(0xFF222222));
		attributes->drop();
		// A text in the record asks for its font right away.
		EXPECT_NE(overlay->getFont(), Device->getGUIEnvironment()->getBuiltInFont());

		CVindelSerializer written;
		overlay->writeRecord(&written);
		// The sizes are asserted first, so memcmp cannot run past the end of the shorter buffer.
		ASSERT_EQ(written.getSize(), writer.getSize());
		EXPECT_EQ(memcmp(written.getData(), writer.getData(), writer.getSize()), 0);
		overlay->remove();
	}
}

TEST_F(OverlayNodes, AttributesAppearOnlyWhereTheyApplyAndReadBack)
{
	// A fresh overlay lists its switches without what depends on them: no text fields while "Draw
	// Text" is off, and no aspect or sharpness setting without an image.
	CVindel2DOverlayNode* overlay = addOverlay();
	EXPECT_EQ(attributeNames(overlay), (std::vector<std::string>{"Name",
	                                                             "Id",
	                                                             "Position",
	                                                             "Rotation",
	                                                             "Scale",
	                                                             "Visible",
	                                                             "AutomaticCulling",
	                                                             "DebugDataVisible",
	                                                             "IsDebugObject",
	                                                             "Position Mode",
	                                                             "Pos X (percent)",
	                                                             "Pos Y (percent)",
	                                                             "Width (percent)",
	                                                             "Height (percent)",
	                                                             "Draw Background",
	                                                             "Background Color",
	                                                             "Alpha",
	                                                             "Image",
	                                                             "Draw Text",
	                                                             "OnHover Animate"}));

	video::ITexture* picture = addTexture("picture", 4, 2);
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	// The enumeration is added without a list of names; its text is set in the next line.
	in->addEnum("Position Mode", 0, nullptr);
	in->setAttribute("Position Mode", "absolute (pixels)");
	in->addInt("Pos X (pixels)", 7);
	// Alpha travels apart from the colour: only 16 is given here, and the result is expected to be
	// (16, 128, 128, 128), with the other three channels kept.
	in->addInt("Alpha", 16);
	in->addTexture("Image", picture);
	in->addBool("Sharp Image", false);
	in->addBool("Draw Text", true);
	in->addString("Font", "9;Default;Liberation Sans;Normal;Normal;False");
	in->addBool("OnHover Animate", true);
	in->addBool("OnHover Show Image", true);
	overlay->deserializeAttributes(in);
	in->drop();

	const std::vector<std::string> names = attributeNames(overlay);
	// The first nine names, "Name" to "IsDebugObject", are the ones already compared above.
	const std::vector<std::string> tail(names.begin() + 9, names.end());
	// Each setting now brings its followers: pixel units in place of percentages, two image
	// options, four text fields and the hover group. "OnHover TextColor" is listed although its
	// switch was not given, so that switch is on by default.
	EXPECT_EQ(tail, (std::vector<std::string>{"Position Mode",
	                                          "Pos X (pixels)",
	                                          "Pos Y (pixels)",
	                                          "Width (pixels)",
	                                          "Height (pixels)",
	                                          "Draw Background",
	                                          "Background Color",
	                                          "Alpha",
	                                          "Image",
	                                          "Keep Aspect Ratio",
	                                          "Sharp Image",
	                                          "Draw Text",
	                                          "Text",
	                                          "Alignment",
	                                          "TextColor",
	                                          "Font",
	                                          "OnHover Animate",
	                                          "OnHover Set TextColor",
	                                          "OnHover TextColor",
	                                          "OnHover Set BackgroundColor",
	                                          "OnHover BackgroundColor",
	                                          "OnHover Show Image",
	                                          "OnHover Image"}));
	io::IAttributes* out = attributesOf(overlay);
	EXPECT_EQ(out->getAttributeAsInt("Pos X (pixels)"), 7);
	EXPECT_EQ(out->getAttributeAsColor("Background Color"), video::SColor(16, 128, 128, 128));
	EXPECT_FALSE(out->getAttributeAsBool("Sharp Image"));
	out->drop();
	// Reading the attribute puts the "#fnt_" prefix back in front of the description.
	EXPECT_EQ(overlay->getFontDescription(), "#fnt_9;Default;Liberation Sans;Normal;Normal;False");
	EXPECT_EQ(overlay->getImage(), picture);
}

TEST_F(OverlayNodes, AClonedOverlayCopiesEveryFieldAndSharesItsTexture)
{
	video::ITexture* picture = addTexture("picture", 4, 2);
	CVindelSerializer writer;
	writeOverlayRecord(writer, true, "Cloned");
	CVindelDeserializer* reader = createReader(writer);
	CVindel2DOverlayNode* overlay = addOverlay();
	overlay->readRecord(reader);
	reader->drop();
	overlay->setImage(picture);
	// Counted after the original has taken its reference, so the one more expected below belongs
	// to the clone.
	const s32 pictureReferences = picture->getReferenceCount();

	CVindel2DOverlayNode* copy = dynamic_cast<CVindel2DOverlayNode*>(overlay->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getImage(), picture);
	EXPECT_EQ(picture->getReferenceCount(), pictureReferences + 1);
	EXPECT_EQ(copy->getFont(), overlay->getFont());
	CVindelSerializer original, copied;
	overlay->writeRecord(&original);
	copy->writeRecord(&copied);
	ASSERT_EQ(original.getSize(), copied.getSize());
	EXPECT_EQ(memcmp(original.getData(), copied.getData(), original.getSize()), 0);
	// The clone is held by its parent, so remove() destroys it, and the texture's count has to
	// fall back to where it was.
	copy->remove();
	EXPECT_EQ(picture->getReferenceCount(), pictureReferences);
}

TEST_F(OverlayNodes, TextsBreakAtLineBreaksAndWrapBetweenWords)
{
	gui::IGUIFont* font = Device->getGUIEnvironment()->getBuiltInFont();
	// Widths are measured from the font itself, so the cases do not depend on its actual glyph
	// sizes.
	const s32 wordWidth = s32(font->getDimension(L"word").Width);
	const s32 twoWords = s32(font->getDimension(L"word word").Width);
	struct SCase
	{
		const wchar_t* Text;
		s32 Width;
		std::vector<std::wstring> Lines;
	};
	// "\r\n" counts as one break, giving four lines and not five. A line exactly as wide as two
	// words holds both, and one pixel less holds one. A word wider than the line stays whole on a
	// line of its own, an empty line between two breaks is kept, and an empty text gives one empty
	// line.
	const SCase cases[] = {
	    {L"one\ntwo\rthree\r\nfour", 1000, {L"one", L"two", L"three", L"four"}},
	    {L"word word word", twoWords, {L"word word", L"word"}},
	    {L"word word word", twoWords - 1, {L"word", L"word", L"word"}},
	    {L"longwordlongword word", wordWidth, {L"longwordlongword", L"word"}},
	    {L"a\n\nb", 1000, {L"a", L"", L"b"}},
	    {L"", 1000, {L""}},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << core::stringc(c.Text).c_str() << " in " << c.Width);
		core::array<core::stringw> lines;
		CVindel2DOverlayNode::breakLines(c.Text, font, c.Width, lines);
		std::vector<std::wstring> got;
		// Converted to standard strings so that the whole list can be compared and printed at
		// once.
		for (u32 i = 0; i < lines.size(); ++i)
			got.push_back(lines[i].c_str());
		EXPECT_EQ(got, c.Lines);
	}
	// The bytes C3 A9 are UTF-8 for U+00E9. The lone E9 is not valid UTF-8 and is taken as the
	// character with that code, so both come out the same.
	EXPECT_EQ(CVindel2DOverlayNode::widen("caf\xC3\xA9 \xE9"), core::stringw(L"caf\u00E9 \u00E9"));
}

TEST_F(OverlayNodes, ATextThatArrivesLaterGetsItsFontAndABadFontKeepsThePreviousOne)
{
	gui::IGUIFont* builtIn = Device->getGUIEnvironment()->getBuiltInFont();
	CVindel2DOverlayNode* overlay = addOverlay();
	overlay->setDrawText(true);
	EXPECT_EQ(overlay->getFont(), builtIn) << "no text yet, no font asked for";

	COrvActionSetOverlayText* action = new COrvActionSetOverlayText();
	// The id given to the node by addOverlay(). The text thus arrives through an action, as it
	// would in a running scene, and must bring the font with it.
	action->Target.SceneNodeId = 5;
	action->Text = "Score";
	action->execute(overlay, Smgr);
	action->drop();
	gui::IGUIFont* made = overlay->getFont();
	EXPECT_NE(made, builtIn);
	EXPECT_GT(made->getDimension(L"Score").Width, 0u);

	// A size of 0, a size of 5000, and a description with three fields instead of six. Each must
	// leave the font made before in place.
	const c8* const refused[] = {"#fnt_0;Default;Arial;Normal;Normal;False",
	                             "#fnt_5000;Default;Arial;Normal;Normal;False", "#fnt_10;Default;Arial"};
	for (const c8* description : refused)
	{
		overlay->setFontDescription(description);
		EXPECT_EQ(overlay->getFont(), made) << description;
	}
	const std::string huge(100000, 'x');
	overlay->setText(huge.c_str());
	// A null text changes nothing, so the size checked next is still 100000. Drawing that one
	// endless word must come to an end as well.
	overlay->setText(nullptr);
	EXPECT_EQ(overlay->getText().size(), huge.size());
	Smgr->drawAll();
}

TEST_F(OverlayNodes, MobileInputRecordsInBothModes)
{
	// Added under the name written in the records below, so that reading finds this very texture.
	video::ITexture* stick = addTexture("stick.png", 8, 8);
	for (s32 mode : {0, 1})
	{
		SCOPED_TRACE(mode);
		CVindelSerializer writer;
		writer.writeU32(0);
		writer.writeBool(true);
		// Left, top, width and height: the rectangle expected below ends at 1 + 64 = 65 and 2 + 32
		// = 34.
		for (s32 v : {1, 2, 64, 32})
			writer.writeS32(v);
		writer.writeBool(true);
		writer.writeColor(video::SColor(0x11223344));
		writer.writeString("");
		writer.writeString("");
		writer.writeBool(false);
		writer.writeString("stick.png");
		writer.writeS32(mode);
		// The key is part of the record in mode 1 only. In mode 0 the record ends with the mode,
		// and the node keeps its default, KEY_KEY_A.
		if (mode == 1)
			writer.writeS32(KEY_SPACE);
		CVindelDeserializer* reader = createReader(writer);
		CVindel2DMobileInputNode* input = addMobileInput();
		input->readRecord(reader);
		EXPECT_TRUE(reader->isAtEnd());
		reader->drop();
		EXPECT_EQ(input->getInputMode(), mode);
		EXPECT_EQ(input->getKey(), mode == 1 ? KEY_SPACE : KEY_KEY_A);
		EXPECT_EQ(input->getCursorImage(), stick);
		EXPECT_EQ(input->computeRect(false), core::recti(1, 2, 65, 34));
		io::IAttributes* attributes = attributesOf(input);
		EXPECT_EQ(attributes->existsAttribute("Key"), mode == 1);
		EXPECT_FALSE(attributes->existsAttribute("Draw Text"));
		attributes->drop();
		CVindelSerializer written;
		input->writeRecord(&written);
		ASSERT_EQ(written.getSize(), writer.getSize());
		EXPECT_EQ(memcmp(written.getData(), writer.getData(), writer.getSize()), 0);

		// A clone carries one input behaviour, like its original.
		scene::ISceneNode* copy = input->clone();
		// A new node already has one behaviour, so a clone that also copied the original's would
		// have two.
		EXPECT_EQ(copy->getAnimators().size(), 1u);
		copy->remove();
		input->remove();
	}
}

TEST_F(OverlayNodes, TheJoystickPressesTheCursorKeysNearItsPoint)
{
	CVindel2DMobileInputNode* input = addMobileInput();
	// The disc spans 100 to 300 both ways, which puts its centre at (200, 200) with a radius of
	// 100.
	input->setPixelRect(100, 100, 200, 200, true);
	ASSERT_EQ(input->getAnimators().size(), 1u);
	scene::ISceneNodeAnimator* animator = *input->getAnimators().begin();
	animator->animateNode(input, 0);

	struct SCase
	{
		s32 X, Y;
		// The changes expected in this step, not the keys held: (120, 120) lists only "+38"
		// because 37 is still down from the step before.
		std::vector<std::string> Keys;
	};
	// From the centre (200, 200), one pixel is 0.01 of the stick.
	const SCase cases[] = {
	    {200, 200, {}},             // the centre presses nothing
	    {150, 200, {"+37"}},        // (-0.5, 0): left only
	    {120, 120, {"+38"}},        // (-0.8, -0.8): left and up
	    {100, 100, {"-37", "-38"}}, // (-1, -1): at distance 1 from both, neither
	    {280, 280, {"+39", "+40"}}, // (0.8, 0.8): right and down
	    {210, 210, {"-39", "-40"}}, // inside the dead zone everything lets go
	};
	// The drag has to begin on the disc; the moves that follow then carry the stick along.
	mouse(EMIE_LMOUSE_PRESSED_DOWN, 200, 200);
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
		mouse(EMIE_MOUSE_MOVED, c.X, c.Y);
		// A frame is run after each move, before the keys are collected.
		animator->animateNode(input, 0);
		EXPECT_EQ(takeKeys(), c.Keys);
	}
	mouse(EMIE_MOUSE_MOVED, 150, 150);
	animator->animateNode(input, 0);
	EXPECT_EQ(takeKeys(), (std::vector<std::string>{"+37", "+38"}));
	// Letting go anywhere releases everything in the next frame and centres the stick.
	mouse(EMIE_LMOUSE_LEFT_UP, 700, 500);
	animator->animateNode(input, 0);
	EXPECT_EQ(takeKeys(), (std::vector<std::string>{"-37", "-38"}));
	EXPECT_EQ(input->getStickX(), 0.f);
	EXPECT_EQ(input->getStickY(), 0.f);

	// The cursor picture's centre follows the stick over the disc.
	const core::vector2df corner =
	    CVindel2DMobileInputNode::getCursorCentre(core::recti(0, 0, 100, 100), -1.f, -1.f);
	// (-1, -1) is longer than 1 and is pulled back to the circle of radius 50, so the centre lands
	// near (14.6, 14.6) and not on the corner (0, 0).
	EXPECT_NEAR(corner.X, 50.f - 50.f * sqrtf(0.5f), 0.001f);
	EXPECT_NEAR(corner.Y, 50.f - 50.f * sqrtf(0.5f), 0.001f);
}

TEST_F(OverlayNodes, TheButtonPressesItsKeyWhileHeldOverIt)
{
	CVindel2DMobileInputNode* input = addMobileInput();
	input->setPixelRect(0, 0, 100, 50, true);
	input->setInputMode(CVindel2DMobileInputNode::EIM_SINGLE_KEY);
	input->setKey(KEY_SPACE);
	scene::ISceneNodeAnimator* animator = *input->getAnimators().begin();
	animator->animateNode(input, 0);

	mouse(EMIE_MOUSE_MOVED, 50, 25);
	mouse(EMIE_LMOUSE_PRESSED_DOWN, 50, 25);
	// Two frames with the button held must give a single press, not one in each frame.
	animator->animateNode(input, 0);
	animator->animateNode(input, 0);
	EXPECT_EQ(takeKeys(), (std::vector<std::string>{"+32"}));
	// 150 lies beyond the width of 100. Leaving the button releases the key although the mouse
	// button is still down.
	mouse(EMIE_MOUSE_MOVED, 150, 25);
	animator->animateNode(input, 0);
	EXPECT_EQ(takeKeys(), (std::vector<std::string>{"-32"}));
	// Coming back with the mouse button still down presses the key again. Both changes are
	// collected together after the release.
	mouse(EMIE_MOUSE_MOVED, 60, 25);
	animator->animateNode(input, 0);
	mouse(EMIE_LMOUSE_LEFT_UP, 60, 25);
	animator->animateNode(input, 0);
	EXPECT_EQ(takeKeys(), (std::vector<std::string>{"+32", "-32"}));

	// A hidden button is never over the pointer.
	input->setVisible(false);
	mouse(EMIE_MOUSE_MOVED, 50, 25);
	mouse(EMIE_LMOUSE_PRESSED_DOWN, 50, 25);
	animator->animateNode(input, 0);
	EXPECT_TRUE(takeKeys().empty());
}

TEST_F(OverlayNodes, HotspotsSitOnTheirProjectedPointAndVanishBehindTheCamera)
{
	scene::ICameraSceneNode* camera =
	    Smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 10.f));
	// No frame is drawn in this test, so the camera's matrices and the hotspot's absolute position
	// are brought up to date by hand; the projection depends on both.
	camera->render();
	CVindelHotspotNode* hotspot =
	    new CVindelHotspotNode(Smgr->getRootSceneNode(), Smgr, 7, core::vector3df(0.f, 0.f, 10.f));
	hotspot->drop();
	hotspot->updateAbsolutePosition();
	hotspot->setSize(40, 20);
	// With a null camera the answer is that of the scene's only camera. The point lies straight
	// ahead of it, hence the middle of the view.
	EXPECT_EQ(hotspot->getScreenPosition(nullptr), core::position2di(400, 300));
	core::recti rect;
	ASSERT_TRUE(hotspot->getScreenRect(nullptr, rect));
	// The size is centred on the projected point: 400 ± 20 and 300 ± 10.
	EXPECT_EQ(rect, core::recti(380, 290, 420, 310));

	hotspot->setPosition(core::vector3df(0.f, 0.f, -10.f));
	hotspot->updateAbsolutePosition();
	// The camera looks towards positive z and the node is now at z = -10. The pair (-10000,
	// -10000) stands for a point without a place on the screen, and getScreenRect() returns false
	// for it.
	EXPECT_EQ(hotspot->getScreenPosition(camera), core::position2di(-10000, -10000));
	EXPECT_FALSE(hotspot->getScreenRect(camera, rect));
	camera->remove();
	EXPECT_EQ(hotspot->getScreenPosition(nullptr), core::position2di(-10000, -10000));
}

TEST_F(OverlayNodes, HotspotRecordsKeepTheirDescriptionAndWriteItsChunksInOrder)
{
	CVindelSerializer writer;
	writer.writeBox(core::aabbox3df(-2.f, -2.f, -2.f, 2.f, 2.f, 2.f));
	writer.writeS32(48);
	writer.writeS32(24);
	writer.beginChunk(EVCT_HOTSPOT_DESCRIPTION);
	writer.writeString("Door");
	writer.writeString("");
	writer.writeS32(3);
	writer.writeS32(4);
	writer.writeS32(5);
	writer.writeString("kept");
	writer.writeBool(true);
	// The three inner chunks lie within the description chunk, which is closed last. Their order
	// matters, because the bytes are compared with what the node writes.
	writer.beginChunk(EVCT_HOTSPOT_SCRIPT);
	writer.writeString("go()");
	writer.endChunk();
	writer.beginChunk(EVCT_HOTSPOT_SCENE);
	writer.writeString("hall");
	writer.endChunk();
	writer.beginChunk(EVCT_HOTSPOT_WEBSITE);
	writer.writeString("http://example.org");
	writer.writeString("_blank");
	writer.endChunk();
	writer.endChunk();

	// The record is wrapped in a node data chunk for reading, and the test consumes that header
	// itself, since readRecord() starts behind it. writeRecord() adds no such frame, so its output
	// is compared with the bare record.
	CVindelSerializer framed;
	framed.beginChunk(EVCT_NODE_DATA);
	framed.writeBytes(writer.getData(), writer.getSize());
	framed.endChunk();
	CVindelDeserializer* reader = createReader(framed);
	ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_DATA);
	scene::ISceneNode* made = CVindelNodeFactory::createNode(EVNT_HOTSPOT, Smgr->getRootSceneNode(), Smgr, 3,
	                                                         core::vector3df(1.f, 2.f, 3.f));
	CVindelHotspotNode* hotspot = dynamic_cast<CVindelHotspotNode*>(made);
	ASSERT_NE(hotspot, nullptr);
	// The position comes from the factory's last argument; the record has none.
	EXPECT_EQ(hotspot->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	hotspot->readRecord(reader);
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	const CVindelHotspotNode::SHotspotDescription& description = hotspot->getDescription();
	EXPECT_EQ(hotspot->getWidth(), 48);
	EXPECT_EQ(description.Caption, "Door");
	EXPECT_TRUE(description.GotoScene && description.OpenWebsite && description.ExecuteJScript);
	EXPECT_EQ(description.Scene, "hall");
	EXPECT_EQ(description.Target, "_blank");
	EXPECT_EQ(description.Value, 5);

	CVindelSerializer written;
	hotspot->writeRecord(&written);
	ASSERT_EQ(written.getSize(), writer.getSize());
	EXPECT_EQ(memcmp(written.getData(), writer.getData(), writer.getSize()), 0);
	// The factory hands its caller a reference, which is given up here.
	made->drop();
}

TEST_F(OverlayNodes, ANewTextIsBrokenIntoLinesAgainAtTheNextDrawing)
{
	CVindel2DOverlayNode* overlay = addOverlay();
	overlay->setPixelRect(0, 0, 80, 200, true);
	overlay->setDrawText(true);
	// Splitting is tested in the multiline mode, which is chosen by changing this one attribute.
	// The 80 pixels are wide enough for each line used here, so only the line breaks count.
	edit(overlay, [](io::IAttributes* a) { a->setAttribute("Alignment", "multiline"); });
	overlay->setText("one");
	Context->drawAll();
	ASSERT_EQ(overlay->getLines().size(), 1u);
	overlay->setText("first line\nsecond line\nthird");
	EXPECT_EQ(overlay->getLines().size(), 1u) << "lines are broken when drawn";
	Context->drawAll();
	// Asserted, because the next check reads the third entry.
	ASSERT_EQ(overlay->getLines().size(), 3u);
	EXPECT_EQ(overlay->getLines()[2], core::stringw(L"third"));

	// An image that does not decode leaves none, and the node still draws.
	const std::string broken = std::string(testing::TempDir()) + "/orvane-broken-image.png";
	FILE* file = fopen(broken.c_str(), "wb");
	ASSERT_NE(file, nullptr);
	// The content begins like a PNG and the name ends like one, but no picture follows, so
	// decoding has to fail.
	fputs("\x89PNG but nothing of one", file);
	fclose(file);
	io::IAttributes* attributes = attributesOf(overlay);
	attributes->setAttribute("Image", broken.c_str());
	overlay->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_EQ(overlay->getImage(), nullptr);
	Context->drawAll();
	// The C library's remove(), which deletes the temporary file, not the node's method of that
	// name.
	remove(broken.c_str());
}
