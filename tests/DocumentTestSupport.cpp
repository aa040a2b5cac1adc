/*
 * Builds documents in memory for tests, loads them, and supplies simple nodes and behaviours to
 * load into them. A test starts with beginDocument, adds scenes and other chunks through the same
 * serializer, and takes the bytes from finishDocument or hands the serializer to loadDocument. The
 * begin functions leave chunks open, so the caller must close them innermost first. The fixture
 * owns a null-driver device whose log goes to a recorder, and the scoped types swap factory
 * creators for as long as they live.
 */
#include "DocumentTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include "document/CVindelDocument.h"
#include "document/CVindelNodeRecordWriter.h"
#include "document/VindelMaterialRecord.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"

using namespace irr;

namespace vindeltest
{

bool CLogRecorder::OnEvent(const SEvent& event)
{
	// Only log events are taken. Returning true for them tells the engine they are handled, which
	// keeps them off its own output.
	if (event.EventType != EET_LOG_TEXT_EVENT)
		return false;
	Lines.push_back(event.LogEvent.Text ? event.LogEvent.Text : "");
	return true;
}

u32 CLogRecorder::count(const char* text) const
{
	// Counts lines, not occurrences: a line holding the text twice adds one.
	u32 found = 0;
	for (const std::string& line : Lines)
		if (line.find(text) != std::string::npos)
			++found;
	return found;
}

void DocumentTest::SetUp()
{
	Device = createDevice(video::EDT_NULL);
	ASSERT_NE(Device, nullptr);
	// The recorder is attached after the device exists, so lines logged while it is created are
	// not in Log.
	Device->setEventReceiver(&Log);
	Smgr = Device->getSceneManager();
}

void DocumentTest::TearDown()
{
	// TearDown also runs when the assertion in SetUp failed, and then there is no device to
	// release.
	if (Device)
	{
		Device->setEventReceiver(nullptr);
		Device->drop();
	}
}

io::IReadFile* DocumentTest::createFile(const CVindelSerializer& writer, const io::path& name) const
{
	return writer.createReadFile(Device->getFileSystem(), name);
}

CVindelDocument* DocumentTest::loadDocument(const CVindelSerializer& writer, s32* result,
                                            const c8* scriptOutputDirectory) const
{
	// The document is returned whatever load answers, so a test of a failing load must ask for
	// result and still drop the document.
	CVindelDocument* document = new CVindelDocument(Device, nullptr);
	io::IReadFile* file = createFile(writer);
	const s32 loaded = document->load(file, scriptOutputDirectory);
	file->drop();
	if (result)
		*result = loaded;
	return document;
}

void beginDocument(CVindelSerializer& writer, const c8* version, const c8* magic)
{
	writer.writeHeader(version, magic);
	writer.beginChunk(EVCT_DOCUMENT);
}

// The base chunk is closed again but the scene chunk stays open: one endChunk is due from the
// caller.
void beginScene(CVindelSerializer& writer, u32 kind, const c8* name, u32 background)
{
	writer.beginChunk(EVCT_SCENE);
	writer.writeU32(kind);
	writer.beginChunk(EVCT_SCENE_BASE);
	writer.writeString(name);
	writer.writeU32(background);
	writer.endChunk();
}

void writeEmptyScene(CVindelSerializer& writer, u32 kind, const c8* name)
{
	beginScene(writer, kind, name);
	writer.endChunk();
}

// Leaves two chunks open, the tree and the root's record, so nodes written next land inside the
// root. The caller owes two endChunk calls, on top of the one for the scene.
void beginNodeTree(CVindelSerializer& writer, const video::SColorf& ambient)
{
	writer.beginChunk(EVCT_NODE_TREE);
	SNodeRecord root;
	root.Type = ROOT_TYPE;
	root.Name = "root";
	beginNodeRecord(writer, root);
	writer.beginChunk(EVCT_NODE_DATA);
	writer.writeColorf(ambient);
	writer.endChunk();
}

void beginNodeRecord(CVindelSerializer& writer, const SNodeRecord& record)
{
	// The fields carry no names or tags, so their order and widths are the format: Visible takes
	// one byte, Id is signed, Type and Culling are unsigned. The chunk stays open for the node's
	// data and whatever else belongs to it.
	writer.beginChunk(EVCT_NODE);
	writer.writeU32(record.Type);
	writer.writeS32(record.Id);
	writer.writeString(record.Name);
	writer.writeVector3(record.Position);
	writer.writeVector3(record.Rotation);
	writer.writeVector3(record.Scale);
	writer.writeU8(record.Visible);
	writer.writeU32(record.Culling);
}

// Writes the two numbers in the order CTestNode::readRecord takes them.
void writeTestNodeData(CVindelSerializer& writer, s32 payload, s32 referencedId)
{
	writer.beginChunk(EVCT_NODE_DATA);
	writer.writeS32(payload);
	writer.writeS32(referencedId);
	writer.endChunk();
}

void writeMaterialChunk(CVindelSerializer& writer, const video::SMaterial& material)
{
	writer.beginChunk(EVCT_MATERIAL);
	writeVindelMaterial(&writer, material);
	writer.endChunk();
}

// The type comes ahead of the payload, and CTestBehaviour::readRecord reads the payload alone, so
// the type must be consumed before it is called.
void writeTestBehaviour(CVindelSerializer& writer, s32 type, s32 payload)
{
	writer.beginChunk(EVCT_BEHAVIOUR);
	writer.writeU32(u32(type));
	writer.writeS32(payload);
	writer.endChunk();
}

void writeStartScene(CVindelSerializer& writer, s32 index)
{
	writer.beginChunk(EVCT_START_SCENE);
	writer.writeS32(index);
	writer.endChunk();
}

void writeProjectScript(CVindelSerializer& writer, const std::string& code)
{
	writer.beginChunk(EVCT_PROJECT_SCRIPT);
	writer.writeU32(0);
	// Passed as a C string, so the code ends at its first zero byte.
	writer.writeString(code.c_str());
	writer.endChunk();
}

void writeNodeScene(CVindelSerializer& writer, const c8* name, u32 background,
                    const std::function<void(scene::ISceneManager*)>& build)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	scene::ISceneManager* smgr = device->getSceneManager();
	// The nodes live in this device's scene manager, so the tree has to be written before the
	// device is dropped at the end.
	build(smgr);
	beginScene(writer, 0, name, background);
	CVindelNodeRecordWriter(&writer).writeNodeTree(smgr);
	writer.endChunk();
	device->drop();
}

// Its one endChunk is meant for the document chunk, so every scene must be closed before the call.
// The bytes are copied and outlive the writer.
std::vector<u8> finishDocument(CVindelSerializer& writer)
{
	writeStartScene(writer, 0);
	writer.endChunk();
	return std::vector<u8>(writer.getData(), writer.getData() + writer.getSize());
}

CVindelCameraSceneNode* addActiveCamera(scene::ISceneManager* smgr, s32 id)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(
	    smgr->getRootSceneNode(), smgr, id, core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f));
	camera->setActive(true);
	// The parent took its own reference in the constructor, so this gives up only the one from
	// new. The returned pointer is borrowed and lasts as long as the node stays in the scene.
	camera->drop();
	return camera;
}

CVindelMeshSceneNode* addUnlitCube(scene::ISceneManager* smgr, s32 id, const core::vector3df& position,
                                   const core::vector3df& size, u32 colour)
{
	CVindelMeshSceneNode* cube =
	    new CVindelMeshSceneNode(smgr->getRootSceneNode(), smgr, id, position, core::vector3df(), size);
	scene::IMesh* mesh = smgr->getGeometryCreator()->createCubeMesh(core::vector3df(1.f, 1.f, 1.f));
	for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
	{
		scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
		// Without lighting the vertex colours show as they are, with no light in the scene.
		buffer->getMaterial().Lighting = false;
		// The cast relies on the geometry creator building its cubes from standard vertices.
		video::S3DVertex* vertices = static_cast<video::S3DVertex*>(buffer->getVertices());
		// The alpha byte is forced to opaque: 0x00FF00 becomes 0xFF00FF00.
		for (u32 v = 0; v < buffer->getVertexCount(); ++v)
			vertices[v].Color = video::SColor(0xFF000000 | colour);
	}
	cube->setOwnedMesh(mesh);
	mesh->drop();
	cube->drop();
	return cube;
}

CTestNode::CTestNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id, u32 type,
                     u32 materialCount, const core::vector3df& position)
    : ISceneNode(parent, smgr, id, position), Type(type)
{
	// set_used would leave the layers' matrix pointers unconstructed.
	for (u32 i = 0; i < materialCount; ++i)
		Materials.push_back(video::SMaterial());
}

// Releases the reference resolveNodeReferences took on the node it found.
CTestNode::~CTestNode()
{
	if (Referenced)
		Referenced->drop();
}

void CTestNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(Payload);
	writer->writeS32(ReferencedId);
}

// Stores just the id; the pointer is looked up later in resolveNodeReferences, since the subtree
// may not be there yet.
void CTestNode::readRecord(CVindelDeserializer* reader)
{
	Payload = reader->readS32();
	ReferencedId = reader->readS32();
}

namespace
{
// Searches depth first and returns the first match, a child before its own descendants and an
// earlier branch before a later one. The start node itself is not compared, so a node cannot find
// itself.
scene::ISceneNode* findInSubtree(scene::ISceneNode* node, s32 id)
{
	const core::list<scene::ISceneNode*>& children = node->getChildren();
	for (core::list<scene::ISceneNode*>::ConstIterator it = children.begin(); it != children.end(); ++it)
	{
		if ((*it)->getID() == id)
			return *it;
		if (scene::ISceneNode* found = findInSubtree(*it, id))
			return found;
	}
	return nullptr;
}
} // namespace

void CTestNode::resolveNodeReferences()
{
	// The two counters let a test check how often resolving ran and how many direct children
	// existed at the last run.
	++ResolveCount;
	ChildrenAtResolve = getChildren().size();
	if (Referenced)
		Referenced->drop();
	// A negative id means no reference; an id not found in the subtree also gives null.
	Referenced = ReferencedId >= 0 ? findInSubtree(this, ReferencedId) : nullptr;
	if (Referenced)
		Referenced->grab();
}

// Ignores the node and manager it is given; the caller receives the copy with its one reference.
scene::ISceneNodeAnimator* CTestBehaviour::createClone(scene::ISceneNode*, scene::ISceneManager*)
{
	CTestBehaviour* copy = new CTestBehaviour(Type);
	copy->Payload = Payload;
	return copy;
}

void CTestBehaviour::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(Payload);
}

void CTestBehaviour::readRecord(CVindelDeserializer* reader)
{
	Payload = reader->readS32();
}

CTestMeshNode::CTestMeshNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, scene::IMesh* mesh,
                             bool collision)
    : IMeshSceneNode(parent, smgr, -1), Collision(collision)
{
	setMesh(mesh);
}

CTestMeshNode::~CTestMeshNode()
{
	setMesh(nullptr);
}

scene::ESCENE_NODE_TYPE CTestMeshNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_MESH);
}

// The new mesh is grabbed before the old one is dropped, so setting the same mesh again cannot
// free it in between. Null releases the mesh, as the destructor does, and leaves Box at its last
// value.
void CTestMeshNode::setMesh(scene::IMesh* mesh)
{
	if (mesh)
		mesh->grab();
	if (Mesh)
		Mesh->drop();
	Mesh = mesh;
	if (Mesh)
		Box = Mesh->getBoundingBox();
}

CTestAnimatedMeshNode::CTestAnimatedMeshNode(scene::ISceneNode* parent, scene::ISceneManager* smgr,
                                             scene::IAnimatedMesh* mesh)
    : IAnimatedMeshSceneNode(parent, smgr, -1)
{
	setMesh(mesh);
}

CTestAnimatedMeshNode::~CTestAnimatedMeshNode()
{
	setMesh(nullptr);
}

scene::ESCENE_NODE_TYPE CTestAnimatedMeshNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_ANIMATED_MESH);
}

// Keeps the same grab-then-drop order as CTestMeshNode::setMesh.
void CTestAnimatedMeshNode::setMesh(scene::IAnimatedMesh* mesh)
{
	if (mesh)
		mesh->grab();
	if (Mesh)
		Mesh->drop();
	Mesh = mesh;
	if (Mesh)
		Box = Mesh->getBoundingBox();
}

CTestCamera::CTestCamera(scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id, bool active)
    : ICameraSceneNode(parent, smgr, id), Active(active)
{
}

scene::ESCENE_NODE_TYPE CTestCamera::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_CAMERA);
}

// Previous is read in the initialiser list, before the body replaces the creator. Scopes for the
// same type must end in reverse order, as locals do, or an outer creator is put back too early.
CScopedNodeType::CScopedNodeType(u32 type, VindelNodeCreator creator)
    : Type(type), Previous(CVindelNodeFactory::getCreator(type))
{
	CVindelNodeFactory::registerNodeType(type, creator);
}

CScopedNodeType::~CScopedNodeType()
{
	CVindelNodeFactory::registerNodeType(Type, Previous);
}

// Works like CScopedNodeType, on the behaviour factory.
CScopedBehaviourType::CScopedBehaviourType(s32 type, VindelBehaviourCreator creator)
    : Type(type), Previous(CVindelBehaviourFactory::getCreator(type))
{
	CVindelBehaviourFactory::registerBehaviourType(type, creator);
}

CScopedBehaviourType::~CScopedBehaviourType()
{
	CVindelBehaviourFactory::registerBehaviourType(Type, Previous);
}

} // namespace vindeltest
