#ifndef SOUND_TEST_SUPPORT_H_INCLUDED
#define SOUND_TEST_SUPPORT_H_INCLUDED

// Sound tests hear what the engine plays through OpenAL Soft's wave backend: before main, this
// process points ALSOFT_CONF at a config of its own that mixes into a WAV file in a private temp
// folder (float, stereo, 44100 Hz, no limiter), so tests running side by side never share a file.
// The backend writes in real time, from the moment a device opens until it closes.

#include "platform/COrvSoundEngine.h"

#include <ILogger.h>
#include <chrono>
#include <string>
#include <vector>

namespace soundtest
{
const int MIX_RATE = 44100;
//! The backend mixes a period (23 ms) at a time once it has passed, so a change shows up to a period
//! before the session's clock says, and a little after; analysis windows keep this clear of changes.
const double MIX_EARLY = 0.04;
const double MIX_LATE = 0.08;

//! This process' folder for fixtures and the mix; removed at exit.
const std::string& directory();
std::string pathOf(const std::string& fileName);
//! Where the wave backend writes the mix; also the folder a device needs to open.
const std::string& mixPath();

//! Writes a sine tone (phase 0 at the first frame) with libsndfile; format is an SF_FORMAT_* pair.
bool writeTone(const std::string& path, int format, double seconds, double frequency, float amplitude = 0.5f,
               int channels = 1, int rate = MIX_RATE);
std::vector<unsigned char> readBytes(const std::string& path);

struct SMix
{
	std::vector<float> Left;
	std::vector<float> Right;
	double seconds() const { return static_cast<double>(Left.size()) / MIX_RATE; }
};

//! Reads a mix the wave backend wrote (also one of a program this process started); false when it
//! is missing or not the backend's format.
bool readMix(const std::string& path, SMix& mix);

//! Amplitude of one frequency in [from, to) seconds of a channel (Hann-windowed Goertzel): the
//! peak of a sine of that frequency, near 0 for any other.
double toneAmplitude(const std::vector<float>& channel, double from, double to, double frequency);
//! Root mean square over [from, to) seconds.
double rms(const std::vector<float>& channel, double from, double to);
//! First and last second at which either channel exceeds the level; false when none does.
bool findSound(const SMix& mix, float level, double& first, double& last);

//! Keeps every line logged to it.
class CRecordingLogger : public irr::ILogger
{
public:
	irr::ELOG_LEVEL getLogLevel() const override { return irr::ELL_INFORMATION; }
	void setLogLevel(irr::ELOG_LEVEL) override {}
	void log(const irr::c8* text, irr::ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const irr::c8* text, const irr::c8* hint, irr::ELOG_LEVEL) override;
	void log(const irr::c8* text, const wchar_t* hint, irr::ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const wchar_t* text, const wchar_t* hint, irr::ELOG_LEVEL) override
	{
		Lines.push_back("(wide)");
	}
	void log(const wchar_t* text, irr::ELOG_LEVEL) override { Lines.push_back("(wide)"); }

	std::vector<std::string> Lines;
};

//! One engine over the wave backend and a clock of the mix it writes.
class CMixSession
{
public:
	explicit CMixSession(const COrvSoundEngine::SParameters& parameters = COrvSoundEngine::SParameters(),
	                     irr::ILogger* logger = nullptr);
	~CMixSession();

	//! None when the device did not open.
	COrvSoundEngine* engine() const { return Engine; }
	//! Seconds of mix since the engine was made.
	double now() const;
	void waitUntil(double seconds) const;
	//! Drops the engine, which closes the WAV file, and reads the mix back.
	bool finish(SMix& mix);

private:
	COrvSoundEngine* Engine;
	std::chrono::steady_clock::time_point Start;
};
} // namespace soundtest

#endif
