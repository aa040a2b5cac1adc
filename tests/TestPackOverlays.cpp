// Overlays, mobile-input controls and hotspots through the real orvane-pack: described with the
// classes' attribute names, loaded back through CVindelDocument and shown by orvane-inspect.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <string>

#include "actions/IOrvActionHandler.h"
#include "behaviours/CVindelAnimatorOnClick.h"
#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "nodes/CVindel2DMobileInputNode.h"
#include "nodes/CVindel2DOverlayNode.h"
#include "nodes/CVindelHotspotNode.h"
#include "tests/TestPackSupport.h"

using namespace irr;
using namespace packtest;

namespace
{
// Three node types are named by their four-letter codes and "fire" by its class name, so both
// spellings of a type are packed. Several attributes are left out on purpose of the checks below:
// "fire" gives no Pos Y or size and "stick" no Input Mode, and the values the inspector prints for
// these are defaults.
const char* const DESCRIPTION = R"json({
  "files": [{"kind": "texture", "file": "button.png"}, {"kind": "texture", "file": "stick.png"}],
  "scenes": [{"name": "Main", "nodes": [
    {"type": "v2do", "Name": "title", "Id": 20, "Position Mode": "absolute (pixels)", "Pos X (pixels)": 12,
     "Pos Y (pixels)": 8, "Width (pixels)": 300, "Height (pixels)": 40, "Background Color": "#80102030",
     "Draw Text": true, "Text": "Welcome", "Alignment": "multiline", "TextColor": "#FFFFFF00",
     "Font": "14;Default;Liberation Sans;Normal;Bold;False", "Image": "#button.png", "Keep Aspect Ratio": true,
     "Sharp Image": false, "OnHover Animate": true, "OnHover Set TextColor": false,
     "OnHover Show Image": true, "OnHover Image": "#stick.png"},
    {"type": "CVindel2DMobileInputNode", "Name": "fire", "Input Mode": "Emulate specific single Key",
     "Key": "Space", "Pos X (percent)": 80, "Image": "#button.png"},
    {"type": "v2dm", "Name": "stick", "CursorImage": "#stick.png", "Draw Background": true},
    {"type": "hspt", "Name": "door", "Position": [0, 2, 30], "Width (pixels)": 24, "Image": "#button.png",
     "Caption": "Door", "OnClick goto scene": true, "Scene": "Main"}
  ]}]
})json";
} // namespace

TEST(PackOverlays, TheThreeNodeTypesComeBackAsDescribedAndTheInspectorShowsThem)
{
	CPackWorkspace work;
	// The pictures have to be in the workspace before the packer runs, because the description
	// lists them under "files" by these names.
	work.writePng("button.png", 4, 2, video::SColor(0xFFFF0000));
	work.writePng("stick.png", 2, 2, video::SColor(0xFF00FF00));
	const SToolRun run = work.pack(DESCRIPTION);
	// The rest of the test reads out.vdoc, so a failed pack ends it here with the packer's error
	// text instead of a chain of follow-up failures.
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	CLoadedDocument loaded(work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	CVindelDocument* document = loaded.document();
	scene::ISceneManager* smgr = document->getScene(0)->getSceneManager();

	// A missing node and a node of another class both give null after the cast, so the one
	// assertion below covers both.
	CVindel2DOverlayNode* title = dynamic_cast<CVindel2DOverlayNode*>(smgr->getSceneNodeFromName("title"));
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->getID(), 20);
	// A recti holds two corners, not a corner and a size: 12 + 300 = 312 on the right and 8 + 40 =
	// 48 at the bottom.
	EXPECT_EQ(title->computeRect(false), core::recti(12, 8, 312, 48));
	EXPECT_EQ(title->getText(), "Welcome");
	// The font is described without the "#fnt_" prefix and read back with it.
	EXPECT_EQ(title->getFontDescription(), "#fnt_14;Default;Liberation Sans;Normal;Bold;False");
	EXPECT_NE(title->getImage(), nullptr);

	CVindel2DMobileInputNode* fire =
	    dynamic_cast<CVindel2DMobileInputNode*>(smgr->getSceneNodeFromName("fire"));
	ASSERT_NE(fire, nullptr);
	EXPECT_EQ(fire->getInputMode(), CVindel2DMobileInputNode::EIM_SINGLE_KEY);
	// The key is described by the word "Space" and stored as a key code, which the inspector
	// prints below as "Key 32 Space".
	EXPECT_EQ(fire->getKey(), KEY_SPACE);
	EXPECT_EQ(fire->getAnimators().size(), 1u) << "its own input behaviour only, none from the document";
	CVindel2DMobileInputNode* stick =
	    dynamic_cast<CVindel2DMobileInputNode*>(smgr->getSceneNodeFromName("stick"));
	ASSERT_NE(stick, nullptr);
	EXPECT_NE(stick->getCursorImage(), nullptr);

	CVindelHotspotNode* door = dynamic_cast<CVindelHotspotNode*>(smgr->getSceneNodeFromName("door"));
	ASSERT_NE(door, nullptr);
	EXPECT_EQ(door->getPosition(), core::vector3df(0.f, 2.f, 30.f));
	// Only the width is described. The height keeps its default of 32, which the "24 x 32" line of
	// the inspector checks.
	EXPECT_EQ(door->getWidth(), 24);
	EXPECT_EQ(door->getDescription().Scene, "Main");
	EXPECT_NE(door->getImage(), nullptr);

	// The inspector is a separate program reading the same file, so a value it prints wrongly
	// shows up even when the in-process checks above pass.
	const SToolRun inspect = runTool(ORVANE_BINARY_DIR "/orvane-inspect", {work.path("out.vdoc")});
	EXPECT_EQ(inspect.ExitCode, 0) << inspect.Out;
	// Each entry is looked for anywhere in the output, so neither order nor neighbourhood is
	// checked. Some entries are split over two or three literals that join into one string; a
	// comma added between them would make them separate entries. The summary counts 0 behaviours
	// although "fire" has an animator, since that one does not come from the document.
	const char* const lines[] = {
	    "node \"v2do\" CVindel2DOverlayNode, id 20, name \"title\"",
	    "overlay node data: Sharp Image no",
	    "absolute (pixels): x 12, y 8, width 300, height 40",
	    "Draw Background yes, Background Color 0x80102030, Image \"#button.png\", OnHover Image "
	    "\"#stick.png\", "
	    "Keep Aspect Ratio yes",
	    "Draw Text yes, Alignment 2 multiline, TextColor 0xFFFFFF00, Font "
	    "\"#fnt_14;Default;Liberation Sans;Normal;Bold;False\"",
	    "Text \"Welcome\"",
	    "OnHover Animate yes: TextColor no 0xFF808080, BackgroundColor yes 0x80C8C8C8, Show Image yes",
	    "relative (percent): x 80, y 50, width 20, height 30",
	    "CursorImage \"\", Input Mode 1 Emulate specific single Key, Key 32 Space",
	    "CursorImage \"#stick.png\", Input Mode 0 Cursor Key Emulation",
	    "hotspot node data: 24 x 32",
	    "hotspot description: caption \"Door\", image \"#button.png\", text \"\"",
	    "on click go to scene \"Main\"",
	    "summary: 1 scenes, 4 nodes, 0 behaviours, 0 actions, 0 unknown chunks, 0 broken chunks",
	};
	for (const char* line : lines)
		EXPECT_NE(inspect.Out.find(line), std::string::npos) << line << "\n" << inspect.Out;
}

TEST(PackOverlays, ABehaviourTakesItsActionListAndTheActionsFindTheirNodes)
{
	// The first action is given by class name and finds its node by name, the second by the number
	// 0 and a node id, so both ways of writing each are packed. Both nodes carry an Id because
	// actions refer to nodes by id.
	const char* const description = R"json({
  "scenes": [{"name": "Main", "nodes": [
    {"type": "v2do", "Name": "title", "Id": 11, "Draw Text": true, "Text": "Hello"},
    {"type": "v2do", "Name": "button", "Id": 12, "behaviours": [
      {"type": "CVindelAnimatorOnClick", "Action": [
        {"type": "COrvActionSetOverlayText", "Change which Overlay": "title", "Text": "Clicked"},
        {"type": 0, "Change which SceneNode": 12}]}]}
  ]}]
})json";
	CPackWorkspace work;
	const SToolRun run = work.pack(description);
	ASSERT_EQ(run.ExitCode, 0) << run.Err;
	CLoadedDocument loaded(work.path("out.vdoc"));
	ASSERT_EQ(loaded.result(), CVindelDocument::LOAD_OK);
	CVindelDocument* document = loaded.document();
	scene::ISceneManager* smgr = document->getScene(0)->getSceneManager();
	scene::ISceneNode* button = smgr->getSceneNodeFromName("button");
	ASSERT_NE(button, nullptr);
	// The size is asserted first because the next line dereferences begin(), which an empty list
	// does not allow.
	ASSERT_EQ(button->getAnimators().size(), 1u);
	CVindelAnimatorOnClick* click = dynamic_cast<CVindelAnimatorOnClick*>(*button->getAnimators().begin());
	ASSERT_NE(click, nullptr);
	ASSERT_NE(click->getAction(), nullptr);
	ASSERT_EQ(click->getAction()->getActionCount(), 2);
	// Running the list directly needs no click or input event. The first action must change the
	// text of "title", a different node from the one passed in, and the second must hide node 12,
	// the button itself.
	click->getAction()->execute(button, smgr);
	CVindel2DOverlayNode* title = dynamic_cast<CVindel2DOverlayNode*>(smgr->getSceneNodeFromName("title"));
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->getText(), "Clicked");
	EXPECT_FALSE(button->isVisible());

	// From is a piece of the valid description, To replaces it and Message must appear in the
	// packer's error output. Removing the Id of "title", for example, leaves the name in Action[0]
	// with no id it could be turned into.
	const struct
	{
		const char* From;
		const char* To;
		const char* Message;
	} refusals[] = {
	    {"\"type\": 0,", "\"type\": 99,", "Action[1].type: is no action type this player builds"},
	    {"\"Id\": 11, ", "", "Action[0].Change which Overlay: names a node without an \"Id\" of 10 or more"},
	    {"\"Text\": \"Clicked\"", "\"Colour\": 1",
	     "Action[0].Colour: COrvActionSetOverlayText has no attribute"},
	    {"\"Action\": [", "\"Action\": [7, ", "Action[0]: must be an object"},
	    // A number for a choice that names no node is not read as a node's id.
	    {"{\"type\": 0, \"Change which SceneNode\": 12}",
	     "{\"type\": \"COrvActionSetOrChangeAVariable\", \"VariableName\": \"a\", \"Operation\": 12}",
	     "Action[1].Operation: must be a string"},
	};
	for (const auto& refusal : refusals)
	{
		// Each case starts from a fresh copy, so one case's change never reaches the next.
		std::string text = description;
		// Only the first occurrence is replaced. A From that no longer occurs in the description
		// makes find return npos, and replace then throws, so these texts must follow changes to
		// the description.
		text.replace(text.find(refusal.From), std::string(refusal.From).size(), refusal.To);
		const SToolRun refused = work.pack(text);
		EXPECT_EQ(refused.ExitCode, 1) << refusal.Message;
		EXPECT_NE(refused.Err.find(refusal.Message), std::string::npos) << refused.Err;
	}
}
