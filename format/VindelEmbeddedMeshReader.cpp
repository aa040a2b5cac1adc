/*
 * Parses an embedded mesh through a replaceable, process-wide function pointer and files the
 * result in the scene manager's mesh cache; until a reader is installed, meshes are refused.
 */
#include "format/VindelEmbeddedMeshReader.h"

#include <IrrlichtDevice.h>
#include <ISceneManager.h>
#include <IMeshCache.h>
#include <IAnimatedMesh.h>

#include "format/CVindelDeserializer.h"

using namespace irr;

namespace
{
VindelSkinnedMeshRecordReader InstalledReader = nullptr;
}

void setVindelSkinnedMeshRecordReader(VindelSkinnedMeshRecordReader reader)
{
	InstalledReader = reader;
}

VindelSkinnedMeshRecordReader getVindelSkinnedMeshRecordReader()
{
	return InstalledReader;
}

bool readVindelEmbeddedMesh(CVindelDeserializer* reader, const io::path& name, u32 length)
{
	if (!InstalledReader || !reader || !reader->getDevice())
		return false;
	scene::ISceneManager* sceneManager = reader->getDevice()->getSceneManager();
	if (!sceneManager || !reader->pushLimit(length))
		return false;
	scene::IAnimatedMesh* mesh = InstalledReader(reader, length);
	// Undone before the result is looked at, so a failed parse leaves no limit behind.
	reader->popLimit();
	if (!mesh)
		return false;
	sceneManager->getMeshCache()->addMesh(name, mesh);
	// The cache holds its own reference; this gives up the one from the record reader.
	mesh->drop();
	return true;
}
