#ifndef C_ORV_ACTION_QUIT_APPLICATION_H_INCLUDED
#define C_ORV_ACTION_QUIT_APPLICATION_H_INCLUDED

#include "actions/IOrvAction.h"
#include "actions/IOrvEngineObjectsSupport.h"

//! Ends the program: asks the device its list handed over to close, and the player's loop ends
//! after the frame in progress.
class COrvActionQuitApplication : public IOrvAction, public IOrvEngineObjectsSupport
{
public:
	irr::s32 getType() const override;
	//! The clone keeps the device, so that a copied list still ends the program.
	IOrvAction* createClone() override;
	//! Nothing without a device.
	void execute(irr::scene::ISceneNode* currentNode, irr::scene::ISceneManager* sceneManager) override;
	//! No attributes.
	void serializeAttributes(irr::io::IAttributes* out, irr::scene::ISceneManager* sceneManager) override {}
	void deserializeAttributes(irr::io::IAttributes* in, irr::scene::ISceneManager* sceneManager) override {}
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
	void setDevice(irr::IrrlichtDevice* device) override { Device = device; }
	irr::IrrlichtDevice* getDevice() const { return Device; }

private:
	irr::IrrlichtDevice* Device = nullptr;
};

#endif
