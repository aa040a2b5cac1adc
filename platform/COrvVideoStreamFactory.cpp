/*
 * Hands a new stream the device's services; without a device, driver or file name it returns null,
 * and the file itself is not opened until the stream is played.
 */
#include "platform/COrvVideoStreamFactory.h"

#include <IrrlichtDevice.h>

#include "platform/COrvVideoStreamControl.h"

using namespace irr;

IVideoStreamControl* COrvVideoStreamFactory::createVideoStreamControl(video::IVideoDriver* driver,
                                                                      const c8* fileName)
{
	if (!Device || !driver || !fileName)
		return nullptr;
	return new COrvVideoStreamControl(driver, Device->getTimer(), Device->getFileSystem(),
	                                  Device->getLogger(), fileName);
}
