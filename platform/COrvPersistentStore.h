#ifndef C_ORV_PERSISTENT_STORE_H_INCLUDED
#define C_ORV_PERSISTENT_STORE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrString.h>
#include <irrTypes.h>

namespace irr
{
class ILogger;
}
struct sqlite3;

//! The per-user store that stands for the current user's registry: values named by a key path and
//! a value name, each a dword or a string, in one SQLite file.
//!
//! Key paths and value names are compared ignoring ASCII case, as the registry compares them.
//! Every write is one transaction on a write-ahead log with full synchronisation, so a process
//! killed at any moment leaves either the old or the new value, never a damaged file. The file is
//! opened on first use; reads never create it.
class COrvPersistentStore : public virtual irr::IReferenceCounted
{
public:
	enum EValueKind
	{
		//! The registry's own type numbers, kept in the file so that a value keeps its kind.
		VALUE_STRING = 1,
		VALUE_DWORD = 4
	};

	//! A store at path; failures go to the logger, or to standard error without one.
	COrvPersistentStore(const irr::c8* path, irr::ILogger* logger = nullptr);
	~COrvPersistentStore() override;

	//! $XDG_DATA_HOME/orvane/store.sqlite, or ~/.local/share/orvane/store.sqlite when the variable
	//! is unset, empty or not an absolute path.
	static irr::core::stringc getDefaultPath();

	const irr::core::stringc& getPath() const { return Path; }

	//! Stores the text's bytes (without the terminating zero) as a string value.
	bool writeString(const irr::c8* keyPath, const irr::c8* valueName, const irr::c8* text);
	bool writeDword(const irr::c8* keyPath, const irr::c8* valueName, irr::s32 value);
	//! Copies a string value and its terminating zero into buffer. False, and the buffer untouched,
	//! when the value is missing, is no string, or does not fit whole into size bytes.
	bool readString(const irr::c8* keyPath, const irr::c8* valueName, irr::c8* buffer, irr::u32 size);
	//! False, and out untouched, when the value is missing or is no dword.
	bool readDword(const irr::c8* keyPath, const irr::c8* valueName, irr::s32* out);

private:
	bool openForReading();
	bool openForWriting();
	bool openDatabase(int flags);
	bool prepareForWriting();
	void closeDatabase();
	bool writeValue(const irr::c8* keyPath, const irr::c8* valueName, int kind, const void* bytes,
	                irr::u32 length, irr::s32 number);
	bool execute(const irr::c8* sql);
	void logFailure(const irr::c8* what);

	irr::core::stringc Path;
	irr::ILogger* Logger;
	sqlite3* Database;
	bool Writable;
};

#endif
