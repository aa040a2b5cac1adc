#ifndef VIDEO_TEST_SUPPORT_H_INCLUDED
#define VIDEO_TEST_SUPPORT_H_INCLUDED

// Test videos made by the ffmpeg program from its lavfi sources.

#include <irrTypes.h>

#include <string>
#include <vector>

namespace videotest
{
//! The colour sequence most video tests use: red, green, blue, each for half a second at 10
//! pictures a second, 64 by 64, every picture a key frame.
const irr::u32 SEGMENT_MS = 500;
const irr::u32 SEQUENCE_MS = 1500;
const irr::u32 SEQUENCE_COLOURS[] = {0xFF0000, 0x00FF00, 0x0000FF};

//! Runs ffmpeg with the filter graph as its only input and the output options, writing path;
//! false (and ffmpeg's words in errors) when it fails.
bool makeVideo(const std::string& path, const std::string& filterGraph,
               const std::vector<std::string>& options, std::string* errors = nullptr);
//! The red, green, blue sequence as an MPEG-4 file in Matroska.
bool makeColourSequence(const std::string& path, std::string* errors = nullptr);
//! Every channel within tolerance.
bool nearColour(irr::u32 colour, irr::u32 expected, int tolerance = 24);
} // namespace videotest

#endif
