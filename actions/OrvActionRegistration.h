#ifndef ORV_ACTION_REGISTRATION_H_INCLUDED
#define ORV_ACTION_REGISTRATION_H_INCLUDED

//! Installs the creator of every action class of this build in the action table, so that lists
//! can make them by type. Only the first call registers; creators installed later stay.
void registerOrvActionTypes();

#endif
