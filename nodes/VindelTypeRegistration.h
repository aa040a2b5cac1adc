#ifndef VINDEL_TYPE_REGISTRATION_H_INCLUDED
#define VINDEL_TYPE_REGISTRATION_H_INCLUDED

//! Fills the node, behaviour and action tables with every class this build has, so that documents
//! can create them. Safe to call more than once; the player calls it before it loads a document.
void registerVindelSystemTypes();

#endif
