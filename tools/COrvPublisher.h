#ifndef C_ORV_PUBLISHER_H_INCLUDED
#define C_ORV_PUBLISHER_H_INCLUDED

#include "player/SPlayerSettings.h"

#include <string>

class COrvInputFile;
class COrvOutputFile;

//! Builds published programs (player bytes, document bytes, settings record) and reads their
//! records back. Every failure prints one line on standard error and returns false.
class COrvPublisher
{
public:
	//! Writes outputPath as the player part of playerPath, then the document (none when
	//! documentPath is empty), then settings with Magic, ArchiveOffset and ArchiveSize filled in.
	//! A player that is itself a published program contributes only its player part.
	bool publish(const std::string& playerPath, const std::string& documentPath,
	             const std::string& outputPath, SPlayerSettings settings);

	//! Reads the settings record of a published program; false when it has none or when the
	//! archive the record names does not lie inside the file.
	bool readRecord(const std::string& programPath, SPlayerSettings& settings);

private:
	//! The number of leading bytes of player that are the player itself.
	bool findPlayerPart(COrvInputFile& player, irr::u64& playerSize);
	//! Reads the trailing record; false without a message when the magic is absent.
	bool readTrailingRecord(COrvInputFile& file, SPlayerSettings& settings, bool& found);
	bool copyBytes(COrvInputFile& from, irr::u64 count, COrvOutputFile& to);
};

#endif
