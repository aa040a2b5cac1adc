#ifndef TEST_STORE_SUPPORT_H_INCLUDED
#define TEST_STORE_SUPPORT_H_INCLUDED

#include <cstdlib>
#include <string>

#include "tests/PlayerTestSupport.h"

//! Points XDG_DATA_HOME at a fresh temporary directory for the object's life, so that stores
//! made meanwhile never touch the user's own.
class CPrivateDataHome
{
public:
	CPrivateDataHome()
	{
		const char* previous = getenv("XDG_DATA_HOME");
		HadPrevious = previous != nullptr;
		Previous = previous ? previous : "";
		setenv("XDG_DATA_HOME", Directory.root().c_str(), 1);
	}
	~CPrivateDataHome()
	{
		if (HadPrevious)
			setenv("XDG_DATA_HOME", Previous.c_str(), 1);
		else
			unsetenv("XDG_DATA_HOME");
	}
	const std::string& root() const { return Directory.root(); }
	std::string storePath() const { return Directory.root() + "/orvane/store.sqlite"; }

private:
	CTemporaryDirectory Directory;
	bool HadPrevious = false;
	std::string Previous;
};

#endif
