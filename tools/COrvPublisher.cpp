/*
 * Joins player bytes, an optional document and a fixed-size settings record into one program, and
 * reads that record back out of an existing program. publish opens and measures its inputs before
 * it creates the output, then appends the three parts in order and commits last. Both directions
 * look for the record through readTrailingRecord and accept its offsets only after archiveFits.
 * Nothing is kept in the object between calls.
 */
#include "tools/COrvPublisher.h"

#include "tools/COrvInputFile.h"
#include "tools/COrvOutputFile.h"

#include <cstdio>
#include <vector>

using namespace irr;

namespace
{
const u64 RECORD_SIZE = SPlayerSettings::RECORD_SIZE;
const u64 U32_LIMIT = 0xFFFFFFFFull;

// The player writes archive and record behind its own bytes, so a sound record names a
// non-empty player part and an archive that ends at or before the record.
bool archiveFits(const SPlayerSettings& settings, u64 fileSize)
{
	// fileSize must be at least RECORD_SIZE, or the subtraction would wrap; callers come here only
	// after a record was read from that file. The sum is taken in 64 bits because two u32 values
	// can exceed 32.
	return settings.ArchiveOffset > 0 &&
	       u64(settings.ArchiveOffset) + u64(settings.ArchiveSize) <= fileSize - RECORD_SIZE;
}

void reportMisfit(const COrvInputFile& file, const SPlayerSettings& settings)
{
	fprintf(stderr,
	        "orvane-publish: %s \"%s\" ends with a settings record whose archive (offset %u, size %u) "
	        "does not fit its %llu bytes\n",
	        file.getRole(), file.getPath().c_str(), settings.ArchiveOffset, settings.ArchiveSize,
	        (unsigned long long)file.getSize());
}

// The output has to be runnable like the player; set-id bits are not carried over.
mode_t outputMode(mode_t playerMode)
{
	const mode_t mode = playerMode & 0777;
	// One execute bit is enough to keep the player's mode: 0700 stays 0700, while 0644 has none
	// and becomes 0755.
	return (mode & 0111) ? mode : 0755;
}
} // namespace

bool COrvPublisher::publish(const std::string& playerPath, const std::string& documentPath,
                            const std::string& outputPath, SPlayerSettings settings)
{
	COrvInputFile player;
	u64 playerSize = 0;
	if (!player.open(playerPath, "player") || !findPlayerPart(player, playerSize))
		return false;

	COrvInputFile document;
	const bool hasDocument = !documentPath.empty();
	if (hasDocument && !document.open(documentPath, "document"))
		return false;
	const u64 documentSize = hasDocument ? document.getSize() : 0;
	if (playerSize > U32_LIMIT || documentSize > U32_LIMIT)
	{
		fprintf(stderr, "orvane-publish: the %s is larger than the settings record can address (4 GiB)\n",
		        playerSize > U32_LIMIT ? "player" : "document");
		return false;
	}

	settings.Magic = SPlayerSettings::MAGIC;
	// The archive begins right behind the player part, so that part's size is its offset. The
	// casts lose nothing, since larger sizes were refused above.
	settings.ArchiveOffset = u32(playerSize);
	settings.ArchiveSize = u32(documentSize);
	u8 record[SPlayerSettings::RECORD_SIZE];
	settings.write(record);

	COrvOutputFile output;
	// The chain stops at the first failure, so commit is reached only when all parts were written.
	return output.create(outputPath) && copyBytes(player, playerSize, output) &&
	       (!hasDocument || copyBytes(document, documentSize, output)) &&
	       output.write(record, sizeof(record)) && output.commit(outputMode(player.getMode()));
}

bool COrvPublisher::readRecord(const std::string& programPath, SPlayerSettings& settings)
{
	COrvInputFile program;
	bool found = false;
	if (!program.open(programPath, "program") || !readTrailingRecord(program, settings, found))
		return false;
	if (!found)
	{
		fprintf(stderr, "orvane-publish: program \"%s\" carries no settings record\n", programPath.c_str());
		return false;
	}
	if (!archiveFits(settings, program.getSize()))
	{
		reportMisfit(program, settings);
		return false;
	}
	return true;
}

bool COrvPublisher::findPlayerPart(COrvInputFile& player, u64& playerSize)
{
	playerSize = player.getSize();
	SPlayerSettings previous;
	bool found = false;
	if (!readTrailingRecord(player, previous, found))
		return false;
	if (found)
	{
		// Offsets from the file are trusted only once they are known to lie inside it.
		if (!archiveFits(previous, player.getSize()))
		{
			reportMisfit(player, previous);
			return false;
		}
		// Taking just the bytes before the old archive keeps the old document and record out of
		// the new program.
		playerSize = previous.ArchiveOffset;
	}
	if (playerSize == 0)
	{
		fprintf(stderr, "orvane-publish: player \"%s\" is empty\n", player.getPath().c_str());
		return false;
	}
	return true;
}

bool COrvPublisher::readTrailingRecord(COrvInputFile& file, SPlayerSettings& settings, bool& found)
{
	// The return value tells whether reading worked, found whether a record is there; a file too
	// short for one is no error.
	found = false;
	if (file.getSize() < RECORD_SIZE)
		return true;
	u8 record[SPlayerSettings::RECORD_SIZE];
	if (!file.readAt(file.getSize() - RECORD_SIZE, record, sizeof(record)))
		return false;
	found = settings.parse(record);
	return true;
}

bool COrvPublisher::copyBytes(COrvInputFile& from, u64 count, COrvOutputFile& to)
{
	std::vector<u8> buffer(1 << 20);
	for (u64 offset = 0; offset < count;)
	{
		// A count of 2.5 MiB is copied as chunks of 1, 1 and 0.5 MiB.
		const size_t chunk = size_t(count - offset < buffer.size() ? count - offset : buffer.size());
		if (!from.readAt(offset, buffer.data(), chunk) || !to.write(buffer.data(), chunk))
			return false;
		offset += chunk;
	}
	return true;
}
