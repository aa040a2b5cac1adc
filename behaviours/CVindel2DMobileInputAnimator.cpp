/*
 * Turns the left mouse button and the pointer's place over a node into key presses and releases.
 * OnEvent runs as input arrives and stores the button, the hover flag and the node's stick, but
 * posts no key. animateNode then compares that state with the stored key states and posts the
 * differences through setKeyState. Both reach the node through getLiveNode, because the pointer to
 * it is not grabbed. The first node set registers the behaviour for events, and the node's
 * deletion unregisters it.
 */
#include "behaviours/CVindel2DMobileInputAnimator.h"

#include <ISceneManager.h>
#include <cmath>
#include <cstring>

#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindel2DMobileInputNode.h"

using namespace irr;

namespace
{
// A point on the rim of the stick's range and the key it stands for. Y grows downwards as on the
// screen, so up is -1.
struct SDirection
{
	f32 X;
	f32 Y;
	s32 Key;
};
//! In the order they are pressed and released.
const SDirection DIRECTIONS[4] = {
    {-1.f, 0.f, KEY_LEFT}, {0.f, -1.f, KEY_UP}, {1.f, 0.f, KEY_RIGHT}, {0.f, 1.f, KEY_DOWN}};
// Matches the length of KeyStates, so usable key codes run from 0 to 254.
const s32 KEY_STATE_COUNT = 255;
} // namespace

CVindel2DMobileInputAnimator::CVindel2DMobileInputAnimator(scene::ISceneManager* sceneManager)
    : SceneManager(sceneManager), Node(nullptr), Registered(false), MouseDown(false), OverNode(false)
{
	memset(KeyStates, 0, sizeof(KeyStates));
	memset(DirectionStates, 0, sizeof(DirectionStates));
}

CVindel2DMobileInputAnimator::~CVindel2DMobileInputAnimator() {}

scene::ESCENE_NODE_ANIMATOR_TYPE CVindel2DMobileInputAnimator::getType() const
{
	return scene::ESNAT_UNKNOWN;
}

scene::ISceneNodeAnimator* CVindel2DMobileInputAnimator::createClone(scene::ISceneNode* node,
                                                                     scene::ISceneManager* newManager)
{
	return new CVindel2DMobileInputAnimator(newManager ? newManager : SceneManager);
}

void CVindel2DMobileInputAnimator::setNode(scene::ISceneNode* node)
{
	Node = node;
	CVindelSceneContext* context = CVindelSceneContext::get(SceneManager);
	// Registered outlives a change of node, so that the same behaviour does not enter the
	// context's list twice.
	if (!node || Registered || !context)
		return;
	context->registerEventAnimator(this);
	Registered = true;
}

void CVindel2DMobileInputAnimator::onSceneNodeDeleted()
{
	Node = nullptr;
	if (!Registered)
		return;
	Registered = false;
	if (CVindelSceneContext* context = CVindelSceneContext::get(SceneManager))
		context->unregisterEventAnimator(this);
}

CVindel2DMobileInputNode* CVindel2DMobileInputAnimator::getLiveNode() const
{
	// Membership first: only a node known to be alive is asked anything. Asked every frame and
	// on every mouse move, so through the scene's index of its nodes rather than a walk of the tree.
	if (!Node || !SceneManager || CVindelSceneContext::isEditorMode(SceneManager) ||
	    !isNodeInScene(SceneManager, Node))
		return nullptr;
	const core::list<scene::ISceneNodeAnimator*>& animators = Node->getAnimators();
	bool attached = false;
	for (core::list<scene::ISceneNodeAnimator*>::ConstIterator it = animators.begin();
	     !attached && it != animators.end(); ++it)
		attached = *it == this;
	if (!attached || u32(Node->getType()) != EVNT_2D_MOBILE_INPUT)
		return nullptr;
	return static_cast<CVindel2DMobileInputNode*>(Node);
}

bool CVindel2DMobileInputAnimator::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_MOUSE_INPUT_EVENT)
		return false;
	switch (event.MouseInput.Event)
	{
	case EMIE_LMOUSE_PRESSED_DOWN:
		// The button counts wherever it goes down, so a press outside the rectangle that is
		// dragged in moves the stick too.
		MouseDown = true;
		break;
	case EMIE_LMOUSE_LEFT_UP:
		MouseDown = false;
		break;
	case EMIE_MOUSE_MOVED:
		onMouseMove(core::position2di(event.MouseInput.X, event.MouseInput.Y));
		break;
	default:
		break;
	}
	return false;
}

void CVindel2DMobileInputAnimator::onMouseMove(const core::position2di& point)
{
	CVindel2DMobileInputNode* node = getLiveNode();
	if (!node || !node->isTrulyVisible())
	{
		OverNode = false;
		return;
	}
	const core::recti rect = node->computeRect(false);
	OverNode = rect.isPointInside(point);
	if (!OverNode || !MouseDown || rect.getWidth() <= 0 || rect.getHeight() <= 0)
		return;
	// Maps the rectangle to -1 to 1 on both axes: with a left edge at 100 and a width of 200, a
	// pointer at 250 gives 150 / 200 * 2 - 1 = 0.5.
	const f32 x = f32(point.X - rect.UpperLeftCorner.X) / f32(rect.getWidth()) * 2.f - 1.f;
	const f32 y = f32(point.Y - rect.UpperLeftCorner.Y) / f32(rect.getHeight()) * 2.f - 1.f;
	node->setStick(x, y);
}

void CVindel2DMobileInputAnimator::animateNode(scene::ISceneNode* node, u32 timeMs)
{
	if (node != Node)
		setNode(node);
	CVindel2DMobileInputNode* input = getLiveNode();
	if (!input)
		return;
	// What the posted keys run may release this behaviour; it stays alive until the frame is done.
	grab();
	if (input->getInputMode() == CVindel2DMobileInputNode::EIM_SINGLE_KEY)
		animateSingleKey(input);
	else
		animateCursorKeys(input);
	drop();
}

void CVindel2DMobileInputAnimator::animateSingleKey(CVindel2DMobileInputNode* node)
{
	const s32 key = node->getKey();
	if (key < 0 || key >= KEY_STATE_COUNT)
		return;
	setKeyState(KeyStates[key], key, MouseDown && OverNode);
}

void CVindel2DMobileInputAnimator::animateCursorKeys(CVindel2DMobileInputNode* node)
{
	const f32 x = node->getStickX();
	const f32 y = node->getStickY();
	const f32 length = sqrtf(x * x + y * y);
	// Neighbouring directions overlap, which gives diagonals: a stick at (0.7, 0.7) is 0.76 from
	// right and from down, so both are pressed, while (0.8, 0.1) is 0.22 from right but 1.2 from
	// down and presses right alone.
	if (length >= DEAD_ZONE && MouseDown)
	{
		for (u32 i = 0; i < 4; ++i)
		{
			const f32 dx = x - DIRECTIONS[i].X;
			const f32 dy = y - DIRECTIONS[i].Y;
			setKeyState(DirectionStates[i], DIRECTIONS[i].Key, sqrtf(dx * dx + dy * dy) < PRESS_DISTANCE);
		}
		return;
	}
	// Letting go of the button centres the stick; a held stick inside the dead zone keeps its
	// place and just releases the keys.
	if (!(length < DEAD_ZONE && MouseDown))
		node->setStick(0.f, 0.f);
	for (u32 i = 0; i < 4; ++i)
		setKeyState(DirectionStates[i], DIRECTIONS[i].Key, false);
}

void CVindel2DMobileInputAnimator::setKeyState(u8& state, s32 key, bool pressed)
{
	// Posting changes alone means a held key sends one press, not one per frame.
	if ((state != 0) == pressed)
		return;
	state = pressed ? 1 : 0;
	postKey(key, pressed);
}

void CVindel2DMobileInputAnimator::postKey(s32 key, bool pressed)
{
	SEvent event;
	event.EventType = EET_KEY_INPUT_EVENT;
	event.KeyInput.Key = EKEY_CODE(key);
	event.KeyInput.Char = 0;
	event.KeyInput.PressedDown = pressed;
	event.KeyInput.Shift = false;
	event.KeyInput.Control = false;
	// Only the scene hears these: its camera and behaviours, never the player's script handlers.
	CVindelSceneContext::postSceneEvent(SceneManager, event);
}
