#ifndef C_ORV_ACTION_HANDLER_H_INCLUDED
#define C_ORV_ACTION_HANDLER_H_INCLUDED

#include <irrArray.h>
#include "actions/IOrvActionHandler.h"

namespace irr
{
class IrrlichtDevice;
}
class IOrvSoundEngine;

//! An ordered action list with one reference on each action. Actions it creates get its sound
//! engine and device; a list read from a document without them takes the reader's.
class COrvActionHandler : public IOrvActionHandler
{
public:
	//! Grabs the sound engine; the device is kept without a reference. Either may be none.
	COrvActionHandler(IOrvSoundEngine* soundEngine, irr::IrrlichtDevice* device);
	~COrvActionHandler() override;

	//! Lists run so far in the process: what is cached about a scene may be stale once it changes,
	//! as actions move, show, clone and delete nodes.
	static irr::u32 getRunCount() { return RunCount; }

	//! The clone shares the sound engine and has no device.
	IOrvActionHandler* createClone() override;
	//! Runs every action in order; the count is read again before each step, so an action
	//! appended by a running one runs in the same pass.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	irr::s32 getActionCount() const override { return irr::s32(Actions.size()); }
	IOrvAction* getAction(irr::s32 index) override;
	void addAction(IOrvAction* action) override;
	void removeAction(IOrvAction* action) override;
	void removeActionByIndex(irr::s32 index) override;
	IOrvAction* findActionByType(irr::s32 type) override;
	IOrvAction* createActionByType(irr::s32 type) override;
	void remapReferencedNodeId(irr::s32 oldId, irr::s32 newId) override;

	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	//! Borrowed; may be none.
	IOrvSoundEngine* getSoundEngine() const { return SoundEngine; }
	//! Borrowed; may be none.
	irr::IrrlichtDevice* getDevice() const { return Device; }

private:
	static irr::u32 RunCount;
	void setSoundEngine(IOrvSoundEngine* soundEngine);

	irr::core::array<IOrvAction*> Actions;
	IOrvSoundEngine* SoundEngine;
	irr::IrrlichtDevice* Device;
};

#endif
