// libFuzzer target: arbitrary bytes loaded as a document with the null driver, the way the player
// opens its appended archive, then every scene built, drawn once and reloaded. The clock stands
// still, so an input does the same in every run.

#include <cstddef>
#include <cstdint>

#include <irrlicht.h>

#include "document/CVindelDocument.h"
#include "document/CVindelScene.h"
#include "engine/CVindelGuardedImageLoader.h"
#include "engine/CVindelSceneContext.h"
#include "fuzz/CVindelFixedClockDevice.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;

namespace
{
const u32 FIXED_REAL_TIME_MS = 100000;

IrrlichtDevice* getDevice()
{
	static IrrlichtDevice* device = []()
	{
		SIrrlichtCreationParameters parameters;
		parameters.DriverType = video::EDT_NULL;
		// Every broken chunk logs a line; at this rate the log would be the whole run.
		parameters.LoggingLevel = ELL_NONE;
		IrrlichtDevice* created = createDeviceEx(parameters);
		if (!created)
			return static_cast<IrrlichtDevice*>(nullptr);
		CVindelGuardedImageLoader::install(created->getVideoDriver(), created->getLogger());
		registerVindelSystemTypes();
		// Timers and animations then act the same in every run, so a fixed seed gives one result.
		IrrlichtDevice* fixed = new CVindelFixedClockDevice(created, FIXED_REAL_TIME_MS);
		created->drop();
		return fixed;
	}();
	return device;
}

void exerciseScene(CVindelDocument* document, CVindelScene* scene, io::IReadFile* file)
{
	scene::IMetaTriangleSelector* world = scene->createWorldSelector(true);
	if (CVindelSceneContext* context = scene->getSceneContext())
	{
		context->setWorldSelector(world);
		context->drawAll();
		context->setWorldSelector(nullptr);
	}
	if (world)
		world->drop();
	scene->findActiveCamera();
	document->reloadScene(file, scene);
}

//! What one input left in the device's shared caches must not reach the next input.
void forgetLoadedMedia(IrrlichtDevice* device)
{
	device->getSceneManager()->getMeshCache()->clear();
	device->getVideoDriver()->removeAllTextures();
	device->getVideoDriver()->removeAllHardwareBuffers();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	IrrlichtDevice* device = getDevice();
	if (!device)
		return 0;
	// The memory file only reads the bytes; it is told not to free them.
	io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(const_cast<uint8_t*>(data), s32(size),
	                                                                    "archive", false);
	CVindelDocument* document = new CVindelDocument(device, nullptr);
	if (document->load(file, nullptr) == CVindelDocument::LOAD_OK)
	{
		for (s32 i = 0; i < document->getSceneCount(); ++i)
			exerciseScene(document, document->getScene(i), file);
	}
	document->drop();
	file->drop();
	forgetLoadedMedia(device);
	return 0;
}
