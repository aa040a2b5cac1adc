// A 720p H.264 video of 300 pictures, played through the player's video stream (decoding on its
// thread, each picture uploaded into the texture) beside bare FFmpeg decoding the same pictures
// into memory plus the same texture upload timed alone; then the worst main-loop frame of a small
// scene while the video plays in real time beside the same scene without it. Needs an X display
// (scripts/with-display.sh) and the ffmpeg program to make the video.

#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/COrvVideoStreamControl.h"

using namespace irr;

namespace
{
const int WIDTH = 1280;
const int HEIGHT = 720;
const int FRAMES = 300;
const int FPS = 30;
const int RUNS = 3;

double seconds()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

//! Decodes every picture and converts it to BGRA, as the stream does; the pictures decoded.
int decodeBare(const std::string& path)
{
	AVFormatContext* format = nullptr;
	if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
	    avformat_find_stream_info(format, nullptr) < 0)
		return 0;
	const AVCodec* codec = nullptr;
	const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
	AVCodecContext* context = avcodec_alloc_context3(codec);
	avcodec_parameters_to_context(context, format->streams[index]->codecpar);
	// The stream's own decoder setting, so that both decode alike.
	context->thread_count = COrvVideoDecoder::DECODING_THREADS;
	avcodec_open2(context, codec, nullptr);
	AVPacket* packet = av_packet_alloc();
	AVFrame* frame = av_frame_alloc();
	SwsContext* scaler = nullptr;
	std::vector<uint8_t> pixels(size_t(WIDTH) * HEIGHT * 4);
	int decoded = 0;
	bool draining = false;
	for (;;)
	{
		if (avcodec_receive_frame(context, frame) == 0)
		{
			scaler =
			    sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), WIDTH,
			                         HEIGHT, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
			uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
			const int pitches[4] = {WIDTH * 4, 0, 0, 0};
			sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
			av_frame_unref(frame);
			++decoded;
			continue;
		}
		if (draining)
			break;
		if (av_read_frame(format, packet) < 0)
		{
			avcodec_send_packet(context, nullptr);
			draining = true;
			continue;
		}
		if (packet->stream_index == index)
			avcodec_send_packet(context, packet);
		av_packet_unref(packet);
	}
	sws_freeContext(scaler);
	av_frame_free(&frame);
	av_packet_free(&packet);
	avcodec_free_context(&context);
	avformat_close_input(&format);
	return decoded;
}

//! FRAMES uploads of a 720p picture into a texture, as the stream makes them.
double uploadAlone(video::IVideoDriver* driver)
{
	// Without mip maps, as the stream makes its texture.
	const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
	video::ITexture* texture =
	    driver->addTexture(core::dimension2du(WIDTH, HEIGHT), "upload", video::ECF_A8R8G8B8);
	driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	std::vector<u8> pixels(size_t(WIDTH) * HEIGHT * 4, 0x80);
	const double start = seconds();
	for (int i = 0; i < FRAMES; ++i)
	{
		u8* target = static_cast<u8*>(texture->lock(video::ETLM_WRITE_ONLY));
		const u32 pitch = texture->getPitch();
		for (int y = 0; y < HEIGHT; ++y)
			std::memcpy(target + size_t(y) * pitch, pixels.data() + size_t(y) * WIDTH * 4, WIDTH * 4);
		texture->unlock();
	}
	const double elapsed = seconds() - start;
	driver->removeTexture(texture);
	return elapsed;
}

//! Plays the video to its end as fast as its pictures come, the clock a picture on each update.
double playThroughStream(IrrlichtDevice* device, const std::string& path, int& shown)
{
	ITimer* timer = device->getTimer();
	timer->stop();
	timer->setTime(1000);
	COrvVideoStreamControl* stream = new COrvVideoStreamControl(
	    device->getVideoDriver(), timer, device->getFileSystem(), device->getLogger(), path.c_str());
	const double start = seconds();
	shown = 0;
	if (stream->play(false))
		for (int i = 0; i < FRAMES; ++i)
		{
			timer->setTime(1000 + u32(i * 1000 / FPS) + 1);
			stream->update();
			++shown;
		}
	const double elapsed = seconds() - start;
	stream->drop();
	device->getVideoDriver()->removeTexture(device->getVideoDriver()->findTexture(path.c_str()));
	timer->start();
	return elapsed;
}

//! Times of frames (update, draw) over 4 s of real-time frames at 8 ms, with or without the video
//! playing on the cube, sorted.
std::vector<double> frameTimes(IrrlichtDevice* device, const std::string& path, bool withVideo)
{
	scene::ISceneManager* smgr = device->getSceneManager();
	smgr->clear();
	smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, -30), core::vector3df(0, 0, 0));
	scene::IMeshSceneNode* cube = smgr->addCubeSceneNode(20.f);
	cube->setMaterialFlag(video::EMF_LIGHTING, false);
	COrvVideoStreamControl* stream = nullptr;
	video::ITexture* still = nullptr;
	if (!withVideo)
	{
		// The same scene: a still texture of the video's size where the video would be.
		still = device->getVideoDriver()->addTexture(core::dimension2du(WIDTH, HEIGHT), "still",
		                                             video::ECF_A8R8G8B8);
		cube->setMaterialTexture(0, still);
	}
	else
	{
		stream = new COrvVideoStreamControl(device->getVideoDriver(), device->getTimer(),
		                                    device->getFileSystem(), device->getLogger(), path.c_str());
		stream->play(true);
		cube->setMaterialTexture(0, stream->getTexture());
	}
	video::IVideoDriver* driver = device->getVideoDriver();
	std::vector<double> times;
	const double end = seconds() + 4.0;
	int frames = 0;
	while (seconds() < end && device->run())
	{
		const double start = seconds();
		driver->beginScene(true, true, video::SColor(0xFF202060));
		if (stream)
			stream->update();
		smgr->drawAll();
		driver->endScene();
		// The first frames warm up the driver and the decoder.
		if (++frames > 10)
			times.push_back(seconds() - start);
		std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(8));
	}
	cube->setMaterialTexture(0, nullptr);
	if (still)
		driver->removeTexture(still);
	if (stream)
	{
		stream->drop();
		driver->removeTexture(driver->findTexture(path.c_str()));
	}
	smgr->clear();
	std::sort(times.begin(), times.end());
	return times;
}

void printFrameTimes(const char* what, const std::vector<double>& times)
{
	if (times.empty())
		return;
	std::printf("  %-14s %5zu frames: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", what,
	            times.size(), times[times.size() / 2] * 1000, times[times.size() * 99 / 100] * 1000,
	            times.back() * 1000);
}
} // namespace

int main()
{
	char folder[] = "/tmp/orvane-bench-video-XXXXXX";
	if (!mkdtemp(folder))
		return 1;
	const std::string path = std::string(folder) + "/720p.mp4";
	const std::string command =
	    "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=10 -c:v libx264 "
	    "-preset fast -pix_fmt yuv420p '" +
	    path + "'";
	if (std::system(command.c_str()) != 0)
	{
		std::fprintf(stderr, "could not make the test video with ffmpeg\n");
		return 1;
	}
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_OPENGL;
	parameters.WindowSize = core::dimension2du(640, 480);
	parameters.Vsync = false;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device)
	{
		std::fprintf(stderr, "no OpenGL device (run under scripts/with-display.sh)\n");
		return 1;
	}
	device->getLogger()->setLogLevel(ELL_ERROR);
	double bare = 1e9, upload = 1e9, player = 1e9;
	int decoded = 0, shown = 0;
	for (int run = 0; run < RUNS; ++run)
	{
		const double start = seconds();
		decoded = decodeBare(path);
		bare = std::min(bare, seconds() - start);
		upload = std::min(upload, uploadAlone(device->getVideoDriver()));
		player = std::min(player, playThroughStream(device, path, shown));
	}
	std::printf("720p H.264, %d pictures (best of %d runs)\n", FRAMES, RUNS);
	std::printf("  bare FFmpeg decode to BGRA:     %7.1f ms  (%d pictures, %.2f ms each)\n", bare * 1000,
	            decoded, bare * 1000 / std::max(decoded, 1));
	std::printf("  texture upload alone:           %7.1f ms  (%.2f ms each)\n", upload * 1000,
	            upload * 1000 / FRAMES);
	std::printf("  player stream, decode + upload: %7.1f ms  (%d pictures, %.2f ms each)\n", player * 1000,
	            shown, player * 1000 / std::max(shown, 1));
	std::printf("  ratio player / (bare + upload): %.2f (goal 1.15 or less)\n", player / (bare + upload));
	const std::vector<double> without = frameTimes(device, path, false);
	const std::vector<double> with = frameTimes(device, path, true);
	std::printf(
	    "main-loop frames over 4 s at 8 ms (goal: the worst with video within 2 ms of the worst without)\n");
	printFrameTimes("without video", without);
	printFrameTimes("with video", with);
	device->drop();
	std::remove(path.c_str());
	rmdir(folder);
	return 0;
}
