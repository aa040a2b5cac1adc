/*
 * Draws a static mesh in the solid pass, the transparent pass or both, and stores it in document
 * records and attribute lists. Mesh is what gets drawn; OwnedMesh, when set, is a second counted
 * reference that makes the buffers' materials the node's own, while otherwise Materials holds a
 * copy per buffer. OnRegisterSceneNode picks the passes, and render then draws the buffers whose
 * material belongs to the current one. The setters swap meshes through replaceMesh, which keeps
 * the reference counts right, and readRecord must take the fields in the order writeRecord puts
 * them.
 */
#include "nodes/CVindelMeshSceneNode.h"

#include <IAnimatedMesh.h>
#include <IAttributes.h>
#include <IMaterialRenderer.h>
#include <IMeshManipulator.h>
#include <ISceneManager.h>
#include <IShadowVolumeSceneNode.h>
#include <IVideoDriver.h>
#include <SMesh.h>

#include "engine/CVindelSceneContext.h"
#include "document/VindelMeshRecords.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;
using namespace irr::scene;

CVindelMeshSceneNode::CVindelMeshSceneNode(ISceneNode* parent, ISceneManager* sceneManager, s32 id,
                                           const core::vector3df& position, const core::vector3df& rotation,
                                           const core::vector3df& scale)
    : IMeshSceneNode(parent, sceneManager, id, position, rotation, scale),
      Box(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f), Mesh(nullptr), OwnedMesh(nullptr), Shadow(nullptr),
      RenderCount(0), ReadOnlyMaterials(false), OccludesLight(true), Collision(true), FourthFlag(true)
{
}

// Mesh and OwnedMesh hold a reference each, even when they point to the same mesh, so both are
// dropped. Shadow's reference is the extra one taken in addShadowVolumeSceneNode; the engine's
// base destructor lets go of the children themselves.
CVindelMeshSceneNode::~CVindelMeshSceneNode()
{
	if (Shadow)
		Shadow->drop();
	if (OwnedMesh)
		OwnedMesh->drop();
	if (Mesh)
		Mesh->drop();
}

ESCENE_NODE_TYPE CVindelMeshSceneNode::getType() const
{
	return ESCENE_NODE_TYPE(EVNT_MESH);
}

// Without a driver, or without a renderer for the material type, the material counts as solid.
// Registration and drawing both ask here, so they agree on the pass a buffer belongs to.
bool CVindelMeshSceneNode::isTransparentMaterial(video::IVideoDriver* driver,
                                                 const video::SMaterial& material)
{
	video::IMaterialRenderer* renderer =
	    driver ? driver->getMaterialRenderer(material.MaterialType) : nullptr;
	return renderer && renderer->isTransparent();
}

const video::SMaterial& CVindelMeshSceneNode::getDrawMaterial(u32 index, const IMeshBuffer* buffer) const
{
	// The index test covers a mesh that gained buffers after copyMaterials ran: those are drawn
	// with their own material.
	if (ReadOnlyMaterials || OwnedMesh || index >= Materials.size())
		return buffer->getMaterial();
	return Materials[index];
}

void CVindelMeshSceneNode::OnRegisterSceneNode()
{
	if (IsVisible && Mesh)
	{
		// Restarted here so that render can tell the first pass after a registration from the
		// second.
		RenderCount = 0;
		video::IVideoDriver* driver = SceneManager->getVideoDriver();
		bool solid = false;
		bool transparent = false;
		// Once both kinds are found, further buffers cannot change the outcome.
		for (u32 i = 0; i < Mesh->getMeshBufferCount() && !(solid && transparent); ++i)
		{
			const IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
			if (!buffer)
				continue;
			if (isTransparentMaterial(driver, getDrawMaterial(i, buffer)))
				transparent = true;
			else
				solid = true;
		}
		if (solid)
			SceneManager->registerNodeForRendering(this, ESNRP_SOLID);
		if (transparent)
			SceneManager->registerNodeForRendering(this, ESNRP_TRANSPARENT);
	}
	// Outside the test above, so that children are registered even when this node has no mesh to
	// draw.
	ISceneNode::OnRegisterSceneNode();
}

void CVindelMeshSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!Mesh || !driver)
		return;
	++RenderCount;
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	// Taken afresh at each draw: a mesh filled after it was set changes its box without the node
	// being told.
	Box = Mesh->getBoundingBox();
	// A mesh with solid and transparent buffers is rendered twice per registration; the volumes
	// are updated in the first of the two alone.
	if (Shadow && RenderCount == 1)
		Shadow->updateShadowVolumes();
	drawMeshBuffers(driver);
	drawDebugData(driver);
}

void CVindelMeshSceneNode::drawMeshBuffers(video::IVideoDriver* driver)
{
	const bool transparentPass = SceneManager->getSceneNodeRenderPass() == ESNRP_TRANSPARENT;
	for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
	{
		IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
		if (!buffer)
			continue;
		const video::SMaterial& material = getDrawMaterial(i, buffer);
		// Each buffer is drawn in exactly one pass; without this test a mixed mesh would be drawn
		// whole in both.
		if (isTransparentMaterial(driver, material) != transparentPass)
			continue;
		driver->setMaterial(material);
		driver->drawMeshBuffer(buffer);
	}
}

void CVindelMeshSceneNode::drawDebugData(video::IVideoDriver* driver)
{
	if (!(DebugDataVisible & (EDS_BBOX | EDS_BBOX_BUFFERS)))
		return;
	video::SMaterial debugMaterial;
	debugMaterial.Lighting = false;
	driver->setMaterial(debugMaterial);
	if (DebugDataVisible & EDS_BBOX)
		driver->draw3DBox(Box, video::SColor(255, 255, 255, 255));
	if (!(DebugDataVisible & EDS_BBOX_BUFFERS))
		return;
	for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
		if (const IMeshBuffer* buffer = Mesh->getMeshBuffer(i))
			driver->draw3DBox(buffer->getBoundingBox(), video::SColor(255, 190, 128, 128));
}

u32 CVindelMeshSceneNode::getMaterialCount() const
{
	if (OwnedMesh)
		return OwnedMesh->getMeshBufferCount();
	if (ReadOnlyMaterials && Mesh)
		return Mesh->getMeshBufferCount();
	return Materials.size();
}

// Changes to an owned buffer's material or to an entry of Materials reach what is drawn. The other
// answers are ScratchMaterial, which the next such call overwrites, so a caller should not keep
// that reference. An index out of range, or one without a buffer, gets a default material.
video::SMaterial& CVindelMeshSceneNode::getMaterial(u32 index)
{
	const bool fromBuffers = OwnedMesh || (ReadOnlyMaterials && Mesh);
	if (fromBuffers && index < Mesh->getMeshBufferCount() && Mesh->getMeshBuffer(index))
	{
		if (OwnedMesh)
			return Mesh->getMeshBuffer(index)->getMaterial();
		// Read-only: changes to the answer must not reach the shared mesh.
		ScratchMaterial = Mesh->getMeshBuffer(index)->getMaterial();
		return ScratchMaterial;
	}
	if (!fromBuffers && index < Materials.size())
		return Materials[index];
	ScratchMaterial = video::SMaterial();
	return ScratchMaterial;
}

// Grabs the new mesh before dropping the old one: if both are the same mesh and the slot holds its
// last reference, the other order would destroy it. A null mesh just empties the slot.
void CVindelMeshSceneNode::replaceMesh(IMesh*& slot, IMesh* mesh)
{
	if (mesh)
		mesh->grab();
	if (slot)
		slot->drop();
	slot = mesh;
}

void CVindelMeshSceneNode::copyMaterials()
{
	Materials.clear();
	for (u32 i = 0; Mesh && i < Mesh->getMeshBufferCount(); ++i)
	{
		const IMeshBuffer* buffer = Mesh->getMeshBuffer(i);
		// A missing buffer still gets an entry, so that Materials[i] keeps belonging to buffer i.
		Materials.push_back(buffer ? buffer->getMaterial() : video::SMaterial());
	}
}

void CVindelMeshSceneNode::setMesh(IMesh* mesh)
{
	replaceMesh(Mesh, mesh);
	// Setting the mesh that is already owned leaves it owned, and its buffers' materials stay in
	// use; a different mesh ends the ownership.
	if (OwnedMesh && OwnedMesh != mesh)
		replaceMesh(OwnedMesh, nullptr);
	copyMaterials();
	if (Mesh)
		Box = Mesh->getBoundingBox();
}

void CVindelMeshSceneNode::setOwnedMesh(IMesh* mesh)
{
	Materials.clear();
	replaceMesh(Mesh, mesh);
	replaceMesh(OwnedMesh, mesh);
	// With a null mesh both slots are now empty and Box keeps its last value.
	if (Mesh)
		Box = Mesh->getBoundingBox();
}

SMesh* CVindelMeshSceneNode::createEmptyOwnedMesh()
{
	SMesh* mesh = new SMesh();
	setOwnedMesh(mesh);
	// The new mesh starts with one reference and setOwnedMesh adds two. Dropping the first leaves
	// the node's two, so the returned pointer lasts as long as the node holds the mesh.
	mesh->drop();
	return mesh;
}

void CVindelMeshSceneNode::releaseOwnedMesh()
{
	if (!OwnedMesh)
		return;
	// Compared while OwnedMesh is still set; a drawn mesh that is not the owned one stays in
	// place.
	if (Mesh == OwnedMesh)
		replaceMesh(Mesh, nullptr);
	replaceMesh(OwnedMesh, nullptr);
}

IShadowVolumeSceneNode* CVindelMeshSceneNode::createEngineShadowVolume(ISceneNode* owner,
                                                                       const IMesh* shadowMesh, s32 id,
                                                                       bool zfailmethod, f32 infinity)
{
	ISceneManager* sceneManager = owner ? owner->getSceneManager() : nullptr;
	if (!sceneManager || !shadowMesh)
		return nullptr;
	// The final true asks the engine for a node even though the mesh is null; by default it would
	// make none.
	IMeshSceneNode* host = sceneManager->addMeshSceneNode(
	    nullptr, owner, -1, core::vector3df(), core::vector3df(), core::vector3df(1.f, 1.f, 1.f), true);
	if (!host)
		return nullptr;
	IShadowVolumeSceneNode* shadow = host->addShadowVolumeSceneNode(shadowMesh, id, zfailmethod, infinity);
	// The shadow moves to owner before the host goes, so that owner's reference keeps it alive
	// when the host lets go of its own.
	if (shadow)
		shadow->setParent(owner);
	host->remove();
	CVindelSceneContext::noteTreeChanged();
	return shadow;
}

IShadowVolumeSceneNode* CVindelMeshSceneNode::addShadowVolumeSceneNode(const IMesh* shadowMesh, s32 id,
                                                                       bool zfailmethod, f32 infinity)
{
	// Goes through this class's removeChild, which also drops the extra reference to the old
	// shadow and clears the field.
	if (Shadow)
		removeChild(Shadow);
	Shadow = createEngineShadowVolume(this, shadowMesh ? shadowMesh : Mesh, id, zfailmethod, infinity);
	if (Shadow)
		Shadow->grab();
	return Shadow;
}

bool CVindelMeshSceneNode::removeChild(ISceneNode* child)
{
	// This gives up the child list's reference; the one held in Shadow keeps the node alive until
	// the drop below.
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

void CVindelMeshSceneNode::removeAll()
{
	ISceneNode::removeAll();
	CVindelSceneContext::noteTreeChanged();
	if (Shadow)
		Shadow->drop();
	Shadow = nullptr;
}

SMesh* CVindelMeshSceneNode::createMeshCopy(ISceneManager* sceneManager, IMesh* mesh)
{
	if (!sceneManager || !mesh)
		return nullptr;
	SMesh* copy = sceneManager->getMeshManipulator()->createMeshCopy(mesh);
	if (!copy)
		return nullptr;
	// The engine recomputes the boxes; the stored ones are what the source draws and culls with.
	for (u32 i = 0; i < copy->getMeshBufferCount() && i < mesh->getMeshBufferCount(); ++i)
		copy->getMeshBuffer(i)->setBoundingBox(mesh->getMeshBuffer(i)->getBoundingBox());
	copy->setBoundingBox(mesh->getBoundingBox());
	return copy;
}

// Shadow and RenderCount are not copied. An owned mesh is duplicated, any other is shared by
// reference.
void CVindelMeshSceneNode::copyMeshNodeFields(CVindelMeshSceneNode* copy)
{
	if (OwnedMesh)
	{
		SMesh* meshCopy = createMeshCopy(SceneManager, OwnedMesh);
		copy->setOwnedMesh(meshCopy);
		if (meshCopy)
			meshCopy->drop();
	}
	else
		copy->replaceMesh(copy->Mesh, Mesh);
	// Assigned after the mesh, because setOwnedMesh clears Materials and overwrites Box.
	copy->Materials = Materials;
	copy->Box = Box;
	copy->MeshName = MeshName;
	copy->ReadOnlyMaterials = ReadOnlyMaterials;
	copy->OccludesLight = OccludesLight;
	copy->Collision = Collision;
	copy->FourthFlag = FourthFlag;
	copy->copyFrom(this);
}

ISceneNode* CVindelMeshSceneNode::clone(ISceneNode* newParent, ISceneManager* newManager)
{
	ISceneNode* parent = newParent ? newParent : Parent;
	CVindelMeshSceneNode* copy =
	    new CVindelMeshSceneNode(parent, newManager ? newManager : SceneManager, ID, RelativeTranslation,
	                             RelativeRotation, RelativeScale);
	copy->cloneMembers(this, newManager);
	copyMeshNodeFields(copy);
	// The constructor attached the copy to parent, which took a reference, so the one from new is
	// given back.
	if (parent)
		copy->drop();
	return copy;
}

void CVindelMeshSceneNode::readRecord(CVindelDeserializer* reader)
{
	// Remembered now, because the child chunks read below make getChunkEnd answer for them
	// instead.
	const long end = reader->getChunkEnd();
	// A mesh chunk further on replaces this value with the mesh's own box, through setOwnedMesh.
	Box = reader->readBox();
	ReadOnlyMaterials = reader->readBool();
	FourthFlag = reader->readBool();
	Collision = reader->readBool();
	OccludesLight = reader->readBool();
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		const long childEnd = reader->getChunkEnd();
		if (tag == EVCT_MESH)
		{
			SMesh* mesh = readVindelStaticMesh(reader);
			setOwnedMesh(mesh);
			mesh->drop();
		}
		else if (tag == EVCT_MESH_NAME)
			reader->readString(MeshName);
		// Skips chunks with other tags, and whatever a known chunk left unread, so that the next
		// header is read from its proper place.
		reader->seek(childEnd);
	}
}

void CVindelMeshSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeBool(ReadOnlyMaterials);
	writer->writeBool(FourthFlag);
	writer->writeBool(Collision);
	writer->writeBool(OccludesLight);
	// The drawn mesh is written whether owned or not; readRecord brings it back as an owned one.
	if (Mesh)
	{
		writer->beginChunk(EVCT_MESH);
		writeVindelStaticMesh(writer, Mesh);
		writer->endChunk();
	}
	writer->beginChunk(EVCT_MESH_NAME);
	writer->writeString(MeshName);
	writer->endChunk();
}

void CVindelMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                               io::SAttributeReadWriteOptions* options) const
{
	IMeshSceneNode::serializeAttributes(out, options);
	out->addBool("Collision", Collision);
	out->addBool("OccludesLight", OccludesLight);
	if (!options || !(options->Flags & EDITOR_ATTRIBUTE_FLAG))
		return;
	out->addString("Mesh", MeshName.c_str());
	out->addBool("ReadOnlyMaterials", ReadOnlyMaterials);
}

void CVindelMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	// An attribute that is absent leaves its field as it was, so a partial list changes just what
	// it names.
	IMeshSceneNode::deserializeAttributes(in, options);
	if (in->existsAttribute("Collision"))
		Collision = in->getAttributeAsBool("Collision");
	if (in->existsAttribute("OccludesLight"))
		OccludesLight = in->getAttributeAsBool("OccludesLight");
	if (!options || !(options->Flags & EDITOR_ATTRIBUTE_FLAG))
		return;
	readMeshName(in);
	if (in->existsAttribute("ReadOnlyMaterials"))
		ReadOnlyMaterials = in->getAttributeAsBool("ReadOnlyMaterials");
}

void CVindelMeshSceneNode::readMeshName(io::IAttributes* in)
{
	if (!in->existsAttribute("Mesh"))
		return;
	const core::stringc name = in->getAttributeAsString("Mesh");
	// An unchanged name loads nothing, so writing the attributes back does not replace an embedded
	// mesh.
	if (name.size() == 0 || name == MeshName)
		return;
	// The engine's loader reports a file it cannot load.
	IAnimatedMesh* mesh = SceneManager->getMesh(name);
	if (!mesh || !mesh->getMesh(0))
		return;
	// Frame 0 becomes the static mesh, and any owned mesh is released. The name is stored last: a
	// failed load returns earlier and leaves both the old mesh and the old name.
	setMesh(mesh->getMesh(0));
	MeshName = name;
}
