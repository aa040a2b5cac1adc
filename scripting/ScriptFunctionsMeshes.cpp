#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "scripting/CScriptArguments.h"
#include "scripting/ScriptNodeArguments.h"

using namespace irr;

// Out-of-range buffer, vertex and index numbers are ignored without a message: scripts probe with
// them. Vertex edits leave bounding boxes alone until orvUpdateSceneNodeBoundingBox.

namespace
{
// ---------------------------------------------------------------- nodes, meshes and buffers

//! Borrowed; the valid node of argument 0 when it is a mesh node (the engine's, the system's mesh
//! or water node), else none.
scene::IMeshSceneNode* findMeshNode(IScriptEngine* engine, const CScriptArguments& arguments)
{
	scene::ISceneNode* node = getValidSceneNode(engine, arguments, 0);
	if (!node)
		return nullptr;
	const u32 type = u32(node->getType());
	if (type != scene::ESNT_MESH && type != EVNT_MESH && type != EVNT_WATER)
		return nullptr;
	return dynamic_cast<scene::IMeshSceneNode*>(node);
}

//! Borrowed; the mesh node of argument 0 of a call with count arguments; none, after the message,
//! for another count, an invalid node or another kind of node.
scene::IMeshSceneNode* getMeshNodeArgument(IScriptEngine* engine, const CScriptArguments& arguments,
                                           u32 count, const c8* message)
{
	scene::IMeshSceneNode* node = arguments.count() == count ? findMeshNode(engine, arguments) : nullptr;
	if (!node)
		arguments.log(message);
	return node;
}

//! Borrowed; buffer index of the node's mesh, or none.
scene::IMeshBuffer* getBuffer(scene::IMeshSceneNode* node, s32 index)
{
	scene::IMesh* mesh = node ? node->getMesh() : nullptr;
	if (!mesh || index < 0 || u32(index) >= mesh->getMeshBufferCount())
		return nullptr;
	return mesh->getMeshBuffer(u32(index));
}

//! Borrowed; buffer (argument 1) of a node whose vertex (argument 2) exists, or none.
scene::IMeshBuffer* getBufferWithVertex(scene::IMeshSceneNode* node, const CScriptArguments& arguments)
{
	scene::IMeshBuffer* buffer = getBuffer(node, arguments.getInt(1));
	const s32 vertex = arguments.getInt(2);
	return buffer && vertex >= 0 && u32(vertex) < buffer->getVertexCount() ? buffer : nullptr;
}

//! Borrowed; the 16-bit index array of buffer (argument 1) when position (argument 2) is in it.
u16* getIndexAt(scene::IMeshSceneNode* node, const CScriptArguments& arguments)
{
	scene::IMeshBuffer* buffer = getBuffer(node, arguments.getInt(1));
	const s32 position = arguments.getInt(2);
	if (!buffer || buffer->getIndexType() != video::EIT_16BIT || position < 0 ||
	    u32(position) >= buffer->getIndexCount())
		return nullptr;
	return buffer->getIndices() + position;
}

//! Borrowed; the editable mesh of a node, or none for meshes the engine keeps in other forms.
scene::SMesh* getEditableMesh(scene::IMeshSceneNode* node)
{
	return node ? dynamic_cast<scene::SMesh*>(node->getMesh()) : nullptr;
}

//! True when the node draws with copies of its buffers' materials, which must follow the buffer list.
bool keepsMaterialCopies(scene::IMeshSceneNode* node)
{
	CVindelMeshSceneNode* vindelNode = dynamic_cast<CVindelMeshSceneNode*>(node);
	return !node->isReadOnlyMaterials() && !(vindelNode && vindelNode->getOwnedMesh() == node->getMesh());
}

//! Hands the changed mesh to its node again, so that the node's box and material list match the
//! buffers (the engine's mesh node reads one material per buffer and would read past its list).
//! The node's own materials are kept in buffer order; removedBuffer's leaves with its buffer.
void refreshMeshNode(scene::IMeshSceneNode* node, s32 removedBuffer)
{
	core::array<video::SMaterial> kept;
	if (keepsMaterialCopies(node))
		for (u32 i = 0; i < node->getMaterialCount(); ++i)
			if (s32(i) != removedBuffer)
				kept.push_back(node->getMaterial(i));
	node->setMesh(node->getMesh());
	for (u32 i = 0; i < kept.size() && i < node->getMaterialCount(); ++i)
		node->getMaterial(i) = kept[i];
}

// ---------------------------------------------------------------- buffers

void orvGetSceneNodeMeshBufferCount(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	if (arguments.count() != 1)
		return arguments.log("Could not call orvGetSceneNodeMeshBufferCount, invalid parameters.");
	scene::IMeshSceneNode* node = findMeshNode(engine, arguments);
	scene::IMesh* mesh = node ? node->getMesh() : nullptr;
	engine->setReturnValueInt(mesh ? s32(mesh->getMeshBufferCount()) : 0);
}

void orvAddMeshBuffer(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node =
	    getMeshNodeArgument(engine, arguments, 1, "Could not call orvAddMeshBuffer, invalid parameters.");
	scene::SMesh* mesh = getEditableMesh(node);
	if (!mesh)
		return;
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	mesh->setDirty();
	refreshMeshNode(node, -1);
}

void orvRemoveMeshBuffer(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node =
	    getMeshNodeArgument(engine, arguments, 2, "Could not call orvRemoveMeshBuffer, invalid parameters.");
	scene::SMesh* mesh = getEditableMesh(node);
	const s32 index = arguments.getInt(1);
	if (!mesh || index < 0 || u32(index) >= mesh->MeshBuffers.size())
		return;
	mesh->MeshBuffers[u32(index)]->drop();
	mesh->MeshBuffers.erase(u32(index));
	refreshMeshNode(node, index);
}

void orvGetMeshBufferVertexCount(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 2, "Could not call orvGetMeshBufferVertexCount, invalid parameters.");
	if (!node)
		return;
	scene::IMeshBuffer* buffer = getBuffer(node, arguments.getInt(1));
	engine->setReturnValueInt(buffer ? s32(buffer->getVertexCount()) : 0);
}

void orvGetMeshBufferIndexCount(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 2, "Could not call orvGetMeshBufferIndexCount, invalid parameters.");
	if (!node)
		return;
	scene::IMeshBuffer* buffer = getBuffer(node, arguments.getInt(1));
	engine->setReturnValueInt(buffer ? s32(buffer->getIndexCount()) : 0);
}

void orvUpdateSceneNodeBoundingBox(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = findMeshNode(engine, arguments);
	scene::SMesh* mesh = getEditableMesh(node);
	if (!mesh)
		return;
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
		mesh->getMeshBuffer(i)->recalculateBoundingBox();
	mesh->recalculateBoundingBox();
	// The node culls with its own copy of the box until it is handed the mesh again.
	refreshMeshNode(node, -1);
}

// ---------------------------------------------------------------- indices

//! Appends to the buffer classes of the engine's three vertex layouts; false for other classes.
template <class T> bool appendIndex(scene::IMeshBuffer* buffer, u16 value)
{
	scene::CMeshBuffer<T>* typed = dynamic_cast<scene::CMeshBuffer<T>*>(buffer);
	if (!typed)
		return false;
	typed->Indices.push_back(value);
	typed->setDirty(scene::EBT_INDEX);
	return true;
}

void orvAddMeshBufferIndex(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvAddMeshBufferIndex, invalid parameters.");
	scene::IMeshBuffer* buffer = getBuffer(node, arguments.getInt(1));
	if (!buffer)
		return;
	const u16 value = u16(arguments.getInt(2));
	if (!appendIndex<video::S3DVertex>(buffer, value) &&
	    !appendIndex<video::S3DVertex2TCoords>(buffer, value))
		appendIndex<video::S3DVertexTangents>(buffer, value);
}

void orvGetMeshBufferIndexValue(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvGetMeshBufferIndexValue, invalid parameters.");
	if (const u16* index = getIndexAt(node, arguments))
		engine->setReturnValueInt(s32(*index));
}

void orvSetMeshBufferIndexValue(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 4, "Could not call orvSetMeshBufferIndexValue, invalid parameters.");
	u16* index = getIndexAt(node, arguments);
	if (!index)
		return;
	*index = u16(arguments.getInt(3));
	getBuffer(node, arguments.getInt(1))->setDirty(scene::EBT_INDEX);
}

// ---------------------------------------------------------------- vertices

//! Appends a vertex whose other fields are all zero; false for other buffer classes.
template <class T> bool appendVertex(scene::IMeshBuffer* buffer, const core::vector3df& position)
{
	scene::CMeshBuffer<T>* typed = dynamic_cast<scene::CMeshBuffer<T>*>(buffer);
	if (!typed)
		return false;
	T vertex;
	vertex.Pos = position;
	// The engine's colour starts undefined; the vector fields start at zero.
	vertex.Color = video::SColor(0);
	typed->Vertices.push_back(vertex);
	typed->setDirty(scene::EBT_VERTEX);
	return true;
}

void orvAddMeshBufferVertex(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvLibAddMeshBufferVertex, invalid parameters.");
	scene::IMeshBuffer* buffer = getBuffer(node, arguments.getInt(1));
	if (!buffer)
		return;
	const core::vector3df position = arguments.getVector(2);
	if (!appendVertex<video::S3DVertex>(buffer, position) &&
	    !appendVertex<video::S3DVertex2TCoords>(buffer, position))
		appendVertex<video::S3DVertexTangents>(buffer, position);
}

void orvGetMeshBufferVertexPosition(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvGetMeshBufferVertexPosition, invalid parameters.");
	if (scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments))
	{
		const core::vector3df& position = buffer->getPosition(u32(arguments.getInt(2)));
		engine->setReturnValueVector3d(position.X, position.Y, position.Z);
	}
}

void orvSetMeshBufferVertexPosition(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 4, "Could not call orvSetMeshBufferVertexPosition, invalid parameters.");
	if (scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments))
	{
		buffer->getPosition(u32(arguments.getInt(2))) = arguments.getVector(3);
		buffer->setDirty(scene::EBT_VERTEX);
	}
}

void orvGetMeshBufferVertexNormal(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvGetMeshBufferVertexNormal, invalid parameters.");
	if (scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments))
	{
		const core::vector3df& normal = buffer->getNormal(u32(arguments.getInt(2)));
		engine->setReturnValueVector3d(normal.X, normal.Y, normal.Z);
	}
}

void orvSetMeshBufferVertexNormal(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 4, "Could not call orvSetMeshBufferVertexNormal, invalid parameters.");
	if (scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments))
	{
		buffer->getNormal(u32(arguments.getInt(2))) = arguments.getVector(3);
		buffer->setDirty(scene::EBT_VERTEX);
	}
}

void orvGetMeshBufferVertexTextureCoord(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvGetMeshBufferVertexTextureCoord, invalid parameters.");
	if (scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments))
	{
		const core::vector2df& coordinates = buffer->getTCoords(u32(arguments.getInt(2)));
		engine->setReturnValueVector3d(coordinates.X, coordinates.Y, 0.f);
	}
}

void orvSetMeshBufferVertexTextureCoord(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 4, "Could not call orvSetMeshBufferVertexTextureCoord, invalid parameters.");
	if (scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments))
	{
		const core::vector3df vector = arguments.getVector(3);
		buffer->getTCoords(u32(arguments.getInt(2))).set(vector.X, vector.Y);
		buffer->setDirty(scene::EBT_VERTEX);
	}
}

//! Borrowed; the colour of vertex index in the buffer's layout, or none for an unknown layout.
video::SColor* getVertexColor(scene::IMeshBuffer* buffer, u32 index)
{
	switch (buffer->getVertexType())
	{
	case video::EVT_STANDARD:
		return &(static_cast<video::S3DVertex*>(buffer->getVertices()) + index)->Color;
	case video::EVT_2TCOORDS:
		return &(static_cast<video::S3DVertex2TCoords*>(buffer->getVertices()) + index)->Color;
	case video::EVT_TANGENTS:
		return &(static_cast<video::S3DVertexTangents*>(buffer->getVertices()) + index)->Color;
	default:
		return nullptr;
	}
}

void orvGetMeshBufferVertexColor(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 3, "Could not call orvGetMeshBufferVertexColor, invalid parameters.");
	scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments);
	if (!buffer)
		return;
	const video::SColor* color = getVertexColor(buffer, u32(arguments.getInt(2)));
	// The 32 bits as a signed integer: exact, and read back unchanged by the colour setters
	// (script sees an opaque colour as a negative number; value >>> 0 gives the unsigned form).
	engine->setReturnValueInt(color ? s32(color->color) : 0);
}

void orvSetMeshBufferVertexColor(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::IMeshSceneNode* node = getMeshNodeArgument(
	    engine, arguments, 4, "Could not call orvSetMeshBufferVertexColor, invalid parameters.");
	scene::IMeshBuffer* buffer = getBufferWithVertex(node, arguments);
	video::SColor* color = buffer ? getVertexColor(buffer, u32(arguments.getInt(2))) : nullptr;
	if (!color)
		return;
	*color = arguments.getColor(3);
	buffer->setDirty(scene::EBT_VERTEX);
}
} // namespace

void registerMeshScriptFunctions(IScriptEngine* engine)
{
	engine->registerFunction(&orvGetSceneNodeMeshBufferCount, "orvGetSceneNodeMeshBufferCount");
	engine->registerFunction(&orvAddMeshBuffer, "orvAddMeshBuffer");
	engine->registerFunction(&orvRemoveMeshBuffer, "orvRemoveMeshBuffer");
	engine->registerFunction(&orvGetMeshBufferVertexCount, "orvGetMeshBufferVertexCount");
	engine->registerFunction(&orvGetMeshBufferIndexCount, "orvGetMeshBufferIndexCount");
	engine->registerFunction(&orvAddMeshBufferVertex, "orvAddMeshBufferVertex");
	engine->registerFunction(&orvAddMeshBufferIndex, "orvAddMeshBufferIndex");
	engine->registerFunction(&orvGetMeshBufferIndexValue, "orvGetMeshBufferIndexValue");
	engine->registerFunction(&orvSetMeshBufferIndexValue, "orvSetMeshBufferIndexValue");
	engine->registerFunction(&orvGetMeshBufferVertexPosition, "orvGetMeshBufferVertexPosition");
	engine->registerFunction(&orvSetMeshBufferVertexPosition, "orvSetMeshBufferVertexPosition");
	engine->registerFunction(&orvGetMeshBufferVertexNormal, "orvGetMeshBufferVertexNormal");
	engine->registerFunction(&orvSetMeshBufferVertexNormal, "orvSetMeshBufferVertexNormal");
	engine->registerFunction(&orvGetMeshBufferVertexTextureCoord, "orvGetMeshBufferVertexTextureCoord");
	engine->registerFunction(&orvSetMeshBufferVertexTextureCoord, "orvSetMeshBufferVertexTextureCoord");
	engine->registerFunction(&orvGetMeshBufferVertexColor, "orvGetMeshBufferVertexColor");
	engine->registerFunction(&orvSetMeshBufferVertexColor, "orvSetMeshBufferVertexColor");
	engine->registerFunction(&orvUpdateSceneNodeBoundingBox, "orvUpdateSceneNodeBoundingBox");
}
