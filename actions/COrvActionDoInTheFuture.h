#ifndef C_ORV_ACTION_DO_IN_THE_FUTURE_H_INCLUDED
#define C_ORV_ACTION_DO_IN_THE_FUTURE_H_INCLUDED

#include "actions/COrvActionMakeSceneNodeInvisible.h"

//! A second type number for the visibility action: documents store both, and both hide, show or
//! toggle their target with the same settings, record and attributes.
class COrvActionDoInTheFuture : public COrvActionMakeSceneNodeInvisible
{
public:
	irr::s32 getType() const override;
	IOrvAction* createClone() override;
};

#endif
