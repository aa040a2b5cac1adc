// orvane-pack: builds a document from a JSON scene description and the files it names.
// Usage: orvane-pack <scene.json> -o <document>
// Exit status: 0 written; 1 the description or a file it names is wrong, or the output cannot be
// written; 2 the command line is wrong.

#include <irrlicht.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/CVindelGuardedImageLoader.h"
#include "format/CVindelSerializer.h"
#include "nodes/VindelTypeRegistration.h"
#include "tools/COrvOutputFile.h"
#include "tools/COrvPackReporter.h"
#include "tools/COrvPacker.h"
#include "tools/OrvPackFiles.h"

using namespace irr;

namespace
{
enum EExitCode
{
	EEC_DONE = 0,
	EEC_FAILED = 1,
	EEC_USAGE = 2
};

const char HELP[] =
    R"(Usage: orvane-pack <scene.json> -o <document>
       orvane-pack --help

Builds a document from a JSON scene description. Files the description names (textures, sounds,
scripts, meshes) are read relative to the description's own directory. The document is written to
a temporary file beside <document> and renamed into place, so it is never half-written.
Every problem is reported with its place in the description, such as scenes[0].nodes[2].Position.
The format is described in examples/README.md.

Exit status: 0 written; 1 the description or a file it names is wrong, or the document cannot be
written; 2 the command line is wrong.
)";

struct SArguments
{
	std::string Input;
	std::string Output;
	bool Help = false;
};

bool parseArguments(int argc, char** argv, SArguments& arguments, std::string& error)
{
	for (int i = 1; i < argc; ++i)
	{
		const std::string argument = argv[i];
		if (argument == "--help" || argument == "-h")
			arguments.Help = true;
		else if ((argument == "-o" || argument == "--output") && i + 1 < argc && arguments.Output.empty())
			arguments.Output = argv[++i];
		else if (!argument.empty() && argument[0] != '-' && arguments.Input.empty())
			arguments.Input = argument;
		else
		{
			error = "unexpected argument \"" + argument + "\"";
			return false;
		}
	}
	if (arguments.Help)
		return true;
	if (arguments.Input.empty() || arguments.Output.empty())
		error = arguments.Input.empty() ? "no scene description given" : "no output given (-o <document>)";
	return error.empty();
}

//! path made absolute against the current directory, so that it keeps its meaning after the
//! packer moves to the description's directory.
std::string absolutePath(const std::string& path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	char directory[4096];
	if (!getcwd(directory, sizeof(directory)))
		return path;
	return std::string(directory) + "/" + path;
}

std::string directoryOf(const std::string& path)
{
	const std::size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

IrrlichtDevice* createPackDevice(COrvPackReporter& reporter)
{
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_NULL;
	parameters.EventReceiver = &reporter;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device)
		return nullptr;
	device->getLogger()->setLogLevel(ELL_WARNING);
	CVindelGuardedImageLoader::install(device->getVideoDriver(), device->getLogger());
	registerVindelSystemTypes();
	return device;
}

bool writeDocument(const std::string& output, const CVindelSerializer* document)
{
	// Checked here so that the common failure names this tool; the output file's own messages
	// speak for the publish tool it was written for.
	const std::string directory = directoryOf(output);
	if (access(directory.c_str(), W_OK) != 0)
	{
		fprintf(stderr, "orvane-pack: cannot write into \"%s\": %s\n", directory.c_str(), strerror(errno));
		return false;
	}
	COrvOutputFile file("orvane-pack");
	return file.create(output) && file.write(document->getData(), document->getSize()) && file.commit(0644);
}

int pack(const SArguments& arguments)
{
	std::string text, reason;
	if (!readOrvPackFile(arguments.Input, text, reason))
	{
		fprintf(stderr, "orvane-pack: the scene description \"%s\" %s\n", arguments.Input.c_str(),
		        reason.c_str());
		return EEC_FAILED;
	}
	const std::string output = absolutePath(arguments.Output);
	if (chdir(directoryOf(arguments.Input).c_str()) != 0)
	{
		fprintf(stderr, "orvane-pack: cannot enter the directory of \"%s\": %s\n", arguments.Input.c_str(),
		        strerror(errno));
		return EEC_FAILED;
	}
	COrvPackReporter reporter(arguments.Input);
	IrrlichtDevice* device = createPackDevice(reporter);
	if (!device)
	{
		fputs("orvane-pack: the engine could not start\n", stderr);
		return EEC_FAILED;
	}
	CVindelSerializer* document = new CVindelSerializer();
	COrvPacker packer(reporter, device);
	bool written = packer.pack(text, document) && writeDocument(output, document);
	if (written)
		printf("orvane-pack: wrote %s: %u scenes, %u nodes, %u embedded files, %u bytes\n",
		       arguments.Output.c_str(), packer.getSceneCount(), packer.getNodeCount(),
		       packer.getEmbeddedFileCount(), document->getSize());
	document->drop();
	device->drop();
	return written ? EEC_DONE : EEC_FAILED;
}
} // namespace

int main(int argc, char** argv)
{
	SArguments arguments;
	std::string error;
	if (!parseArguments(argc, argv, arguments, error))
	{
		fprintf(stderr, "orvane-pack: %s (see orvane-pack --help)\n", error.c_str());
		return EEC_USAGE;
	}
	if (arguments.Help)
	{
		fputs(HELP, stdout);
		return EEC_DONE;
	}
	return pack(arguments);
}
