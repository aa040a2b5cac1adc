// Frame time of a scene of 2,000 mesh nodes (1,500 static, 500 skinned and animated among them, one
// light, one camera) made of the player's node classes and drawn the way the player draws a scene, next to a
// bare engine program drawing the same meshes with the engine's stock nodes (addMeshSceneNode,
// addAnimatedMeshSceneNode), measured side by side in one run: rounds of frames alternate between
// the two, and the median frame of each counts.
//
//   bench-scene_frame [--driver opengl|null] [--rounds N] [--frames N] [--picture PREFIX]
//
// OpenGL needs an X display (under Xvfb it is Mesa's software rasteriser); without one the null
// driver runs, which measures animation, skinning, culling and the node classes' own work only.
// --picture writes the last frame of each scene as PREFIX-player.png and PREFIX-engine.png.

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/CVindel3DScene.h"
#include "document/CVindelNodeFactory.h"
#include "engine/CVindelSceneContext.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelNodeTypes.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/CVindelLightSceneNode.h"
#include "nodes/CVindelMeshSceneNode.h"
#include "nodes/VindelTypeRegistration.h"
#include "player/BackBufferCapture.h"

using namespace irr;

namespace
{
const u32 STATIC_NODES = 1500;
const u32 SKINNED_NODES = 500;
// Every fourth place of the grid holds a skinned figure.
const u32 SKINNED_EVERY = 4;
const u32 COLUMNS = 50;
const f32 SPACING = 6.f;
const u32 STEP_MS = 16;
const s32 ANIMATION_FRAMES = 30;

struct SOptions
{
	video::E_DRIVER_TYPE Driver = video::EDT_OPENGL;
	u32 Rounds = 8;
	u32 FramesPerRound = 20;
	std::string PicturePrefix;
};

//! One scene to draw: how to draw a frame of it, and the frame times measured so far.
struct SScene
{
	const char* Label;
	scene::ISceneManager* SceneManager;
	CVindelSceneContext* Context;
	std::vector<double> FrameMs;
};

bool parseOptions(int argc, char** argv, SOptions& options)
{
	for (int i = 1; i + 1 < argc; i += 2)
	{
		const std::string name = argv[i];
		if (name == "--driver")
			options.Driver = strcmp(argv[i + 1], "null") == 0 ? video::EDT_NULL : video::EDT_OPENGL;
		else if (name == "--rounds")
			options.Rounds = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--frames")
			options.FramesPerRound = u32(std::max(1, atoi(argv[i + 1])));
		else if (name == "--picture")
			options.PicturePrefix = argv[i + 1];
		else
			return false;
	}
	return argc % 2 == 1;
}

//! A box from low to high into buffer, every vertex bound fully to joint.
void addBox(const scene::IGeometryCreator* creator, scene::ISkinnedMesh* mesh,
            scene::ISkinnedMesh::SJoint* joint, const core::vector3df& low, const core::vector3df& high,
            video::SColor colour)
{
	scene::SSkinMeshBuffer* buffer = mesh->getMeshBuffers()[0];
	scene::IMesh* cube = creator->createCubeMesh(high - low);
	scene::IMeshBuffer* source = cube->getMeshBuffer(0);
	const u16 first = u16(buffer->Vertices_Standard.size());
	const video::S3DVertex* vertices = static_cast<const video::S3DVertex*>(source->getVertices());
	for (u32 i = 0; i < source->getVertexCount(); ++i)
	{
		video::S3DVertex vertex = vertices[i];
		vertex.Pos += (low + high) * 0.5f;
		vertex.Color = colour;
		buffer->Vertices_Standard.push_back(vertex);
		scene::ISkinnedMesh::SWeight* weight = mesh->addWeight(joint);
		weight->buffer_id = 0;
		weight->vertex_id = first + i;
		weight->strength = 1.f;
	}
	for (u32 i = 0; i < source->getIndexCount(); ++i)
		buffer->Indices.push_back(u16(first + source->getIndices()[i]));
	cube->drop();
}

//! A joint at position under parent, turning about X back and forth over the animation.
scene::ISkinnedMesh::SJoint* addSwingingJoint(scene::ISkinnedMesh* mesh, scene::ISkinnedMesh::SJoint* parent,
                                              const core::vector3df& position, f32 degrees)
{
	scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(parent);
	joint->LocalMatrix.setTranslation(position);
	for (s32 frame = 0; frame <= ANIMATION_FRAMES; frame += 5)
	{
		const f32 angle =
		    degrees * sinf(2.f * core::PI * f32(frame) / f32(ANIMATION_FRAMES)) * core::DEGTORAD;
		scene::ISkinnedMesh::SRotationKey* rotation = mesh->addRotationKey(joint);
		rotation->frame = f32(frame);
		rotation->rotation.fromAngleAxis(angle, core::vector3df(1.f, 0.f, 0.f));
		scene::ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
		key->frame = f32(frame);
		key->position = position;
	}
	return joint;
}

//! A small figure: a body and two swinging arms, 72 vertices on three joints. The engine's own
//! skinned mesh; the caller drops it.
scene::ISkinnedMesh* createFigure(scene::ISceneManager* sceneManager)
{
	scene::ISkinnedMesh* mesh = sceneManager->createSkinnedMesh();
	mesh->addMeshBuffer();
	scene::ISkinnedMesh::SJoint* body = addSwingingJoint(mesh, nullptr, core::vector3df(0.f, 2.f, 0.f), 10.f);
	scene::ISkinnedMesh::SJoint* left = addSwingingJoint(mesh, body, core::vector3df(-1.f, 1.5f, 0.f), 40.f);
	scene::ISkinnedMesh::SJoint* right = addSwingingJoint(mesh, body, core::vector3df(1.f, 1.5f, 0.f), -40.f);
	const scene::IGeometryCreator* creator = sceneManager->getGeometryCreator();
	addBox(creator, mesh, body, core::vector3df(-0.8f, 0.f, -0.4f), core::vector3df(0.8f, 4.f, 0.4f),
	       video::SColor(255, 60, 90, 200));
	addBox(creator, mesh, left, core::vector3df(-1.4f, 1.f, -0.3f), core::vector3df(-0.9f, 3.5f, 0.3f),
	       video::SColor(255, 230, 180, 150));
	addBox(creator, mesh, right, core::vector3df(0.9f, 1.f, -0.3f), core::vector3df(1.4f, 3.5f, 0.3f),
	       video::SColor(255, 230, 180, 150));
	mesh->setAnimationSpeed(30.f);
	mesh->finalize();
	return mesh;
}

bool isSkinnedPlace(u32 index)
{
	return index % SKINNED_EVERY == SKINNED_EVERY - 1;
}

core::vector3df gridPosition(u32 index)
{
	return core::vector3df((f32(index % COLUMNS) - COLUMNS / 2.f) * SPACING, 0.f,
	                       f32(index / COLUMNS) * SPACING);
}

void placeCamera(scene::ICameraSceneNode* camera)
{
	camera->setPosition(core::vector3df(0.f, 90.f, -70.f));
	camera->setTarget(core::vector3df(0.f, 0.f, 110.f));
	camera->setFarValue(1000.f);
}

//! The engine's stock nodes: one mesh node per static position, one animated mesh node per skinned.
void buildEngineScene(scene::ISceneManager* sceneManager, scene::IMesh* cube, scene::ISkinnedMesh* figure)
{
	for (u32 i = 0; i < STATIC_NODES + SKINNED_NODES; ++i)
	{
		if (!isSkinnedPlace(i))
		{
			sceneManager->addMeshSceneNode(cube, nullptr, -1, gridPosition(i));
			continue;
		}
		scene::IAnimatedMeshSceneNode* node =
		    sceneManager->addAnimatedMeshSceneNode(figure, nullptr, -1, gridPosition(i));
		node->setFrameLoop(0, ANIMATION_FRAMES);
		node->setAnimationSpeed(30.f);
	}
	sceneManager->addLightSceneNode(nullptr, core::vector3df(0.f, 200.f, -100.f),
	                                video::SColorf(1.f, 1.f, 1.f), 600.f);
	placeCamera(sceneManager->addCameraSceneNode());
}

scene::ISceneNode* createNode(scene::ISceneManager* sceneManager, u32 type, const core::vector3df& position)
{
	scene::ISceneNode* node =
	    CVindelNodeFactory::createNode(type, sceneManager->getRootSceneNode(), sceneManager, -1, position);
	node->drop();
	return node;
}

//! The player's node classes, made as the document reader makes them.
void buildPlayerScene(scene::ISceneManager* sceneManager, scene::IMesh* cube, CVindelSkinnedMesh* figure)
{
	for (u32 i = 0; i < STATIC_NODES + SKINNED_NODES; ++i)
	{
		if (!isSkinnedPlace(i))
		{
			static_cast<CVindelMeshSceneNode*>(createNode(sceneManager, EVNT_MESH, gridPosition(i)))
			    ->setMesh(cube);
			continue;
		}
		auto* node = static_cast<CVindelAnimatedMeshSceneNode*>(
		    createNode(sceneManager, EVNT_ANIMATED_MESH, gridPosition(i)));
		node->setMesh(figure);
		node->setFrameLoop(0, ANIMATION_FRAMES);
		node->setAnimationSpeed(30.f);
	}
	auto* light = static_cast<CVindelLightSceneNode*>(
	    createNode(sceneManager, EVNT_LIGHT, core::vector3df(0.f, 200.f, -100.f)));
	light->setRadius(600.f);
	auto* camera = static_cast<CVindelCameraSceneNode*>(
	    createNode(sceneManager, EVNT_CAMERA, core::vector3df(0.f, 0.f, 0.f)));
	placeCamera(camera);
	sceneManager->setActiveCamera(camera);
}

double drawFrame(IrrlichtDevice* device, SScene& scene, u32 timeMs)
{
	device->getTimer()->setTime(timeMs);
	const auto start = std::chrono::steady_clock::now();
	video::IVideoDriver* driver = device->getVideoDriver();
	driver->beginScene(true, true, video::SColor(255, 40, 40, 60));
	if (scene.Context)
		scene.Context->drawAll();
	else
		scene.SceneManager->drawAll();
	driver->endScene();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void writePicture(IrrlichtDevice* device, SScene& scene, const std::string& path)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	driver->beginScene(true, true, video::SColor(255, 40, 40, 60));
	if (scene.Context)
		scene.Context->drawAll();
	else
		scene.SceneManager->drawAll();
	video::IImage* image = createBackBufferImage(driver);
	if (image && driver->writeImageToFile(image, path.c_str()))
		printf("picture of the %s scene: %s\n", scene.Label, path.c_str());
	if (image)
		image->drop();
	driver->endScene();
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

double mean(const std::vector<double>& values)
{
	double sum = 0.0;
	for (const double value : values)
		sum += value;
	return sum / double(values.size());
}

IrrlichtDevice* createBenchDevice(SOptions& options)
{
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = options.Driver;
	parameters.WindowSize = core::dimension2du(800, 600);
	parameters.Vsync = false;
	if (options.Driver == video::EDT_OPENGL && (!getenv("DISPLAY") || !*getenv("DISPLAY")))
		parameters.DriverType = options.Driver = video::EDT_NULL;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device && options.Driver != video::EDT_NULL)
	{
		parameters.DriverType = options.Driver = video::EDT_NULL;
		device = createDeviceEx(parameters);
	}
	if (device)
		device->getLogger()->setLogLevel(ELL_ERROR);
	return device;
}
} // namespace

int main(int argc, char** argv)
{
	SOptions options;
	if (!parseOptions(argc, argv, options))
	{
		fprintf(
		    stderr,
		    "usage: bench-scene_frame [--driver opengl|null] [--rounds N] [--frames N] [--picture PREFIX]\n");
		return 2;
	}
	IrrlichtDevice* device = createBenchDevice(options);
	if (!device)
	{
		fprintf(stderr, "bench-scene_frame: the engine could not start\n");
		return 1;
	}
	registerVindelSystemTypes();
	device->getTimer()->stop();
	scene::ISceneManager* root = device->getSceneManager();
	scene::IMesh* cube = root->getGeometryCreator()->createCubeMesh(core::vector3df(3.f, 3.f, 3.f));
	scene::ISkinnedMesh* engineFigure = createFigure(root);
	CVindelSkinnedMesh* playerFigure = new CVindelSkinnedMesh(createFigure(root));
	playerFigure->getEngineMesh()->drop();

	scene::ISceneManager* engineScene = root->createNewSceneManager(false);
	buildEngineScene(engineScene, cube, engineFigure);
	CVindel3DScene* playerScene = new CVindel3DScene(root->createNewSceneManager(false), device->getTimer());
	playerScene->getSceneManager()->drop();
	buildPlayerScene(playerScene->getSceneManager(), cube, playerFigure);

	SScene scenes[2] = {{"player", playerScene->getSceneManager(), playerScene->getSceneContext(), {}},
	                    {"engine", engineScene, nullptr, {}}};
	u32 timeMs = 1000;
	for (SScene& scene : scenes)
		drawFrame(device, scene, timeMs);
	for (u32 round = 0; round < options.Rounds; ++round)
	{
		for (SScene& scene : scenes)
		{
			// Both scenes see the same animation times.
			for (u32 frame = 0; frame < options.FramesPerRound; ++frame)
				scene.FrameMs.push_back(drawFrame(device, scene, timeMs + frame * STEP_MS));
		}
		timeMs += options.FramesPerRound * STEP_MS;
	}
	if (!options.PicturePrefix.empty())
		for (SScene& scene : scenes)
			writePicture(device, scene, options.PicturePrefix + "-" + scene.Label + ".png");

	const char* driverName = options.Driver == video::EDT_OPENGL ? "OpenGL" : "null driver";
	printf("%u static + %u skinned mesh nodes, %s, %u rounds of %u frames each\n", STATIC_NODES,
	       SKINNED_NODES, driverName, options.Rounds, options.FramesPerRound);
	for (const SScene& scene : scenes)
		printf("%-8s median %8.3f ms/frame, mean %8.3f ms/frame\n", scene.Label, median(scene.FrameMs),
		       mean(scene.FrameMs));
	printf("ratio player/engine: median %.3f, mean %.3f\n",
	       median(scenes[0].FrameMs) / median(scenes[1].FrameMs),
	       mean(scenes[0].FrameMs) / mean(scenes[1].FrameMs));

	playerScene->drop();
	engineScene->drop();
	playerFigure->drop();
	engineFigure->drop();
	cube->drop();
	device->drop();
	return 0;
}
