/*
 * Attaches switches and a video stream factory to a video driver by keeping them in an object in
 * its image loader list. get() finds or creates that object, the fog switch writes to the driver's
 * override material, and stream requests go to the installed factory.
 */
#include "engine/CVindelVideoDriverExtras.h"

#include "engine/IVindelVideoStreamFactory.h"

#include <IVideoDriver.h>
#include <ISceneManager.h>

using namespace irr;

namespace
{
// Every pass that draws 3D materials; camera and light passes draw none.
const u16 FOG_PASSES = scene::ESNRP_SKY_BOX | scene::ESNRP_SOLID | scene::ESNRP_TRANSPARENT |
                       scene::ESNRP_TRANSPARENT_EFFECT | scene::ESNRP_SHADOW;
} // namespace

CVindelVideoDriverExtras* CVindelVideoDriverExtras::get(video::IVideoDriver* driver)
{
	if (!driver)
		return nullptr;
	// Counts down with i - 1 as the index, so an empty list ends the unsigned loop at once.
	for (u32 i = driver->getImageLoaderCount(); i > 0; --i)
		if (CVindelVideoDriverExtras* extras =
		        dynamic_cast<CVindelVideoDriverExtras*>(driver->getImageLoader(i - 1)))
			return extras;
	CVindelVideoDriverExtras* extras = new CVindelVideoDriverExtras(driver);
	driver->addExternalImageLoader(extras);
	// The driver grabbed the object when it was added, so dropping the creating reference leaves
	// the driver as owner and the returned pointer valid.
	extras->drop();
	return extras;
}

CVindelVideoDriverExtras::CVindelVideoDriverExtras(video::IVideoDriver* driver)
    : Driver(driver), Scale2DToScreen(false), SkyBoxDisabled(false), SceneFogEnabled(true),
      StreamFactory(nullptr)
{
}

void CVindelVideoDriverExtras::setSceneFogEnabled(bool enabled)
{
	SceneFogEnabled = enabled;
	video::SOverrideMaterial& overrideMaterial = Driver->getOverrideMaterial();
	// The passes are always included so that the switch can also change in the middle of a pass.
	overrideMaterial.EnablePasses |= FOG_PASSES;
	if (enabled)
	{
		// Clears the fog bit alone, so other overrides set on the same driver stay in force.
		overrideMaterial.EnableFlags &= ~u32(video::EMF_FOG_ENABLE);
		return;
	}
	overrideMaterial.Material.FogEnable = false;
	overrideMaterial.EnableFlags |= video::EMF_FOG_ENABLE;
}

IVideoStreamControl* CVindelVideoDriverExtras::createVideoStreamControl(const c8* fileName)
{
	if (!StreamFactory || !fileName)
		return nullptr;
	return StreamFactory->createVideoStreamControl(Driver, fileName);
}

void CVindelVideoDriverExtras::setVideoStreamFactory(IVindelVideoStreamFactory* factory)
{
	if (factory == StreamFactory)
		return;
	// The new factory is grabbed before the old one is dropped, so it survives even if the old one
	// held its last other reference.
	if (factory)
		factory->grab();
	if (StreamFactory)
		StreamFactory->drop();
	StreamFactory = factory;
}

CVindelVideoDriverExtras::~CVindelVideoDriverExtras()
{
	setVideoStreamFactory(nullptr);
}
