/*
 * Supports script tests with a null device whose log is captured, a native "record" function that
 * copies its arguments into a global list, and a small loopback HTTP server. evaluate() wraps an
 * expression in a call of "record" and reads the text back from that list, so script results reach
 * the test without a return value. The server answers one connection at a time on its own thread
 * and shares its replies, held paths and request list with the test thread under one mutex.
 */
#include "tests/ScriptTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>

using namespace irr;

bool CScriptLogCapture::OnEvent(const SEvent& event)
{
	if (event.EventType != EET_LOG_TEXT_EVENT)
		return false;
	Lines.push_back(event.LogEvent.Text ? event.LogEvent.Text : "");
	// True tells Irrlicht's logger that the line is handled, so it is not printed as well.
	return true;
}

size_t CScriptLogCapture::count(const std::string& text) const
{
	// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
	// matches every line.
	return size_t(std::count_if(Lines.begin(), Lines.end(),
	                            [&text](const std::string& line)
	                            { return line.find(text) != std::string::npos; }));
}

std::vector<std::vector<SRecordedValue>> RecordedCalls;

namespace
{
SRecordedValue recordAttribute(CSpidermonkeyScriptEngine* spidermonkey, io::IAttributes* attributes,
                               u32 index)
{
	SRecordedValue value;
	value.Type = attributes->getAttributeType(index);
	// The engine's pointer attribute reads its integer through the pointer.
	if (value.Type != io::EAT_USER_POINTER)
		value.Int = attributes->getAttributeAsInt(index);
	value.Float = attributes->getAttributeAsFloat(index);
	value.Bool = attributes->getAttributeAsBool(index);
	// c_str() cuts the text at its first zero byte, so for string arguments the engine is then
	// asked for the bytes themselves.
	value.String = attributes->getAttributeAsString(index).c_str();
	if (value.Type == io::EAT_STRING && spidermonkey)
		spidermonkey->getArgumentBytes(index, value.String);
	value.Vector = attributes->getAttributeAsVector3d(index);
	if (value.Type == io::EAT_USER_POINTER)
		value.Pointer = attributes->getAttributeAsUserPointer(index);
	return value;
}

void recordArguments(IScriptEngine* engine)
{
	io::IAttributes* attributes = engine->getArguments();
	std::vector<SRecordedValue> call;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		call.push_back(recordAttribute(dynamic_cast<CSpidermonkeyScriptEngine*>(engine), attributes, i));
	// Dropped only after the values are copied out; a call without arguments is still recorded, as
	// an empty list.
	attributes->drop();
	RecordedCalls.push_back(call);
}
} // namespace

void registerRecorder(IScriptEngine* engine)
{
	engine->registerFunction(&recordArguments, "record");
}

void ScriptEngineTest::SetUp()
{
	// The list is global and would otherwise carry calls over from an earlier test.
	RecordedCalls.clear();
	SIrrlichtCreationParameters params;
	params.DriverType = video::EDT_NULL;
	params.EventReceiver = &Log;
	Device = createDeviceEx(params);
	ASSERT_NE(Device, nullptr);
	// Making the device logs lines of its own; they are cleared so that the check below sees only
	// what the script engine reports.
	Log.Lines.clear();
	Engine = new CSpidermonkeyScriptEngine(Device, nullptr, true, false);
	ASSERT_TRUE(Engine->isReady());
	// The preludes and registrations run without a report.
	ASSERT_EQ(Log.Lines, std::vector<std::string>());
	registerRecorder(Engine);
}

void ScriptEngineTest::TearDown()
{
	// The engine goes before the device it was built on. Either may be null, since TearDown also
	// runs after a failed assertion in SetUp.
	if (Engine)
		Engine->drop();
	if (Device)
		Device->drop();
	RecordedCalls.clear();
}

std::string ScriptEngineTest::evaluate(const std::string& expression)
{
	const size_t before = RecordedCalls.size();
	if (!Engine->executeCode(("record(String(" + expression + "));").c_str(), "test") ||
	    RecordedCalls.size() != before + 1 || RecordedCalls.back().size() != 1)
		return "<none>";
	return RecordedCalls.back()[0].String;
}

const SRecordedValue& ScriptEngineTest::lastRecorded() const
{
	// Static, because the caller receives a reference that must outlive this call.
	static const SRecordedValue none;
	if (RecordedCalls.empty() || RecordedCalls.back().empty())
		return none;
	return RecordedCalls.back()[0];
}

// ---------------------------------------------------------------- HTTP server

CLocalHttpServer::CLocalHttpServer() : Stop(false)
{
	Listener = socket(AF_INET, SOCK_STREAM, 0);
	if (Listener < 0)
		return;
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	// Port 0 lets the system pick a free port, which getsockname() then reads back. If a step
	// fails, Port stays 0 and no thread starts.
	address.sin_port = 0;
	socklen_t length = sizeof(address);
	if (bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
	    listen(Listener, 16) != 0 ||
	    getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
		return;
	Port = ntohs(address.sin_port);
	// Started last, when the socket already listens and Port is set, so a client may connect
	// before the thread first polls.
	Server = std::thread(&CLocalHttpServer::serveLoop, this);
}

CLocalHttpServer::~CLocalHttpServer()
{
	// The thread must have ended before the sockets are closed, as it uses Listener and adds to
	// HeldConnections.
	Stop = true;
	if (Server.joinable())
		Server.join();
	for (int connection : HeldConnections)
		close(connection);
	if (Listener >= 0)
		close(Listener);
}

void CLocalHttpServer::serveBody(const std::string& path, const std::string& body)
{
	serveRaw(path, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
	                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

void CLocalHttpServer::serveRaw(const std::string& path, const std::string& reply)
{
	std::lock_guard<std::mutex> guard(Lock);
	Replies.emplace_back(path, reply);
}

void CLocalHttpServer::hold(const std::string& path)
{
	std::lock_guard<std::mutex> guard(Lock);
	Held.push_back(path);
}

std::string CLocalHttpServer::url(const std::string& path) const
{
	return "http://127.0.0.1:" + std::to_string(Port) + path;
}

std::vector<std::string> CLocalHttpServer::requestedPaths() const
{
	std::lock_guard<std::mutex> guard(Lock);
	return Requested;
}

void CLocalHttpServer::serveLoop()
{
	while (!Stop)
	{
		// The 20 ms limit lets the loop notice Stop when no client connects.
		pollfd readable = {Listener, POLLIN, 0};
		if (poll(&readable, 1, 20) <= 0)
			continue;
		const int connection = accept(Listener, nullptr, nullptr);
		if (connection >= 0)
			answer(connection);
	}
}

void CLocalHttpServer::answer(int connection)
{
	std::string request;
	char buffer[4096];
	// Reads up to the blank line that ends the headers; after two seconds without data it goes on
	// with what has arrived.
	while (request.find("\r\n\r\n") == std::string::npos)
	{
		pollfd readable = {connection, POLLIN, 0};
		if (poll(&readable, 1, 2000) <= 0)
			break;
		const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
		if (got <= 0)
			break;
		request.append(buffer, size_t(got));
	}
	// For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4,
	// "/a". A request without two spaces is noted as an empty path.
	const size_t start = request.find(' ');
	const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
	const std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
	std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
	{
		std::lock_guard<std::mutex> guard(Lock);
		Requested.push_back(path);
		if (std::find(Held.begin(), Held.end(), path) != Held.end())
		{
			// Left open so that the client keeps waiting; the destructor closes it. Held paths win
			// over replies for the same path.
			HeldConnections.push_back(connection);
			return;
		}
		// There is no early exit, so the reply added last for a path wins.
		for (const auto& entry : Replies)
			if (entry.first == path)
				reply = entry.second;
	}
	size_t sent = 0;
	while (sent < reply.size())
	{
		// May take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client that has
		// gone into an error instead of a SIGPIPE that would end the test process.
		const ssize_t put = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
		if (put <= 0)
			break;
		sent += size_t(put);
	}
	shutdown(connection, SHUT_WR);
	close(connection);
}
