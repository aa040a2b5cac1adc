#ifndef TEST_SCRIPT_ACTIONS_SUPPORT_H_INCLUDED
#define TEST_SCRIPT_ACTIONS_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>

#include <irrlicht.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "player/CPlayer.h"
#include "scripting/ScriptEngineFactories.h"
#include "tests/DocumentTestSupport.h"
#include "tests/PlayerTestSupport.h"
#include "tests/ScriptTestSupport.h"

//! Keeps the device's log lines and hands every event on to the player.
class CPlayerLogCapture : public irr::IEventReceiver
{
public:
	bool OnEvent(const irr::SEvent& event) override
	{
		if (event.EventType == irr::EET_LOG_TEXT_EVENT)
			Lines.push_back(event.LogEvent.Text ? event.LogEvent.Text : "");
		return Player ? Player->OnEvent(event) : false;
	}
	//! Lines that contain text.
	size_t count(const std::string& text) const
	{
		size_t found = 0;
		for (const std::string& line : Lines)
			if (line.find(text) != std::string::npos)
				++found;
		return found;
	}

	CPlayer* Player = nullptr;
	std::vector<std::string> Lines;
};

//! A real player on the null driver with its real script engine, showing a document with one empty
//! 3D scene "Main", its log captured.
class ScriptPlayerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SRecordingPlatform::reset();
		RecordedCalls.clear();
		CVindelSerializer writer;
		vindeltest::beginDocument(writer);
		vindeltest::beginScene(writer, 0, "Main", 0xFF000000);
		writer.endChunk();
		vindeltest::writeStartScene(writer, 0);
		writer.endChunk();
		const std::vector<irr::u8> document(writer.getData(), writer.getData() + writer.getSize());
		SPlayerSettings settings;
		settings.Magic = SPlayerSettings::MAGIC;
		settings.ArchiveOffset = 64;
		settings.ArchiveSize = irr::u32(document.size());
		const std::string program = Directory.path("program");
		ASSERT_TRUE(
		    writeFileBytes(program, makeProgramBytes(std::vector<irr::u8>(64, 0), document, settings)));
		SPlayerPlatform platform = SRecordingPlatform::get();
		platform.createScriptEngine = &createPlayerScriptEngine;
		Player = new CPlayer(SPlayerStartOptions(), platform, program.c_str());
		ASSERT_NE(Player->getDevice(), nullptr);
		ASSERT_NE(Player->getScriptEngine(), nullptr);
		ASSERT_NE(Player->getCurrentSceneManager(), nullptr);
		Log.Player = Player;
		Player->getDevice()->setEventReceiver(&Log);
		registerRecorder(Player->getScriptEngine());
		Log.Lines.clear();
		RecordedCalls.clear();
	}
	void TearDown() override
	{
		if (Player && Player->getDevice())
			Player->getDevice()->setEventReceiver(Player);
		delete Player;
		SRecordingPlatform::reset();
		RecordedCalls.clear();
	}

	irr::scene::ISceneManager* scene() const { return Player->getCurrentSceneManager(); }
	IScriptEngine* engine() const { return Player->getScriptEngine(); }
	bool run(const std::string& code) { return engine()->executeCode(code.c_str(), "test"); }
	//! The script's text for an expression; "<none>" when it cannot be computed.
	std::string evaluate(const std::string& expression)
	{
		const size_t before = RecordedCalls.size();
		if (!run("record(String(" + expression + "));") || RecordedCalls.size() != before + 1)
			return "<none>";
		const std::string text = RecordedCalls.back()[0].String;
		RecordedCalls.pop_back();
		return text;
	}
	//! A new list of the actions, which it grabs; the caller drops it.
	static IOrvActionHandler* createList(std::initializer_list<IOrvAction*> actions)
	{
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		for (IOrvAction* action : actions)
		{
			list->addAction(action);
			action->drop();
		}
		return list;
	}
	//! The action list that the writer's record holds, read back whole; the caller drops it.
	IOrvActionHandler* readList(const CVindelSerializer& writer)
	{
		irr::io::IReadFile* file = writer.createReadFile(Player->getDevice()->getFileSystem(), "archive");
		CVindelDeserializer* reader = new CVindelDeserializer(file, Player->getDevice(), nullptr);
		file->drop();
		IOrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		list->readRecord(reader);
		EXPECT_TRUE(reader->isAtEnd()) << "the record was not read to its end";
		EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
		reader->drop();
		return list;
	}
	//! The list after writing and reading its record; the caller drops it.
	IOrvActionHandler* roundTrip(IOrvActionHandler* list)
	{
		CVindelSerializer writer;
		list->writeRecord(&writer);
		return readList(writer);
	}
	//! A node under the scene's root; borrowed.
	irr::scene::ISceneNode* addNode(irr::s32 id) { return scene()->addEmptySceneNode(nullptr, id); }

	CTemporaryDirectory Directory;
	CPlayerLogCapture Log;
	CPlayer* Player = nullptr;
};

#endif
