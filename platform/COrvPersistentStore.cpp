/*
 * Keeps strings and 32-bit numbers in one SQLite table, each row found by key path and value name.
 * Both write methods go through writeValue, which opens the database, prepares it and wraps one
 * upsert in a transaction; both read methods open an existing file, check for the table and fetch
 * the row with findValue. All of them share one lazily opened connection. A read may open it
 * first, so Writable records separately whether the journal mode and the table have been set up,
 * and the first write does that on the open connection.
 */
#include "platform/COrvPersistentStore.h"

#include <ILogger.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace irr;

namespace
{
// NOCASE on the two key columns also governs the primary key and every comparison with them, so
// "Volume" and "volume" name the same row in lookups and in the conflict test of the upsert.
const c8* const CREATE_TABLE = "CREATE TABLE IF NOT EXISTS store_values ("
                               "key_path TEXT NOT NULL COLLATE NOCASE, "
                               "value_name TEXT NOT NULL COLLATE NOCASE, "
                               "kind INTEGER NOT NULL, "
                               "value BLOB, "
                               "PRIMARY KEY (key_path, value_name))";
const c8* const SELECT_VALUE = "SELECT kind, value FROM store_values WHERE key_path = ?1 AND value_name = ?2";
// On a conflict only the kind and the value change; the row keeps the spelling of the names it was
// first written with.
const c8* const UPSERT_VALUE =
    "INSERT INTO store_values (key_path, value_name, kind, value) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (key_path, value_name) DO UPDATE SET kind = excluded.kind, value = "
    "excluded.value";
const c8* const TABLE_EXISTS = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'store_values'";
//! Another process may hold the write lock for a moment; waiting beats failing a save.
const int BUSY_TIMEOUT_MS = 5000;

core::stringc getHomeDirectory()
{
	const c8* home = getenv("HOME");
	if (home && home[0])
		return home;
	// Without a usable HOME the account database is asked; an empty result means that neither
	// knows a home directory.
	const passwd* entry = getpwuid(getuid());
	return entry && entry->pw_dir ? entry->pw_dir : "";
}

//! Creates every missing directory of path's parent, private to the user as data folders should be.
bool makeParentDirectories(const core::stringc& path)
{
	std::string partial;
	const std::string full = path.c_str();
	// The search starts at 1 to skip the root slash. For "/a/b/store.sqlite" the loop makes "/a"
	// and then "/a/b"; the last part has no slash after it, so the file name never becomes a
	// directory.
	for (size_t slash = full.find('/', 1); slash != std::string::npos; slash = full.find('/', slash + 1))
	{
		partial = full.substr(0, slash);
		// A directory that already exists is the usual case and no failure; any other error ends
		// the walk, since the deeper directories could not be made either.
		if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

const c8* orEmpty(const c8* text)
{
	return text ? text : "";
}
} // namespace

COrvPersistentStore::COrvPersistentStore(const c8* path, ILogger* logger)
    : Path(orEmpty(path)), Logger(logger), Database(nullptr), Writable(false)
{
	if (Logger)
		Logger->grab();
}

COrvPersistentStore::~COrvPersistentStore()
{
	closeDatabase();
	if (Logger)
		Logger->drop();
}

core::stringc COrvPersistentStore::getDefaultPath()
{
	const c8* dataHome = getenv("XDG_DATA_HOME");
	core::stringc base;
	if (dataHome && dataHome[0] == '/')
		base = dataHome;
	else
		base = getHomeDirectory() + "/.local/share";
	return base + "/orvane/store.sqlite";
}

void COrvPersistentStore::logFailure(const c8* what)
{
	core::stringc line = "Could not ";
	line += what;
	line += " the store ";
	line += Path;
	// SQLite keeps the message on the connection, so callers log before they close it or run
	// another statement on it.
	if (Database)
	{
		line += ": ";
		line += sqlite3_errmsg(Database);
	}
	if (Logger)
		Logger->log(line.c_str(), ELL_WARNING);
	else
		fprintf(stderr, "%s\n", line.c_str());
}

bool COrvPersistentStore::openDatabase(int flags)
{
	// SQLite usually hands out a connection even when opening fails. It carries the error text and
	// must still be closed, hence the log first and closeDatabase after it.
	if (sqlite3_open_v2(Path.c_str(), &Database, flags, nullptr) != SQLITE_OK)
	{
		logFailure("open");
		closeDatabase();
		return false;
	}
	sqlite3_busy_timeout(Database, BUSY_TIMEOUT_MS);
	// Each commit reaches the disk before the call returns, so a value reported saved stays saved.
	if (!execute("PRAGMA synchronous = FULL"))
	{
		logFailure("configure");
		closeDatabase();
		return false;
	}
	return true;
}

void COrvPersistentStore::closeDatabase()
{
	if (Database)
		sqlite3_close(Database);
	Database = nullptr;
	// Preparation belongs to the connection, so a later reopening must go through
	// prepareForWriting again.
	Writable = false;
}

bool COrvPersistentStore::execute(const c8* sql)
{
	return sqlite3_exec(Database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool COrvPersistentStore::openForReading()
{
	if (Database)
		return true;
	// A store that was never written has no file: that is a missing key, not a failure.
	if (Path.size() == 0 || access(Path.c_str(), F_OK) != 0)
		return false;
	// The file is opened for writing too, because a later write reuses this connection. Leaving
	// out the create flag is what keeps a read from making a file.
	return openDatabase(SQLITE_OPEN_READWRITE);
}

bool COrvPersistentStore::prepareForWriting()
{
	// The journal mode is kept in the file; asking again on a file that has it costs nothing.
	sqlite3_stmt* statement = nullptr;
	bool walSet = false;
	if (sqlite3_prepare_v2(Database, "PRAGMA journal_mode = WAL", -1, &statement, nullptr) == SQLITE_OK &&
	    sqlite3_step(statement) == SQLITE_ROW)
	{
		const unsigned char* mode = sqlite3_column_text(statement, 0);
		walSet = mode && strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
	}
	sqlite3_finalize(statement);
	// The table is created only once the journal mode is confirmed. On failure the connection
	// stays open with Writable false, so the next write tries the preparation again.
	if (!walSet || !execute(CREATE_TABLE))
	{
		logFailure("prepare");
		return false;
	}
	Writable = true;
	return true;
}

bool COrvPersistentStore::openForWriting()
{
	// An open connection alone is not enough, as a read may have opened it without preparing it.
	if (Database && Writable)
		return true;
	if (!Database)
	{
		if (Path.size() == 0 || !makeParentDirectories(Path))
		{
			logFailure("make the folder of");
			return false;
		}
		if (!openDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
			return false;
	}
	return prepareForWriting();
}

bool COrvPersistentStore::writeValue(const c8* keyPath, const c8* valueName, int kind, const void* bytes,
                                     u32 length, s32 number)
{
	if (!keyPath || !openForWriting())
		return false;
	// Taking the write lock at the start puts the wait for other processes here, bounded by the
	// busy timeout of 5000 ms, and not in the middle of the transaction.
	if (!execute("BEGIN IMMEDIATE"))
	{
		logFailure("lock");
		return false;
	}
	sqlite3_stmt* statement = nullptr;
	bool written = sqlite3_prepare_v2(Database, UPSERT_VALUE, -1, &statement, nullptr) == SQLITE_OK;
	if (written)
	{
		sqlite3_bind_text(statement, 1, keyPath, -1, SQLITE_TRANSIENT);
		sqlite3_bind_text(statement, 2, orEmpty(valueName), -1, SQLITE_TRANSIENT);
		sqlite3_bind_int(statement, 3, kind);
		// Numbers are bound as integers and strings as blobs with an explicit length, matching the
		// column calls readDword and readString use. The kind column tells them apart.
		if (kind == VALUE_DWORD)
			sqlite3_bind_int(statement, 4, number);
		else
			sqlite3_bind_blob(statement, 4, length ? bytes : "", int(length), SQLITE_TRANSIENT);
		written = sqlite3_step(statement) == SQLITE_DONE;
	}
	// Finalizing a null statement does nothing, so this also serves a failed prepare. It comes
	// before COMMIT so that the statement is no longer in use then.
	sqlite3_finalize(statement);
	if (written && execute("COMMIT"))
		return true;
	// Logged before the rollback, which would replace the error message on the connection.
	logFailure("write to");
	// Some errors make SQLite roll back by itself. Autocommit is then on again, and a further
	// ROLLBACK would only fail.
	if (!sqlite3_get_autocommit(Database))
		execute("ROLLBACK");
	return false;
}

bool COrvPersistentStore::writeString(const c8* keyPath, const c8* valueName, const c8* text)
{
	const size_t length = strlen(orEmpty(text));
	// The blob length is bound as an int, so anything above 2147483647 bytes is refused before the
	// casts could change it. A null text is stored as an empty string.
	if (length > size_t(0x7fffffff))
		return false;
	return writeValue(keyPath, valueName, VALUE_STRING, orEmpty(text), u32(length), 0);
}

bool COrvPersistentStore::writeDword(const c8* keyPath, const c8* valueName, s32 value)
{
	return writeValue(keyPath, valueName, VALUE_DWORD, nullptr, 0, value);
}

namespace
{
//! The statement stands on the value's row, or none when there is no such value.
sqlite3_stmt* findValue(sqlite3* database, const c8* keyPath, const c8* valueName)
{
	sqlite3_stmt* statement = nullptr;
	if (sqlite3_prepare_v2(database, SELECT_VALUE, -1, &statement, nullptr) != SQLITE_OK)
		return nullptr;
	sqlite3_bind_text(statement, 1, keyPath, -1, SQLITE_TRANSIENT);
	sqlite3_bind_text(statement, 2, orEmpty(valueName), -1, SQLITE_TRANSIENT);
	// The caller owns the returned statement and must finalize it; in every other case it is
	// finalized here or was never made.
	if (sqlite3_step(statement) == SQLITE_ROW)
		return statement;
	sqlite3_finalize(statement);
	return nullptr;
}

bool hasValueTable(sqlite3* database)
{
	// A file can exist without the table, for instance when preparation stopped before creating
	// it. Reads then report a missing value.
	sqlite3_stmt* statement = nullptr;
	bool found = false;
	if (sqlite3_prepare_v2(database, TABLE_EXISTS, -1, &statement, nullptr) == SQLITE_OK)
		found = sqlite3_step(statement) == SQLITE_ROW;
	sqlite3_finalize(statement);
	return found;
}
} // namespace

bool COrvPersistentStore::readString(const c8* keyPath, const c8* valueName, c8* buffer, u32 size)
{
	if (!keyPath || !buffer || size == 0 || !openForReading() || !hasValueTable(Database))
		return false;
	sqlite3_stmt* statement = findValue(Database, keyPath, valueName);
	if (!statement)
		return false;
	// A text of 3 bytes needs a size of at least 4: 3 < 4 fits, while 3 < 3 leaves the buffer
	// alone and gives false.
	bool fits = false;
	if (sqlite3_column_int(statement, 0) == VALUE_STRING)
	{
		// The pointer belongs to the statement and dies with it, so the copy is made before
		// finalizing. It may be null for an empty blob, which is why memcpy is skipped at length
		// 0.
		const void* bytes = sqlite3_column_blob(statement, 1);
		const u32 length = u32(sqlite3_column_bytes(statement, 1));
		// The terminating zero must fit too, so that the caller always gets a whole text.
		fits = length < size;
		if (fits)
		{
			if (length)
				memcpy(buffer, bytes, length);
			buffer[length] = 0;
		}
	}
	sqlite3_finalize(statement);
	return fits;
}

bool COrvPersistentStore::readDword(const c8* keyPath, const c8* valueName, s32* out)
{
	if (!keyPath || !out || !openForReading() || !hasValueTable(Database))
		return false;
	sqlite3_stmt* statement = findValue(Database, keyPath, valueName);
	if (!statement)
		return false;
	const bool isDword = sqlite3_column_int(statement, 0) == VALUE_DWORD;
	if (isDword)
		*out = s32(sqlite3_column_int(statement, 1));
	sqlite3_finalize(statement);
	return isDword;
}
