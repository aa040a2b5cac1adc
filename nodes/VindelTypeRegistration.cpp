/*
 * Runs the registration function of each group of node and behaviour types and then that of the
 * actions, once per process. The group functions are declared here by hand instead of through
 * headers, so a changed name or parameter list shows up only when linking.
 */
#include "nodes/VindelTypeRegistration.h"

#include "actions/OrvActionRegistration.h"

// Each group of classes registers its own types; a group joins this list when it lands.
void registerVindelCameraLightNodeTypes();
void registerVindelMeshNodeTypes();
void registerVindelTriggerBehaviourTypes();
void registerVindelPathNodeTypes();
void registerVindelMovementBehaviourTypes();
void registerVindelControllerBehaviourTypes();
void registerVindelPhysicsBehaviourTypes();
void registerVindelGameBehaviourTypes();
void registerVindel2DNodeTypes();
void registerVindelSoundNodeTypes();
void registerVindelEffectNodeTypes();

namespace
{
// Lives as long as the process and is not reset, so the tables are filled a single time.
bool Registered = false;
}

void registerVindelSystemTypes()
{
	if (Registered)
		return;
	// Set before the groups run, so a nested call from one of them would return at once instead of
	// recursing.
	Registered = true;
	registerVindelCameraLightNodeTypes();
	registerVindelMeshNodeTypes();
	registerVindelTriggerBehaviourTypes();
	registerVindelPathNodeTypes();
	registerVindelMovementBehaviourTypes();
	registerVindelControllerBehaviourTypes();
	registerVindelPhysicsBehaviourTypes();
	registerVindelGameBehaviourTypes();
	registerVindel2DNodeTypes();
	registerVindelSoundNodeTypes();
	registerVindelEffectNodeTypes();
	registerOrvActionTypes();
}
