#ifndef SCRIPT_TEST_SUPPORT_H_INCLUDED
#define SCRIPT_TEST_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>

#include <irrlicht.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scripting/CSpidermonkeyScriptEngine.h"

//! Keeps the device's log lines instead of printing them.
class CScriptLogCapture : public irr::IEventReceiver
{
public:
	bool OnEvent(const irr::SEvent& event) override;
	//! Number of lines that contain text.
	size_t count(const std::string& text) const;
	std::vector<std::string> Lines;
};

//! One argument as the native "record" received it.
struct SRecordedValue
{
	irr::io::E_ATTRIBUTE_TYPE Type = irr::io::EAT_UNKNOWN;
	irr::s32 Int = 0;
	irr::f32 Float = 0.f;
	bool Bool = false;
	std::string String;
	irr::core::vector3df Vector;
	void* Pointer = nullptr;
};

//! Every call of the native "record", each with its arguments in order.
extern std::vector<std::vector<SRecordedValue>> RecordedCalls;
//! Registers "record" in the engine.
void registerRecorder(IScriptEngine* engine);

//! A script engine on a null device whose log is captured, with "record" registered.
class ScriptEngineTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	//! The text the script computes for an expression (through String()); "<none>" when the
	//! evaluation failed.
	std::string evaluate(const std::string& expression);
	//! The single argument of the last "record" call.
	const SRecordedValue& lastRecorded() const;

	CScriptLogCapture Log;
	irr::IrrlichtDevice* Device = nullptr;
	CSpidermonkeyScriptEngine* Engine = nullptr;
};

//! An HTTP server on 127.0.0.1 and a free port, answering from its own thread with fixed replies
//! by path. Unknown paths get a 404; held paths are never answered.
class CLocalHttpServer
{
public:
	CLocalHttpServer();
	~CLocalHttpServer();

	//! A 200 reply with the body; its length is sent, zeros included.
	void serveBody(const std::string& path, const std::string& body);
	//! The exact bytes of a reply.
	void serveRaw(const std::string& path, const std::string& reply);
	void hold(const std::string& path);

	std::string url(const std::string& path) const;
	//! The paths asked for so far, in order.
	std::vector<std::string> requestedPaths() const;
	bool started() const { return Port != 0; }

private:
	void serveLoop();
	void answer(int connection);

	int Listener = -1;
	irr::u16 Port = 0;
	std::atomic<bool> Stop;
	mutable std::mutex Lock;
	std::vector<std::pair<std::string, std::string>> Replies;
	std::vector<std::string> Held;
	std::vector<std::string> Requested;
	std::vector<int> HeldConnections;
	std::thread Server;
};

#endif
