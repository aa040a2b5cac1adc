// Action types that play sound and videos, open web pages and end the program.
#include "actions/COrvActionOpenWebpage.h"
#include "actions/COrvActionPlayMovie.h"
#include "actions/COrvActionPlaySound.h"
#include "actions/COrvActionQuitApplication.h"
#include "actions/COrvActionStopSound.h"
#include "actions/COrvActionStopSpecificSound.h"
#include "document/CVindelActionFactory.h"
#include "engine/VindelActionTypes.h"

using namespace irr;

// The calling source file carries the same declaration by hand, so a change of signature has to be
// made in both places.
void registerOrvMediaActionTypes();

namespace
{
// The unnamed namespace keeps this helper apart from the one of the same name beside the main
// action table.
template <class T> IOrvAction* createAction()
{
	return new T();
}
} // namespace

// Keeps no flag of its own against repeated calls; registerOrvActionTypes calls it behind its
// check.
void registerOrvMediaActionTypes()
{
	CVindelActionFactory::registerActionType(EOAT_PLAY_SOUND, &createAction<COrvActionPlaySound>);
	CVindelActionFactory::registerActionType(EOAT_STOP_SOUND, &createAction<COrvActionStopSound>);
	CVindelActionFactory::registerActionType(EOAT_STOP_SPECIFIC_SOUND,
	                                         &createAction<COrvActionStopSpecificSound>);
	CVindelActionFactory::registerActionType(EOAT_PLAY_MOVIE, &createAction<COrvActionPlayMovie>);
	CVindelActionFactory::registerActionType(EOAT_OPEN_WEBPAGE, &createAction<COrvActionOpenWebpage>);
	CVindelActionFactory::registerActionType(EOAT_QUIT_APPLICATION, &createAction<COrvActionQuitApplication>);
}
