/*
 * Makes test clips by having ffmpeg render generated sources, and compares colours read back from
 * them. makeColourSequence passes a fixed filter graph and codec options to makeVideo, which
 * succeeds only when runProgram returns 0.
 */
#include "tests/VideoTestSupport.h"

#include <cstdlib>

#include "tests/PlayerTestSupport.h"

namespace videotest
{
bool makeVideo(const std::string& path, const std::string& filterGraph,
               const std::vector<std::string>& options, std::string* errors)
{
	std::vector<std::string> arguments = {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y",
	                                      "-filter_complex", filterGraph};
	// ffmpeg applies output options to the file named after them, so the path must come last.
	arguments.insert(arguments.end(), options.begin(), options.end());
	arguments.push_back(path);
	std::string output;
	const int status = runProgram(arguments, 60000, &output);
	if (errors)
		*errors = output;
	return status == 0;
}

bool makeColourSequence(const std::string& path, std::string* errors)
{
	const std::string graph = "color=c=red:s=64x64:r=10:d=0.5[a];color=c=lime:s=64x64:r=10:d=0.5[b];"
	                          "color=c=blue:s=64x64:r=10:d=0.5[c];[a][b][c]concat=n=3,format=yuv420p";
	return makeVideo(path, graph, {"-c:v", "mpeg4", "-q:v", "1", "-g", "1"}, errors);
}

bool nearColour(irr::u32 colour, irr::u32 expected, int tolerance)
{
	// The top byte is ignored. With tolerance 24, a channel of 0xE8 against 0xFF differs by 23 and
	// passes.
	for (int shift = 0; shift <= 16; shift += 8)
		if (std::abs(int((colour >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
			return false;
	return true;
}
} // namespace videotest
