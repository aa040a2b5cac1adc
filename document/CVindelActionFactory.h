#ifndef C_VINDEL_ACTION_FACTORY_H_INCLUDED
#define C_VINDEL_ACTION_FACTORY_H_INCLUDED

#include <irrTypes.h>

class IOrvAction;
class IOrvActionHandler;
class CVindelDeserializer;
class CVindelSerializer;

//! Makes an action with its default settings; the caller drops it.
typedef IOrvAction* (*VindelActionCreator)();

//! The process-wide table from action type (0 to 26) to creator, filled by the action classes as
//! the player starts, and the framing of action lists inside behaviour and action records.
class CVindelActionFactory
{
public:
	enum
	{
		FIRST_TYPE = 0,
		LAST_TYPE = 26
	};

	//! Installs the creator of a type; none removes it. False for types outside 0 to 26.
	static bool registerActionType(irr::s32 typeId, VindelActionCreator creator);
	//! The creator of a type, or none.
	static VindelActionCreator getCreator(irr::s32 typeId);
	//! A new action, or none for an unknown type; the caller drops it.
	static IOrvAction* createAction(irr::s32 typeId);

	//! Reads the chunk header where an action list is stored. False, with that chunk skipped, when
	//! it is not an action list; the list then stays empty.
	static bool beginActionListRecord(CVindelDeserializer* reader);
	//! Reads the action records of the list whose header beginActionListRecord read, creating each
	//! through the handler's createActionByType; unknown types and other chunks are skipped.
	static void readActionRecords(CVindelDeserializer* reader, IOrvActionHandler* handler);
	//! Writes the list chunk with one record per action, in list order.
	static void writeActionListRecord(CVindelSerializer* writer, IOrvActionHandler* handler);
};

#endif
