#include "tests/TestPackSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "document/CVindelDocument.h"
#include "nodes/VindelTypeRegistration.h"

namespace fs = std::filesystem;
using namespace irr;

namespace packtest
{
namespace
{
std::string readWholeFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

void putLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
	for (int i = 0; i < size; ++i)
		bytes.push_back(char((value >> (8 * i)) & 0xFF));
}
} // namespace

std::string replacedOnce(const std::string& text, const std::string& from, const std::string& to)
{
	std::string replaced = text;
	const std::size_t at = replaced.find(from);
	EXPECT_NE(at, std::string::npos) << from;
	if (at != std::string::npos)
		replaced.replace(at, from.size(), to);
	return replaced;
}

std::string readFileText(const std::string& path)
{
	return readWholeFile(path);
}

SToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory)
{
	CPackWorkspace streams;
	const std::string outPath = streams.path("stdout");
	const std::string errPath = streams.path("stderr");
	std::vector<const char*> argv{program.c_str()};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);
	const pid_t child = fork();
	if (child == 0)
	{
		dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
		dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
		if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
			_exit(126);
		execv(program.c_str(), const_cast<char* const*>(argv.data()));
		_exit(127);
	}
	SToolRun result;
	int status = 0;
	if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
		result.ExitCode = WEXITSTATUS(status);
	result.Out = readWholeFile(outPath);
	result.Err = readWholeFile(errPath);
	return result;
}

SToolRun runPack(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
	return runTool(ORVANE_BINARY_DIR "/orvane-pack", arguments, workingDirectory);
}

CPackWorkspace::CPackWorkspace()
{
	std::string pattern = (fs::temp_directory_path() / "orvane-pack-test-XXXXXX").string();
	if (mkdtemp(&pattern[0]))
		Root = pattern;
}

CPackWorkspace::~CPackWorkspace()
{
	std::error_code ignored;
	if (!Root.empty())
		fs::remove_all(Root, ignored);
}

void CPackWorkspace::write(const std::string& name, const std::string& bytes) const
{
	fs::create_directories(fs::path(path(name)).parent_path());
	std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string CPackWorkspace::read(const std::string& name) const
{
	return readWholeFile(path(name));
}

bool CPackWorkspace::exists(const std::string& name) const
{
	return fs::exists(path(name));
}

std::vector<std::string> CPackWorkspace::list() const
{
	std::vector<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(Root))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

void CPackWorkspace::writePng(const std::string& name, u32 width, u32 height, video::SColor colour) const
{
	fs::create_directories(fs::path(path(name)).parent_path());
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	video::IImage* image =
	    device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(width, height));
	image->fill(colour);
	device->getVideoDriver()->writeImageToFile(image, path(name).c_str());
	image->drop();
	device->drop();
}

void CPackWorkspace::writeWav(const std::string& name) const
{
	const std::uint32_t samples = 800;
	std::string bytes = "RIFF";
	putLittleEndian(bytes, 36 + samples * 2, 4);
	bytes += "WAVEfmt ";
	putLittleEndian(bytes, 16, 4);
	putLittleEndian(bytes, 1, 2);
	putLittleEndian(bytes, 1, 2);
	putLittleEndian(bytes, 8000, 4);
	putLittleEndian(bytes, 16000, 4);
	putLittleEndian(bytes, 2, 2);
	putLittleEndian(bytes, 16, 2);
	bytes += "data";
	putLittleEndian(bytes, samples * 2, 4);
	for (std::uint32_t i = 0; i < samples; ++i)
		putLittleEndian(bytes, (i % 16) < 8 ? 6000 : std::uint32_t(-6000), 2);
	write(name, bytes);
}

SToolRun CPackWorkspace::pack(const std::string& description, const std::string& name) const
{
	write("scene.json", description);
	return runPack({path("scene.json"), "-o", path(name)});
}

IrrlichtDevice* createLoadingDevice()
{
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_NULL;
	IrrlichtDevice* device = createDeviceEx(parameters);
	device->getLogger()->setLogLevel(ELL_ERROR);
	registerVindelSystemTypes();
	return device;
}

CLoadedDocument::CLoadedDocument(const std::string& path)
    : Device(createLoadingDevice()), Document(new CVindelDocument(Device, nullptr))
{
	io::IReadFile* file = Device->getFileSystem()->createAndOpenFile(path.c_str());
	Result = Document->load(file, nullptr);
	if (file)
		file->drop();
}

CLoadedDocument::~CLoadedDocument()
{
	Document->drop();
	Device->drop();
}
} // namespace packtest
