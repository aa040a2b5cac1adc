/*
 * Fetches the device anew for each warning and checks services, device and logger in turn,
 * dropping the text without one.
 */
#include "behaviours/VindelBehaviourLog.h"

#include <ILogger.h>
#include <IrrlichtDevice.h>

#include "scripting/CKavrinServices.h"

using namespace irr;

void logVindelBehaviourWarning(const c8* text)
{
	kavrin::CKavrinServices* services = kavrin::getKavrinServices();
	IrrlichtDevice* device = services ? services->getDevice() : nullptr;
	if (device && device->getLogger())
		device->getLogger()->log(text, ELL_WARNING);
}
