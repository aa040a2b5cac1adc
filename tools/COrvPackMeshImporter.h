#ifndef C_ORV_PACK_MESH_IMPORTER_H_INCLUDED
#define C_ORV_PACK_MESH_IMPORTER_H_INCLUDED

#include <map>
#include <string>

#include "tools/OrvPackJson.h"

namespace irr
{
namespace scene
{
class IAnimatedMesh;
class IMesh;
class ISceneManager;
} // namespace scene
} // namespace irr
class CVindelSkinnedMesh;
class COrvPackEmbeddedFiles;
class COrvPackJsonReader;

//! Brings mesh files in through the engine's mesh loaders (OBJ, 3DS, X, B3D, MS3D and the others
//! it reads). Static mesh nodes take frame 0 of a file and store it in the node. Animated meshes
//! are declared once for the document: they become skinned meshes with their joints, keys and
//! named animation ranges, registered in the mesh cache under their entry names and embedded as
//! skinned mesh records. Textures the files use are embedded with them.
class COrvPackMeshImporter
{
public:
	//! sceneManager (not grabbed) supplies the loaders and the mesh cache.
	COrvPackMeshImporter(COrvPackJsonReader& reader, irr::scene::ISceneManager* sceneManager,
	                     COrvPackEmbeddedFiles& files);
	//! Drops the declared meshes.
	~COrvPackMeshImporter();
	COrvPackMeshImporter(const COrvPackMeshImporter&) = delete;
	COrvPackMeshImporter& operator=(const COrvPackMeshImporter&) = delete;

	//! The "meshes" array: objects with "file", optionally "name" (default "#" and the file),
	//! "framesPerSecond" (the mesh's own speed) and "animations", the named ranges
	//! [{"name", "first", "last", "framesPerSecond"}].
	bool importAnimatedMeshes(const OrvPackJson& meshes, const std::string& path);
	//! Loads file for a static mesh node into the mesh cache (under the file's name, where the
	//! node's "Mesh" attribute finds it) and embeds its textures.
	bool importStaticMesh(const std::string& file, const std::string& path);
	//! Borrowed; the declared animated mesh of that entry name, or none.
	CVindelSkinnedMesh* findAnimatedMesh(const std::string& name) const;

private:
	bool importAnimatedMesh(const OrvPackJson& entry, const std::string& path);
	irr::scene::IAnimatedMesh* loadMesh(const std::string& file, const std::string& path);
	//! A new skinned mesh for what the loader gave: the engine's own skinned mesh wrapped, or a
	//! static mesh copied into one without joints; none, reported, for key-frame animation.
	CVindelSkinnedMesh* createSkinnedMesh(irr::scene::IAnimatedMesh* loaded, const std::string& path);
	CVindelSkinnedMesh* createFromStaticMesh(irr::scene::IMesh* mesh);
	bool addAnimationRanges(CVindelSkinnedMesh* mesh, const OrvPackJson& ranges, const std::string& path);
	bool addAnimationRange(CVindelSkinnedMesh* mesh, const OrvPackJson& range, const std::string& path);
	bool embedRecord(const std::string& name, CVindelSkinnedMesh* mesh, const std::string& path);
	//! False, reported, when a buffer needs indices above the 16 bits of the document's buffers.
	bool checkIndexRange(irr::scene::IMesh* mesh, const std::string& path);

	COrvPackJsonReader& Reader;
	irr::scene::ISceneManager* SceneManager;
	COrvPackEmbeddedFiles& Files;
	std::map<std::string, CVindelSkinnedMesh*> AnimatedMeshes;
};

#endif
