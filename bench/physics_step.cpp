// Step time of the player's physics world with 1,000 boxes falling onto a static mesh of 20,000
// triangles, next to a bare Bullet world built in this program with the same shapes, the same
// settings and the same triangles, stepped the same way (0.16 s a frame in substeps of 1/60 s, at
// most ten). The two worlds are stepped in turn, the order swapped every step, and hold the same
// bodies in the same places throughout, so each step of one is measured beside the same step of
// the other; the median and the 99th percentile of each count.
//
//   bench-physics_step [--steps N]

#include <irrlicht.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "physics/CBulletPhysicsSimulation.h"
#include "physics/IBody.h"

using namespace irr;

namespace
{
const u32 GRID_CELLS = 100; // 100 x 100 cells of two triangles: 20,000 triangles
const f32 CELL = 8.f;
const u32 BOXES_PER_SIDE = 10;
const f32 BOX_EDGE = 10.f;
const f32 BOX_SPACING = 14.f;
const f32 GRAVITY = 10.f;
const u32 FRAME_MS = 16;

//! A gently rolling ground centred on the origin.
std::vector<core::triangle3df> makeGround()
{
	std::vector<core::triangle3df> triangles;
	const f32 half = f32(GRID_CELLS) * CELL / 2.f;
	auto point = [&](u32 x, u32 z)
	{
		const f32 px = f32(x) * CELL - half, pz = f32(z) * CELL - half;
		return core::vector3df(px, 3.f * sinf(px * 0.05f) * cosf(pz * 0.05f), pz);
	};
	for (u32 x = 0; x < GRID_CELLS; ++x)
		for (u32 z = 0; z < GRID_CELLS; ++z)
		{
			triangles.push_back(core::triangle3df(point(x, z), point(x, z + 1), point(x + 1, z)));
			triangles.push_back(core::triangle3df(point(x + 1, z), point(x, z + 1), point(x + 1, z + 1)));
		}
	return triangles;
}

std::vector<core::vector3df> makeBoxPlaces()
{
	std::vector<core::vector3df> places;
	const f32 offset = f32(BOXES_PER_SIDE - 1) * BOX_SPACING / 2.f;
	for (u32 y = 0; y < BOXES_PER_SIDE; ++y)
		for (u32 x = 0; x < BOXES_PER_SIDE; ++x)
			for (u32 z = 0; z < BOXES_PER_SIDE; ++z)
				places.push_back(core::vector3df(f32(x) * BOX_SPACING - offset, 20.f + f32(y) * BOX_SPACING,
				                                 f32(z) * BOX_SPACING - offset));
	return places;
}

//! The ground as a mesh node with a triangle selector, in a meta selector, as a scene gives it.
scene::IMetaTriangleSelector* makeStaticGeometry(scene::ISceneManager* smgr,
                                                 const std::vector<core::triangle3df>& triangles)
{
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	for (const core::triangle3df& t : triangles)
		for (const core::vector3df& p : {t.pointA, t.pointB, t.pointC})
		{
			buffer->Indices.push_back(u16(buffer->Vertices.size() % 65536));
			buffer->Vertices.push_back(
			    video::S3DVertex(p, core::vector3df(0.f, 1.f, 0.f), 0xFFFFFFFF, core::vector2df()));
		}
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	buffer->drop();
	scene::IMeshSceneNode* node = smgr->addMeshSceneNode(mesh);
	node->updateAbsolutePosition();
	scene::ITriangleSelector* selector = smgr->createTriangleSelector(mesh, node);
	mesh->drop();
	scene::IMetaTriangleSelector* meta = smgr->createMetaTriangleSelector();
	meta->addTriangleSelector(selector);
	selector->drop();
	return meta;
}

//! Bullet alone, set up as the player sets up its world.
struct SBareWorld
{
	btDefaultCollisionConfiguration* Configuration;
	btCollisionDispatcher* Dispatcher;
	btDbvtBroadphase* Broadphase;
	btSequentialImpulseConstraintSolver* Solver;
	btDiscreteDynamicsWorld* World;
	btTriangleMesh* Mesh;
	btBvhTriangleMeshShape* GroundShape;
	btBoxShape* BoxShape;
	std::vector<btRigidBody*> Bodies;

	SBareWorld(const std::vector<core::triangle3df>& triangles, const std::vector<core::vector3df>& places)
	{
		btDefaultCollisionConstructionInfo info;
		info.m_defaultMaxPersistentManifoldPoolSize = 4096;
		info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
		Configuration = new btDefaultCollisionConfiguration(info);
		Dispatcher = new btCollisionDispatcher(Configuration);
		Broadphase = new btDbvtBroadphase();
		Solver = new btSequentialImpulseConstraintSolver();
		World = new btDiscreteDynamicsWorld(Dispatcher, Broadphase, Solver, Configuration);
		World->setGravity(btVector3(0.f, -GRAVITY, 0.f));
		Mesh = new btTriangleMesh(true, true);
		for (const core::triangle3df& t : triangles)
			Mesh->addTriangle(btVector3(t.pointA.X, t.pointA.Y, t.pointA.Z),
			                  btVector3(t.pointB.X, t.pointB.Y, t.pointB.Z),
			                  btVector3(t.pointC.X, t.pointC.Y, t.pointC.Z));
		GroundShape = new btBvhTriangleMeshShape(Mesh, true, true);
		add(0.f, GroundShape, btVector3(0.f, 0.f, 0.f));
		// One shape per body, as the player makes them.
		BoxShape = nullptr;
		for (const core::vector3df& p : places)
			add(1.f, new btBoxShape(btVector3(BOX_EDGE / 2.f, BOX_EDGE / 2.f, BOX_EDGE / 2.f)),
			    btVector3(p.X, p.Y, p.Z));
	}
	void add(f32 mass, btCollisionShape* shape, const btVector3& at)
	{
		btVector3 inertia(0.f, 0.f, 0.f);
		if (mass != 0.f)
			shape->calculateLocalInertia(mass, inertia);
		btRigidBody::btRigidBodyConstructionInfo info(
		    mass, new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)), shape, inertia);
		btRigidBody* body = new btRigidBody(info);
		World->addRigidBody(body);
		Bodies.push_back(body);
	}
	~SBareWorld()
	{
		for (btRigidBody* body : Bodies)
		{
			World->removeRigidBody(body);
			delete body->getMotionState();
			if (body->getCollisionShape() != GroundShape)
				delete body->getCollisionShape();
			delete body;
		}
		delete GroundShape;
		delete Mesh;
		delete World;
		delete Solver;
		delete Dispatcher;
		delete Configuration;
		delete Broadphase;
	}
	//! Without the player's process-wide contact hook, as a program of Bullet alone would step.
	void step()
	{
		ContactProcessedCallback hook = gContactProcessedCallback;
		gContactProcessedCallback = nullptr;
		World->stepSimulation(f32(FRAME_MS) * 0.01f, 10, 1.f / 60.f);
		gContactProcessedCallback = hook;
	}
};

double percentile(std::vector<double> values, double fraction)
{
	std::sort(values.begin(), values.end());
	const size_t at = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
	return values[at];
}

template <class F> double timeMs(F&& work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
	u32 steps = 300;
	for (int i = 1; i + 1 < argc; i += 2)
	{
		if (strcmp(argv[i], "--steps") != 0)
		{
			fprintf(stderr, "usage: bench-physics_step [--steps N]\n");
			return 2;
		}
		steps = u32(std::max(1, atoi(argv[i + 1])));
	}
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	if (!device)
	{
		fprintf(stderr, "bench-physics_step: the engine could not start\n");
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_NONE);
	ITimer* timer = device->getTimer();
	timer->stop();
	timer->setTime(0);

	const std::vector<core::triangle3df> ground = makeGround();
	const std::vector<core::vector3df> places = makeBoxPlaces();
	physics::CBulletPhysicsSimulation* player = new physics::CBulletPhysicsSimulation(device, GRAVITY);
	scene::IMetaTriangleSelector* geometry = makeStaticGeometry(device->getSceneManager(), ground);
	player->setStaticGeometry(geometry);
	geometry->drop();
	for (const core::vector3df& p : places)
		player->createBody(physics::EBK_BOX, p, core::vector3df(),
		                   core::vector3df(BOX_EDGE, BOX_EDGE, BOX_EDGE), 1.f, true);
	SBareWorld bare(ground, places);

	// Both start with a step of the same length: the player's first step measures from time 0.
	timer->setTime(FRAME_MS);
	std::vector<double> playerMs, bareMs;
	for (u32 i = 0; i < steps; ++i)
	{
		timer->setTime(timer->getTime() + (i == 0 ? 0 : FRAME_MS));
		if (i % 2 == 0)
		{
			playerMs.push_back(timeMs([&] { player->step(); }));
			bareMs.push_back(timeMs([&] { bare.step(); }));
		}
		else
		{
			bareMs.push_back(timeMs([&] { bare.step(); }));
			playerMs.push_back(timeMs([&] { player->step(); }));
		}
	}
	// The same bodies in the same places: the two did the same work.
	f32 largestDifference = 0.f;
	for (u32 i = 0; i < places.size(); ++i)
	{
		const btVector3& b = bare.Bodies[i + 1]->getWorldTransform().getOrigin();
		largestDifference = std::max(
		    largestDifference,
		    player->getBody(s32(i))->getPosition().getDistanceFrom(core::vector3df(b.x(), b.y(), b.z())));
	}
	printf("%zu boxes onto %zu static triangles, %u steps of %u ms (%.2f s simulated each)\n", places.size(),
	       ground.size(), steps, FRAME_MS, f32(FRAME_MS) * 0.01f);
	printf("largest distance between the two worlds' bodies at the end: %.4f\n", largestDifference);
	printf("%-7s median %8.3f ms/step, p99 %8.3f ms/step\n", "player", percentile(playerMs, 0.5),
	       percentile(playerMs, 0.99));
	printf("%-7s median %8.3f ms/step, p99 %8.3f ms/step\n", "bullet", percentile(bareMs, 0.5),
	       percentile(bareMs, 0.99));
	printf("ratio player/bullet: median %.3f, p99 %.3f\n",
	       percentile(playerMs, 0.5) / percentile(bareMs, 0.5),
	       percentile(playerMs, 0.99) / percentile(bareMs, 0.99));
	player->drop();
	device->drop();
	return 0;
}
