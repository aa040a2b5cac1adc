/*
 * Turns environment settings into a simulated headset, or into null when none is asked for.
 * createHeadset first checks the headset kind, then works out the display size, then loads the
 * orientation script, and passes the results to a new CSimulatedHeadset that the caller receives.
 * A size that does not parse leaves the default in place.
 */
#include "platform/COrvHeadsetLayer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/CSimulatedHeadset.h"

using namespace irr;

namespace
{
const c8* getVariable(const c8* name)
{
	const c8* value = getenv(name);
	// A variable that is set but empty counts as unset, so callers test for null alone.
	return value && *value ? value : nullptr;
}

// No device and no logger exist while the headset is looked for: problems go to standard error.
std::vector<SOrvOrientationKey> readOrientationScript(const c8* path)
{
	std::vector<SOrvOrientationKey> keys;
	std::ifstream file(path, std::ios::binary);
	if (!file)
	{
		fprintf(stderr,
		        "Simulated headset: could not read the orientation file %s; the head looks straight ahead\n",
		        path);
		return keys;
	}
	std::ostringstream text;
	text << file.rdbuf();
	u32 badLine = 0;
	if (!CSimulatedHeadset::parseOrientationScript(text.str(), keys, badLine))
		fprintf(stderr,
		        "Simulated headset: %s:%u is not \"seconds yaw pitch roll\" after the previous time; the "
		        "head looks straight ahead\n",
		        path, badLine);
	return keys;
}
} // namespace

bool COrvHeadsetLayer::parseResolution(const std::string& text, core::dimension2du& resolution)
{
	unsigned width = 0, height = 0;
	char tail = 0;
	// The third conversion catches trailing text: "1920x1080" fills two fields and passes,
	// "1920x1080p" fills three and "1920x" one, and both fail. The first character is tested
	// separately because %u would skip leading blanks and take a sign.
	if (sscanf(text.c_str(), "%ux%u%c", &width, &height, &tail) != 2 || text.empty() || text[0] < '0' ||
	    text[0] > '9')
		return false;
	resolution = core::dimension2du(width, height);
	return true;
}

IOrvHeadset* COrvHeadsetLayer::createHeadset(s32 index)
{
	const c8* kind = getVariable("ORVANE_HMD");
	// Only index 0 can give a headset, so a caller counting upwards stops at 1.
	if (index != 0 || !kind || std::string(kind) != "debug")
		return nullptr;
	core::dimension2du resolution = CSimulatedHeadset::DEFAULT_RESOLUTION;
	if (const c8* size = getVariable("ORVANE_HMD_RESOLUTION"))
	{
		if (!parseResolution(size, resolution))
			fprintf(stderr,
			        "Simulated headset: ORVANE_HMD_RESOLUTION=%s is not WIDTHxHEIGHT; using 1920x1080\n",
			        size);
	}
	if (resolution.Width == 0 || resolution.Height == 0)
		fprintf(stderr, "Simulated headset: a display of %ux%u cannot be shown on; it counts as not enabled\n",
		        resolution.Width, resolution.Height);
	std::vector<SOrvOrientationKey> keys;
	if (const c8* path = getVariable("ORVANE_HMD_ORIENTATION"))
		keys = readOrientationScript(path);
	return new CSimulatedHeadset(resolution, keys);
}

IOrvHeadsetLayer* createOrvHeadsetLayer()
{
	return new COrvHeadsetLayer();
}
