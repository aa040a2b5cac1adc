#ifndef C_VINDEL_MESH_SCENE_NODE_H_INCLUDED
#define C_VINDEL_MESH_SCENE_NODE_H_INCLUDED

#include <IMeshSceneNode.h>
#include <irrArray.h>
#include <irrString.h>
#include <SMaterial.h>

#include "document/CVindelMetaDataContainer.h"
#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelCollisionSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

namespace irr
{
namespace scene
{
struct SMesh;
class IMeshBuffer;
} // namespace scene
namespace video
{
class IVideoDriver;
}
} // namespace irr

//! The "vmsh" node: a static mesh, usually one the document embeds in the node itself (the owned
//! mesh, whose buffers carry the node's materials). Besides drawing like the engine's mesh node it
//! holds the node's metadata and the flags the collision and lighting code read.
class CVindelMeshSceneNode : public irr::scene::IMeshSceneNode,
                             public IVindelSerializationSupport,
                             public IVindelNodeReferenceSupport,
                             public IVindelCollisionSupport,
                             public CVindelMetaDataContainer
{
public:
	//! Attribute option flag under which the editor's own attributes ("Mesh", "ReadOnlyMaterials")
	//! are exchanged as well.
	static constexpr irr::s32 EDITOR_ATTRIBUTE_FLAG = 8;

	CVindelMeshSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, irr::s32 id,
	                     const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f),
	                     const irr::core::vector3df& rotation = irr::core::vector3df(0.f, 0.f, 0.f),
	                     const irr::core::vector3df& scale = irr::core::vector3df(1.f, 1.f, 1.f));
	~CVindelMeshSceneNode() override;

	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	//! With an owned mesh, buffer i's own material; with read-only materials, a copy of it; else
	//! the node's own copy.
	irr::video::SMaterial& getMaterial(irr::u32 index) override;
	irr::u32 getMaterialCount() const override;
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	//! A node of this class under newParent (or this node's parent) with every field copied; the
	//! owned mesh is copied so that the two nodes' materials stay apart. Borrowed when the copy has a
	//! parent; without one the caller holds its only reference.
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	bool removeChild(irr::scene::ISceneNode* child) override;
	void removeAll() override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	//! Draws mesh (grabbed) with copies of its buffers' materials; releases an owned mesh it replaces.
	void setMesh(irr::scene::IMesh* mesh) override;
	irr::scene::IMesh* getMesh() override { return Mesh; }
	//! Borrowed; an engine shadow volume child following the mesh, or none without a stencil buffer.
	irr::scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const irr::scene::IMesh* shadowMesh = 0,
	                                                             irr::s32 id = -1, bool zfailmethod = true,
	                                                             irr::f32 infinity = 1000.0f) override;
	void setReadOnlyMaterials(bool readonly) override { ReadOnlyMaterials = readonly; }
	bool isReadOnlyMaterials() const override { return ReadOnlyMaterials; }
	//! Makes mesh (grabbed) both the drawn and the owned mesh and clears the own materials: the
	//! buffers' materials are the node's from now on. None releases both.
	virtual void setOwnedMesh(irr::scene::IMesh* mesh);
	//! Borrowed; may be none.
	irr::scene::IMesh* getOwnedMesh() const { return OwnedMesh; }
	//! Borrowed; a new empty mesh that the node owns and draws, for content made by code.
	irr::scene::SMesh* createEmptyOwnedMesh();
	//! Lets go of the owned mesh, which the node then no longer draws.
	void releaseOwnedMesh();

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	bool isCollisionEnabled() const override { return Collision; }
	void setCollisionEnabled(bool enabled) { Collision = enabled; }
	bool getOccludesLight() const { return OccludesLight; }
	void setOccludesLight(bool occludes) { OccludesLight = occludes; }
	//! Stored and cloned only; generated meshes of terrain and water clear it.
	bool getFourthFlag() const { return FourthFlag; }
	void setFourthFlag(bool value) { FourthFlag = value; }
	//! The file the mesh was made from, kept for reference; it loads nothing by itself.
	const irr::core::stringc& getMeshName() const { return MeshName; }
	void setMeshName(const irr::c8* name) { MeshName = name ? name : ""; }
	//! Renders since the last registration.
	irr::u32 getRenderCount() const { return RenderCount; }

	//! True when the driver draws material in the transparent pass.
	static bool isTransparentMaterial(irr::video::IVideoDriver* driver,
	                                  const irr::video::SMaterial& material);
	//! Borrowed; a shadow volume node the engine makes for owner, as owner's child, or none when the
	//! driver has no stencil buffer. The engine offers these only through its own mesh node, so one
	//! is made for the purpose and let go again.
	static irr::scene::IShadowVolumeSceneNode* createEngineShadowVolume(irr::scene::ISceneNode* owner,
	                                                                    const irr::scene::IMesh* shadowMesh,
	                                                                    irr::s32 id, bool zfailmethod,
	                                                                    irr::f32 infinity);
	//! A copy of mesh with buffers of its own and the same boxes; the caller drops it.
	static irr::scene::SMesh* createMeshCopy(irr::scene::ISceneManager* sceneManager,
	                                         irr::scene::IMesh* mesh);

protected:
	//! Copies this node's own fields (not the engine node's) into copy, for the clones of derived classes.
	void copyMeshNodeFields(CVindelMeshSceneNode* copy);
	//! The material buffer index is drawn with.
	const irr::video::SMaterial& getDrawMaterial(irr::u32 index, const irr::scene::IMeshBuffer* buffer) const;
	//! Draws every buffer whose material belongs to the pass being drawn.
	void drawMeshBuffers(irr::video::IVideoDriver* driver);
	void drawDebugData(irr::video::IVideoDriver* driver);

	irr::core::array<irr::video::SMaterial> Materials;
	irr::video::SMaterial ScratchMaterial;
	irr::core::aabbox3df Box;
	irr::scene::IMesh* Mesh;
	irr::scene::IMesh* OwnedMesh;
	irr::scene::IShadowVolumeSceneNode* Shadow;
	irr::u32 RenderCount;
	irr::core::stringc MeshName;
	bool ReadOnlyMaterials;
	bool OccludesLight;
	bool Collision;
	bool FourthFlag;

private:
	void copyMaterials();
	void replaceMesh(irr::scene::IMesh*& slot, irr::scene::IMesh* mesh);
	void readMeshName(irr::io::IAttributes* in);
};

#endif
