#ifndef VINDEL_BEHAVIOUR_RECORD_TEXT_H_INCLUDED
#define VINDEL_BEHAVIOUR_RECORD_TEXT_H_INCLUDED

#include <irrString.h>
#include <irrTypes.h>

class CVindelDeserializer;

//! Reads the record of a behaviour of type from the reader's position and describes its fields
//! in one line, under their attribute names. False, reading nothing, for types it does not
//! describe; a record that reads past its chunk is marked broken by the reader as in the player.
bool describeBehaviourRecord(irr::s32 type, CVindelDeserializer* reader, irr::core::stringc& text);

#endif
