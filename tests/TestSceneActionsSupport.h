#ifndef TEST_SCENE_ACTIONS_SUPPORT_H_INCLUDED
#define TEST_SCENE_ACTIONS_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>

#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/COrvActionHandler.h"
#include "actions/CVindelVariableStore.h"
#include "actions/IOrvVariable.h"
#include "actions/OrvActionRegistration.h"
#include "behaviours/CVindelBehaviour.h"
#include "engine/CVindelSceneContext.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "format/EVindelChunkTag.h"
#include "scripting/CKavrinServices.h"
#include "tests/TestActionsSupport.h"

namespace sceneactiontest
{

//! The player side of the actions: variables over a real store, and every scene and camera
//! request noted.
class CRecordingControl : public CTestControl
{
public:
	using CTestControl::CTestControl;
	void switchToScene(const irr::c8* name) override { Requests.push_back(std::string("switch ") + name); }
	void reloadScene(const irr::c8* name) override { Requests.push_back(std::string("reload ") + name); }
	void setActiveCamera(irr::scene::ICameraSceneNode* camera) override { Cameras.push_back(camera); }

	std::vector<std::string> Requests;
	std::vector<irr::scene::ICameraSceneNode*> Cameras;
};

//! A behaviour holding one action list, as the triggers do: clones copy the list, ids are remapped
//! in it, restarts and deletions are counted in a log shared by all its clones.
class CListBehaviour : public CVindelBehaviour
{
public:
	CListBehaviour(IOrvActionHandler* list, std::vector<std::string>* log, const std::string& label)
	    : CVindelBehaviour(nullptr), List(list), Log(log), Label(label)
	{
		if (List)
			List->grab();
	}
	~CListBehaviour() override
	{
		if (List)
			List->drop();
	}
	void animateNode(irr::scene::ISceneNode*, irr::u32) override {}
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
	{
		IOrvActionHandler* copy = cloneActionList(List);
		CListBehaviour* clone = new CListBehaviour(copy, Log, Label + " clone");
		if (copy)
			copy->drop();
		return clone;
	}
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(111);
	}
	void restart() override { note("restart"); }
	void onSceneNodeDeleted() override { note("deleted"); }
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override
	{
		if (List)
			List->remapReferencedNodeId(oldId, newId);
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}

	IOrvActionHandler* List;
	std::vector<std::string>* Log;
	std::string Label;

private:
	void note(const std::string& what)
	{
		if (Log)
			Log->push_back(Label + " " + what);
	}
};

//! A null-driver scene with its context on a stopped virtual clock, the services object with the
//! device, and a recording player side.
class SceneActionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = irr::createDevice(irr::video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Device->getTimer()->stop();
		setTime(1000);
		Context = CVindelSceneContext::attach(Smgr, Device->getTimer());
		registerOrvActionTypes();
		Services = new irr::kavrin::CKavrinServices(Device, nullptr);
		Store = new CVindelVariableStore(nullptr, Services->getPersistentStore());
		Control = new CRecordingControl(Store);
		Control->Scene = Smgr;
		Services->setControlInterface(Control);
	}

	void TearDown() override
	{
		Services->setControlInterface(nullptr);
		delete Control;
		Store->drop();
		Services->drop();
		Context->detach();
		Context->drop();
		Device->drop();
	}

	void setTime(irr::u32 timeMs) { Device->getTimer()->setTime(timeMs); }
	//! One drawing of the scene at the current virtual time: behaviours, then due deletions.
	void frame() { Context->drawAll(); }
	void frameAt(irr::u32 timeMs)
	{
		setTime(timeMs);
		frame();
	}

	//! Runs action for current (the root when none) and drops it.
	void run(IOrvAction* action, irr::scene::ISceneNode* current = nullptr)
	{
		action->execute(current ? current : Smgr->getRootSceneNode(), Smgr);
		action->drop();
	}

	irr::scene::ISceneNode* addNode(irr::s32 id,
	                                const irr::core::vector3df& position = irr::core::vector3df(),
	                                irr::scene::ISceneNode* parent = nullptr)
	{
		irr::scene::ISceneNode* node = Smgr->addEmptySceneNode(parent, id);
		node->setPosition(position);
		node->updateAbsolutePosition();
		return node;
	}

	void setVariable(const irr::c8* name, const irr::c8* value)
	{
		IOrvVariable* variable = Control->getVariable(name, true);
		variable->setValueAsString(value);
		variable->drop();
	}

	//! A reader over the writer's bytes with the test's device; the caller drops it.
	CVindelDeserializer* createReader(const CVindelSerializer& writer) const
	{
		irr::io::IReadFile* file = writer.createReadFile(Device->getFileSystem(), "archive");
		CVindelDeserializer* reader = new CVindelDeserializer(file, Device, nullptr);
		file->drop();
		return reader;
	}

	//! The list record holding one action record of type with the given fields, read through a
	//! list as documents are; the list's first action, grabbed for the caller, or none.
	IOrvAction* readActionRecord(irr::s32 type, const std::function<void(CVindelSerializer&)>& fields,
	                             std::vector<irr::u8>* recordBytes = nullptr)
	{
		CVindelSerializer writer;
		writer.beginChunk(EVCT_ACTION_LIST);
		writer.beginChunk(EVCT_ACTION);
		writer.writeS32(type);
		const irr::u32 recordStart = writer.getSize();
		fields(writer);
		if (recordBytes)
			recordBytes->assign(writer.getData() + recordStart, writer.getData() + writer.getSize());
		writer.endChunk();
		writer.endChunk();
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CVindelDeserializer* reader = createReader(writer);
		list->readRecord(reader);
		EXPECT_TRUE(reader->isAtEnd());
		EXPECT_EQ(reader->getBrokenChunkCount(), 0u);
		reader->drop();
		IOrvAction* action = list->getAction(0);
		if (action)
			action->grab();
		list->drop();
		return action;
	}

	static std::vector<irr::u8> recordOf(IOrvAction* action)
	{
		CVindelSerializer writer;
		action->writeRecord(&writer);
		return std::vector<irr::u8>(writer.getData(), writer.getData() + writer.getSize());
	}

	//! An action record as a document holds it and a check of the action read from it.
	struct SRecordCase
	{
		irr::s32 Type;
		std::function<void(CVindelSerializer&)> Fields;
		std::function<void(IOrvAction*)> Check;
	};

	//! Reads every case's record through a list, checks the action and expects it (and, with
	//! clones, a clone of it) to write back the same bytes.
	void expectRecordsWrittenBack(const std::vector<SRecordCase>& cases, bool clones)
	{
		for (const SRecordCase& c : cases)
		{
			std::vector<irr::u8> record;
			IOrvAction* action = readActionRecord(c.Type, c.Fields, &record);
			ASSERT_NE(action, nullptr) << "type " << c.Type;
			EXPECT_EQ(action->getType(), c.Type);
			c.Check(action);
			EXPECT_EQ(recordOf(action), record) << "type " << c.Type;
			if (clones)
			{
				IOrvAction* clone = action->createClone();
				EXPECT_EQ(recordOf(clone), record) << "clone of type " << c.Type;
				clone->drop();
			}
			action->drop();
		}
	}

	//! New empty attributes; the caller drops them.
	irr::io::IAttributes* createAttributes() const
	{
		return Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
	}

	irr::IrrlichtDevice* Device = nullptr;
	irr::scene::ISceneManager* Smgr = nullptr;
	CVindelSceneContext* Context = nullptr;
	irr::kavrin::CKavrinServices* Services = nullptr;
	CVindelVariableStore* Store = nullptr;
	CRecordingControl* Control = nullptr;
	std::vector<std::string> Log;
};

} // namespace sceneactiontest

#endif
