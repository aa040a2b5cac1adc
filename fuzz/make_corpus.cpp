// Writes the fuzzer's seed documents (well-formed, together covering every chunk tag) and the
// hand-made broken documents that the fuzz run replays under the sanitizers.
//
//   orvane-make-corpus <seed directory> <broken directory>

#include <cstdio>
#include <string>
#include <vector>

#include "document/CVindel3DScene.h"
#include "document/CVindelBehaviourFactory.h"
#include "document/CVindelDocument.h"
#include "document/CVindelNodeFactory.h"
#include "fuzz/CVindelSampleDocuments.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;

namespace
{
typedef CVindelSampleDocuments S;

bool writeRegisteredTypes(const std::string& dir);

bool writeFile(const std::string& path, const u8* data, size_t size)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file)
	{
		std::fprintf(stderr, "Could not write %s\n", path.c_str());
		return false;
	}
	const bool written = std::fwrite(data, 1, size, file) == size;
	return std::fclose(file) == 0 && written;
}

bool writeDocument(const std::string& directory, const char* name, const CVindelSerializer& w)
{
	return writeFile(directory + "/" + name, w.getData(), w.getSize());
}

bool writeBytes(const std::string& directory, const char* name, const std::vector<u8>& bytes)
{
	return writeFile(directory + "/" + name, bytes.data(), bytes.size());
}

std::vector<u8> bytesOf(const CVindelSerializer& w)
{
	return std::vector<u8>(w.getData(), w.getData() + w.getSize());
}

void beginDocument(CVindelSerializer& w)
{
	w.writeHeader();
	w.beginChunk(EVCT_DOCUMENT);
}

//! A document whose only scene holds the node tree written by writeNodes.
template <class F> CVindelSerializer sceneDocument(F writeNodes)
{
	CVindelSerializer w;
	beginDocument(w);
	w.beginChunk(EVCT_SCENE);
	w.writeU32(0);
	S::writeSceneBase(w, "Broken");
	w.beginChunk(EVCT_NODE_TREE);
	S::beginRootNode(w);
	writeNodes(w);
	w.endChunk();
	w.endChunk();
	w.endChunk();
	w.endChunk();
	return w;
}

bool writeSeeds(const std::string& dir)
{
	CVindelSerializer minimal;
	beginDocument(minimal);
	minimal.endChunk();

	CVindelSerializer older;
	older.writeHeader("0529", "vndL");
	older.beginChunk(EVCT_DOCUMENT);
	S::writeSettings(older);
	older.beginChunk(EVCT_START_SCENE);
	older.writeS32(0);
	older.endChunk();
	older.endChunk();

	CVindelSerializer scene3d;
	beginDocument(scene3d);
	S::writeScene3D(scene3d, "Hall");
	scene3d.endChunk();

	CVindelSerializer panorama;
	beginDocument(panorama);
	S::writePanoramaScene(panorama, "View");
	panorama.endChunk();
	S::writeEmbeddedFiles(panorama);

	CVindelSerializer full;
	S::writeFullDocument(full);

	return writeDocument(dir, "minimal.vndl", minimal) && writeDocument(dir, "settings-0529.vndl", older) &&
	       writeDocument(dir, "scene3d.vndl", scene3d) &&
	       writeDocument(dir, "panorama-embedded.vndl", panorama) && writeDocument(dir, "full.vndl", full) &&
	       writeRegisteredTypes(dir);
}

//! A document written by the system's own classes: one node of every registered node type, and a
//! node holding one behaviour of every registered behaviour type. It grows as classes join the
//! type tables, when the corpus is generated again.
bool writeRegisteredTypes(const std::string& dir)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	if (!device)
		return false;
	registerVindelSystemTypes();
	scene::ISceneManager* manager = device->getSceneManager()->createNewSceneManager(false);
	CVindel3DScene* scene = new CVindel3DScene(manager, device->getTimer());
	manager->drop();
	scene->setName("Registered types");
	scene::ISceneNode* root = manager->getRootSceneNode();
	s32 id = 10;
	for (u32 type : {EVNT_MESH, EVNT_ANIMATED_MESH, EVNT_CAMERA, EVNT_LIGHT, EVNT_BILLBOARD, EVNT_SKY_BOX,
	                 EVNT_DUMMY_TRANSFORMATION, EVNT_TERRAIN, EVNT_WATER, EVNT_PARTICLE_SYSTEM, EVNT_PATH,
	                 EVNT_HOTSPOT, EVNT_2D_OVERLAY, EVNT_2D_MOBILE_INPUT, EVNT_3D_SOUND})
	{
		const core::vector3df position(f32(id), 0.f, 0.f);
		if (scene::ISceneNode* node = CVindelNodeFactory::createNode(type, root, manager, id++, position))
			node->drop();
	}
	// Behaviours need a node of a type the document knows, or the reader skips them.
	scene::ISceneNode* holder =
	    CVindelNodeFactory::createNode(EVNT_DUMMY_TRANSFORMATION, root, manager, id, core::vector3df());
	if (holder)
		holder->drop();
	else
		holder = manager->addEmptySceneNode(root, id);
	for (s32 type = EVBT_FIRST; type <= EVBT_LAST; ++type)
	{
		scene::ISceneNodeAnimator* behaviour =
		    CVindelBehaviourFactory::createBehaviour(type, manager, device->getCursorControl());
		if (!behaviour)
			continue;
		holder->addAnimator(behaviour);
		behaviour->drop();
	}
	CVindelDocument* document = new CVindelDocument(device, nullptr);
	document->addScene(scene, -1);
	document->setStartSceneIndex(0);
	scene->drop();
	CVindelSerializer w;
	document->writeRecord(&w);
	document->drop();
	device->drop();
	return writeDocument(dir, "registered-types.vndl", w);
}

bool writeHeaderFaults(const std::string& dir)
{
	CVindelSerializer wrongMagic;
	wrongMagic.writeHeader("0530", "abcd");
	wrongMagic.beginChunk(EVCT_DOCUMENT);
	wrongMagic.endChunk();

	CVindelSerializer tooNew;
	tooNew.writeHeader("0A00");
	tooNew.beginChunk(EVCT_DOCUMENT);
	tooNew.endChunk();

	// The document chunk claims 1000 bytes; 20 follow.
	CVindelSerializer pastFile;
	pastFile.writeHeader();
	pastFile.writeU16(EVCT_DOCUMENT);
	pastFile.writeU32(1000);
	for (int i = 0; i < 20; ++i)
		pastFile.writeU8(0);

	const std::vector<u8> truncatedHeader = {'v', 'n', 'd', 'l', '0', '5'};
	return writeBytes(dir, "truncated-header", truncatedHeader) &&
	       writeDocument(dir, "wrong-magic", wrongMagic) && writeDocument(dir, "version-0A00", tooNew) &&
	       writeDocument(dir, "document-past-file", pastFile);
}

bool writeFramingFaults(const std::string& dir)
{
	// A node data chunk that claims to run past its node record.
	CVindelSerializer childPastParent = sceneDocument(
	    [](CVindelSerializer& w)
	    {
		    S::beginNode(w, EVNT_MESH, 10, "Box");
		    const u32 sizeField = w.getSize() + 2;
		    S::writeMeshNodeData(w, "box", false);
		    w.patchU32(sizeField, 0x7FFFFFF0);
		    w.endChunk();
	    });

	// Zero-sized chunks where records with fixed fields belong.
	CVindelSerializer empty;
	beginDocument(empty);
	for (u16 tag : {u16(EVCT_PUBLISHING_SETTINGS), u16(EVCT_PROJECT_SCRIPT), u16(EVCT_START_SCENE)})
	{
		empty.beginChunk(tag);
		empty.endChunk();
	}
	empty.beginChunk(EVCT_SCENE);
	empty.writeU32(0);
	for (u16 tag : {u16(EVCT_SCENE_BASE), u16(EVCT_SCENE_OPTIONS), u16(EVCT_SCENE_GRAVITY),
	                u16(EVCT_SCENE_FOG), u16(EVCT_SCENE_DEFAULT_CAMERA), u16(EVCT_NODE_TREE)})
	{
		empty.beginChunk(tag);
		empty.endChunk();
	}
	empty.endChunk();
	empty.beginChunk(EVCT_SCENE);
	empty.endChunk();
	empty.endChunk();

	// The file ends in the middle of a node record.
	CVindelSerializer whole;
	S::writeFullDocument(whole);
	std::vector<u8> cut = bytesOf(whole);
	cut.resize(cut.size() / 3);

	// A scene whose first child is the node tree rather than the base record.
	CVindelSerializer noBase;
	beginDocument(noBase);
	noBase.beginChunk(EVCT_SCENE);
	noBase.writeU32(0);
	noBase.beginChunk(EVCT_NODE_TREE);
	S::beginRootNode(noBase);
	noBase.endChunk();
	noBase.endChunk();
	S::writeSceneBase(noBase, "late base");
	noBase.endChunk();
	noBase.endChunk();

	return writeDocument(dir, "child-past-parent", childPastParent) &&
	       writeDocument(dir, "zero-size-chunks", empty) && writeBytes(dir, "cut-in-node-record", cut) &&
	       writeDocument(dir, "scene-without-base", noBase);
}

bool writeLengthFaults(const std::string& dir)
{
	// A scene name whose length field is larger than the file and one just above the string limit.
	CVindelSerializer hugeString;
	beginDocument(hugeString);
	hugeString.beginChunk(EVCT_SCENE);
	hugeString.writeU32(0);
	hugeString.beginChunk(EVCT_SCENE_BASE);
	hugeString.writeU32(0xFFFFFFFFu);
	hugeString.writeU32(0xFF000000u);
	hugeString.endChunk();
	hugeString.beginChunk(EVCT_SCENE_BASE);
	hugeString.writeU32(104857601u);
	hugeString.endChunk();
	hugeString.endChunk();
	hugeString.endChunk();

	// A joint with key counts far beyond the bytes present.
	CVindelSerializer mesh;
	mesh.writeU32(0);
	mesh.writeF32(25.f);
	mesh.beginChunk(EVCT_SKINNED_JOINT);
	mesh.writeString("joint");
	mesh.writeMatrix(core::matrix4());
	mesh.writeMatrix(core::matrix4());
	mesh.writeS32(5);
	mesh.writeS32(0x7FFFFFFF);
	mesh.writeS32(0x7FFFFFFF);
	mesh.endChunk();
	CVindelSerializer hugeCounts;
	beginDocument(hugeCounts);
	hugeCounts.endChunk();
	hugeCounts.beginChunk(EVCT_EMBEDDED_FILES);
	S::writeEmbeddedFile(hugeCounts, 4, "#counts.mesh", bytesOf(mesh));
	// An entry whose length claims more than the entry holds, and a texture that is no image.
	hugeCounts.beginChunk(EVCT_EMBEDDED_FILE);
	hugeCounts.writeU32(1);
	hugeCounts.writeString("#short.bmp");
	hugeCounts.writeU32(1000);
	hugeCounts.writeU32(0x12345678);
	hugeCounts.endChunk();
	S::writeEmbeddedFile(hugeCounts, 1, "#garbage.bmp", std::vector<u8>(64, 0x42));
	// Every engine decoder takes a name that ends in a dot, the unchecked ones included.
	S::writeEmbeddedFile(hugeCounts, 1, "#embedded:wal.", std::vector<u8>(102, 0x41));
	hugeCounts.endChunk();

	// Indices that name vertices the buffer does not have, and two vertex chunks in one buffer.
	CVindelSerializer badIndices = sceneDocument(
	    [](CVindelSerializer& w)
	    {
		    S::beginNode(w, EVNT_MESH, 10, "Bad buffer");
		    w.beginChunk(EVCT_NODE_DATA);
		    w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		    for (int i = 0; i < 4; ++i)
			    w.writeBool(true);
		    w.beginChunk(EVCT_MESH);
		    w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		    w.beginChunk(EVCT_MESH_BUFFER);
		    w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		    w.beginChunk(EVCT_MESH_INDICES);
		    for (u16 index : {0, 1, 60000, 2, 3, 1, 7})
			    w.writeU16(index);
		    w.endChunk();
		    w.beginChunk(EVCT_MESH_VERTICES_STANDARD);
		    for (int i = 0; i < 100; ++i)
			    w.writeU8(u8(i));
		    w.endChunk();
		    w.beginChunk(EVCT_MESH_VERTICES_TANGENTS);
		    for (int i = 0; i < 61; ++i)
			    w.writeU8(u8(i));
		    w.endChunk();
		    w.endChunk();
		    w.endChunk();
		    w.endChunk();
		    w.endChunk();
	    });

	return writeDocument(dir, "huge-strings", hugeString) &&
	       writeDocument(dir, "huge-counts-embedded", hugeCounts) &&
	       writeDocument(dir, "bad-mesh-indices", badIndices);
}

//! An animated mesh node whose mesh has a key beyond what the engine's frame count holds and a
//! range that spans every float, with a record loop from the lowest to the highest s32.
bool writeFrameFaults(const std::string& dir)
{
	CVindelSerializer w = sceneDocument(
	    [](CVindelSerializer& w)
	    {
		    S::beginNode(w, EVNT_ANIMATED_MESH, 10, "Far");
		    w.beginChunk(EVCT_NODE_DATA);
		    w.writeBox(core::aabbox3df(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f));
		    w.writeBool(false);
		    w.writeS32(0);
		    w.writeS32(s32(0x80000000u));
		    w.writeS32(0x7FFFFFFF);
		    w.writeF32(0.025f);
		    w.writeU8(0);
		    w.writeBool(true);
		    w.writeS32(0);
		    w.writeString("#far.mesh");
		    w.endChunk();
		    w.endChunk();
	    });
	w.beginChunk(EVCT_EMBEDDED_FILES);
	S::writeEmbeddedFile(w, 4, "#far.mesh", S::createSkinnedMeshRecord(3.e9f, -1.e30f, 1.e30f));
	w.endChunk();
	return writeDocument(dir, "frame-count-overflow", w);
}

//! Textures whose decoder must not be reached, or not be reached with their sizes: a PNG its
//! decoder fails on under a name that every engine decoder takes, and headers of huge images.
bool writeImageFaults(const std::string& dir)
{
	const u8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	// After the signature, the bytes a Quake texture header would hold: a size, then pixels.
	std::vector<u8> failingPng(signature, signature + 8);
	failingPng.resize(40, 0);
	for (u32 i = 32; i < 40; ++i)
		failingPng[i] = 0xFF;
	CVindelSerializer dotName;
	beginDocument(dotName);
	dotName.endChunk();
	dotName.beginChunk(EVCT_EMBEDDED_FILES);
	S::writeEmbeddedFile(dotName, 1, "#t.", failingPng);
	dotName.endChunk();

	// A million pixels square, the most the PNG library takes, and a JPEG wider than the bytes of
	// a row its decoder counts in 16 bits.
	const std::vector<u8> hugePng = S::createPngHeader(1000000, 1000000, 8, 6, 16);
	const std::vector<u8> wideJpeg = S::createJpegHeader(30000, 8);
	CVindelSerializer huge;
	beginDocument(huge);
	huge.endChunk();
	huge.beginChunk(EVCT_EMBEDDED_FILES);
	S::writeEmbeddedFile(huge, 1, "#huge.png", hugePng);
	S::writeEmbeddedFile(huge, 1, "#wide.jpg", wideJpeg);
	huge.endChunk();

	// JPEGs whose bytes end where the engine's decoder reads on: after the frame header, inside a
	// skipped segment, and inside the coded data.
	std::vector<u8> frameOnly = S::createJpegHeader(16, 8);
	frameOnly.resize(84);
	std::vector<u8> longComment = S::createJpegHeader(16, 8);
	const u8 comment[] = {0xFF, 0xFE, 0xFE, 0xFE};
	longComment.insert(longComment.begin() + 2, comment, comment + sizeof(comment));
	std::vector<u8> cutData = S::createJpegHeader(16, 8);
	cutData.resize(cutData.size() - 2);
	CVindelSerializer cut;
	beginDocument(cut);
	cut.endChunk();
	cut.beginChunk(EVCT_EMBEDDED_FILES);
	S::writeEmbeddedFile(cut, 1, "#frame-only.jpg", frameOnly);
	S::writeEmbeddedFile(cut, 1, "#comment.jpg", longComment);
	S::writeEmbeddedFile(cut, 1, "#cut.jpg", cutData);
	cut.endChunk();
	return writeDocument(dir, "failing-png-dot-name", dotName) &&
	       writeDocument(dir, "huge-image-headers", huge) && writeDocument(dir, "jpeg-bytes-end-early", cut);
}

bool writeNestingFaults(const std::string& dir)
{
	CVindelSerializer deepNodes = sceneDocument(
	    [](CVindelSerializer& w)
	    {
		    for (int depth = 0; depth < 300; ++depth)
		    {
			    S::beginNode(w, EVNT_DUMMY_TRANSFORMATION, 10 + depth, "deep");
			    S::writeOpaqueNodeData(w, 4);
		    }
		    for (int depth = 0; depth < 300; ++depth)
			    w.endChunk();
	    });

	CVindelSerializer deepActions = sceneDocument(
	    [](CVindelSerializer& w)
	    {
		    S::beginNode(w, EVNT_MESH, 10, "Trigger");
		    S::writeMeshNodeData(w, "trigger", false);
		    S::writeOnClickBehaviour(w, 300);
		    w.endChunk();
	    });
	return writeDocument(dir, "deep-nodes", deepNodes) && writeDocument(dir, "deep-actions", deepActions);
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: orvane-make-corpus <seed directory> <broken directory>\n");
		return 2;
	}
	const std::string seeds = argv[1];
	const std::string broken = argv[2];
	const bool written = writeSeeds(seeds) && writeHeaderFaults(broken) && writeFramingFaults(broken) &&
	                     writeLengthFaults(broken) && writeNestingFaults(broken) &&
	                     writeFrameFaults(broken) && writeImageFaults(broken);
	return written ? 0 : 1;
}
