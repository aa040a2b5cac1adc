#ifndef C_VINDEL_SKINNED_MESH_H_INCLUDED
#define C_VINDEL_SKINNED_MESH_H_INCLUDED

#include <ISkinnedMesh.h>
#include <irrArray.h>
#include <irrString.h>

namespace irr
{
namespace scene
{
class ISceneManager;
}
} // namespace irr

//! One named part of a skinned mesh's animation. A speed of 0 keeps the node's current speed.
struct SVindelAnimationRange
{
	irr::core::stringc Name;
	irr::f32 FirstFrame = 0.f;
	irr::f32 LastFrame = 0.f;
	irr::f32 FramesPerSecond = 0.f;
};

//! The engine's skinned mesh with the list of named animation ranges documents carry. Every mesh
//! operation is the engine mesh's own; the wrapper adds the ranges and their lookup by name.
//!
//! The engine's stock animated mesh node treats a mesh of the skinned type as its own mesh class,
//! so this mesh is for the system's animated mesh node and for code that reaches meshes through
//! their interfaces.
class CVindelSkinnedMesh : public irr::scene::ISkinnedMesh
{
public:
	//! A new empty mesh around one from sceneManager->createSkinnedMesh(); the caller drops it.
	//! None without a scene manager.
	static CVindelSkinnedMesh* create(irr::scene::ISceneManager* sceneManager);
	//! The wrapper behind an animated mesh, or none when the mesh is another kind. Borrowed.
	static CVindelSkinnedMesh* fromMesh(irr::scene::IAnimatedMesh* mesh);

	//! Grabs the engine mesh.
	explicit CVindelSkinnedMesh(irr::scene::ISkinnedMesh* engineMesh);
	~CVindelSkinnedMesh() override;

	//! Appends a range; ranges keep the order they were added in.
	void addAnimationRange(const SVindelAnimationRange& range);
	irr::u32 getAnimationRangeCount() const { return Ranges.size(); }
	//! The range at index; index must be below the count.
	const SVindelAnimationRange& getAnimationRange(irr::u32 index) const { return Ranges[index]; }
	//! Index of the first range of that name, compared exactly or ignoring ASCII letter case; -1 for none.
	irr::s32 findAnimationRange(const irr::c8* name, bool ignoreCase = false) const;
	void removeAllAnimationRanges() { Ranges.clear(); }

	//! Borrowed; the engine mesh every operation goes to.
	irr::scene::ISkinnedMesh* getEngineMesh() const { return EngineMesh; }

	// IMesh
	irr::u32 getMeshBufferCount() const override;
	irr::scene::IMeshBuffer* getMeshBuffer(irr::u32 nr) const override;
	irr::scene::IMeshBuffer* getMeshBuffer(const irr::video::SMaterial& material) const override;
	const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;
	void setBoundingBox(const irr::core::aabbox3df& box) override;
	void setMaterialFlag(irr::video::E_MATERIAL_FLAG flag, bool newvalue) override;
	void setHardwareMappingHint(irr::scene::E_HARDWARE_MAPPING newMappingHint,
	                            irr::scene::E_BUFFER_TYPE buffer = irr::scene::EBT_VERTEX_AND_INDEX) override;
	void setDirty(irr::scene::E_BUFFER_TYPE buffer = irr::scene::EBT_VERTEX_AND_INDEX) override;

	// IAnimatedMesh
	irr::u32 getFrameCount() const override;
	irr::f32 getAnimationSpeed() const override;
	void setAnimationSpeed(irr::f32 fps) override;
	//! Animates the engine mesh to the frame; the mesh is this wrapper.
	irr::scene::IMesh* getMesh(irr::s32 frame, irr::s32 detailLevel = 255, irr::s32 startFrameLoop = -1,
	                           irr::s32 endFrameLoop = -1) override;
	irr::scene::E_ANIMATED_MESH_TYPE getMeshType() const override { return irr::scene::EAMT_SKINNED; }

	// ISkinnedMesh
	irr::u32 getJointCount() const override;
	const irr::c8* getJointName(irr::u32 number) const override;
	irr::s32 getJointNumber(const irr::c8* name) const override;
	bool useAnimationFrom(const irr::scene::ISkinnedMesh* mesh) override;
	void updateNormalsWhenAnimating(bool on) override;
	void setInterpolationMode(irr::scene::E_INTERPOLATION_MODE mode) override;
	void animateMesh(irr::f32 frame, irr::f32 blend) override;
	void skinMesh() override;
	void convertMeshToTangents() override;
	bool setHardwareSkinning(bool on) override;
	irr::core::array<irr::scene::SSkinMeshBuffer*>& getMeshBuffers() override;
	irr::core::array<SJoint*>& getAllJoints() override;
	const irr::core::array<SJoint*>& getAllJoints() const override;
	void finalize() override;
	irr::scene::SSkinMeshBuffer* addMeshBuffer() override;
	SJoint* addJoint(SJoint* parent = 0) override;
	SWeight* addWeight(SJoint* joint) override;
	SPositionKey* addPositionKey(SJoint* joint) override;
	SScaleKey* addScaleKey(SJoint* joint) override;
	SRotationKey* addRotationKey(SJoint* joint) override;
	bool isStatic() override;

private:
	CVindelSkinnedMesh(const CVindelSkinnedMesh&) = delete;
	CVindelSkinnedMesh& operator=(const CVindelSkinnedMesh&) = delete;

	irr::scene::ISkinnedMesh* EngineMesh;
	irr::core::array<SVindelAnimationRange> Ranges;
};

#endif
