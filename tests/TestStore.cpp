/*
 * Drives the SQLite-backed key/name/value store through its public calls, with each test working
 * in a private temporary data home that must exist before the store is built. The early tests run
 * in one process and check paths, kinds, buffer limits, odd names, shared files and failures. The
 * crash test forks a writer that commits numbered values and reports each number through a pipe.
 * The parent kills it, drains the pipe, then reopens the file and checks that everything reported
 * is there.
 */
#include <gtest/gtest.h>

#include <ILogger.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/COrvPersistentStore.h"
#include "tests/TestStoreSupport.h"

using namespace irr;

namespace
{
const c8* const KEY = "Software\\Halcyra\\OrvaneApp";

bool fileExists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

std::string readText(COrvPersistentStore& store, const c8* key, const c8* name, u32 size = 256)
{
	std::vector<c8> buffer(size, '#');
	if (!store.readString(key, name, buffer.data(), size))
		return "<none>";
	return buffer.data();
}

//! The answer of PRAGMA integrity_check on the file, "ok" for a sound one.
std::string checkIntegrity(const std::string& path)
{
	sqlite3* database = nullptr;
	std::string answer = "cannot open";
	// SQLITE_OPEN_CREATE is left out, so a missing file answers "cannot open" instead of becoming
	// a new, empty database that would pass as "ok".
	if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
	{
		sqlite3_stmt* statement = nullptr;
		if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
		    sqlite3_step(statement) == SQLITE_ROW)
			answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
		// The statement has to be finalized before the close, because sqlite3_close refuses a
		// connection with open statements. Finalizing null does nothing, and the close is due even
		// after a failed open, which can still leave a handle.
		sqlite3_finalize(statement);
	}
	sqlite3_close(database);
	return answer;
}

// Keeps one entry for each log call, so tests can count lines as well as read them. Hints are
// discarded, and wide texts are stored as a marker so that they still count.
class CLineLogger : public ILogger
{
public:
	ELOG_LEVEL getLogLevel() const override { return ELL_INFORMATION; }
	void setLogLevel(ELOG_LEVEL) override {}
	void log(const c8* text, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const c8* text, const c8*, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const c8* text, const wchar_t*, ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const wchar_t*, const wchar_t*, ELOG_LEVEL) override { Lines.push_back("(wide)"); }
	void log(const wchar_t*, ELOG_LEVEL) override { Lines.push_back("(wide)"); }
	std::vector<std::string> Lines;
};
} // namespace

TEST(PersistentStore, DefaultPathFollowsXdgDataHomeOnlyWhenItIsAbsolute)
{
	CPrivateDataHome home;
	// The expected fallback paths are built from the HOME of the running process, so the test
	// holds for any user.
	const std::string userHome = getenv("HOME") ? getenv("HOME") : "";
	struct SCase
	{
		const char* DataHome;
		std::string Expected;
	} cases[] = {
	    {"/somewhere/data", "/somewhere/data/orvane/store.sqlite"},
	    {"", userHome + "/.local/share/orvane/store.sqlite"},
	    {"relative/data", userHome + "/.local/share/orvane/store.sqlite"},
	    {nullptr, userHome + "/.local/share/orvane/store.sqlite"},
	};
	for (const SCase& c : cases)
	{
		// A null DataHome removes the variable while "" sets it to an empty text; both must lead
		// to the folder under HOME.
		if (c.DataHome)
			setenv("XDG_DATA_HOME", c.DataHome, 1);
		else
			unsetenv("XDG_DATA_HOME");
		EXPECT_EQ(std::string(COrvPersistentStore::getDefaultPath().c_str()), c.Expected)
		    << (c.DataHome ? c.DataHome : "(unset)");
	}
}

TEST(PersistentStore, ReadingCreatesNothingAndTheFirstWriteMakesAPrivateFolder)
{
	CPrivateDataHome home;
	COrvPersistentStore* store = new COrvPersistentStore(home.storePath().c_str());
	// Recognisable start values show that a failed read leaves the caller's variables alone.
	s32 number = 7;
	c8 buffer[16] = "untouched";
	EXPECT_FALSE(store->readDword(KEY, "Missing", &number));
	EXPECT_FALSE(store->readString(KEY, "Missing", buffer, sizeof(buffer)));
	EXPECT_EQ(number, 7);
	EXPECT_STREQ(buffer, "untouched");
	EXPECT_FALSE(fileExists(home.root() + "/orvane"));

	ASSERT_TRUE(store->writeDword(KEY, "Count", 3));
	struct stat info;
	ASSERT_EQ(stat((home.root() + "/orvane").c_str(), &info), 0);
	// The mask drops the file type bits from st_mode, leaving the permissions: full access for the
	// owner, none for others.
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	EXPECT_TRUE(fileExists(home.storePath()));
	// The same miss again, now with a database present, where the earlier reads had no file to
	// open.
	EXPECT_FALSE(store->readDword(KEY, "Missing", &number));
	store->drop();
}

TEST(PersistentStore, ValuesKeepTheirKindAndNamesIgnoreCase)
{
	CPrivateDataHome home;
	COrvPersistentStore store(home.storePath().c_str());
	ASSERT_TRUE(store.writeDword(KEY, "Lives", -5));
	ASSERT_TRUE(store.writeString(KEY, "Name", "Ann"));
	// The same name under a second key, to show that key and name together identify a value.
	ASSERT_TRUE(store.writeString("Software\\Other", "Name", "Bob"));

	s32 number = 0;
	EXPECT_TRUE(store.readDword("SOFTWARE\\halcyra\\orvaneapp", "LIVES", &number));
	EXPECT_EQ(number, -5);
	EXPECT_EQ(readText(store, KEY, "name"), "Ann");
	EXPECT_EQ(readText(store, "Software\\Other", "Name"), "Bob");

	// A value of one kind is not read as the other; writing it again changes its kind.
	number = 99;
	EXPECT_FALSE(store.readDword(KEY, "Name", &number));
	EXPECT_EQ(number, 99);
	EXPECT_EQ(readText(store, KEY, "Lives"), "<none>");
	// The name differs from the number's only in case, so this write has to replace it rather than
	// add a second entry.
	ASSERT_TRUE(store.writeString(KEY, "LIVES", "many"));
	EXPECT_FALSE(store.readDword(KEY, "Lives", &number));
	EXPECT_EQ(readText(store, KEY, "Lives"), "many");

	// The empty name is the key's default value, as in the registry.
	ASSERT_TRUE(store.writeString(KEY, nullptr, "default"));
	EXPECT_EQ(readText(store, KEY, ""), "default");
	EXPECT_FALSE(store.writeString(nullptr, "Name", "x"));
}

TEST(PersistentStore, AStringIsReadOnlyWhenItFitsWithItsTerminator)
{
	CPrivateDataHome home;
	COrvPersistentStore store(home.storePath().c_str());
	// With its terminator this text needs 4083 + 1 = 4084 bytes and just fits the buffer size used
	// below; the next needs 4085 and misses by one.
	ASSERT_TRUE(store.writeString(KEY, "Exact", std::string(4083, 'a').c_str()));
	ASSERT_TRUE(store.writeString(KEY, "Long", std::string(4084, 'b').c_str()));
	ASSERT_TRUE(store.writeString(KEY, "Empty", ""));

	std::vector<c8> buffer(4084 + 8, 'z');
	ASSERT_TRUE(store.readString(KEY, "Exact", buffer.data(), 4084));
	EXPECT_EQ(std::string(buffer.data()), std::string(4083, 'a'));

	std::fill(buffer.begin(), buffer.end(), 'z');
	EXPECT_FALSE(store.readString(KEY, "Long", buffer.data(), 4084));
	// All 4092 bytes must still be 'z', so a refused read may not even leave a cut-off text or a
	// terminator.
	EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'z'), long(buffer.size())) << "the buffer was written";

	EXPECT_TRUE(store.readString(KEY, "Empty", buffer.data(), 1));
	EXPECT_EQ(buffer[0], 0);
	EXPECT_FALSE(store.readString(KEY, "Exact", buffer.data(), 0));
}

TEST(PersistentStore, HostileNamesAndTextsStayData)
{
	CPrivateDataHome home;
	COrvPersistentStore store(home.storePath().c_str());
	const c8* const hostile[] = {"x'); DROP TABLE store_values; --", "a\" OR \"1\"=\"1", "%_*?",
	                             "semi;colon"};
	for (const c8* text : hostile)
		ASSERT_TRUE(store.writeString(KEY, text, text)) << text;
	ASSERT_TRUE(store.writeString(KEY, "Plain", "still here"));
	for (const c8* text : hostile)
		EXPECT_EQ(readText(store, KEY, text), text);
	EXPECT_EQ(readText(store, KEY, "Plain"), "still here");
	// "%" matches any text in an SQL LIKE, so finding nothing shows that names are compared
	// literally.
	EXPECT_EQ(readText(store, KEY, "%"), "<none>");
	EXPECT_EQ(checkIntegrity(home.storePath()), "ok");
}

TEST(PersistentStore, TwoStoresOnOneFileSeeEachOthersCommits)
{
	CPrivateDataHome home;
	COrvPersistentStore first(home.storePath().c_str());
	COrvPersistentStore second(home.storePath().c_str());
	// This read comes before the file exists; the same object must still notice the file once the
	// other store has created it.
	EXPECT_EQ(readText(second, KEY, "Shared"), "<none>");
	ASSERT_TRUE(first.writeString(KEY, "Shared", "one"));
	EXPECT_EQ(readText(second, KEY, "Shared"), "one");
	ASSERT_TRUE(second.writeString(KEY, "Shared", "two"));
	EXPECT_EQ(readText(first, KEY, "Shared"), "two");
}

TEST(PersistentStore, AnUnusableLocationFailsWithOneLogLine)
{
	CPrivateDataHome home;
	// A regular file stands where a folder is needed, so creating the path fails whatever
	// permissions the user has.
	const std::string blocker = home.root() + "/file";
	ASSERT_TRUE(writeFileBytes(blocker, {'x'}));
	CLineLogger* logger = new CLineLogger();
	COrvPersistentStore* store = new COrvPersistentStore((blocker + "/orvane/store.sqlite").c_str(), logger);
	EXPECT_FALSE(store->writeString(KEY, "Name", "value"));
	ASSERT_EQ(logger->Lines.size(), 1u);
	// rfind with position 0 can match only at the start, so this is a test for a prefix.
	EXPECT_EQ(logger->Lines[0].rfind("Could not", 0), 0u) << logger->Lines[0];
	EXPECT_NE(logger->Lines[0].find(blocker), std::string::npos);
	// A read of a store that cannot exist is a missing value: no line.
	EXPECT_EQ(readText(*store, KEY, "Name"), "<none>");
	EXPECT_EQ(logger->Lines.size(), 1u);
	store->drop();
	logger->drop();
}

namespace
{
// Gives each round its own counter range: number 17 of round 3 is stored as 3000017. The 30 rounds
// stay below 30,000,000, which fits an s32.
const int ROUND_STRIDE = 1000000;

//! Writes numbered values until killed, telling the parent each number once its values are
//! committed: a string of its own, then the shared counter.
[[noreturn]] void runWriter(const std::string& path, int round, int reportFd)
{
	COrvPersistentStore store(path.c_str());
	for (int i = 0; i < ROUND_STRIDE; ++i)
	{
		const std::string name = "r" + std::to_string(round) + "_" + std::to_string(i);
		const std::string text = "value of " + name + std::string(i % 50, '.');
		// The report below must come after both writes, since the parent takes a reported number
		// as proof that both are committed. _exit ends the child without running the exit handlers
		// it inherited from the test program.
		if (!store.writeString(KEY, name.c_str(), text.c_str()) ||
		    !store.writeDword(KEY, "Counter", round * ROUND_STRIDE + i))
			_exit(2);
		if (write(reportFd, &i, sizeof(i)) != sizeof(i))
			_exit(3);
	}
	_exit(0);
}

//! Reads reports until count of them came (or the pipe ended); the highest number so far.
int awaitReports(int readFd, int count, int last)
{
	// The count is tested before the read, so a count of zero returns at once without blocking,
	// and last comes back unchanged.
	int number = 0;
	for (int seen = 0; seen < count && read(readFd, &number, sizeof(number)) == sizeof(number); ++seen)
		last = number;
	return last;
}

//! The highest number the child reported before the pipe ended.
int collectReports(int readFd, int last)
{
	// Ends only when no write end of the pipe is open, so the child must be dead and the parent's
	// own copy closed first.
	int number = 0;
	while (read(readFd, &number, sizeof(number)) == sizeof(number))
		last = number;
	return last;
}
} // namespace

TEST(PersistentStoreCrash, KilledWritersNeverDamageTheFileOrLoseACommittedValue)
{
	CPrivateDataHome home;
	const std::string path = home.storePath();
	// The fixed seed repeats the same waits in each run, though the exact moment of the kill still
	// depends on timing.
	std::mt19937 random(20261220u);
	// Waiting for a number of commits first puts the kill amid the writes however fast the disk
	// is; a wait for none lets it fall into opening and creating the file as well.
	std::uniform_int_distribution<int> commitsFirst(0, 40);
	std::uniform_int_distribution<int> delayUs(0, 3000);
	std::vector<int> lastCommitted;
	const int rounds = 30;
	for (int round = 0; round < rounds; ++round)
	{
		int fds[2];
		ASSERT_EQ(pipe(fds), 0);
		// The reader below lives only within a round, so no open SQLite connection is carried
		// across the fork, which SQLite does not allow.
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0)
		{
			close(fds[0]);
			runWriter(path, round, fds[1]);
		}
		close(fds[1]);
		int last = awaitReports(fds[0], commitsFirst(random), -1);
		usleep(useconds_t(delayUs(random)));
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);
		// The writer's own exits, codes 2 and 3 for failures, end up here instead of passing as a
		// kill.
		ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;
		// Numbers written before the kill stay in the pipe, so the highest one is known only after
		// draining it.
		last = collectReports(fds[0], last);
		close(fds[0]);
		lastCommitted.push_back(last);

		if (!fileExists(path))
		{
			// Without a file nothing can have been committed, so no number may have been reported.
			ASSERT_EQ(last, -1);
			continue;
		}
		ASSERT_EQ(checkIntegrity(path), "ok") << "round " << round;
		COrvPersistentStore reader(path.c_str());
		s32 counter = -1;
		// With no report the counter may be absent or still hold an earlier round's number, so it
		// is not checked.
		if (last >= 0)
		{
			ASSERT_TRUE(reader.readDword(KEY, "Counter", &counter));
			// The kill may fall between a commit and its report, never before the commit.
			EXPECT_GE(counter, round * ROUND_STRIDE + last);
			// At most one number can be committed but unreported: in round 2 with last 17 the
			// counter is 2000017 or 2000018.
			EXPECT_LE(counter, round * ROUND_STRIDE + last + 1);
		}
		for (int i = 0; i <= last; ++i)
		{
			const std::string name = "r" + std::to_string(round) + "_" + std::to_string(i);
			ASSERT_EQ(readText(reader, KEY, name.c_str()), "value of " + name + std::string(i % 50, '.'));
		}
	}
	// Nothing of an earlier round went missing later on.
	COrvPersistentStore reader(path.c_str());
	for (int round = 0; round < rounds; ++round)
	{
		const int last = lastCommitted[round];
		if (last < 0)
			continue;
		const std::string name = "r" + std::to_string(round) + "_" + std::to_string(last);
		EXPECT_EQ(readText(reader, KEY, name.c_str()), "value of " + name + std::string(last % 50, '.'));
	}
}
