// Load time of a large document (about 50 MB: 20,000 nodes with a small mesh each, 200 embedded PNG and BMP
// textures) next to the bare work inside it, measured side by side in one run: reading the same bytes with
// one fread, decoding the same images alone with the engine (createImageFromFile on memory files), and
// building the same groups, nodes and cube meshes from memory with stock engine calls.
//
//   bench-document_load [rounds]      (default 3; the best round of each counts)

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/CVindel3DScene.h"
#include "document/CVindelDocument.h"
#include "document/CVindelNodeFactory.h"
#include "engine/CVindelGuardedImageLoader.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelSerializer.h"
#include "fuzz/CVindelSampleDocuments.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;

namespace
{
// Builds a large document once, writes it to a temporary file, then times four jobs on it in turn
// each round: a plain read, an image decode, the real load and a stock engine build. Texture names
// link the parts: the materials, the embedded files and the lookups of the stock build all use the
// same ones. Textures are removed from the shared driver after each step that adds them, so no
// step profits from an earlier one. The best time of each job feeds the ratios.
const u32 NODE_COUNT = 20000;
const u32 TEXTURE_COUNT = 200;
const u32 TEXTURE_SIDE = 250;
// The first node of every 50 is the group itself, so 20,000 nodes make 400 groups with 49 children
// each.
const u32 NODES_PER_GROUP = 50;

struct SImage
{
	std::string Name;
	// The encoded file as it would lie on disk, not pixels.
	std::vector<u8> Bytes;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

//! Noise, so that neither the PNG encoder nor a file system can shrink the bytes.
video::IImage* createNoiseImage(video::IVideoDriver* driver, u32 seed)
{
	video::IImage* image =
	    driver->createImage(video::ECF_R8G8B8, core::dimension2du(TEXTURE_SIDE, TEXTURE_SIDE));
	u8* pixels = static_cast<u8*>(image->lock());
	// Each seed starts another sequence, so the images differ; seed 0 starts from state 1.
	u32 state = seed * 2654435761u + 1u;
	// Writes the pixels as one run, which relies on rows without padding: 250 x 3 = 750 bytes per
	// row, 187,500 in all.
	for (u32 i = 0; i < TEXTURE_SIDE * TEXTURE_SIDE * 3; ++i)
	{
		state = state * 1664525u + 1013904223u;
		// Takes the top byte because the low bits of such a generator repeat after short periods.
		pixels[i] = u8(state >> 24);
	}
	image->unlock();
	return image;
}

std::vector<u8> encodePng(IrrlichtDevice* device, video::IImage* image)
{
	// Noise does not compress, so the buffer must hold more than the raw image: 315,536 bytes
	// against 187,500 of pixels.
	std::vector<u8> buffer(TEXTURE_SIDE * TEXTURE_SIDE * 4 + 65536);
	// The engine picks the image writer by the extension of this name.
	io::IWriteFile* file =
	    device->getFileSystem()->createMemoryWriteFile(buffer.data(), s32(buffer.size()), "texture.png");
	const bool written = device->getVideoDriver()->writeImageToFile(image, file);
	// Cuts the buffer to what was written; a failed write leaves it empty.
	buffer.resize(written ? size_t(file->getPos()) : 0);
	file->drop();
	return buffer;
}

std::vector<SImage> createImages(IrrlichtDevice* device)
{
	std::vector<SImage> images;
	for (u32 i = 0; i < TEXTURE_COUNT; ++i)
	{
		SImage entry;
		// Even numbers become PNG and odd ones BMP, 100 of each.
		const bool png = i % 2 == 0;
		entry.Name = "#bench/texture" + std::to_string(i) + (png ? ".png" : ".bmp");
		if (png)
		{
			video::IImage* image = createNoiseImage(device->getVideoDriver(), i);
			entry.Bytes = encodePng(device, image);
			image->drop();
		}
		else
		{
			entry.Bytes = CVindelSampleDocuments::createBmp(TEXTURE_SIDE, TEXTURE_SIDE, u8(i));
		}
		images.push_back(entry);
	}
	return images;
}

//! The node type the document is built from: the richest one this build registers.
u32 chooseNodeType()
{
	// The order is the preference. It asks the factory's registry, so the types must be registered
	// before; 0 tells writeDocument that there is nothing to build from.
	for (u32 type : {EVNT_MESH, EVNT_BILLBOARD, EVNT_LIGHT, EVNT_DUMMY_TRANSFORMATION})
		if (CVindelNodeFactory::isRegistered(type))
			return type;
	return 0;
}

//! Builds the scene with the system's own node classes and writes it with the document writer,
//! each node's material naming one of the embedded textures.
bool writeDocument(IrrlichtDevice* device, const std::vector<SImage>& images, const std::string& path)
{
	const u32 nodeType = chooseNodeType();
	const bool grouped = CVindelNodeFactory::isRegistered(EVNT_DUMMY_TRANSFORMATION);
	if (!nodeType)
	{
		std::fprintf(stderr, "No node type is registered; nothing to build the document from\n");
		return false;
	}
	video::IVideoDriver* driver = device->getVideoDriver();
	std::vector<video::ITexture*> textures;
	for (const SImage& image : images)
	{
		// One pixel is enough here: the material needs a texture with the right name, while the
		// real image bytes go into the embedded files below.
		video::IImage* pixel = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
		textures.push_back(driver->addTexture(image.Name.c_str(), pixel));
		pixel->drop();
	}
	scene::ISceneManager* manager = device->getSceneManager()->createNewSceneManager(false);
	CVindel3DScene* scene = new CVindel3DScene(manager, device->getTimer());
	// The scene now keeps the manager alive; the pointer stays usable below until the scene is
	// gone with the document.
	manager->drop();
	scene->setName("Benchmark");
	scene::ISceneNode* group = manager->getRootSceneNode();
	scene::IMesh* cube = manager->getGeometryCreator()->createCubeMesh();
	for (u32 i = 0; i < NODE_COUNT; ++i)
	{
		const s32 id = s32(10 + i);
		// Rows of 100: node 250 stands at (50, 2, 0).
		const core::vector3df position(f32(i % 100), f32(i / 100), 0.f);
		// Node 50 becomes a group and nodes 51 to 99 its children. Without a registered group
		// type, every node hangs from the root.
		if (grouped && i % NODES_PER_GROUP == 0)
		{
			scene::ISceneNode* next = CVindelNodeFactory::createNode(
			    EVNT_DUMMY_TRANSFORMATION, manager->getRootSceneNode(), manager, id, position);
			// If no group could be made, the following nodes go on under the previous one.
			group = next ? next : group;
			// The parent holds its own reference, so group stays valid after this drop.
			if (next)
				next->drop();
			continue;
		}
		scene::ISceneNode* node = CVindelNodeFactory::createNode(nodeType, group, manager, id, position);
		if (!node)
			continue;
		// Applies to mesh nodes; the other types chooseNodeType may return have no mesh to set.
		if (scene::IMeshSceneNode* meshNode = dynamic_cast<scene::IMeshSceneNode*>(node))
			meshNode->setMesh(cube);
		node->setName(("node" + std::to_string(i)).c_str());
		for (u32 m = 0; m < node->getMaterialCount(); ++m)
			node->getMaterial(m).setTexture(0, textures[i % textures.size()]);
		node->drop();
	}
	cube->drop();
	CVindelDocument* document = new CVindelDocument(device, nullptr);
	document->addScene(scene, -1);
	document->setStartSceneIndex(0);
	scene->drop();
	CVindelSerializer w;
	document->writeRecord(&w);
	document->drop();
	// Goes into the same serializer after the document record, so both end up in one file.
	w.beginChunk(EVCT_EMBEDDED_FILES);
	for (const SImage& image : images)
		CVindelSampleDocuments::writeEmbeddedFile(w, 1, image.Name.c_str(), image.Bytes);
	w.endChunk();
	// The one-pixel textures carry the names of the embedded images; left in the driver, a later
	// lookup by name would find them instead of the real pictures.
	driver->removeAllTextures();

	FILE* file = std::fopen(path.c_str(), "wb");
	// A short write counts as failure, so a truncated document is not measured.
	const bool written = file && std::fwrite(w.getData(), 1, w.getSize(), file) == w.getSize();
	if (file)
		std::fclose(file);
	return written;
}

double timeFread(const std::string& path, size_t& bytes)
{
	// Opening, finding the size and allocating the buffer are timed along with the read. The file
	// must exist, which main ensures by stopping when writeDocument fails.
	const auto start = std::chrono::steady_clock::now();
	FILE* file = std::fopen(path.c_str(), "rb");
	std::fseek(file, 0, SEEK_END);
	std::vector<u8> buffer(size_t(std::ftell(file)));
	std::fseek(file, 0, SEEK_SET);
	bytes = std::fread(buffer.data(), 1, buffer.size(), file);
	std::fclose(file);
	return secondsSince(start);
}

double timeDecode(IrrlichtDevice* device, std::vector<SImage>& images, u32& decoded)
{
	// Counted anew each round, so the report shows one round's number, not a sum.
	decoded = 0;
	const auto start = std::chrono::steady_clock::now();
	for (SImage& entry : images)
	{
		// The memory file reads straight from the entry's bytes, which stay owned by the entry and
		// serve the next round again.
		io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
		    entry.Bytes.data(), s32(entry.Bytes.size()), entry.Name.c_str());
		video::IImage* image = device->getVideoDriver()->createImageFromFile(file);
		file->drop();
		if (image)
		{
			++decoded;
			image->drop();
		}
	}
	return secondsSince(start);
}

u32 countNodes(scene::ISceneNode* node)
{
	u32 count = 0;
	// Counts descendants without the node itself, so the scene's root is not part of the reported
	// number.
	for (scene::ISceneNode* child : node->getChildren())
		count += 1 + countNodes(child);
	return count;
}

double timeLoad(IrrlichtDevice* device, const std::string& path, u32& nodes)
{
	io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path.c_str());
	CVindelDocument* document = new CVindelDocument(device, nullptr);
	// Starts after the file is opened and the empty document made, and stops before counting and
	// teardown, so load alone is measured.
	const auto start = std::chrono::steady_clock::now();
	const s32 result = document->load(file, nullptr);
	const double seconds = secondsSince(start);
	// A failed load reports 0 nodes, though its time is still returned.
	CVindelScene* scene = result == CVindelDocument::LOAD_OK ? document->getStartScene() : nullptr;
	nodes = scene ? countNodes(scene->getSceneManager()->getRootSceneNode()) : 0;
	document->drop();
	file->drop();
	// Empties the texture and mesh caches, so that the next round has to decode and build
	// everything again.
	device->getVideoDriver()->removeAllTextures();
	device->getSceneManager()->getMeshCache()->clear();
	return seconds;
}
//! The scene of the document built with the engine alone: the same groups and mesh nodes, each
//! with a cube mesh of its own copied from memory, named, placed and given its texture by name.
double timeStockBuild(IrrlichtDevice* device, const std::vector<SImage>& images)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	for (const SImage& image : images)
	{
		// Made before the clock starts: the build only has to find textures by name, and the
		// decoding they stand for is timed separately in timeDecode.
		video::IImage* pixel = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
		driver->addTexture(image.Name.c_str(), pixel);
		pixel->drop();
	}
	scene::IMesh* source = device->getSceneManager()->getGeometryCreator()->createCubeMesh();
	const scene::IMeshBuffer* part = source->getMeshBuffer(0);
	// The engine's cube uses standard vertices, which makes this cast valid. The pointer belongs
	// to source, so source is dropped only after the loop.
	const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(part->getVertices());
	const auto start = std::chrono::steady_clock::now();
	scene::ISceneManager* manager = device->getSceneManager()->createNewSceneManager(false);
	scene::ISceneNode* group = manager->getRootSceneNode();
	for (u32 i = 0; i < NODE_COUNT; ++i)
	{
		const s32 id = s32(10 + i);
		// Ids, positions and grouping follow writeDocument, so that both scenes have the same
		// shape.
		const core::vector3df position(f32(i % 100), f32(i / 100), 0.f);
		if (i % NODES_PER_GROUP == 0)
		{
			// A null parent means the root of this manager.
			group = manager->addEmptySceneNode(nullptr, id);
			group->setPosition(position);
			continue;
		}
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		// Copies the vertices and indices, giving each node geometry of its own as a loaded
		// document would.
		buffer->append(vertices, part->getVertexCount(), part->getIndices(), part->getIndexCount());
		buffer->recalculateBoundingBox();
		scene::SMesh* mesh = new scene::SMesh();
		mesh->addMeshBuffer(buffer);
		buffer->drop();
		mesh->recalculateBoundingBox();
		scene::IMeshSceneNode* node = manager->addMeshSceneNode(mesh, group, id, position);
		// The node holds the mesh now, and the mesh its buffer.
		mesh->drop();
		node->setName(("node" + std::to_string(i)).c_str());
		node->getMaterial(0).setTexture(0, driver->findTexture(images[i % images.size()].Name.c_str()));
	}
	// Taken before the drops, so tearing the scene down is not counted.
	const double seconds = secondsSince(start);
	manager->drop();
	source->drop();
	driver->removeAllTextures();
	return seconds;
}
} // namespace

int main(int argc, char** argv)
{
	// Text that is not a number reads as 0 and is raised to one round.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
	SIrrlichtCreationParameters parameters;
	// The null driver needs no window or graphics card, so no upload to one enters the times.
	parameters.DriverType = video::EDT_NULL;
	parameters.LoggingLevel = ELL_ERROR;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device)
		return 1;
	// Set on the driver that both timeDecode and the load use, before any image is decoded.
	CVindelGuardedImageLoader::install(device->getVideoDriver(), device->getLogger());
	// Must precede writeDocument, which picks its node types from what is registered.
	registerVindelSystemTypes();

	// A writable array, since mkstemp replaces the X characters in place.
	char pattern[] = "/tmp/orvane-bench-document-XXXXXX";
	const int descriptor = mkstemp(pattern);
	if (descriptor < 0)
		return 1;
	// Only the unique name is needed; the file is opened again by path.
	close(descriptor);
	const std::string path = pattern;
	std::vector<SImage> images = createImages(device);
	if (!writeDocument(device, images, path))
	{
		std::remove(path.c_str());
		device->drop();
		return 1;
	}

	double bestFread = 1e9, bestDecode = 1e9, bestLoad = 1e9, bestBuild = 1e9;
	size_t bytes = 0;
	u32 decoded = 0, nodes = 0;
	// Running all four jobs within each round spreads a slow spell of the machine over all of them
	// instead of one.
	for (int round = 0; round < rounds; ++round)
	{
		bestFread = std::min(bestFread, timeFread(path, bytes));
		bestDecode = std::min(bestDecode, timeDecode(device, images, decoded));
		bestLoad = std::min(bestLoad, timeLoad(device, path, nodes));
		bestBuild = std::min(bestBuild, timeStockBuild(device, images));
	}
	std::remove(path.c_str());
	device->drop();

	std::printf(
	    "document: %.1f MB, %u nodes built, %u of %u images decoded alone (%u x %u, half PNG, half BMP)\n",
	    bytes / 1048576.0, nodes, decoded, TEXTURE_COUNT, TEXTURE_SIDE, TEXTURE_SIDE);
	std::printf("best of %d rounds:\n", rounds);
	std::printf("  fread of the whole file          %9.2f ms\n", bestFread * 1000.0);
	std::printf("  engine decode of the images      %9.2f ms\n", bestDecode * 1000.0);
	std::printf("  stock engine build of the scene  %9.2f ms\n", bestBuild * 1000.0);
	std::printf("  CVindelDocument::load            %9.2f ms\n", bestLoad * 1000.0);
	// Both parts are work the load cannot avoid, so this shows what it adds on top, scene building
	// included.
	std::printf("ratio load / (fread + decode)      %9.2f\n", bestLoad / (bestFread + bestDecode));
	// Adds the stock build as well, leaving mostly the cost of parsing and of the system's own
	// classes.
	std::printf("ratio load / (fread + decode + build) %6.2f\n", bestLoad / (bestFread + bestDecode + bestBuild));
	std::printf("ratio load / fread                 %9.2f\n", bestLoad / bestFread);
	return 0;
}
