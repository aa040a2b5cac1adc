#include "nodes/VindelTypeRegistration.h"

#include "actions/OrvActionRegistration.h"

// Each group of classes registers its own types; a group joins this list when it lands.
void registerVindelCameraLightNodeTypes();
void registerVindelMeshNodeTypes();
void registerVindelTriggerBehaviourTypes();
void registerVindelPathNodeTypes();
void registerVindelMovementBehaviourTypes();
void registerVindelControllerBehaviourTypes();
void registerVindelEffectNodeTypes();

namespace
{
bool Registered = false;
}

void registerVindelSystemTypes()
{
	if (Registered)
		return;
	Registered = true;
	registerVindelCameraLightNodeTypes();
	registerVindelMeshNodeTypes();
	registerVindelTriggerBehaviourTypes();
	registerVindelPathNodeTypes();
	registerVindelMovementBehaviourTypes();
	registerVindelControllerBehaviourTypes();
	registerVindelEffectNodeTypes();
	registerOrvActionTypes();
}
