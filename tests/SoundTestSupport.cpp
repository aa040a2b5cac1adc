/*
 * Sets up a private folder and OpenAL Soft configuration before main, writes test tones, and
 * measures the mix that the wave backend leaves behind. A test opens a session, plays sounds
 * through its engine, waits on the session's clock and calls finish(), which drops the engine
 * before reading the file. The measuring functions take seconds and convert them to frames at
 * MIX_RATE. Sessions of one process share a single mix path, so they have to run one after
 * another.
 */
#include "SoundTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace soundtest
{
namespace
{
const char* const FOLDER_PREFIX = "orvane-sound-";

// Folders are named after the process that made them; one whose process is gone (killed, or
// left through _exit) is removed by the next test process, so /tmp does not fill up.
void removeFoldersOfEndedProcesses()
{
	std::error_code ignored;
	for (const auto& entry : std::filesystem::directory_iterator("/tmp", ignored))
	{
		const std::string name = entry.path().filename().string();
		if (name.compare(0, strlen(FOLDER_PREFIX), FOLDER_PREFIX) != 0)
			continue;
		// "orvane-sound-1234-Ab3dEf" gives 1234, as strtol stops at the dash. A name without a
		// number gives 0, which must not reach kill(), where 0 means the whole process group.
		const long owner = strtol(name.c_str() + strlen(FOLDER_PREFIX), nullptr, 10);
		// Signal 0 only asks whether the process exists. Any error but ESRCH, such as a lack of
		// permission, keeps the folder.
		if (owner > 0 && kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
			std::filesystem::remove_all(entry.path(), ignored);
	}
}

struct SSoundTestFolder
{
	std::string Directory;
	std::string Mix;
	pid_t Owner;

	SSoundTestFolder() : Owner(getpid())
	{
		removeFoldersOfEndedProcesses();
		std::string pattern = std::string("/tmp/") + FOLDER_PREFIX + std::to_string(Owner) + "-XXXXXX";
		// mkdtemp() replaces the X's in place, so the pattern becomes the real name. On failure
		// both paths stay empty and ALSOFT_CONF is left alone.
		if (!mkdtemp(&pattern[0]))
			return;
		Directory = pattern;
		Mix = Directory + "/out/mix.wav";
		std::filesystem::create_directory(Directory + "/out");
		const std::string config = Directory + "/alsoft.conf";
		std::ofstream out(config);
		out << "drivers = wave\nchannels = stereo\nsample-type = float32\nfrequency = " << MIX_RATE
		    << "\nhrtf = false\noutput-limiter = false\ndither = false\n[wave]\nfile = " << Mix << "\n";
		out.close();
		// The 1 replaces a value inherited from the environment, which would send the mix
		// elsewhere.
		setenv("ALSOFT_CONF", config.c_str(), 1);
	}

	~SSoundTestFolder()
	{
		// A forked child that exits normally must not take its parent's folder with it.
		std::error_code ignored;
		if (!Directory.empty() && getpid() == Owner)
			std::filesystem::remove_all(Directory, ignored);
	}
};

// Made before main, so that OpenAL reads the config at its first call whichever test comes first.
const SSoundTestFolder Folder;

size_t frameAt(double seconds, size_t limit)
{
	// Clamps to the channel: 0.5 s is frame 22050, a negative time is frame 0, and a time past the
	// end is the limit.
	return std::min(limit, static_cast<size_t>(std::max(0.0, seconds) * MIX_RATE));
}
} // namespace

const std::string& directory()
{
	return Folder.Directory;
}

std::string pathOf(const std::string& fileName)
{
	return Folder.Directory + "/" + fileName;
}

const std::string& mixPath()
{
	return Folder.Mix;
}

bool writeTone(const std::string& path, int format, double seconds, double frequency, float amplitude,
               int channels, int rate)
{
	SF_INFO info = {};
	info.samplerate = rate;
	info.channels = channels;
	info.format = format;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (!file)
		return false;
	const sf_count_t frames = static_cast<sf_count_t>(seconds * rate);
	std::vector<float> samples(static_cast<size_t>(frames) * channels);
	for (sf_count_t i = 0; i < frames; ++i)
	{
		const float value = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * i / rate));
		// Every channel gets the same value; with 2 channels, frame 3 fills samples 6 and 7.
		std::fill_n(samples.begin() + i * channels, channels, value);
	}
	const bool written = sf_writef_float(file, samples.data(), frames) == frames;
	// sf_close() stands first so that the file is closed even after a short write.
	return sf_close(file) == 0 && written;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double toneAmplitude(const std::vector<float>& channel, double from, double to, double frequency)
{
	const size_t begin = frameAt(from, channel.size());
	const size_t end = frameAt(to, channel.size());
	// At least two frames are needed, because the window below divides by n - 1.
	if (end <= begin + 1)
		return 0.0;
	const size_t n = end - begin;
	const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / MIX_RATE);
	double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
	for (size_t i = 0; i < n; ++i)
	{
		// Hann window, 0 at both ends and 1 in the middle, so that cutting the tone at arbitrary
		// points spreads little into other frequencies.
		const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
		windowSum += window;
		// The Goertzel recurrence needs only the two previous states, not a full transform.
		const double s0 = channel[begin + i] * window + coefficient * s1 - s2;
		s2 = s1;
		s1 = s0;
	}
	const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
	// A sine of amplitude A gives a magnitude near A * windowSum / 2. With a windowSum of 100, a
	// magnitude of 25 gives 0.5. The max() catches a power that rounding pushed below zero.
	return 2.0 * std::sqrt(std::max(0.0, power)) / windowSum;
}

double rms(const std::vector<float>& channel, double from, double to)
{
	const size_t begin = frameAt(from, channel.size());
	const size_t end = frameAt(to, channel.size());
	if (end <= begin)
		return 0.0;
	double sum = 0.0;
	for (size_t i = begin; i < end; ++i)
		sum += static_cast<double>(channel[i]) * channel[i];
	return std::sqrt(sum / (end - begin));
}

bool findSound(const SMix& mix, float level, double& first, double& last)
{
	const auto loud = [&](size_t i)
	{ return std::fabs(mix.Left[i]) > level || std::fabs(mix.Right[i]) > level; };
	size_t begin = 0;
	while (begin < mix.Left.size() && !loud(begin))
		++begin;
	// Silent or empty mix: first and last are left untouched.
	if (begin == mix.Left.size())
		return false;
	// Searching backwards needs no bound, since the frame at begin is known to be loud.
	size_t end = mix.Left.size() - 1;
	while (!loud(end))
		--end;
	first = static_cast<double>(begin) / MIX_RATE;
	last = static_cast<double>(end) / MIX_RATE;
	return true;
}

void CRecordingLogger::log(const irr::c8* text, const irr::c8* hint, irr::ELOG_LEVEL)
{
	Lines.push_back(std::string(text) + ": " + hint);
}

// Start is taken after create() returns, so the time spent opening the device is not counted.
CMixSession::CMixSession(const COrvSoundEngine::SParameters& parameters, irr::ILogger* logger)
    : Engine(COrvSoundEngine::create(logger, parameters)), Start(std::chrono::steady_clock::now())
{
}

CMixSession::~CMixSession()
{
	if (Engine)
		Engine->drop();
}

double CMixSession::now() const
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void CMixSession::waitUntil(double seconds) const
{
	// Waits for a point on the session's clock and not for a duration, so delays between steps do
	// not add up; a time already past returns at once.
	std::this_thread::sleep_until(Start + std::chrono::duration<double>(seconds));
}

bool CMixSession::finish(SMix& mix)
{
	if (Engine)
		Engine->drop();
	// Keeps the destructor from dropping the engine a second time.
	Engine = nullptr;
	return readMix(mixPath(), mix);
}

bool readMix(const std::string& path, SMix& mix)
{
	SF_INFO info = {};
	SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
	if (!file)
		return false;
	if (info.channels != 2 || info.samplerate != MIX_RATE)
	{
		sf_close(file);
		return false;
	}
	std::vector<float> interleaved(static_cast<size_t>(info.frames) * 2);
	const sf_count_t frames = sf_readf_float(file, interleaved.data(), info.frames);
	sf_close(file);
	// Sized by the frames actually read, which can be fewer than the header promises.
	mix.Left.resize(static_cast<size_t>(std::max<sf_count_t>(frames, 0)));
	mix.Right.resize(mix.Left.size());
	for (size_t i = 0; i < mix.Left.size(); ++i)
	{
		// Samples alternate left and right, so frame 3 comes from positions 6 and 7.
		mix.Left[i] = interleaved[2 * i];
		mix.Right[i] = interleaved[2 * i + 1];
	}
	return true;
}
} // namespace soundtest
