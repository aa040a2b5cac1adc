/*
 * Keeps a scene made of a panorama mesh node, hotspot nodes, a texture and a few settings.
 * resetContent fills it with an inward-facing cube; readRecord builds the nodes from the node tree
 * chunk, after which collectNodes looks up the mesh and hotspots by type. The node pointers are
 * counted references next to the scene manager's own, so releaseNodes has to run before nodes are
 * replaced or removed. After the base record, chunks are told apart by tag and may come in any
 * order.
 */
#include "document/CVindelPanoramaScene.h"

#include <ISceneManager.h>
#include <IMeshSceneNode.h>
#include <ITexture.h>
#include <SMesh.h>
#include <SMeshBuffer.h>

#include "document/CVindelNodeFactory.h"
#include "document/CVindelNodeRecordReader.h"
#include "document/CVindelNodeRecordWriter.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"

using namespace irr;

namespace
{
const f32 CUBE_HALF_SIZE = 50.f;

//! One face seen from the centre: clockwise from the top left, so it faces inwards.
scene::SMeshBuffer* createCubeFace(const core::vector3df& forward, const core::vector3df& up)
{
	// For forward (0, 0, 1) and up (0, 1, 0) this gives right (1, 0, 0); the centre is (0, 0, 50)
	// and the first corner (-50, 50, 50).
	const core::vector3df right = up.crossProduct(forward);
	const core::vector3df centre = forward * CUBE_HALF_SIZE;
	const core::vector3df corners[4] = {
	    centre + (up - right) * CUBE_HALF_SIZE, centre + (up + right) * CUBE_HALF_SIZE,
	    centre + (right - up) * CUBE_HALF_SIZE, centre - (up + right) * CUBE_HALF_SIZE};
	const core::vector2df uv[4] = {core::vector2df(0.f, 0.f), core::vector2df(1.f, 0.f),
	                               core::vector2df(1.f, 1.f), core::vector2df(0.f, 1.f)};
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	for (u32 i = 0; i < 4; ++i)
		buffer->Vertices.push_back(video::S3DVertex(corners[i], -forward, video::SColor(0xFFFFFFFF), uv[i]));
	const u16 indices[6] = {0, 1, 2, 0, 2, 3};
	for (u32 i = 0; i < 6; ++i)
		buffer->Indices.push_back(indices[i]);
	buffer->recalculateBoundingBox();
	return buffer;
}

scene::SMesh* createCubeMesh()
{
	// Pairs of forward and up. The top and bottom faces take z as up, because y would be parallel
	// to forward and the cross product zero.
	const core::vector3df faces[6][2] = {{core::vector3df(0, 0, 1), core::vector3df(0, 1, 0)},
	                                     {core::vector3df(1, 0, 0), core::vector3df(0, 1, 0)},
	                                     {core::vector3df(0, 0, -1), core::vector3df(0, 1, 0)},
	                                     {core::vector3df(-1, 0, 0), core::vector3df(0, 1, 0)},
	                                     {core::vector3df(0, 1, 0), core::vector3df(0, 0, 1)},
	                                     {core::vector3df(0, -1, 0), core::vector3df(0, 0, 1)}};
	scene::SMesh* mesh = new scene::SMesh();
	for (u32 i = 0; i < 6; ++i)
	{
		scene::SMeshBuffer* buffer = createCubeFace(faces[i][0], faces[i][1]);
		mesh->addMeshBuffer(buffer);
		buffer->drop();
	}
	// The mesh box is merged from the buffers' boxes, so it comes after createCubeFace has
	// computed those.
	mesh->recalculateBoundingBox();
	return mesh;
}
} // namespace

CVindelPanoramaScene::CVindelPanoramaScene(scene::ISceneManager* sceneManager, ITimer* timer)
    : CVindelScene(sceneManager, timer), PanoramaTexture(nullptr), PanoramaMeshNode(nullptr)
{
}

CVindelPanoramaScene::~CVindelPanoramaScene()
{
	releaseNodes();
	setPanoramaTexture(nullptr);
}

void CVindelPanoramaScene::setPanoramaTexture(video::ITexture* texture)
{
	if (texture == PanoramaTexture)
		return;
	if (texture)
		texture->grab();
	if (PanoramaTexture)
		PanoramaTexture->drop();
	PanoramaTexture = texture;
}

void CVindelPanoramaScene::setPanoramaMeshNode(scene::ISceneNode* node)
{
	if (node == PanoramaMeshNode)
		return;
	if (node)
		node->grab();
	if (PanoramaMeshNode)
		PanoramaMeshNode->drop();
	PanoramaMeshNode = node;
}

scene::ISceneNode* CVindelPanoramaScene::getHotspot(u32 index) const
{
	return index < Hotspots.size() ? Hotspots[index] : nullptr;
}

void CVindelPanoramaScene::releaseNodes()
{
	setPanoramaMeshNode(nullptr);
	for (u32 i = 0; i < Hotspots.size(); ++i)
		Hotspots[i]->drop();
	Hotspots.clear();
}

void CVindelPanoramaScene::collectNodes()
{
	releaseNodes();
	if (!SceneManager)
		return;
	// Takes the first mesh node found, or null when the tree has none.
	setPanoramaMeshNode(SceneManager->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(EVNT_MESH)));
	// The lookup appends plain pointers without grabbing, so the list must be empty beforehand and
	// the references are taken below.
	SceneManager->getSceneNodesFromType(scene::ESCENE_NODE_TYPE(EVNT_HOTSPOT), Hotspots);
	for (u32 i = 0; i < Hotspots.size(); ++i)
		Hotspots[i]->grab();
}

scene::ISceneNode* CVindelPanoramaScene::createCubeNode()
{
	scene::ISceneNode* root = SceneManager->getRootSceneNode();
	scene::SMesh* mesh = createCubeMesh();
	// The document's own mesh node when its class is there, the engine's otherwise.
	scene::ISceneNode* created =
	    CVindelNodeFactory::createNode(EVNT_MESH, root, SceneManager, -1, core::vector3df(0.f, 0.f, 0.f));
	// The cast gives null both for no node and for a node of another class; the engine's mesh node
	// steps in then.
	scene::IMeshSceneNode* node = dynamic_cast<scene::IMeshSceneNode*>(created);
	if (node)
	{
		node->setMesh(mesh);
		root->addChild(node);
	}
	else
		node = SceneManager->addMeshSceneNode(mesh, root);
	if (created)
		created->drop();
	mesh->drop();
	// Borrowed: the root node holds the reference, and setPanoramaMeshNode takes its own.
	return node;
}

void CVindelPanoramaScene::resetContent()
{
	// Released first, or these references would keep nodes alive after their removal from the
	// scene.
	releaseNodes();
	removeAllNodes();
	if (SceneManager)
		setPanoramaMeshNode(createCubeNode());
}

void CVindelPanoramaScene::readRecord(CVindelDeserializer* reader, bool keepSettings)
{
	const long end = reader->getChunkEnd();
	// keepSettings reaches the base part alone; the panorama chunks below overwrite Settings and
	// the texture whenever present.
	readBaseRecord(reader, end, keepSettings);
	while (!reader->isAtEnd() && reader->getPosition() < end)
	{
		const u16 tag = reader->readChunkHeader();
		// Without a scene manager the node tree falls through to the skip at the end.
		if (tag == EVCT_NODE_TREE && SceneManager)
		{
			CVindelNodeRecordReader(reader, SceneManager).readNodeTree();
			collectNodes();
		}
		else if (tag == EVCT_PANORAMA_SETTINGS)
		{
			Settings.Values[0] = reader->readU32();
			Settings.Values[1] = reader->readU32();
		}
		else if (tag == EVCT_PANORAMA_DISPLAY)
		{
			Settings.Values[2] = reader->readU32();
			Settings.Values[3] = reader->readU32();
			Settings.Switch = reader->readBool();
		}
		else if (tag == EVCT_PANORAMA_TEXTURE)
			setPanoramaTexture(reader->readTexture());
		else
			reader->skipChunk();
	}
}

void CVindelPanoramaScene::writeRecord(CVindelSerializer* writer)
{
	writeBaseRecord(writer);
	// Settings are split over two chunks: values 0 and 1 here, 2 and 3 with the switch in the
	// next.
	writer->beginChunk(EVCT_PANORAMA_SETTINGS);
	writer->writeU32(Settings.Values[0]);
	writer->writeU32(Settings.Values[1]);
	writer->endChunk();
	writer->beginChunk(EVCT_PANORAMA_DISPLAY);
	writer->writeU32(Settings.Values[2]);
	writer->writeU32(Settings.Values[3]);
	writer->writeBool(Settings.Switch);
	writer->endChunk();
	writer->beginChunk(EVCT_PANORAMA_TEXTURE);
	writer->writeTexture(PanoramaTexture);
	writer->endChunk();
	if (SceneManager)
		CVindelNodeRecordWriter(writer).writeNodeTree(SceneManager);
}
