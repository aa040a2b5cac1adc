/*
 * Loads mesh files through the scene manager and makes them ready for a document. Both imports go
 * through loadMesh(), which checks the buffer sizes and embeds the textures. A static mesh then
 * simply stays in the engine's mesh cache, while an animated one is turned into a
 * CVindelSkinnedMesh, given its speed and named ranges, cached under its entry name and finally
 * written out as a record. AnimatedMeshes holds a reference to each declared mesh until the
 * importer is destroyed.
 */
#include "tools/COrvPackMeshImporter.h"

#include <IAnimatedMesh.h>
#include <IMeshBuffer.h>
#include <IMeshCache.h>
#include <ISceneManager.h>
#include <SSkinMeshBuffer.h>

#include "document/VindelSkinnedMeshRecord.h"
#include "engine/CVindelSkinnedMesh.h"
#include "format/CVindelSerializer.h"
#include "tools/COrvPackEmbeddedFiles.h"
#include "tools/COrvPackJsonReader.h"
#include "tools/COrvPackReporter.h"

using namespace irr;

namespace
{
// Document buffers index their vertices with 16 bits.
const u32 MAX_BUFFER_VERTICES = 0x10000;

// T must be the vertex struct that matches the source's vertex type, because getVertices() returns
// an untyped pointer and the cast is not checked. copyBuffer() makes that choice.
template <class T> void copyVertices(const scene::IMeshBuffer* source, core::array<T>& target)
{
	const T* vertices = static_cast<const T*>(source->getVertices());
	target.set_used(0);
	for (u32 i = 0; i < source->getVertexCount(); ++i)
		target.push_back(vertices[i]);
}

// getIndices() returns a u16 pointer even for 32-bit buffers, so those are reinterpreted before
// indexing. The narrowing loses nothing for indices that name existing vertices, since loadMesh()
// has already refused buffers above 65536 vertices, which puts the highest index at 65535.
void copyIndices(const scene::IMeshBuffer* source, core::array<u16>& target)
{
	target.set_used(0);
	for (u32 i = 0; i < source->getIndexCount(); ++i)
	{
		const u32 index = source->getIndexType() == video::EIT_32BIT
		                      ? reinterpret_cast<const u32*>(source->getIndices())[i]
		                      : source->getIndices()[i];
		target.push_back(u16(index));
	}
}

void copyBuffer(const scene::IMeshBuffer* source, scene::SSkinMeshBuffer* target)
{
	// The type is set first because it decides which of the three vertex arrays the buffer uses,
	// also when its bounding box is recalculated at the end.
	target->VertexType = source->getVertexType();
	if (target->VertexType == video::EVT_2TCOORDS)
		copyVertices(source, target->Vertices_2TCoords);
	else if (target->VertexType == video::EVT_TANGENTS)
		copyVertices(source, target->Vertices_Tangents);
	else
		copyVertices(source, target->Vertices_Standard);
	copyIndices(source, target->Indices);
	target->Material = source->getMaterial();
	target->recalculateBoundingBox();
}
} // namespace

COrvPackMeshImporter::COrvPackMeshImporter(COrvPackJsonReader& reader, scene::ISceneManager* sceneManager,
                                           COrvPackEmbeddedFiles& files)
    : Reader(reader), SceneManager(sceneManager), Files(files)
{
}

COrvPackMeshImporter::~COrvPackMeshImporter()
{
	// Gives up the reference that importAnimatedMesh() stored in the map; the mesh cache holds its
	// own.
	for (auto& entry : AnimatedMeshes)
		entry.second->drop();
}

CVindelSkinnedMesh* COrvPackMeshImporter::findAnimatedMesh(const std::string& name) const
{
	const auto found = AnimatedMeshes.find(name);
	return found == AnimatedMeshes.end() ? nullptr : found->second;
}

scene::IAnimatedMesh* COrvPackMeshImporter::loadMesh(const std::string& file, const std::string& path)
{
	// Emptied before loading, so that the engine reason given with a failure comes from this file
	// and not from an earlier one.
	Reader.getReporter().clearEngineLog();
	scene::IAnimatedMesh* mesh = SceneManager->getMesh(file.c_str());
	if (!mesh)
	{
		Reader.getReporter().failWithEngineReason(path, "\"" + file + "\" cannot be loaded as a mesh");
		return nullptr;
	}
	// Looked at as it was loaded: asking a skinned mesh for a frame would pose its vertices, and
	// its record must keep them as the skin binds them.
	if (mesh->getMeshBufferCount() == 0)
	{
		Reader.getReporter().fail(path, "\"" + file + "\" holds no geometry");
		return nullptr;
	}
	// The size check comes first, so a mesh that is refused for its size adds no textures to the
	// document. The mesh returned is borrowed from the mesh cache and must not be dropped.
	if (!checkIndexRange(mesh, path) || !Files.embedMeshTextures(mesh, path))
		return nullptr;
	return mesh;
}

bool COrvPackMeshImporter::checkIndexRange(scene::IMesh* mesh, const std::string& path)
{
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		const u32 count = mesh->getMeshBuffer(i)->getVertexCount();
		if (count > MAX_BUFFER_VERTICES)
			return Reader.getReporter().fail(path, "mesh buffer " + std::to_string(i) + " has " +
			                                           std::to_string(count) +
			                                           " vertices; a document's buffers hold at most 65536");
	}
	return true;
}

bool COrvPackMeshImporter::importStaticMesh(const std::string& file, const std::string& path)
{
	return loadMesh(file, path) != nullptr;
}

bool COrvPackMeshImporter::importAnimatedMeshes(const OrvPackJson& meshes, const std::string& path)
{
	if (!Reader.expectArray(meshes, path))
		return false;
	for (std::size_t i = 0; i < meshes.size(); ++i)
		if (!importAnimatedMesh(meshes[i], COrvPackReporter::element(path, i)))
			return false;
	return true;
}

bool COrvPackMeshImporter::importAnimatedMesh(const OrvPackJson& entry, const std::string& path)
{
	if (!Reader.expectObject(entry, path) ||
	    !Reader.checkKeys(entry, path, {"file", "name", "framesPerSecond", "animations"}))
		return false;
	if (!entry.contains("file"))
		return Reader.getReporter().fail(path, "needs \"file\", the mesh file to import");
	std::string file, name;
	if (!Reader.readName(entry["file"], COrvPackReporter::member(path, "file"), file))
		return false;
	if (entry.contains("name") &&
	    !Reader.readName(entry["name"], COrvPackReporter::member(path, "name"), name))
		return false;
	if (name.empty())
		name = COrvPackEmbeddedFiles::getDefaultName(file);
	// Tested before loading, so a name clash costs no import and leaves the existing entry alone.
	if (Files.hasEntry(name))
		return Reader.getReporter().fail(path, "the entry name \"" + name + "\" is already taken");
	scene::IAnimatedMesh* loaded = loadMesh(file, COrvPackReporter::member(path, "file"));
	CVindelSkinnedMesh* mesh =
	    loaded ? createSkinnedMesh(loaded, COrvPackReporter::member(path, "file")) : nullptr;
	if (!mesh)
		return false;
	// The map takes over the new reference at once. If a later step fails, the destructor still
	// drops the mesh.
	AnimatedMeshes[name] = mesh;
	f32 speed = 0.f;
	// Without the key the mesh keeps the speed it was created with. Zero is accepted, negative
	// values are not.
	if (entry.contains("framesPerSecond"))
	{
		const std::string speedPath = COrvPackReporter::member(path, "framesPerSecond");
		if (!Reader.readF32(entry["framesPerSecond"], speedPath, speed))
			return false;
		if (speed < 0.f)
			return Reader.getReporter().fail(speedPath, "must not be negative");
		mesh->setAnimationSpeed(speed);
	}
	if (entry.contains("animations") &&
	    !addAnimationRanges(mesh, entry["animations"], COrvPackReporter::member(path, "animations")))
		return false;
	// Speed and ranges are in place by now; the record is written from the mesh as it stands, so
	// anything set after this point would be left out of the document.
	SceneManager->getMeshCache()->addMesh(name.c_str(), mesh);
	return embedRecord(name, mesh, path);
}

CVindelSkinnedMesh* COrvPackMeshImporter::createSkinnedMesh(scene::IAnimatedMesh* loaded,
                                                            const std::string& path)
{
	// The caller owns the mesh returned. Skinned meshes are tested first, as they may have many
	// frames; of the other kinds, only those with at most one frame can be copied, because frame 0
	// then holds all there is.
	if (loaded->getMeshType() == scene::EAMT_SKINNED)
		return new CVindelSkinnedMesh(static_cast<scene::ISkinnedMesh*>(loaded));
	if (loaded->getFrameCount() <= 1)
		return createFromStaticMesh(loaded->getMesh(0));
	Reader.getReporter().fail(path,
	                          "animates by key frames (as MD2 and MD3 files do), which a document cannot "
	                          "store; export it with a skeleton (B3D, X or MS3D)");
	return nullptr;
}

CVindelSkinnedMesh* COrvPackMeshImporter::createFromStaticMesh(scene::IMesh* source)
{
	CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(SceneManager);
	for (u32 i = 0; i < source->getMeshBufferCount(); ++i)
		copyBuffer(source->getMeshBuffer(i), mesh->addMeshBuffer());
	// Must follow the last added buffer, as it completes the mesh from the buffers it has.
	mesh->finalize();
	return mesh;
}

bool COrvPackMeshImporter::addAnimationRanges(CVindelSkinnedMesh* mesh, const OrvPackJson& ranges,
                                              const std::string& path)
{
	if (!Reader.expectArray(ranges, path))
		return false;
	for (std::size_t i = 0; i < ranges.size(); ++i)
		if (!addAnimationRange(mesh, ranges[i], COrvPackReporter::element(path, i)))
			return false;
	return true;
}

bool COrvPackMeshImporter::addAnimationRange(CVindelSkinnedMesh* mesh, const OrvPackJson& range,
                                             const std::string& path)
{
	if (!Reader.expectObject(range, path) ||
	    !Reader.checkKeys(range, path, {"name", "first", "last", "framesPerSecond"}))
		return false;
	if (!range.contains("name") || !range.contains("first") || !range.contains("last"))
		return Reader.getReporter().fail(path, "needs \"name\", \"first\" and \"last\"");
	SVindelAnimationRange animation;
	std::string name;
	if (!Reader.readName(range["name"], COrvPackReporter::member(path, "name"), name) ||
	    !Reader.readF32(range["first"], COrvPackReporter::member(path, "first"), animation.FirstFrame) ||
	    !Reader.readF32(range["last"], COrvPackReporter::member(path, "last"), animation.LastFrame))
		return false;
	if (range.contains("framesPerSecond") &&
	    !Reader.readF32(range["framesPerSecond"], COrvPackReporter::member(path, "framesPerSecond"),
	                    animation.FramesPerSecond))
		return false;
	animation.Name = name.c_str();
	// Frames count from 0, so a mesh of 30 frames allows ranges up to 29, and first may equal
	// last. The test for zero keeps the unsigned subtraction from wrapping.
	const f32 lastFrame = f32(mesh->getFrameCount() ? mesh->getFrameCount() - 1 : 0);
	// The lookup gives an index, so a result of zero or more means the name is in use.
	if (mesh->findAnimationRange(animation.Name.c_str()) >= 0)
		return Reader.getReporter().fail(COrvPackReporter::member(path, "name"),
		                                 "the mesh already has an animation named \"" + name + "\"");
	if (animation.FirstFrame < 0.f || animation.FirstFrame > animation.LastFrame ||
	    animation.LastFrame > lastFrame)
		return Reader.getReporter().fail(path, "the frames must run from first to last within 0 to " +
		                                           std::to_string(s32(lastFrame)) + ", the mesh's frames");
	if (animation.FramesPerSecond < 0.f)
		return Reader.getReporter().fail(COrvPackReporter::member(path, "framesPerSecond"),
		                                 "must not be negative");
	mesh->addAnimationRange(animation);
	return true;
}

bool COrvPackMeshImporter::embedRecord(const std::string& name, CVindelSkinnedMesh* mesh,
                                       const std::string& path)
{
	CVindelSerializer* record = new CVindelSerializer();
	writeVindelSkinnedMesh(record, mesh);
	// The record has to stay alive through this call, since the data pointer belongs to it.
	const bool added = Files.addMesh(name, record->getData(), record->getSize(), path);
	record->drop();
	return added;
}
