// orvane-inspect <file>: prints a document's or a published program's chunks, scenes, nodes,
// behaviours and actions, and what of it is malformed, with offsets.
// Exit status: 0 a sound document, 1 a document with broken chunks, values the player corrects
// or a version this player refuses, 2 no document (or no file).

#include <irrlicht.h>

#include <cstdio>

#include "engine/CVindelGuardedImageLoader.h"
#include "nodes/VindelTypeRegistration.h"
#include "tools/CVindelDocumentReport.h"

using namespace irr;

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: orvane-inspect <document or published program>\n");
		return CVindelDocumentReport::RESULT_NOT_A_DOCUMENT;
	}
	CVindelDocumentReport inspector(stdout);
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_NULL;
	parameters.EventReceiver = &inspector;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device)
	{
		std::fprintf(stderr, "orvane-inspect: the engine could not start\n");
		return CVindelDocumentReport::RESULT_NOT_A_DOCUMENT;
	}
	// The report reads records with the player's own readers, embedded images included.
	CVindelGuardedImageLoader::install(device->getVideoDriver(), device->getLogger());
	registerVindelSystemTypes();
	const s32 result = inspector.inspectFile(device, argv[1]);
	device->drop();
	return result;
}
