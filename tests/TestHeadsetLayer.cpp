// The headset layer: the simulated headset's display, lens, head script and frame timing, and the
// environment that selects it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/COrvHeadsetLayer.h"
#include "platform/CSimulatedHeadset.h"
#include "tests/PlayerTestSupport.h"

using namespace irr;

namespace
{
const f32 EPSILON = 1e-4f;

CSimulatedHeadset* makeHeadset(const std::vector<SOrvOrientationKey>& keys = {})
{
	return new CSimulatedHeadset(CSimulatedHeadset::DEFAULT_RESOLUTION, keys);
}

//! The vertex of the mesh at a display position (-1 to 1, y up); fails the test when there is none.
const SOrvDistortionVertex& vertexAt(const SOrvDistortionMesh& mesh, f32 x, f32 y)
{
	static const SOrvDistortionVertex none;
	for (const SOrvDistortionVertex& vertex : mesh.Vertices)
		if (fabsf(vertex.ScreenPosNDC.X - x) < EPSILON && fabsf(vertex.ScreenPosNDC.Y - y) < EPSILON)
			return vertex;
	ADD_FAILURE() << "no vertex at " << x << ", " << y;
	return none;
}

//! The green tangents a triangle of the mesh gives at a point of it, by its barycentric weights.
core::vector2df interpolateTangents(const SOrvDistortionMesh& mesh, const u16* triangle, f32 wa, f32 wb)
{
	return mesh.Vertices[triangle[0]].TanEyeAnglesG * wa + mesh.Vertices[triangle[1]].TanEyeAnglesG * wb +
	       mesh.Vertices[triangle[2]].TanEyeAnglesG * (1.f - wa - wb);
}

//! Sets or clears an environment variable for the life of the object.
class CScopedVariable
{
public:
	CScopedVariable(const char* name, const char* value) : Name(name)
	{
		if (const char* old = getenv(name))
			Old = old, HadOld = true;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	~CScopedVariable()
	{
		if (HadOld)
			setenv(Name.c_str(), Old.c_str(), 1);
		else
			unsetenv(Name.c_str());
	}

private:
	std::string Name;
	std::string Old;
	bool HadOld = false;
};
} // namespace

TEST(SimulatedHeadset, DistortionMeshIsUndistortedAtTheLensCentreAndBendsAsTheModelSaysAtItsEdges)
{
	CSimulatedHeadset* headset = makeHeadset();
	const SOrvFovPort fov = headset->getDescription().DefaultEyeFov[0];
	SOrvDistortionMesh mesh;
	ASSERT_TRUE(headset->createDistortionMesh(0, fov, mesh));
	ASSERT_FALSE(mesh.Indices.empty());
	ASSERT_EQ(mesh.Indices.size() % 3, 0u);

	// The left eye's lens sits in the middle of the left half of the display.
	const SOrvDistortionVertex& centre = vertexAt(mesh, -0.5f, 0.f);
	EXPECT_NEAR(centre.TanEyeAnglesG.getLength(), 0.f, EPSILON);
	EXPECT_NEAR(centre.VignetteFactor, 1.f, EPSILON);
	// One grid step from the centre is 32 display pixels: 32 / 549.6 tangent units, scaled by
	// 1 + 0.22 r^2 + 0.24 r^4 with r = 0.05822, which leaves it within 0.08 % of undistorted.
	EXPECT_NEAR(vertexAt(mesh, -0.5f + 32.f / 960.f, 0.f).TanEyeAnglesG.X, 0.058268f, 2e-5f);

	// Hand-computed from the model: the side edge is 480 pixels from the lens centre (r = 0.87336,
	// seen at 0.87336 * 1.30748 = 1.14191), the top edge 540 pixels (r = 0.98253, seen at 1.41095).
	const SOrvDistortionVertex& side = vertexAt(mesh, 0.f, 0.f);
	const SOrvDistortionVertex& top = vertexAt(mesh, -0.5f, 1.f);
	EXPECT_NEAR(side.TanEyeAnglesG.X, 1.14191f, 2e-4f);
	EXPECT_NEAR(side.TanEyeAnglesG.Y, 0.f, EPSILON);
	EXPECT_NEAR(top.TanEyeAnglesG.Y, 1.41095f, 2e-4f);
	EXPECT_NEAR(vertexAt(mesh, -1.f, 0.f).TanEyeAnglesG.X, -1.14191f, 2e-4f);
	// Red is bent less and blue more than green; the edges fade out; the scan runs left to right.
	EXPECT_LT(side.TanEyeAnglesR.X, side.TanEyeAnglesG.X);
	EXPECT_GT(side.TanEyeAnglesB.X, side.TanEyeAnglesG.X);
	EXPECT_EQ(side.VignetteFactor, 0.f);
	EXPECT_EQ(vertexAt(mesh, -1.f, -1.f).TimeWarpFactor, 0.f);
	EXPECT_NEAR(side.TimeWarpFactor, 0.5f, EPSILON);

	SOrvDistortionMesh right;
	ASSERT_TRUE(headset->createDistortionMesh(1, headset->getDescription().DefaultEyeFov[1], right));
	EXPECT_NEAR(vertexAt(right, 0.5f, 0.f).TanEyeAnglesG.getLength(), 0.f, EPSILON);
	EXPECT_NEAR(vertexAt(right, 1.f, 0.f).TimeWarpFactor, 1.f, EPSILON);
	headset->drop();
}

TEST(SimulatedHeadset, DistortionMeshFollowsTheLensClosely)
{
	CSimulatedHeadset* headset = makeHeadset();
	const SOrvFovPort fov = headset->getDescription().DefaultEyeFov[0];
	SOrvDistortionMesh mesh;
	ASSERT_TRUE(headset->createDistortionMesh(0, fov, mesh));
	// Every vertex sits on a corner of a block of 4 by 4 display pixels.
	for (const SOrvDistortionVertex& vertex : mesh.Vertices)
	{
		const f32 x = (vertex.ScreenPosNDC.X + 1.f) * 960.f, y = (vertex.ScreenPosNDC.Y + 1.f) * 540.f;
		ASSERT_NEAR(x / 4.f, roundf(x / 4.f), 1e-3f) << x << ", " << y;
		ASSERT_NEAR(y / 4.f, roundf(y / 4.f), 1e-3f) << x << ", " << y;
	}
	// Inside every triangle the flat mesh stays within 0.003 tangents (under two texels of the eye's
	// picture, where the lens squeezes several into a display pixel) of the direction the model
	// gives for that display point, wherever the picture shows. Cut along the other diagonal, the
	// cells would stray twice as far.
	f32 worst = 0.f;
	const f32 pixels = headset->getPixelsPerTanAngle();
	for (size_t i = 0; i < mesh.Indices.size(); i += 3)
	{
		const u16* triangle = &mesh.Indices[i];
		for (const core::vector2df& weights :
		     {core::vector2df(1.f / 3.f, 1.f / 3.f), core::vector2df(0.5f, 0.25f),
		      core::vector2df(0.25f, 0.5f), core::vector2df(0.25f, 0.25f)})
		{
			core::vector2df at;
			for (u32 corner = 0; corner < 3; ++corner)
				at += mesh.Vertices[triangle[corner]].ScreenPosNDC * (corner == 0 ? weights.X
				                                                      : corner == 1
				                                                          ? weights.Y
				                                                          : 1.f - weights.X - weights.Y);
			const core::vector2df lensPixels((at.X + 0.5f) * 960.f, at.Y * 540.f);
			const f32 r = lensPixels.getLength() / pixels;
			const core::vector2df exact =
			    r > 0.f ? lensPixels / pixels * (CSimulatedHeadset::distortRadius(r) / r) : core::vector2df();
			if (fabsf(exact.X) > fov.LeftTan || fabsf(exact.Y) > fov.UpTan)
				continue;
			worst = core::max_(
			    worst, (interpolateTangents(mesh, triangle, weights.X, weights.Y) - exact).getLength());
		}
	}
	EXPECT_LT(worst, 0.003f);
	headset->drop();
}

TEST(SimulatedHeadset, EyeTextureSizesAndRenderDescriptionsFollowTheDisplayAndTheIpd)
{
	CSimulatedHeadset* headset = makeHeadset();
	const SOrvFovPort fov = headset->getDescription().DefaultEyeFov[0];
	// 549.6 pixels per tangent over 1.0586 + 1.0924 and 2 * 1.3316 tangents.
	EXPECT_EQ(headset->getFovTextureSize(0, fov, 1.f), core::dimension2du(1183, 1464));
	SOrvEyeRenderDescription left = headset->getRenderDescription(0, fov);
	EXPECT_EQ(left.DistortedViewport, core::recti(0, 0, 960, 1080));
	EXPECT_NEAR(left.HmdToEyeViewOffset.X, -0.032f, EPSILON);
	headset->setFloat("IPD", 0.128f);
	EXPECT_NEAR(headset->getRenderDescription(1, fov).HmdToEyeViewOffset.X, 0.064f, EPSILON);
	EXPECT_EQ(headset->getRenderDescription(1, fov).DistortedViewport, core::recti(960, 0, 1920, 1080));
	headset->drop();

	CSimulatedHeadset* blind = new CSimulatedHeadset(core::dimension2du(0, 0), {});
	SOrvDistortionMesh mesh;
	EXPECT_FALSE(blind->createDistortionMesh(0, fov, mesh));
	EXPECT_EQ(blind->getFovTextureSize(0, fov, 1.f), core::dimension2du(0, 0));
	EXPECT_FALSE(blind->attachToWindow(nullptr));
	blind->drop();
}

TEST(SimulatedHeadset, OrientationsTurnTheHeadAsNamed)
{
	struct SCase
	{
		f32 Yaw, Pitch, Roll;
		core::vector3df Forward, Up;
	};
	const SCase cases[] = {
	    {0.f, 0.f, 0.f, {0.f, 0.f, 1.f}, {0.f, 1.f, 0.f}},
	    {90.f, 0.f, 0.f, {-1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}}, // yaw turns to the left
	    {0.f, 90.f, 0.f, {0.f, 1.f, 0.f}, {0.f, 0.f, -1.f}}, // pitch looks up
	    {0.f, 0.f, 90.f, {0.f, 0.f, 1.f}, {-1.f, 0.f, 0.f}}, // roll tilts to the left
	    {90.f, 90.f, 0.f, {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}}, // pitch is taken in the turned head
	};
	for (const SCase& c : cases)
	{
		const core::matrix4 m = CSimulatedHeadset::buildOrientation(c.Yaw, c.Pitch, c.Roll);
		core::vector3df forward(0.f, 0.f, 1.f), up(0.f, 1.f, 0.f);
		m.rotateVect(forward);
		m.rotateVect(up);
		EXPECT_TRUE(forward.equals(c.Forward, EPSILON)) << c.Yaw << " " << c.Pitch << " " << c.Roll;
		EXPECT_TRUE(up.equals(c.Up, EPSILON)) << c.Yaw << " " << c.Pitch << " " << c.Roll;
	}
}

TEST(SimulatedHeadset, OrientationScriptsAreReadStrictlyAndFollowedOverTime)
{
	std::vector<SOrvOrientationKey> keys;
	u32 badLine = 0;
	ASSERT_TRUE(
	    CSimulatedHeadset::parseOrientationScript("# head\n0 0 0 0\n\n2 40 -10 4 # turn\n", keys, badLine));
	ASSERT_EQ(keys.size(), 2u);
	const SOrvOrientationKey middle = CSimulatedHeadset::evaluate(keys, 0.5);
	EXPECT_FLOAT_EQ(middle.Yaw, 10.f);
	EXPECT_FLOAT_EQ(middle.Pitch, -2.5f);
	EXPECT_FLOAT_EQ(middle.Roll, 1.f);
	EXPECT_FLOAT_EQ(CSimulatedHeadset::evaluate(keys, -1.0).Yaw, 0.f);
	EXPECT_FLOAT_EQ(CSimulatedHeadset::evaluate(keys, 9.0).Yaw, 40.f);
	EXPECT_FLOAT_EQ(CSimulatedHeadset::evaluate({}, 1.0).Yaw, 0.f);

	const struct
	{
		const char* Text;
		u32 Line;
	} broken[] = {
	    {"0 0 0\n", 1},
	    {"0 0 0 0\n1 0 0 0 0\n", 2},
	    {"0 0 0 0\n1 ten 0 0\n", 2},
	    {"1 0 0 0\n1 5 0 0\n", 2},
	    {"1 0 0 0\n0.5 5 0 0\n", 2},
	    {"0 nan 0 0\n", 1},
	    {"0 1e999 0 0\n", 1},
	    {"\n\n0 0 0 0x\n", 3},
	};
	for (const auto& c : broken)
	{
		keys.assign(1, SOrvOrientationKey());
		badLine = 0;
		EXPECT_FALSE(CSimulatedHeadset::parseOrientationScript(c.Text, keys, badLine)) << c.Text;
		EXPECT_EQ(badLine, c.Line) << c.Text;
		EXPECT_TRUE(keys.empty()) << c.Text;
	}
}

TEST(SimulatedHeadset, EyePosesAndTimeWarpFollowTheScanOutOfTheTimedFrame)
{
	SOrvOrientationKey start, end;
	end.Seconds = 1.0;
	end.Yaw = 75.f; // 75 degrees a second: one degree per display frame
	CSimulatedHeadset* headset = makeHeadset({start, end});
	const SOrvFrameTiming timing = headset->beginFrameTiming(0, 0.5);
	EXPECT_DOUBLE_EQ(timing.ThisFrameSeconds, 0.5);
	EXPECT_GT(timing.ScanoutStartSeconds, timing.TimewarpPointSeconds);
	EXPECT_GT(timing.ScanoutEndSeconds, timing.ScanoutStartSeconds);

	// The left eye is shown a quarter into the scan-out, the right three quarters: one frame
	// after the start plus a quarter and three quarters of one.
	core::vector3df left(0.f, 0.f, 1.f), right(0.f, 0.f, 1.f);
	headset->getEyePose(0).Orientation.rotateVect(left);
	headset->getEyePose(1).Orientation.rotateVect(right);
	EXPECT_NEAR(atan2f(-left.X, left.Z) * core::RADTODEG, 37.5f + 1.25f, 1e-3f);
	EXPECT_NEAR(atan2f(-right.X, right.Z) * core::RADTODEG, 37.5f + 1.75f, 1e-3f);

	// Drawn with the left eye's pose, its scan-out runs from 0.25 of a degree before to 0.25 after.
	core::matrix4 timewarp[2];
	headset->getEyeTimewarpMatrices(0, headset->getEyePose(0), timewarp);
	core::vector3df first(0.f, 0.f, 1.f), last(0.f, 0.f, 1.f);
	timewarp[0].rotateVect(first);
	timewarp[1].rotateVect(last);
	EXPECT_NEAR(atan2f(-first.X, first.Z) * core::RADTODEG, -0.25f, 1e-3f);
	EXPECT_NEAR(atan2f(-last.X, last.Z) * core::RADTODEG, 0.25f, 1e-3f);
	headset->drop();
}

TEST(HeadsetLayer, FindsASimulatedHeadsetOnlyWhenAskedForOne)
{
	CTemporaryDirectory directory;
	directory.writeFile("head.txt", "0 30 0 0\n");
	directory.writeFile("broken.txt", "0 30 0 0\n1 zero 0 0\n");
	const struct
	{
		const char* Hmd;
		const char* Resolution;
		const char* Orientation;
		bool Found;
		core::dimension2du Size;
		f32 Yaw;
	} cases[] = {
	    {nullptr, nullptr, nullptr, false, {}, 0.f},
	    {"rift", nullptr, nullptr, false, {}, 0.f},
	    {"debug", nullptr, nullptr, true, {1920, 1080}, 0.f},
	    {"debug", "960x540", "head.txt", true, {960, 540}, 30.f},
	    {"debug", "0x0", nullptr, true, {0, 0}, 0.f},
	    {"debug", "wide", "broken.txt", true, {1920, 1080}, 0.f},
	    {"debug", nullptr, "missing.txt", true, {1920, 1080}, 0.f},
	};
	IOrvHeadsetLayer* layer = createOrvHeadsetLayer();
	for (const auto& c : cases)
	{
		const std::string orientation = c.Orientation ? directory.path(c.Orientation) : "";
		CScopedVariable hmd("ORVANE_HMD", c.Hmd);
		CScopedVariable resolution("ORVANE_HMD_RESOLUTION", c.Resolution);
		CScopedVariable script("ORVANE_HMD_ORIENTATION", c.Orientation ? orientation.c_str() : nullptr);
		IOrvHeadset* headset = layer->createHeadset(0);
		ASSERT_EQ(headset != nullptr, c.Found) << (c.Hmd ? c.Hmd : "unset");
		if (!headset)
			continue;
		EXPECT_EQ(headset->getDescription().Resolution, c.Size);
		EXPECT_FALSE(headset->getDescription().ProductName.empty());
		core::vector3df forward(0.f, 0.f, 1.f);
		headset->getTrackingState(0.0).Orientation.rotateVect(forward);
		EXPECT_NEAR(atan2f(-forward.X, forward.Z) * core::RADTODEG, c.Yaw, 1e-3f);
		EXPECT_EQ(layer->createHeadset(1), nullptr);
		headset->drop();
	}
	layer->drop();
}
