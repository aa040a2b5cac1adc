#ifndef TEST_PACK_SUPPORT_H_INCLUDED
#define TEST_PACK_SUPPORT_H_INCLUDED

#include <irrlicht.h>

#include <string>
#include <vector>

class CVindelDocument;

namespace packtest
{
//! What a run of a tool left: its exit code (-1 when it did not exit normally) and its output.
struct SToolRun
{
	int ExitCode = -1;
	std::string Out;
	std::string Err;
};

//! text with the first from replaced by to; a test failure, and text as it was, when from is not
//! in it.
std::string replacedOnce(const std::string& text, const std::string& from, const std::string& to);

//! The bytes of a file; empty when it cannot be read.
std::string readFileText(const std::string& path);

//! Runs program (a path) with arguments in workingDirectory (or the test's own) and waits for it,
//! capturing both output streams.
SToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory = "");
//! orvane-pack of this build.
SToolRun runPack(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");

//! A directory of its own for one test, removed with everything in it when the object goes.
class CPackWorkspace
{
public:
	CPackWorkspace();
	~CPackWorkspace();
	CPackWorkspace(const CPackWorkspace&) = delete;
	CPackWorkspace& operator=(const CPackWorkspace&) = delete;

	std::string path(const std::string& name) const { return Root + "/" + name; }
	void write(const std::string& name, const std::string& bytes) const;
	std::string read(const std::string& name) const;
	bool exists(const std::string& name) const;
	//! Names of the files directly inside, sorted.
	std::vector<std::string> list() const;
	//! A PNG image of one colour, written by the engine.
	void writePng(const std::string& name, irr::u32 width, irr::u32 height, irr::video::SColor colour) const;
	//! A short mono 16-bit WAV file.
	void writeWav(const std::string& name) const;
	//! Packs description (written as scene.json) into name; the run of the tool.
	SToolRun pack(const std::string& description, const std::string& name = "out.vdoc") const;

private:
	std::string Root;
};

//! An engine with the null driver and this system's node types, for loading packed documents.
irr::IrrlichtDevice* createLoadingDevice();

//! The document file at path loaded on a device of createLoadingDevice; both go with the object,
//! also when a test stops early.
class CLoadedDocument
{
public:
	explicit CLoadedDocument(const std::string& path);
	~CLoadedDocument();
	CLoadedDocument(const CLoadedDocument&) = delete;
	CLoadedDocument& operator=(const CLoadedDocument&) = delete;

	//! What the load gave, CVindelDocument::LOAD_OK when it loaded.
	irr::s32 result() const { return Result; }
	CVindelDocument* document() const { return Document; }
	irr::IrrlichtDevice* device() const { return Device; }

private:
	irr::IrrlichtDevice* Device;
	CVindelDocument* Document;
	irr::s32 Result;
};
} // namespace packtest

#endif
