#ifndef VINDEL_BEHAVIOUR_LOG_H_INCLUDED
#define VINDEL_BEHAVIOUR_LOG_H_INCLUDED

#include <irrTypes.h>

//! Writes one warning line to the engine log of the player's device (through the services
//! object); nothing when no player runs.
void logVindelBehaviourWarning(const irr::c8* text);

#endif
