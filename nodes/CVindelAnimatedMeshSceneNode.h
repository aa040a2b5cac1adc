#ifndef C_VINDEL_ANIMATED_MESH_SCENE_NODE_H_INCLUDED
#define C_VINDEL_ANIMATED_MESH_SCENE_NODE_H_INCLUDED

#include <IAnimatedMeshSceneNode.h>
#include <ISkinnedMesh.h>
#include <irrArray.h>
#include <SMaterial.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

namespace irr
{
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! The "vanm" node: plays an animated mesh from the mesh cache with a frame loop computed from
//! absolute time, named animation ranges, smooth blending from the previous pose when the
//! animation changes or loops, and dummy transformation children that follow joints.
//!
//! Speeds: the node keeps frames per millisecond, as documents store them; setAnimationSpeed and
//! getAnimationSpeed speak frames per second, like the engine's interface and the meshes' and
//! ranges' own speeds.
class CVindelAnimatedMeshSceneNode : public irr::scene::IAnimatedMeshSceneNode,
                                     public IVindelSerializationSupport,
                                     public IVindelNodeReferenceSupport
{
public:
	//! The choices of the "Animation" attribute after the mesh's range names.
	static const irr::c8* const ALL_FRAMES_CHOICE;
	static const irr::c8* const NO_FRAMES_CHOICE;
	enum
	{
		DEFAULT_BLEND_TIME_MS = 250,
		//! The highest frame a loop reaches. Frames are floats in the engine's keys and in the
		//! current frame; above 2^24 a float no longer tells neighbouring whole frames apart.
		MAX_FRAME = 1 << 24
	};

	CVindelAnimatedMeshSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                             irr::s32 id,
	                             const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f),
	                             const irr::core::vector3df& rotation = irr::core::vector3df(0.f, 0.f, 0.f),
	                             const irr::core::vector3df& scale = irr::core::vector3df(1.f, 1.f, 1.f));
	~CVindelAnimatedMeshSceneNode() override;

	void OnRegisterSceneNode() override;
	//! Computes the frame for timeMs, then runs the behaviours, updates the joint dummies and
	//! animates the children.
	void OnAnimate(irr::u32 timeMs) override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::video::SMaterial& getMaterial(irr::u32 index) override;
	irr::u32 getMaterialCount() const override { return Materials.size(); }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	//! Removing the shadow node also empties the shadow slot.
	bool removeChild(irr::scene::ISceneNode* child) override;
	void removeAll() override;
	//! A node of this class with every setting copied and fresh blending; joint dummy entries follow
	//! the copied children. Borrowed when the copy has a parent; without one the caller holds its
	//! only reference.
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	//! Clamps frame into the loop, continues the loop from there and blends from the pose left.
	void setCurrentFrame(irr::f32 frame) override;
	//! Orders and clamps the two frames to the mesh; a changed loop restarts at its first frame.
	bool setFrameLoop(irr::s32 begin, irr::s32 end) override;
	void setAnimationSpeed(irr::f32 framesPerSecond) override;
	irr::f32 getAnimationSpeed() const override { return Speed * 1000.f; }
	//! Borrowed; an engine shadow volume child following the current frame (or shadowMesh), or
	//! none without a stencil buffer. Replaces an earlier one.
	irr::scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const irr::scene::IMesh* shadowMesh = 0,
	                                                             irr::s32 id = -1, bool zfailmethod = true,
	                                                             irr::f32 infinity = 1000.0f) override;
	//! Joints are followed through joint dummies; this node makes no bone nodes.
	irr::scene::IBoneSceneNode* getJointNode(const irr::c8* jointName) override { return nullptr; }
	irr::scene::IBoneSceneNode* getJointNode(irr::u32 jointID) override { return nullptr; }
	irr::u32 getJointCount() const override;
	bool setMD2Animation(irr::scene::EMD2_ANIMATION_TYPE anim) override;
	bool setMD2Animation(const irr::c8* animationName) override;
	irr::f32 getFrameNr() const override { return CurrentFrame; }
	irr::s32 getStartFrame() const override { return StartFrame; }
	irr::s32 getEndFrame() const override { return EndFrame; }
	void setLoopMode(bool playAnimationLooped) override;
	bool getLoopMode() const override { return Looping; }
	//! Grabs the callback; it is told once each time a non-looping animation reaches its end.
	void setAnimationEndCallback(irr::scene::IAnimationEndCallBack* callback = 0) override;
	void setReadOnlyMaterials(bool readonly) override { ReadOnlyMaterials = readonly; }
	bool isReadOnlyMaterials() const override { return ReadOnlyMaterials; }
	//! Plays mesh (grabbed): its frame-0 box and materials, its whole frame range and, for a skinned
	//! mesh, its own speed. None stops drawing.
	void setMesh(irr::scene::IAnimatedMesh* mesh) override;
	irr::scene::IAnimatedMesh* getMesh() override { return Mesh; }
	const irr::scene::SMD3QuaternionTag* getMD3TagTransformation(const irr::core::stringc& tagname) override
	{
		return nullptr;
	}
	//! Bone nodes are not made, so there is no joint mode to choose.
	void setJointMode(irr::scene::E_JOINT_UPDATE_ON_RENDER mode) override {}
	//! The blend time in seconds: 0 switches blending off.
	void setTransitionTime(irr::f32 time) override;
	//! Animates the mesh's joints for the current frame now, blending included.
	void animateJoints(bool calculateAbsolutePositions = true) override;
	void setRenderFromIdentity(bool on) override { RenderFromIdentity = on; }

	//! Borrowed; a new dummy transformation child (id -1) that follows joint jointIndex, or none
	//! when the mesh is not an animated skinned mesh or no dummy node type is registered.
	irr::scene::ISceneNode* createJointDummy(irr::s32 jointIndex);
	irr::u32 getJointDummyCount() const { return JointDummies.size(); }
	//! Borrowed; may be none for an entry whose node was not found or was cleared.
	irr::scene::ISceneNode* getJointDummy(irr::u32 index) const { return JointDummies[index].Node; }
	irr::s32 getJointDummyJointIndex(irr::u32 index) const { return JointDummies[index].JointIndex; }
	//! Stored ids of joint dummies become the "vdyt" nodes of this subtree; entries that find none go.
	void resolveNodeReferences() override;
	//! Entries holding oldNode take newNode when it is a "vdyt" node and hold nothing otherwise.
	void replaceNodeReference(irr::scene::ISceneNode* oldNode, irr::scene::ISceneNode* newNode) override;

	bool getAnimationBlending() const { return AnimationBlending; }
	void setAnimationBlending(bool on) { AnimationBlending = on; }
	irr::s32 getBlendTimeMs() const { return BlendTimeMs; }
	void setBlendTimeMs(irr::s32 ms) { BlendTimeMs = ms; }
	bool isBlending() const { return BlendingActive; }
	irr::u32 getBlendStartTime() const { return BlendStartTime; }

	//! Index of the mesh's named range that the current loop plays, or -1.
	irr::s32 getCurrentAnimationRange() const;
	//! Plays a named range of the mesh, ALL_FRAMES_CHOICE or NO_FRAMES_CHOICE; false for other names.
	bool playAnimation(const irr::c8* name);

	//! The last frame of the mesh's frame range, 0 for none. The engine reports a key frame beyond
	//! what its count can hold as 0x80000000 frames; such counts end at MAX_FRAME.
	static irr::s32 getLastFrame(const irr::scene::IAnimatedMesh* mesh);
	//! A frame of a named range as a whole frame for a loop: truncated, kept within -MAX_FRAME and
	//! MAX_FRAME, and 0 for a value that is no number.
	static irr::s32 toWholeFrame(irr::f32 frame);

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	struct SJointDummy
	{
		irr::scene::ISceneNode* Node;
		irr::s32 JointIndex;
		irr::s32 NodeId;
	};

	struct SJointPose
	{
		irr::core::vector3df Position;
		irr::core::vector3df Scale;
		irr::core::quaternion Rotation;
	};

	irr::scene::ISkinnedMesh* getSkinnedMesh() const;
	irr::s64 getLoopOffsetMs(irr::f32 frame) const;
	void rebaseStartTime();
	void updateFrame();
	void updateLoopingFrame(irr::s64 elapsed);
	void updateSingleFrame(irr::s64 elapsed);
	void beginBlend(irr::f32 frameLeft);
	void animateJointsAt(irr::scene::ISkinnedMesh* mesh, irr::f32 frame);
	void restoreSavedPoses(irr::core::array<irr::scene::ISkinnedMesh::SJoint*>& joints);
	void updateJointDummies();
	void updateGlobalMatrices(irr::scene::ISkinnedMesh::SJoint* joint, const irr::core::matrix4* parent);
	irr::scene::IMesh* getMeshForCurrentFrame();
	void drawMeshBuffers(irr::video::IVideoDriver* driver, irr::scene::IMesh* mesh);
	void collectRootJoints();
	void orderLoop(irr::s32& begin, irr::s32& end) const;
	void releaseJointDummies();
	void readJointDummies(CVindelDeserializer* reader);
	void copySettingsTo(CVindelAnimatedMeshSceneNode* copy) const;
	irr::core::stringc getAnimationChoice() const;

	irr::core::array<irr::video::SMaterial> Materials;
	irr::video::SMaterial ScratchMaterial;
	irr::core::aabbox3df Box;
	irr::scene::IAnimatedMesh* Mesh;
	irr::s32 StartFrame;
	irr::s32 EndFrame;
	//! Frames per millisecond.
	irr::f32 Speed;
	irr::f32 CurrentFrame;
	//! The loop's time origin. Until the first animation pass the time is unknown: the origin is then
	//! kept relative to that pass and becomes absolute with it.
	irr::s64 StartTime;
	bool TimeKnown;
	irr::u32 Now;
	bool Looping;
	bool ReadOnlyMaterials;
	bool AnimationBlending;
	irr::s32 BlendTimeMs;
	bool BlendingActive;
	irr::u32 BlendStartTime;
	bool RenderedOnce;
	bool EndReported;
	bool RenderFromIdentity;
	irr::u32 RenderCount;
	irr::core::array<SJointPose> SavedPoses;
	irr::core::array<irr::scene::ISkinnedMesh::SJoint*> RootJoints;
	irr::scene::IAnimationEndCallBack* EndCallback;
	irr::scene::IShadowVolumeSceneNode* Shadow;
	bool ShadowFollowsFrame;
	irr::core::array<SJointDummy> JointDummies;
	irr::scene::IMesh* LastFrameMesh;
	irr::f32 LastFrameMeshFrame;
};

#endif
