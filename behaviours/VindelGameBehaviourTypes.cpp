// Behaviour type of the game characters that the shoot action aims at.
#include "behaviours/CVindelAnimatorGameAI.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/VindelBehaviourTypes.h"

void registerVindelGameBehaviourTypes();

void registerVindelGameBehaviourTypes()
{
	CVindelBehaviourFactory::registerBehaviourType(EVBT_GAME_AI, &CVindelAnimatorGameAI::create);
}
