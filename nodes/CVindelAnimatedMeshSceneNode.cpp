/*
 * Plays a mesh's frames on a scene node, blends skinned poses and lets child nodes follow joints.
 * OnAnimate turns the time into CurrentFrame, runs the behaviours, moves the joint nodes and then
 * animates the children; render later fetches the mesh for that frame and draws its solid and
 * transparent parts in separate passes. The frame is computed from the time since StartTime, so a
 * change of frame, speed or loop mode has to move StartTime along. After a record is read,
 * resolveNodeReferences must turn the stored ids into nodes before joints can move them.
 */
#include "nodes/CVindelAnimatedMeshSceneNode.h"

#include <cmath>

#include <IAnimatedMeshMD2.h>
#include <IAttributes.h>
#include <IDummyTransformationSceneNode.h>
#include <IMeshCache.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimator.h>
#include <IShadowVolumeSceneNode.h>
#include <IVideoDriver.h>

#include "engine/CVindelSceneContext.h"
#include "document/CVindelNodeFactory.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelMeshSceneNode.h"

using namespace irr;
using namespace irr::scene;

const c8* const CVindelAnimatedMeshSceneNode::ALL_FRAMES_CHOICE = "All";
const c8* const CVindelAnimatedMeshSceneNode::NO_FRAMES_CHOICE = "None";

namespace
{
typedef ISkinnedMesh::SJoint SJoint;

// Bits of a record's options field; each says that an optional part follows, the blend time or the
// list of joint entries.
enum
{
	OPTION_BLEND_TIME = 1,
	OPTION_JOINT_DUMMIES = 2
};

//! The engine does not animate a skinned mesh again for the frame it animated last. Animating to
//! this frame with no weight first makes the next call count, also after poses were written back.
const f32 FRAME_NOT_ANIMATED = -1.e9f;
// Frames closer together than this count as the same, so a mesh that is not skinned is not asked
// again while the animation stands still.
const f32 FRAME_MESH_REUSE_TOLERANCE = 0.000001f;
//! A blend weight of 0 would leave the joints' local matrices unbuilt.
const f32 MINIMAL_BLEND_WEIGHT = 0.0001f;
const core::matrix4 IDENTITY;

// Searches the child lists of all joints, as a joint is not asked for its parent here.
bool isChildOfAny(const core::array<SJoint*>& joints, const SJoint* joint)
{
	for (u32 i = 0; i < joints.size(); ++i)
		for (u32 c = 0; c < joints[i]->Children.size(); ++c)
			if (joints[i]->Children[c] == joint)
				return true;
	return false;
}

//! Whole milliseconds of a span, kept inside what the time arithmetic can hold.
s64 toMilliseconds(f64 span)
{
	const f64 limit = 4.e18;
	// The negated test catches NaN, which becomes 0, as well as spans at or below the lower limit.
	// Casting either kind directly to an integer could be undefined.
	if (!(span > -limit))
		return span != span ? 0 : -s64(limit);
	return span < limit ? s64(span) : s64(limit);
}

//! Speeds come from documents and scripts; one that is no number plays nothing.
f32 finiteSpeed(f32 speed)
{
	return std::isfinite(speed) ? speed : 0.f;
}

// Null gives false, so a failed lookup or an absent replacement can be passed in.
bool isDummyTransformation(const ISceneNode* node)
{
	return node && u32(node->getType()) == EVNT_DUMMY_TRANSFORMATION;
}

//! Walks a source subtree and its copy in parallel, letting the copy's entries follow the copies.
void followCopiedChildren(CVindelAnimatedMeshSceneNode* copy, ISceneNode* source, ISceneNode* target)
{
	const ISceneNodeList& sources = source->getChildren();
	const ISceneNodeList& targets = target->getChildren();
	ISceneNodeList::ConstIterator s = sources.begin();
	ISceneNodeList::ConstIterator t = targets.begin();
	for (; s != sources.end() && t != targets.end(); ++s, ++t)
	{
		// Pairs are matched by position alone. A child that was not copied shifts those after it,
		// so the first difference in type ends this level.
		if ((*s)->getType() != (*t)->getType())
			return;
		copy->replaceNodeReference(*s, *t);
		followCopiedChildren(copy, *s, *t);
	}
}
} // namespace

// Speed is held in frames per millisecond, so 0.25 means 250 frames a second. Start and end frame
// are both 0, which keeps updateFrame at frame 0 until a mesh brings a range.
CVindelAnimatedMeshSceneNode::CVindelAnimatedMeshSceneNode(ISceneNode* parent, ISceneManager* sceneManager,
                                                           s32 id, const core::vector3df& position,
                                                           const core::vector3df& rotation,
                                                           const core::vector3df& scale)
    : IAnimatedMeshSceneNode(parent, sceneManager, id, position, rotation, scale), Mesh(nullptr),
      StartFrame(0), EndFrame(0), Speed(0.25f), CurrentFrame(0.f), StartTime(0), TimeKnown(false), Now(0),
      Looping(true), ReadOnlyMaterials(false), AnimationBlending(true), BlendTimeMs(DEFAULT_BLEND_TIME_MS),
      BlendingActive(false), BlendStartTime(0), RenderedOnce(false), EndReported(false),
      RenderFromIdentity(false), RenderCount(0), EndCallback(nullptr), Shadow(nullptr),
      ShadowFollowsFrame(true), LastFrameMesh(nullptr), LastFrameMeshFrame(0.f)
{
}

CVindelAnimatedMeshSceneNode::~CVindelAnimatedMeshSceneNode()
{
	// Joint entries and the shadow hold references of their own besides those of the child list,
	// so they are dropped here separately.
	releaseJointDummies();
	if (Shadow)
		Shadow->drop();
	if (EndCallback)
		EndCallback->drop();
	if (Mesh)
		Mesh->drop();
}

ESCENE_NODE_TYPE CVindelAnimatedMeshSceneNode::getType() const
{
	return ESCENE_NODE_TYPE(EVNT_ANIMATED_MESH);
}

ISkinnedMesh* CVindelAnimatedMeshSceneNode::getSkinnedMesh() const
{
	// A mesh of the skinned type implements the skinned mesh interface, the engine's and ours.
	return Mesh && Mesh->getMeshType() == EAMT_SKINNED ? static_cast<ISkinnedMesh*>(Mesh) : nullptr;
}

// ---- frames -------------------------------------------------------------------------------------

s64 CVindelAnimatedMeshSceneNode::getLoopOffsetMs(f32 frame) const
{
	// Playing backwards runs from the end frame down, so the offset counts from there. Rounded, so
	// that a frame set is the frame shown and not one millisecond short of it.
	if (Speed > 0.f)
		return toMilliseconds(std::floor(f64(frame - f32(StartFrame)) / f64(Speed) + 0.5));
	// With frames 0 to 30 at -0.025 a millisecond, frame 20 lies 10 frames below the end and gives
	// an offset of 400 ms.
	if (Speed < 0.f)
		return toMilliseconds(std::floor(f64(f32(EndFrame) - frame) / f64(-Speed) + 0.5));
	return 0;
}

void CVindelAnimatedMeshSceneNode::rebaseStartTime()
{
	// Picks the start time that makes updateFrame arrive at CurrentFrame again. At time 5000,
	// frame 10 of a loop from 0 at speed 0.025 lies 400 ms in, so StartTime becomes 4600.
	StartTime = s64(Now) - getLoopOffsetMs(CurrentFrame);
}

void CVindelAnimatedMeshSceneNode::updateFrame()
{
	// A speed of 0 shows the start frame, not the frame reached so far. Returning here also keeps
	// the divisions by Speed below from meeting a zero.
	if (StartFrame == EndFrame || Speed == 0.f)
	{
		CurrentFrame = f32(StartFrame);
		return;
	}
	const s64 elapsed = s64(Now) - StartTime;
	if (Looping)
		updateLoopingFrame(elapsed);
	else
		updateSingleFrame(elapsed);
}

void CVindelAnimatedMeshSceneNode::updateLoopingFrame(s64 elapsed)
{
	// Frames 0 to 30 at 0.025 last 1200 ms; after 1300 ms the phase is 100 and the frame 2.5. A
	// range shorter than a millisecond gives 0, and the frame is left alone rather than dividing
	// by zero.
	const s64 length = toMilliseconds(core::abs_(f64(EndFrame - StartFrame) / f64(Speed)));
	if (length == 0)
		return;
	s64 phase = elapsed % length;
	// The remainder of a negative number is negative in C++, and StartTime may lie after Now.
	if (phase < 0)
		phase += length;
	const f32 previous = CurrentFrame;
	CurrentFrame = Speed > 0.f ? f32(StartFrame) + Speed * f32(phase) : f32(EndFrame) + Speed * f32(phase);
	// A frame that moved against the playing direction means the loop began anew, so the pose at
	// the old end is blended into the one at the new start.
	const bool wrapped = Speed > 0.f ? CurrentFrame < previous : CurrentFrame > previous;
	if (wrapped && AnimationBlending)
		beginBlend(previous);
}

// Plays the range once and holds its last frame. With frames 0 to 30 at 0.025, 1300 ms would give
// 32.5, which is cut to 30 and reported; landing exactly on 30 is not yet reported.
void CVindelAnimatedMeshSceneNode::updateSingleFrame(s64 elapsed)
{
	if (elapsed < 0)
		elapsed = 0;
	if (Speed > 0.f)
	{
		CurrentFrame = f32(StartFrame) + Speed * f32(elapsed);
		if (CurrentFrame <= f32(EndFrame))
			return;
		CurrentFrame = f32(EndFrame);
	}
	else
	{
		CurrentFrame = f32(EndFrame) + Speed * f32(elapsed);
		if (CurrentFrame >= f32(StartFrame))
			return;
		CurrentFrame = f32(StartFrame);
	}
	// Held at the end from now on: the callback hears of it once, not at every frame.
	if (EndReported || !EndCallback)
		return;
	// Set before the call, because the callback may restart the animation through setCurrentFrame
	// or setLoopMode, which clear the flag again. Without a callback the flag stays clear, so one
	// set later still hears of the end.
	EndReported = true;
	EndCallback->OnAnimationEnd(this);
}

// Jumps to a frame inside the present loop; frames outside it are clamped. The frame left is
// remembered first, since the blend starts from its pose.
void CVindelAnimatedMeshSceneNode::setCurrentFrame(f32 frame)
{
	const f32 left = CurrentFrame;
	CurrentFrame = core::clamp(frame, f32(StartFrame), f32(EndFrame));
	rebaseStartTime();
	EndReported = false;
	if (AnimationBlending && BlendTimeMs > 0)
		beginBlend(left);
}

s32 CVindelAnimatedMeshSceneNode::getLastFrame(const IAnimatedMesh* mesh)
{
	const u32 count = mesh ? mesh->getFrameCount() : 0;
	// The zero test comes first because count - 1 would wrap around for an unsigned 0.
	return count == 0 ? 0 : s32(core::min_(count - 1, u32(MAX_FRAME)));
}

// NaN becomes 0, and the clamp comes before the cast because casting a float outside the integer's
// range is undefined. Fractions are cut: 12.7 gives 12.
s32 CVindelAnimatedMeshSceneNode::toWholeFrame(f32 frame)
{
	if (!(frame == frame))
		return 0;
	return s32(core::clamp(frame, -f32(MAX_FRAME), f32(MAX_FRAME)));
}

// Turns any two numbers into a valid range of the mesh. With 30 as last frame, 40 and 10 become 10
// and 30, while 40 and 50 both become 30.
void CVindelAnimatedMeshSceneNode::orderLoop(s32& begin, s32& end) const
{
	const s32 last = getLastFrame(Mesh);
	if (begin > end)
		core::swap(begin, end);
	begin = core::clamp(begin, 0, last);
	end = core::clamp(end, begin, last);
}

bool CVindelAnimatedMeshSceneNode::setFrameLoop(s32 begin, s32 end)
{
	orderLoop(begin, end);
	const bool changed = begin != StartFrame || end != EndFrame;
	StartFrame = begin;
	EndFrame = end;
	// Setting the same loop again does not restart the animation. A new one starts at the end
	// frame when playing backwards, so the speed's sign must be set before this call.
	if (changed)
		setCurrentFrame(f32(Speed < 0.f ? EndFrame : StartFrame));
	return true;
}

void CVindelAnimatedMeshSceneNode::setAnimationSpeed(f32 framesPerSecond)
{
	// 25 frames a second become 0.025 a millisecond.
	Speed = finiteSpeed(framesPerSecond * 0.001f);
	// The frame shown stays; only its pace changes.
	rebaseStartTime();
}

void CVindelAnimatedMeshSceneNode::setLoopMode(bool playAnimationLooped)
{
	if (Looping == playAnimationLooped)
		return;
	Looping = playAnimationLooped;
	// A loop may have run for many rounds. After 5000 ms in a 1200 ms loop from 0 to 30 the frame
	// is 5, and without the new start time a single play would jump straight to frame 30.
	rebaseStartTime();
	EndReported = false;
}

void CVindelAnimatedMeshSceneNode::setAnimationEndCallback(IAnimationEndCallBack* callback)
{
	if (callback == EndCallback)
		return;
	if (callback)
		callback->grab();
	if (EndCallback)
		EndCallback->drop();
	EndCallback = callback;
}

bool CVindelAnimatedMeshSceneNode::setMD2Animation(EMD2_ANIMATION_TYPE anim)
{
	if (!Mesh || Mesh->getMeshType() != EAMT_MD2)
		return false;
	s32 begin, end, fps;
	static_cast<IAnimatedMeshMD2*>(Mesh)->getFrameLoop(anim, begin, end, fps);
	// The speed goes first, as setFrameLoop picks the frame to start from by its sign.
	setAnimationSpeed(f32(fps));
	setFrameLoop(begin, end);
	return true;
}

bool CVindelAnimatedMeshSceneNode::setMD2Animation(const c8* animationName)
{
	if (!Mesh || Mesh->getMeshType() != EAMT_MD2)
		return false;
	s32 begin, end, fps;
	// An unknown name returns before speed or loop have changed.
	if (!static_cast<IAnimatedMeshMD2*>(Mesh)->getFrameLoop(animationName, begin, end, fps))
		return false;
	setAnimationSpeed(f32(fps));
	setFrameLoop(begin, end);
	return true;
}

// ---- blending and joints ------------------------------------------------------------------------

void CVindelAnimatedMeshSceneNode::beginBlend(f32 frameLeft)
{
	ISkinnedMesh* mesh = getSkinnedMesh();
	// A node that was not drawn yet has shown no pose to blend from, and only skinned meshes have
	// joints to save.
	if (!mesh || !RenderedOnce || BlendTimeMs <= 0)
		return;
	// Has to run before BlendStartTime changes. If an earlier blend is still going, this yields
	// its half-blended pose, and the new blend continues from what was shown. It also replaces a
	// pose that another node left in a shared mesh.
	animateJointsAt(mesh, frameLeft);
	BlendStartTime = Now;
	BlendingActive = true;
	const core::array<SJoint*>& joints = mesh->getAllJoints();
	SavedPoses.set_used(joints.size());
	for (u32 i = 0; i < joints.size(); ++i)
	{
		SavedPoses[i].Position = joints[i]->Animatedposition;
		SavedPoses[i].Scale = joints[i]->Animatedscale;
		SavedPoses[i].Rotation = joints[i]->Animatedrotation;
	}
}

// Needs as many saved poses as joints, in the same order; animateJointsAt checks the count before
// it calls.
void CVindelAnimatedMeshSceneNode::restoreSavedPoses(core::array<SJoint*>& joints)
{
	for (u32 i = 0; i < joints.size(); ++i)
	{
		joints[i]->Animatedposition = SavedPoses[i].Position;
		joints[i]->Animatedscale = SavedPoses[i].Scale;
		joints[i]->Animatedrotation = SavedPoses[i].Rotation;
	}
}

// Poses the mesh's joints for a frame. During a blend the saved pose is mixed with the frame's
// own: 50 ms into a blend of 200 ms the weight is 0.25, so a quarter of the way is done.
void CVindelAnimatedMeshSceneNode::animateJointsAt(ISkinnedMesh* mesh, f32 frame)
{
	f32 weight = 1.f;
	if (BlendingActive)
	{
		core::array<SJoint*>& joints = mesh->getAllJoints();
		const s64 passed = s64(Now) - s64(BlendStartTime);
		// A saved pose belongs to one set of joints, so a different joint count ends the blend as
		// running out of time does.
		if (BlendTimeMs <= 0 || passed > BlendTimeMs || SavedPoses.size() != joints.size())
			BlendingActive = false;
		else
		{
			// The engine interpolates from the joints' present pose, which is the one left.
			restoreSavedPoses(joints);
			weight = core::max_(f32(passed) / f32(BlendTimeMs), MINIMAL_BLEND_WEIGHT);
		}
	}
	mesh->animateMesh(FRAME_NOT_ANIMATED, 0.f);
	mesh->animateMesh(frame, weight);
}

// A parent's matrix is finished before its children use it, so the walk has to start at root
// joints.
void CVindelAnimatedMeshSceneNode::updateGlobalMatrices(SJoint* joint, const core::matrix4* parent)
{
	joint->GlobalAnimatedMatrix =
	    parent ? (*parent) * joint->LocalAnimatedMatrix : joint->LocalAnimatedMatrix;
	for (u32 i = 0; i < joint->Children.size(); ++i)
		updateGlobalMatrices(joint->Children[i], &joint->GlobalAnimatedMatrix);
}

void CVindelAnimatedMeshSceneNode::animateJoints(bool calculateAbsolutePositions)
{
	ISkinnedMesh* mesh = getSkinnedMesh();
	if (!mesh || mesh->isStatic())
		return;
	animateJointsAt(mesh, CurrentFrame);
	for (u32 i = 0; i < RootJoints.size(); ++i)
		updateGlobalMatrices(RootJoints[i], nullptr);
	const core::array<SJoint*>& joints = mesh->getAllJoints();
	for (u32 i = 0; i < JointDummies.size(); ++i)
	{
		const SJointDummy& entry = JointDummies[i];
		// Entries read from a record have no node until they are resolved, and their joint index
		// may not fit the present mesh.
		if (!entry.Node || entry.JointIndex < 0 || u32(entry.JointIndex) >= joints.size())
			continue;
		if (IDummyTransformationSceneNode* dummy = dynamic_cast<IDummyTransformationSceneNode*>(entry.Node))
			dummy->getRelativeTransformationMatrix() = joints[u32(entry.JointIndex)]->GlobalAnimatedMatrix;
		// OnAnimate comes here with false, since the children it animates afterwards work out
		// their own absolute positions.
		if (calculateAbsolutePositions)
			entry.Node->updateAbsolutePosition();
	}
}

void CVindelAnimatedMeshSceneNode::updateJointDummies()
{
	// Without entries nobody needs the joints now, and the mesh is left to be posed when it is
	// drawn.
	if (!JointDummies.empty())
		animateJoints(false);
}

// Compares each joint with all child lists, so it runs when the mesh is set and not per frame. The
// pointers belong to Mesh and have to be collected again when it changes.
void CVindelAnimatedMeshSceneNode::collectRootJoints()
{
	RootJoints.clear();
	ISkinnedMesh* mesh = getSkinnedMesh();
	if (!mesh)
		return;
	const core::array<SJoint*>& joints = mesh->getAllJoints();
	for (u32 i = 0; i < joints.size(); ++i)
		if (!isChildOfAny(joints, joints[i]))
			RootJoints.push_back(joints[i]);
}

// Makes a child node that follows a joint, or returns null without a skinned, animated mesh. The
// index is not checked here; animateJoints skips one out of range. The result is borrowed, as the
// entry owns the reference.
ISceneNode* CVindelAnimatedMeshSceneNode::createJointDummy(s32 jointIndex)
{
	ISkinnedMesh* mesh = getSkinnedMesh();
	if (!mesh || mesh->isStatic())
		return nullptr;
	ISceneNode* dummy =
	    CVindelNodeFactory::createNode(EVNT_DUMMY_TRANSFORMATION, this, SceneManager, -1, core::vector3df());
	if (!dummy)
		return nullptr;
	if (dummy->getParent() != this)
		addChild(dummy);
	// The entry keeps the reference the factory handed over.
	JointDummies.push_back(SJointDummy{dummy, jointIndex, -1});
	return dummy;
}

// Gives up the entries' references only; the nodes remain children of this one.
void CVindelAnimatedMeshSceneNode::releaseJointDummies()
{
	for (u32 i = 0; i < JointDummies.size(); ++i)
		if (JointDummies[i].Node)
			JointDummies[i].Node->drop();
	JointDummies.clear();
}

void CVindelAnimatedMeshSceneNode::resolveNodeReferences()
{
	// Runs backwards, so that erasing an entry does not shift those still to be visited.
	for (s32 i = s32(JointDummies.size()) - 1; i >= 0; --i)
	{
		SJointDummy& entry = JointDummies[u32(i)];
		ISceneNode* found = SceneManager->getSceneNodeFromId(entry.NodeId, this);
		if (found && !isDummyTransformation(found))
			found = nullptr;
		// The node found may be the one already held, so it is grabbed before the old reference is
		// dropped.
		if (found)
			found->grab();
		if (entry.Node)
			entry.Node->drop();
		entry.Node = found;
		if (!found)
			JointDummies.erase(u32(i));
	}
}

// Moves entries from one node to another, as clone needs for its copied children. A replacement of
// another type, or null, empties the entry but keeps its place in the list; animateJoints then
// skips it.
void CVindelAnimatedMeshSceneNode::replaceNodeReference(ISceneNode* oldNode, ISceneNode* newNode)
{
	if (!oldNode)
		return;
	const bool accepted = isDummyTransformation(newNode);
	for (u32 i = 0; i < JointDummies.size(); ++i)
	{
		SJointDummy& entry = JointDummies[i];
		if (entry.Node != oldNode)
			continue;
		if (accepted)
			newNode->grab();
		entry.Node->drop();
		entry.Node = accepted ? newNode : nullptr;
		entry.NodeId = accepted ? newNode->getID() : -1;
	}
}

// ---- mesh and drawing ---------------------------------------------------------------------------

void CVindelAnimatedMeshSceneNode::setMesh(IAnimatedMesh* mesh)
{
	// Grabbed before the drop below, so that setting the present mesh again does not free it.
	if (mesh)
		mesh->grab();
	if (Mesh)
		Mesh->drop();
	Mesh = mesh;
	// This pointer is borrowed from the old mesh and must not outlive it.
	LastFrameMesh = nullptr;
	BlendingActive = false;
	SavedPoses.clear();
	Materials.clear();
	collectRootJoints();
	if (!Mesh)
		return;
	if (IMesh* first = Mesh->getMesh(0))
	{
		Box = first->getBoundingBox();
		for (u32 i = 0; i < first->getMeshBufferCount(); ++i)
		{
			// A missing buffer still gets a default material, so that material and buffer numbers
			// stay in step.
			const IMeshBuffer* buffer = first->getMeshBuffer(i);
			Materials.push_back(buffer ? buffer->getMaterial() : video::SMaterial());
		}
	}
	// The range is clamped against Mesh, so the new mesh must be in place already. For a skinned
	// mesh the speed then follows, unless the mesh gives 0.
	setFrameLoop(0, getLastFrame(Mesh));
	if (getSkinnedMesh() && Mesh->getAnimationSpeed() != 0.f)
		setAnimationSpeed(Mesh->getAnimationSpeed());
	// A new mesh does not blend from the pose of the old one.
	BlendingActive = false;
}

video::SMaterial& CVindelAnimatedMeshSceneNode::getMaterial(u32 index)
{
	if (index < Materials.size())
		return Materials[index];
	// Reset at each call, so changes a caller makes through an index out of range do not show up
	// for the next one.
	ScratchMaterial = video::SMaterial();
	return ScratchMaterial;
}

IMesh* CVindelAnimatedMeshSceneNode::getMeshForCurrentFrame()
{
	if (ISkinnedMesh* skinned = getSkinnedMesh())
	{
		// Animated in place; other nodes may share the mesh, so every draw sets its own pose.
		animateJointsAt(skinned, CurrentFrame);
		skinned->skinMesh();
		return skinned;
	}
	// Other mesh types hand out a mesh for a frame, which is kept for as long as the frame stays
	// the same. Mesh must be set; render checks this before it calls.
	if (!LastFrameMesh || core::abs_(CurrentFrame - LastFrameMeshFrame) >= FRAME_MESH_REUSE_TOLERANCE)
	{
		LastFrameMesh = Mesh->getMesh(s32(CurrentFrame), 255, StartFrame, EndFrame);
		LastFrameMeshFrame = CurrentFrame;
	}
	return LastFrameMesh;
}

void CVindelAnimatedMeshSceneNode::OnRegisterSceneNode()
{
	if (IsVisible && Mesh)
	{
		// Starts the count of render calls anew, so that render updates the shadow in the first
		// pass and not again in the second.
		RenderCount = 0;
		video::IVideoDriver* driver = SceneManager->getVideoDriver();
		bool solid = false;
		bool transparent = false;
		for (u32 i = 0; i < Mesh->getMeshBufferCount() && !(solid && transparent); ++i)
		{
			const IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
			if (!buffer)
				continue;
			// Has to choose the material just as drawMeshBuffers does, or a buffer could belong to
			// a pass the node was not registered for.
			const bool own = !ReadOnlyMaterials && i < Materials.size();
			if (CVindelMeshSceneNode::isTransparentMaterial(driver,
			                                                own ? Materials[i] : buffer->getMaterial()))
				transparent = true;
			else
				solid = true;
		}
		if (solid)
			SceneManager->registerNodeForRendering(this, ESNRP_SOLID);
		if (transparent)
			SceneManager->registerNodeForRendering(this, ESNRP_TRANSPARENT);
	}
	ISceneNode::OnRegisterSceneNode();
}

void CVindelAnimatedMeshSceneNode::OnAnimate(u32 timeMs)
{
	if (!TimeKnown)
	{
		// Before the first frame the start time is relative to 0. Adding the first time seen makes
		// the animation begin now, however late the node is created.
		StartTime += s64(timeMs);
		TimeKnown = true;
	}
	Now = timeMs;
	updateFrame();
	// Time and frame have moved on by this point even for a hidden node, so it reappears where it
	// would have been, and its end is still reported.
	if (!IsVisible)
		return;
	ISceneNodeAnimatorList::Iterator animator = Animators.begin();
	while (animator != Animators.end())
	{
		// Step on first: a behaviour may remove itself.
		ISceneNodeAnimator* current = *animator;
		++animator;
		current->animateNode(this, timeMs);
	}
	updateAbsolutePosition();
	// Joint nodes get their matrices before the children are animated, so that they and what hangs
	// on them use this frame's pose.
	updateJointDummies();
	for (ISceneNodeList::Iterator child = Children.begin(); child != Children.end(); ++child)
		(*child)->OnAnimate(timeMs);
}

void CVindelAnimatedMeshSceneNode::drawMeshBuffers(video::IVideoDriver* driver, IMesh* mesh)
{
	const bool transparentPass = SceneManager->getSceneNodeRenderPass() == ESNRP_TRANSPARENT;
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		IMeshBuffer* buffer = mesh->getMeshBuffer(i);
		if (!buffer)
			continue;
		const bool own = !ReadOnlyMaterials && i < Materials.size();
		const video::SMaterial& material = own ? Materials[i] : buffer->getMaterial();
		// Every pass but the transparent one draws the solid buffers. A mesh with both kinds comes
		// through here twice and draws each buffer in one of the passes.
		if (CVindelMeshSceneNode::isTransparentMaterial(driver, material) != transparentPass)
			continue;
		driver->setMaterial(material);
		driver->drawMeshBuffer(buffer);
	}
}

void CVindelAnimatedMeshSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!Mesh || !driver)
		return;
	++RenderCount;
	IMesh* mesh = getMeshForCurrentFrame();
	if (!mesh)
		return;
	// The box follows the pose just drawn, replacing the one from the record or the mesh's first
	// frame.
	Box = mesh->getBoundingBox();
	driver->setTransform(video::ETS_WORLD, RenderFromIdentity ? IDENTITY : AbsoluteTransformation);
	if (Shadow && RenderCount == 1)
	{
		// A shadow made without a mesh of its own takes the shape of the current frame; a given
		// shadow mesh stays as it is.
		if (ShadowFollowsFrame)
			Shadow->setShadowMesh(mesh);
		Shadow->updateShadowVolumes();
	}
	drawMeshBuffers(driver, mesh);
	RenderedOnce = true;
}

IShadowVolumeSceneNode* CVindelAnimatedMeshSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh,
                                                                               s32 id, bool zfailmethod,
                                                                               f32 infinity)
{
	// The overridden removeChild also drops this node's own reference and clears Shadow.
	if (Shadow)
		removeChild(Shadow);
	ShadowFollowsFrame = shadowMesh == nullptr;
	Shadow = CVindelMeshSceneNode::createEngineShadowVolume(this, shadowMesh ? shadowMesh : Mesh, id,
	                                                        zfailmethod, infinity);
	// This reference comes on top of the child list's and keeps the pointer valid while the shadow
	// is being removed.
	if (Shadow)
		Shadow->grab();
	return Shadow;
}

bool CVindelAnimatedMeshSceneNode::removeChild(ISceneNode* child)
{
	const bool removed = ISceneNode::removeChild(child);
	if (removed && child == Shadow)
	{
		// A script may hold the shadow, a child like any other, and the index must let it go.
		CVindelSceneContext::noteTreeChanged();
		Shadow->drop();
		Shadow = nullptr;
	}
	return removed;
}

void CVindelAnimatedMeshSceneNode::removeAll()
{
	ISceneNode::removeAll();
	CVindelSceneContext::noteTreeChanged();
	if (Shadow)
		Shadow->drop();
	Shadow = nullptr;
}

u32 CVindelAnimatedMeshSceneNode::getJointCount() const
{
	const ISkinnedMesh* mesh = getSkinnedMesh();
	return mesh ? mesh->getJointCount() : 0;
}

// Takes seconds: 0.5 gives 500 ms. Zero and negative times switch blending off too, and the clamp
// keeps the cast inside the integer's range.
void CVindelAnimatedMeshSceneNode::setTransitionTime(f32 time)
{
	// Scripts pass any number; one that is none switches blending off.
	const f32 ms = time * 1000.f;
	BlendTimeMs = ms == ms ? s32(core::clamp(ms, -2.e9f, 2.e9f)) : 0;
	AnimationBlending = BlendTimeMs > 0;
}

// ---- named ranges -------------------------------------------------------------------------------

s32 CVindelAnimatedMeshSceneNode::getCurrentAnimationRange() const
{
	const CVindelSkinnedMesh* ranges = CVindelSkinnedMesh::fromMesh(Mesh);
	for (u32 i = 0; ranges && i < ranges->getAnimationRangeCount(); ++i)
	{
		const SVindelAnimationRange& range = ranges->getAnimationRange(i);
		s32 first = toWholeFrame(range.FirstFrame);
		s32 last = toWholeFrame(range.LastFrame);
		// Ranges are fitted to the mesh as setFrameLoop does it, so a cut one is still recognised:
		// with 30 as last frame, a range of 20 to 40 plays and compares as 20 to 30. Of ranges
		// with equal frames the first is reported.
		orderLoop(first, last);
		if (first == StartFrame && last == EndFrame)
			return s32(i);
	}
	return -1;
}

// Looks among the mesh's named ranges first, so a range called "All" or "None" wins over the
// built-in choice. An unknown name changes nothing and returns false.
bool CVindelAnimatedMeshSceneNode::playAnimation(const c8* name)
{
	const CVindelSkinnedMesh* ranges = CVindelSkinnedMesh::fromMesh(Mesh);
	const s32 index = ranges ? ranges->findAnimationRange(name) : -1;
	if (index >= 0)
	{
		const SVindelAnimationRange& range = ranges->getAnimationRange(u32(index));
		// A range speed of 0 keeps the present speed. Otherwise it is set before the loop, whose
		// starting frame depends on its sign.
		if (range.FramesPerSecond != 0.f)
			setAnimationSpeed(range.FramesPerSecond);
		setFrameLoop(toWholeFrame(range.FirstFrame), toWholeFrame(range.LastFrame));
		return true;
	}
	const core::stringc choice(name ? name : "");
	if (choice == ALL_FRAMES_CHOICE)
	{
		setFrameLoop(0, getLastFrame(Mesh));
		if (Mesh && Mesh->getAnimationSpeed() != 0.f)
			setAnimationSpeed(Mesh->getAnimationSpeed());
		return true;
	}
	if (choice == NO_FRAMES_CHOICE)
	{
		// With both ends at 0, updateFrame holds frame 0.
		setFrameLoop(0, 0);
		return true;
	}
	return false;
}

core::stringc CVindelAnimatedMeshSceneNode::getAnimationChoice() const
{
	const s32 index = getCurrentAnimationRange();
	if (index >= 0)
		return CVindelSkinnedMesh::fromMesh(Mesh)->getAnimationRange(u32(index)).Name;
	// A loop that matches neither a range nor the whole mesh is also reported as "None", as is a
	// mesh of a single frame.
	const bool wholeMesh =
	    Mesh && StartFrame == 0 && EndFrame == getLastFrame(Mesh) && StartFrame != EndFrame;
	return wholeMesh ? ALL_FRAMES_CHOICE : NO_FRAMES_CHOICE;
}

// ---- copies, records and attributes -------------------------------------------------------------

void CVindelAnimatedMeshSceneNode::copySettingsTo(CVindelAnimatedMeshSceneNode* copy) const
{
	// Meant for a newly built copy, whose Mesh is still null. Going through setMesh would reset
	// the materials, loop and frame. Blend, shadow and drawing state are left out, so the copy
	// does not blend before it is drawn.
	if (Mesh)
		Mesh->grab();
	copy->Mesh = Mesh;
	copy->Materials = Materials;
	copy->Box = Box;
	copy->StartFrame = StartFrame;
	copy->EndFrame = EndFrame;
	copy->Speed = Speed;
	copy->CurrentFrame = CurrentFrame;
	copy->StartTime = StartTime;
	copy->TimeKnown = TimeKnown;
	copy->Now = Now;
	copy->Looping = Looping;
	copy->ReadOnlyMaterials = ReadOnlyMaterials;
	copy->AnimationBlending = AnimationBlending;
	copy->BlendTimeMs = BlendTimeMs;
	copy->RenderFromIdentity = RenderFromIdentity;
	copy->RootJoints = RootJoints;
	copy->setAnimationEndCallback(EndCallback);
	// The copied entries still point to the source's nodes, each with one more reference;
	// followCopiedChildren then moves them to the copied children.
	copy->JointDummies = JointDummies;
	for (u32 i = 0; i < JointDummies.size(); ++i)
		if (JointDummies[i].Node)
			JointDummies[i].Node->grab();
}

ISceneNode* CVindelAnimatedMeshSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
	ISceneNode* parent = newParent ? newParent : Parent;
	CVindelAnimatedMeshSceneNode* copy =
	    new CVindelAnimatedMeshSceneNode(parent, newManager ? newManager : SceneManager, ID,
	                                     RelativeTranslation, RelativeRotation, RelativeScale);
	copy->cloneMembers(this, newManager);
	copySettingsTo(copy);
	// Works only after cloneMembers, which creates the children to be paired.
	followCopiedChildren(copy, this, copy);
	if (parent)
		copy->drop();
	return copy;
}

void CVindelAnimatedMeshSceneNode::readJointDummies(CVindelDeserializer* reader)
{
	releaseJointDummies();
	const s32 count = reader->readS32();
	// An entry takes two 32-bit values, 8 bytes. The count is checked before the loop, so that a
	// wrong number does not fill the list.
	if (count <= 0 || !reader->checkCount(count, 8))
		return;
	for (s32 i = 0; i < count; ++i)
	{
		const s32 nodeId = reader->readS32();
		const s32 jointIndex = reader->readS32();
		// Only the id is known yet; the node stays null until resolveNodeReferences finds it.
		JointDummies.push_back(SJointDummy{nullptr, jointIndex, nodeId});
	}
}

void CVindelAnimatedMeshSceneNode::readRecord(CVindelDeserializer* reader)
{
	// Kept aside because setMesh below overwrites Box.
	const core::aabbox3df box = reader->readBox();
	ReadOnlyMaterials = reader->readBool();
	reader->readS32();
	const s32 start = reader->readS32();
	const s32 end = reader->readS32();
	const f32 speed = reader->readF32();
	reader->readU8();
	const bool looping = reader->readBool();
	const s32 options = reader->readS32();
	if (options & OPTION_BLEND_TIME)
	{
		BlendTimeMs = reader->readS32();
		AnimationBlending = BlendTimeMs > 0;
	}
	else if (options == 0)
	{
		AnimationBlending = true;
		BlendTimeMs = DEFAULT_BLEND_TIME_MS;
	}
	const io::path meshName = reader->readFileName();
	if (options & OPTION_JOINT_DUMMIES)
		readJointDummies(reader);
	// Looks the mesh up in the cache without loading it, so it has to be there already. If it is
	// not found, the node keeps the mesh it has.
	IAnimatedMesh* mesh = meshName.size() ? SceneManager->getMeshCache()->getMeshByName(meshName) : nullptr;
	if (mesh)
		setMesh(mesh);
	else if (meshName.size())
		reader->logWarning(
		    (core::stringc("Could not find the mesh ") + meshName + " of the animated mesh node " + Name)
		        .c_str());
	// The record's loop and speed win over the mesh's own.
	Speed = finiteSpeed(speed);
	Looping = looping;
	setFrameLoop(start, end);
	// Called as well because setFrameLoop leaves frame and start time alone when the loop is
	// unchanged.
	setCurrentFrame(f32(Speed < 0.f ? EndFrame : StartFrame));
	// Stands until the first render takes the frame's own box.
	Box = box;
}

// Mirrors readRecord field by field; the fixed zeros stand where it reads and discards a value.
void CVindelAnimatedMeshSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeBool(ReadOnlyMaterials);
	writer->writeS32(0);
	writer->writeS32(StartFrame);
	writer->writeS32(EndFrame);
	writer->writeF32(Speed);
	writer->writeU8(0);
	writer->writeBool(Looping);
	writer->writeS32(OPTION_BLEND_TIME | OPTION_JOINT_DUMMIES);
	// Blending switched off is stored as a time of 0, which readRecord turns back into off.
	writer->writeS32(AnimationBlending ? BlendTimeMs : 0);
	writer->writeFileName(Mesh ? SceneManager->getMeshCache()->getMeshName(Mesh).getPath() : io::path());
	writer->writeS32(s32(JointDummies.size()));
	for (u32 i = 0; i < JointDummies.size(); ++i)
	{
		const SJointDummy& entry = JointDummies[i];
		// An entry without a node writes the id it was read with, so an unresolved reference is
		// not lost on saving.
		writer->writeS32(entry.Node ? entry.Node->getID() : entry.NodeId);
		writer->writeS32(entry.JointIndex);
	}
}

void CVindelAnimatedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                       io::SAttributeReadWriteOptions* options) const
{
	IAnimatedMeshSceneNode::serializeAttributes(out, options);
	out->addBool("Looping", Looping);
	out->addFloat("FramesPerSecond", getAnimationSpeed());
	out->addBool("AnimationBlending", AnimationBlending);
	out->addInt("BlendTimeMs", BlendTimeMs);
	core::array<const c8*> choices;
	const CVindelSkinnedMesh* ranges = CVindelSkinnedMesh::fromMesh(Mesh);
	for (u32 i = 0; ranges && i < ranges->getAnimationRangeCount(); ++i)
		choices.push_back(ranges->getAnimationRange(i).Name.c_str());
	choices.push_back(ALL_FRAMES_CHOICE);
	choices.push_back(NO_FRAMES_CHOICE);
	// The null ends the list for addEnum. The other pointers borrow the names held by the mesh, so
	// the array serves for this call only.
	choices.push_back(nullptr);
	out->addEnum("Animation", getAnimationChoice().c_str(), choices.const_pointer());
	if (!options || !(options->Flags & CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG))
		return;
	out->addString("Mesh", Mesh ? SceneManager->getMeshCache()->getMeshName(Mesh).getPath().c_str() : "");
	out->addBool("ReadOnlyMaterials", ReadOnlyMaterials);
}

void CVindelAnimatedMeshSceneNode::deserializeAttributes(io::IAttributes* in,
                                                         io::SAttributeReadWriteOptions* options)
{
	IAnimatedMeshSceneNode::deserializeAttributes(in, options);
	if (in->existsAttribute("Looping"))
		setLoopMode(in->getAttributeAsBool("Looping"));
	if (in->existsAttribute("FramesPerSecond"))
		setAnimationSpeed(in->getAttributeAsFloat("FramesPerSecond"));
	if (in->existsAttribute("BlendTimeMs"))
		BlendTimeMs = in->getAttributeAsInt("BlendTimeMs");
	if (in->existsAttribute("AnimationBlending"))
	{
		AnimationBlending = in->getAttributeAsBool("AnimationBlending");
		// Read after the blend time, so that switching blending on without a usable time falls
		// back to the default.
		if (AnimationBlending && BlendTimeMs < 1)
			BlendTimeMs = DEFAULT_BLEND_TIME_MS;
	}
	const bool editor = options && (options->Flags & CVindelMeshSceneNode::EDITOR_ATTRIBUTE_FLAG);
	if (editor && in->existsAttribute("Mesh"))
	{
		const core::stringc name = in->getAttributeAsString("Mesh");
		// Setting the same mesh again would throw away the node's materials and loop.
		const bool same = Mesh && SceneManager->getMeshCache()->getMeshName(Mesh).getPath() == name;
		// The engine's loader reports a file it cannot load.
		IAnimatedMesh* mesh = !same && name.size() ? SceneManager->getMesh(name) : nullptr;
		if (mesh)
			setMesh(mesh);
	}
	if (editor && in->existsAttribute("ReadOnlyMaterials"))
		ReadOnlyMaterials = in->getAttributeAsBool("ReadOnlyMaterials");
	if (in->existsAttribute("Animation"))
	{
		const core::stringc choice = in->getAttributeAsString("Animation");
		// Handled last, since the names belong to the mesh set above. Playing the present choice
		// again could put the range's own speed over the FramesPerSecond just read.
		if (choice != getAnimationChoice())
			playAnimation(choice.c_str());
	}
}
