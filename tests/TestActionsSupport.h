#ifndef TEST_ACTIONS_SUPPORT_H_INCLUDED
#define TEST_ACTIONS_SUPPORT_H_INCLUDED

#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/CVindelVariableStore.h"
#include "actions/IOrvAction.h"
#include "actions/IOrvDamageSupport.h"
#include "engine/IVindelAnimatorExtras.h"
#include "player/IOrvControlInterface.h"

//! The player's variable side over a real variable store, for actions run without a player.
class CTestControl : public IOrvControlInterface
{
public:
	explicit CTestControl(CVindelVariableStore* store) : Store(store) {}

	irr::scene::ISceneManager* Scene = nullptr;
	int ChangeCount = 0;
	//! Off: the control hides its store, as one whose variables live elsewhere would.
	bool OffersStore = true;

	IOrvVariable* getVariable(const irr::c8* name, bool create) override
	{
		return Store->getVariable(name, create, Scene);
	}
	CVindelVariableStore* getVariableStore() override { return OffersStore ? Store : nullptr; }
	void onVariableChanged(IOrvVariable* variable) override
	{
		++ChangeCount;
		Store->onVariableChanged(variable, Scene);
	}
	bool storeOrLoadVariable(IOrvVariable* variable, bool load) override
	{
		return Store->storeOrLoadVariable(variable, load);
	}
	void switchToScene(const irr::c8*) override {}
	void reloadScene(const irr::c8*) override {}
	void setActiveCamera(irr::scene::ICameraSceneNode*) override {}
	IScriptEngine* getScriptEngine() override { return nullptr; }
	irr::physics::IPhysicsSimulation* getPhysicsWorld() override { return nullptr; }
	void setRunningExtensionScript(irr::scene::ISceneNodeAnimator*) override {}
	irr::s32 registerActionHandler(IOrvActionHandler*) override { return 0; }
	IVideoStreamControl* getVideoStream(const irr::c8*, bool, IOrvActionHandler*) override { return nullptr; }
	INetworkSupport* getNetworkSupport() override { return nullptr; }

private:
	CVindelVariableStore* Store;
};

//! An action of a chosen type that notes every run in a shared log and may do more when run.
class CRecordingAction : public IOrvAction
{
public:
	CRecordingAction(irr::s32 type, std::vector<std::string>* log, const std::string& label)
	    : Type(type), Log(log), Label(label)
	{
	}

	irr::s32 getType() const override { return Type; }
	IOrvAction* createClone() override
	{
		CRecordingAction* clone = new CRecordingAction(Type, Log, Label + " clone");
		clone->TargetId = TargetId;
		return clone;
	}
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager*) override
	{
		if (Log)
			Log->push_back(Label);
		LastCurrentNode = currentNode;
		if (OnRun)
			OnRun();
	}
	void serializeAttributes(irr::io::IAttributes*, irr::scene::ISceneManager*) override {}
	void deserializeAttributes(irr::io::IAttributes*, irr::scene::ISceneManager*) override {}
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override
	{
		if (TargetId == oldId)
			TargetId = newId;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}

	irr::s32 Type;
	std::vector<std::string>* Log;
	std::string Label;
	irr::s32 TargetId = -1;
	irr::scene::ISceneNode* LastCurrentNode = nullptr;
	std::function<void()> OnRun;
};

//! A shoot action as far as the "damage" variable sees it.
class CTestShootAction : public CRecordingAction, public IOrvDamageSupport
{
public:
	explicit CTestShootAction(irr::s32 damage) : CRecordingAction(13, nullptr, "shoot"), Damage(damage) {}
	irr::s32 getDamage() const override { return Damage; }
	void setDamage(irr::s32 damage) override { Damage = damage; }
	irr::s32 Damage;
};

//! A behaviour of a chosen type number that can hand out one action to findActionByType.
class CTestBehaviour : public irr::scene::ISceneNodeAnimator, public IVindelAnimatorExtras
{
public:
	explicit CTestBehaviour(irr::s32 type) : Type(type) {}
	~CTestBehaviour() override
	{
		if (Action)
			Action->drop();
	}
	void animateNode(irr::scene::ISceneNode*, irr::u32) override {}
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
	{
		return nullptr;
	}
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(Type);
	}
	IOrvAction* findActionByType(irr::s32 type) override
	{
		return Action && Action->getType() == type ? Action : nullptr;
	}
	//! Keeps the action (grabbed) as the behaviour's only list entry.
	void setAction(IOrvAction* action)
	{
		action->grab();
		if (Action)
			Action->drop();
		Action = action;
	}

	irr::s32 Type;
	IOrvAction* Action = nullptr;
};

#endif
