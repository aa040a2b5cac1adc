/*
 * Overrides cloning along with the type number, since the inherited clone is made from the base
 * type.
 */
#include "actions/COrvActionDoInTheFuture.h"

#include "engine/VindelActionTypes.h"

using namespace irr;

s32 COrvActionDoInTheFuture::getType() const
{
	return EOAT_DO_IN_THE_FUTURE;
}

IOrvAction* COrvActionDoInTheFuture::createClone()
{
	return createAssignedClone(*this);
}
