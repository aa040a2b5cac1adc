/*
 * Stands in for a headset by computing what one would report. Head orientation comes from scripted
 * keys, interpolated at the requested time, and the lens from a fixed radial polynomial that
 * createDistortionMesh() samples on a grid for each eye. beginFrameTiming() stores the frame's
 * schedule in Timing; the eye poses and timewarp matrices read it, so it must be called first in
 * each frame. Pixel densities and mesh cells scale with the display width relative to FULL_WIDTH,
 * so other resolutions keep the same optics.
 */
#include "platform/CSimulatedHeadset.h"

#include <cmath>
#include <sstream>

using namespace irr;

namespace
{
const f32 DEFAULT_IPD = 0.064f;
//! Share of the field of view, at its edge, over which the picture fades out.
const f32 FOV_FADE = 0.05f;
//! Share of the eye's display half, at its border, over which the picture fades out.
const f32 BORDER_FADE = 0.02f;
const u32 FULL_WIDTH = 1920;

//! Where the fade at a border of the eye's half ends, to the nearest block of four pixels.
u32 getBorderFadePixels(u32 size)
{
	// For 960 pixels the share is 19.2, cut to 19; adding 2 and dividing gives 5 blocks, so 20
	// pixels.
	return (u32(f32(size) * BORDER_FADE) + 2) / 4 * 4;
}

f32 clamp01(f32 value)
{
	return value < 0.f ? 0.f : (value > 1.f ? 1.f : value);
}

SOrvFovPort makeFov(f32 up, f32 down, f32 left, f32 right)
{
	SOrvFovPort fov;
	fov.UpTan = up;
	fov.DownTan = down;
	fov.LeftTan = left;
	fov.RightTan = right;
	return fov;
}

// Applies roll about Z, then pitch about X, then yaw about Y, with angles in degrees. A positive
// pitch raises the forward axis; a positive yaw turns it towards negative X.
core::vector3df rotateHead(const core::vector3df& v, f32 yaw, f32 pitch, f32 roll)
{
	const f32 sr = sinf(roll * core::DEGTORAD), cr = cosf(roll * core::DEGTORAD);
	const f32 sp = sinf(pitch * core::DEGTORAD), cp = cosf(pitch * core::DEGTORAD);
	const f32 sy = sinf(yaw * core::DEGTORAD), cy = cosf(yaw * core::DEGTORAD);
	const core::vector3df rolled(v.X * cr - v.Y * sr, v.X * sr + v.Y * cr, v.Z);
	const core::vector3df pitched(rolled.X, rolled.Y * cp + rolled.Z * sp, -rolled.Y * sp + rolled.Z * cp);
	return core::vector3df(pitched.X * cy - pitched.Z * sy, pitched.Y, pitched.X * sy + pitched.Z * cy);
}

bool isFinite(f64 value)
{
	return std::isfinite(value);
}
} // namespace

const f32 CSimulatedHeadset::DISTORTION_K[4] = {1.f, 0.22f, 0.24f, 0.f};
const f32 CSimulatedHeadset::CHROMA_RED[2] = {0.994f, -0.002f};
const f32 CSimulatedHeadset::CHROMA_BLUE[2] = {1.014f, 0.004f};
const f32 CSimulatedHeadset::PIXELS_PER_TAN_ANGLE = 549.6f;
const core::dimension2du CSimulatedHeadset::DEFAULT_RESOLUTION(1920, 1080);
const f64 CSimulatedHeadset::FRAME_SECONDS = 1.0 / 75.0;

CSimulatedHeadset::CSimulatedHeadset(const core::dimension2du& resolution,
                                     const std::vector<SOrvOrientationKey>& orientation)
    : Orientation(orientation)
{
	Description.ProductName = "Orvane Simulated Headset DK2";
	Description.Resolution = resolution;
	Description.WindowsPos = core::position2di(0, 0);
	Description.DisplayId = 0;
	// Each eye sees a little further towards the nose than away from it.
	Description.DefaultEyeFov[0] = makeFov(1.3316f, 1.3316f, 1.0586f, 1.0924f);
	Description.DefaultEyeFov[1] = makeFov(1.3316f, 1.3316f, 1.0924f, 1.0586f);
	Floats["IPD"] = DEFAULT_IPD;
}

// Reads one key per line: seconds, yaw, pitch, roll. Text after # is ignored, and empty lines are
// skipped but still counted. On the first bad line keys is emptied and badLine gets its number,
// counted from 1; on success badLine is left untouched.
bool CSimulatedHeadset::parseOrientationScript(const std::string& text, std::vector<SOrvOrientationKey>& keys,
                                               u32& badLine)
{
	keys.clear();
	std::istringstream lines(text);
	std::string line;
	for (u32 number = 1; std::getline(lines, line); ++number)
	{
		const size_t comment = line.find('#');
		if (comment != std::string::npos)
			line.erase(comment);
		std::istringstream fields(line);
		f64 values[4];
		u32 count = 0;
		std::string field;
		bool wellFormed = true;
		while (fields >> field)
		{
			char* end = nullptr;
			const f64 value = strtod(field.c_str(), &end);
			// The whole field must be a number: "1.5x" leaves end short of the terminator, and
			// "1e999" overflows to infinity; both are refused.
			wellFormed = wellFormed && count < 4 && end && *end == 0 && isFinite(value);
			if (count < 4)
				values[count] = value;
			++count;
		}
		if (count == 0)
			continue;
		// Times must rise strictly, since evaluate() divides by the gap between neighbouring keys.
		if (!wellFormed || count != 4 || (!keys.empty() && values[0] <= keys.back().Seconds))
		{
			keys.clear();
			badLine = number;
			return false;
		}
		SOrvOrientationKey key;
		key.Seconds = values[0];
		key.Yaw = f32(values[1]);
		key.Pitch = f32(values[2]);
		key.Roll = f32(values[3]);
		keys.push_back(key);
	}
	return true;
}

// Before the first key and after the last, that key is held. Between keys each angle is blended on
// its own without wrapping, so halfway from yaw 350 to yaw 10 is 180, not 0.
SOrvOrientationKey CSimulatedHeadset::evaluate(const std::vector<SOrvOrientationKey>& keys, f64 seconds)
{
	if (keys.empty())
		return SOrvOrientationKey();
	if (seconds <= keys.front().Seconds)
		return keys.front();
	if (seconds >= keys.back().Seconds)
		return keys.back();
	// Needs no bounds check: seconds lies below the last key's time here, so the search stops
	// there at the latest.
	size_t next = 1;
	while (keys[next].Seconds < seconds)
		++next;
	const SOrvOrientationKey& a = keys[next - 1];
	const SOrvOrientationKey& b = keys[next];
	const f32 t = f32((seconds - a.Seconds) / (b.Seconds - a.Seconds));
	SOrvOrientationKey key;
	key.Seconds = seconds;
	key.Yaw = a.Yaw + (b.Yaw - a.Yaw) * t;
	key.Pitch = a.Pitch + (b.Pitch - a.Pitch) * t;
	key.Roll = a.Roll + (b.Roll - a.Roll) * t;
	return key;
}

// The turned axes are stored as the images of X, Y and Z; the other elements keep their identity
// values, so the matrix is a pure rotation. getEyeTimewarpMatrices() relies on that.
core::matrix4 CSimulatedHeadset::buildOrientation(f32 yaw, f32 pitch, f32 roll)
{
	const core::vector3df right = rotateHead(core::vector3df(1.f, 0.f, 0.f), yaw, pitch, roll);
	const core::vector3df up = rotateHead(core::vector3df(0.f, 1.f, 0.f), yaw, pitch, roll);
	const core::vector3df forward = rotateHead(core::vector3df(0.f, 0.f, 1.f), yaw, pitch, roll);
	core::matrix4 m;
	m[0] = right.X, m[1] = right.Y, m[2] = right.Z;
	m[4] = up.X, m[5] = up.Y, m[6] = up.Z;
	m[8] = forward.X, m[9] = forward.Y, m[10] = forward.Z;
	return m;
}

// The polynomial is evaluated in r squared, nested to save multiplications. A radius of 1 becomes
// 1 + 0.22 + 0.24 = 1.46.
f32 CSimulatedHeadset::distortRadius(f32 r)
{
	const f32 r2 = r * r;
	return r * (DISTORTION_K[0] + r2 * (DISTORTION_K[1] + r2 * (DISTORTION_K[2] + r2 * DISTORTION_K[3])));
}

f32 CSimulatedHeadset::getPixelsPerTanAngle() const
{
	return PIXELS_PER_TAN_ANGLE * f32(Description.Resolution.Width) / f32(FULL_WIDTH);
}

// The middle of the eye's half, in coordinates that run from -1 to 1 over the whole display.
core::vector2df CSimulatedHeadset::getLensCentre(u32 eye) const
{
	return core::vector2df(eye == 0 ? -0.5f : 0.5f, 0.f);
}

// The window is not touched; only an empty resolution makes this fail.
bool CSimulatedHeadset::attachToWindow(void* window)
{
	return Description.Resolution.Width > 0 && Description.Resolution.Height > 0;
}

core::dimension2du CSimulatedHeadset::getFovTextureSize(u32 eye, const SOrvFovPort& fov,
                                                        f32 pixelsPerDisplayPixel)
{
	// At a width of 1920, a scale of 1 and the default field of view this gives 549.6 * 2.151,
	// rounded up to 1183, by 549.6 * 2.6632, rounded up to 1464.
	const f32 pixels = getPixelsPerTanAngle() * pixelsPerDisplayPixel;
	return core::dimension2du(u32(ceilf(pixels * (fov.LeftTan + fov.RightTan))),
	                          u32(ceilf(pixels * (fov.UpTan + fov.DownTan))));
}

// Here u and v run from 0 to 1 over the eye's half, with v = 0 at the bottom. The point is
// measured from the lens centre in tangents, then pushed outwards by the lens polynomial.
SOrvDistortionVertex CSimulatedHeadset::makeDistortionVertex(u32 eye, const SOrvFovPort& fov, f32 u,
                                                             f32 v) const
{
	SOrvDistortionVertex vertex;
	vertex.ScreenPosNDC = core::vector2df((eye == 0 ? -1.f : 0.f) + u, -1.f + 2.f * v);
	const core::vector2df lens = getLensCentre(eye);
	const f32 pixels = getPixelsPerTanAngle();
	// One NDC unit is half the display. On a 1920-pixel display the left eye's inner edge lies 0.5
	// * 960 / 549.6, about 0.873, from the lens centre.
	const core::vector2df undistorted(
	    (vertex.ScreenPosNDC.X - lens.X) * f32(Description.Resolution.Width) * 0.5f / pixels,
	    (vertex.ScreenPosNDC.Y - lens.Y) * f32(Description.Resolution.Height) * 0.5f / pixels);
	const f32 r = undistorted.getLength();
	const f32 r2 = r * r;
	// At the lens centre the ratio would be 0 / 0, so its limit, the first coefficient, is used.
	const f32 scale = r > 0.f ? distortRadius(r) / r : DISTORTION_K[0];
	vertex.TanEyeAnglesG = undistorted * scale;
	// The colours spread with the radius before distortion: at r = 1 red lies at 0.992 and blue at
	// 1.018 of green's tangents.
	vertex.TanEyeAnglesR = vertex.TanEyeAnglesG * (CHROMA_RED[0] + CHROMA_RED[1] * r2);
	vertex.TanEyeAnglesB = vertex.TanEyeAnglesG * (CHROMA_BLUE[0] + CHROMA_BLUE[1] * r2);
	vertex.TimeWarpFactor = (vertex.ScreenPosNDC.X + 1.f) * 0.5f;

	const core::vector2df& tan = vertex.TanEyeAnglesG;
	// Maps the field of view to -1..1 even when it is lopsided: a tangent of RightTan gives 1 and
	// one of -LeftTan gives -1.
	const f32 fovX = (2.f * tan.X + fov.LeftTan - fov.RightTan) / (fov.LeftTan + fov.RightTan);
	const f32 fovY = (2.f * tan.Y + fov.DownTan - fov.UpTan) / (fov.UpTan + fov.DownTan);
	// Full brightness up to 0.95 of the field of view, falling to black at its edge; beyond it the
	// clamp holds 0.
	const f32 fovFade = clamp01((1.f - core::max_(fabsf(fovX), fabsf(fovY))) / FOV_FADE);
	const f32 border = core::min_(core::min_(u, 1.f - u), core::min_(v, 1.f - v));
	vertex.VignetteFactor = core::min_(fovFade, clamp01(border / BORDER_FADE));
	return vertex;
}

u32 CSimulatedHeadset::getMeshCellPixels() const
{
	// Cells of the same size in tangents bend the same whatever the display; whole blocks of four
	// pixels keep the cells' edges off the middle of the blocks a software rasteriser shades.
	const u32 cell = (MESH_CELL_PIXELS * Description.Resolution.Width / FULL_WIDTH + 2) / 4 * 4;
	return core::max_(cell, 4u);
}

// Cuts a length into grid lines in rising order, with both ends included. Lines step by cell and
// are aligned to centre; any closer than 4 pixels to an edge of the inner range is left out, so no
// sliver cells arise. With size 960, centre 480, cell 32 and band 20 the result is 0, 20, 32, 64
// up to 928, 940, 960.
std::vector<u32> CSimulatedHeadset::getMeshLines(u32 size, u32 centre, u32 cell, u32 band)
{
	// The fade bands get lines of their own only when at least 8 pixels remain between them.
	const bool banded = band > 0 && 2 * band + 8 <= size;
	const u32 low = banded ? band : 0, high = banded ? size - band : size;
	std::vector<u32> lines = {0};
	if (banded)
		lines.push_back(low);
	for (u32 line = centre % cell; line < high; line += cell)
		if (line >= low + 4 && line + 4 <= high)
			lines.push_back(line);
	if (banded)
		lines.push_back(high);
	lines.push_back(size);
	return lines;
}

bool CSimulatedHeadset::createDistortionMesh(u32 eye, const SOrvFovPort& fov, SOrvDistortionMesh& mesh)
{
	// Emptied before the checks, so a refused call leaves no old mesh behind.
	mesh.Vertices.clear();
	mesh.Indices.clear();
	if (eye > 1 || getPixelsPerTanAngle() <= 0.f || fov.LeftTan + fov.RightTan <= 0.f ||
	    fov.UpTan + fov.DownTan <= 0.f || Description.Resolution.Height == 0)
		return false;
	const u32 width = Description.Resolution.Width / 2, height = Description.Resolution.Height;
	u32 cell = getMeshCellPixels();
	std::vector<u32> columns, rows;
	// Indices are 16 bits wide, so a mesh may have at most 65536 vertices; the cells are doubled
	// until the grid fits.
	do
	{
		columns = getMeshLines(width, width / 2, cell, getBorderFadePixels(width));
		rows = getMeshLines(height, height / 2, cell, getBorderFadePixels(height));
		cell *= 2;
	} while (columns.size() * rows.size() > 0x10000);
	mesh.Vertices.reserve(columns.size() * rows.size());
	for (u32 row : rows)
		for (u32 column : columns)
			mesh.Vertices.push_back(
			    makeDistortionVertex(eye, fov, f32(column) / f32(width), f32(row) / f32(height)));
	const u32 side = u32(columns.size());
	mesh.Indices.reserve((columns.size() - 1) * (rows.size() - 1) * 6);
	for (u32 j = 0; j + 1 < rows.size(); ++j)
	{
		for (u32 i = 0; i + 1 < columns.size(); ++i)
		{
			// Corners of one cell: a at the lower left, b to its right, c above a, d opposite a.
			// Rows are stored one after another, so the next row is side vertices further on.
			const u16 a = u16(j * side + i), b = u16(a + 1), c = u16(a + side), d = u16(c + 1);
			// Cut along the diagonal that runs across the direction to the lens centre: the
			// lens bends least that way, so the two flat triangles follow it most closely.
			const bool right = columns[i] >= width / 2, top = rows[j] >= height / 2;
			// Both cuts list their corners clockwise as seen on the display, so the choice of
			// diagonal does not flip a triangle's facing.
			const u16 across[6] = {a, c, b, b, c, d};
			const u16 along[6] = {a, d, b, a, c, d};
			const u16* quad = right == top ? across : along;
			mesh.Indices.insert(mesh.Indices.end(), quad, quad + 6);
		}
	}
	return true;
}

SOrvEyeRenderDescription CSimulatedHeadset::getRenderDescription(u32 eye, const SOrvFovPort& fov)
{
	SOrvEyeRenderDescription description;
	description.Eye = eye;
	description.Fov = fov;
	const s32 half = s32(Description.Resolution.Width / 2);
	description.DistortedViewport =
	    core::recti(s32(eye) * half, 0, s32(eye + 1) * half, s32(Description.Resolution.Height));
	description.PixelsPerTanAngleAtCenter = core::vector2df(getPixelsPerTanAngle(), getPixelsPerTanAngle());
	// Read on each call, so a value set through setFloat() takes effect with the next description.
	// The default puts the eyes at -0.032 and 0.032.
	const f32 halfIpd = getFloat("IPD") * 0.5f;
	description.HmdToEyeViewOffset = core::vector3df(eye == 0 ? -halfIpd : halfIpd, 0.f, 0.f);
	return description;
}

SOrvFrameTiming CSimulatedHeadset::beginFrameTiming(u32 frameIndex, f64 nowSeconds)
{
	// At 75 frames a second the timewarp point falls 6.7 ms after now, and scanout lasts from 13.3
	// to 26.7 ms after it.
	Timing.ThisFrameSeconds = nowSeconds;
	Timing.TimewarpPointSeconds = nowSeconds + FRAME_SECONDS * 0.5;
	Timing.ScanoutStartSeconds = nowSeconds + FRAME_SECONDS;
	Timing.ScanoutEndSeconds = nowSeconds + FRAME_SECONDS * 2.0;
	return Timing;
}

f64 CSimulatedHeadset::getEyeScanoutSeconds(u32 eye, f32 share) const
{
	// The display scans from left to right: the left eye's half first.
	const f64 position = (f64(eye) + f64(share)) * 0.5;
	return Timing.ScanoutStartSeconds + position * (Timing.ScanoutEndSeconds - Timing.ScanoutStartSeconds);
}

SOrvPose CSimulatedHeadset::getTrackingState(f64 absTimeSeconds)
{
	const SOrvOrientationKey key = evaluate(Orientation, absTimeSeconds);
	SOrvPose pose;
	pose.Orientation = buildOrientation(key.Yaw, key.Pitch, key.Roll);
	return pose;
}

// Predicts the head for the moment the middle of this eye's half is scanned out, so the two eyes
// can get different poses while the head turns.
SOrvPose CSimulatedHeadset::getEyePose(u32 eye)
{
	return getTrackingState(getEyeScanoutSeconds(eye, 0.5f));
}

void CSimulatedHeadset::getEyeTimewarpMatrices(u32 eye, const SOrvPose& renderPose, core::matrix4 matrices[2])
{
	// For a pure rotation the transpose is the inverse. Each product takes a direction from the
	// head at scanout into the head as rendered; a head that did not move gives the identity.
	const core::matrix4 fromRender = renderPose.Orientation.getTransposed();
	// The first matrix is for the start of this eye's scanout, the second for its end.
	for (u32 i = 0; i < 2; ++i)
		matrices[i] = fromRender * getTrackingState(getEyeScanoutSeconds(eye, f32(i))).Orientation;
}

void CSimulatedHeadset::setFloat(const c8* name, f32 value)
{
	if (name)
		Floats[name] = value;
}

f32 CSimulatedHeadset::getFloat(const c8* name) const
{
	// A null or unknown name reads as 0 rather than failing.
	const auto found = name ? Floats.find(name) : Floats.end();
	return found == Floats.end() ? 0.f : found->second;
}
