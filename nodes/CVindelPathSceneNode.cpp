/*
 * Evaluates a cubic Hermite curve through an array of control points, draws it for editing, and
 * carries it through attributes, records and clones. getPathPoint is the core: it finds the
 * segment for a time, picks the four points around it with pointIndex and blends them. render
 * samples that same function, so the line drawn is the curve that callers get. Box follows the
 * points through setPoints, except in readRecord, which keeps the stored box as it is.
 */
#include "nodes/CVindelPathSceneNode.h"

#include <IAttributes.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <cmath>
#include <cstdio>

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const TIGHTNESS_ATTRIBUTE = "Tightness";
const c8* const CLOSED_ATTRIBUTE = "IsClosedCircle";
// Size of one stored point, which checkCount weighs the point count against before anything is
// allocated.
const u32 POINT_BYTES = 12;
//! Curve pieces drawn per segment in the editing view.
const u32 DRAWN_STEPS_PER_SEGMENT = 16;
// In the node's own space, so the markers, one unit across, scale with the node.
const f32 MARKER_HALF_SIZE = 0.5f;

// Attribute numbers start at 1 while the array starts at 0: index 0 gives "Point1". The longest
// name has 15 characters, so the callers' 24 bytes hold it with its terminator.
void pointAttributeName(u32 index, c8* name, size_t size)
{
	snprintf(name, size, "Point%u", index + 1);
}

//! An index of the curve's four around a segment: clamped to the ends of an open path, wrapped
//! round a closed one.
u32 pointIndex(s64 index, u32 count, bool closed)
{
	if (closed)
	{
		// The remainder takes the sign of the dividend: with 3 points, index -1 gives -1 and needs
		// the count added to become 2, while index 4 gives 1 directly. The count must not be zero.
		const s64 wrapped = index % s64(count);
		return u32(wrapped < 0 ? wrapped + count : wrapped);
	}
	return u32(core::clamp<s64>(index, 0, s64(count) - 1));
}
} // namespace

CVindelPathSceneNode::CVindelPathSceneNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                           s32 id, const core::vector3df& position)
    : ISceneNode(parent, sceneManager, id, position), Tightness(0.5f), IsClosedCircle(false)
{
	// The box spans only the control points and the curve may swing outside it, so culling by the
	// box could hide a curve still in view.
	setAutomaticCulling(scene::EAC_OFF);
	Points.push_back(core::vector3df(0.f, 0.f, 0.f));
	Points.push_back(core::vector3df(10.f, 5.f, 5.f));
	Points.push_back(core::vector3df(20.f, 0.f, 0.f));
	recalculateBox();
}

scene::ESCENE_NODE_TYPE CVindelPathSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_PATH);
}

// Scales t to segments, then splits it into a segment number and a fraction u. With 3 points, t
// 0.75 on an open path gives 1.5: half way along the segment from point 1 to point 2. On a closed
// path it gives 2.25: a quarter along the segment from point 2 back to point 0.
core::vector3df CVindelPathSceneNode::getPathPoint(f32 t, bool localSpace) const
{
	const u32 count = Points.size();
	if (count < 2)
		return core::vector3df(0.f, 0.f, 0.f);
	// A time that is no number would give no segment at all.
	if (!std::isfinite(t))
		t = 0.f;
	f64 scaled;
	if (IsClosedCircle)
		scaled = f64(t) * count;
	else
		scaled = f64(core::clamp(t, 0.f, 1.f)) * (count - 1);
	// Rounding down, not towards zero, keeps u within 0 to 1 for negative times on a closed path:
	// -0.5 becomes segment -1 with u 0.5.
	const f64 segment = std::floor(scaled);
	const f32 u = f32(scaled - segment);
	const s64 i = s64(segment);

	// At t 1 an open path reaches segment count - 1 with u 0; the clamped indices then make p1 the
	// last point, which is the result.
	const core::vector3df& p0 = Points[pointIndex(i - 1, count, IsClosedCircle)];
	const core::vector3df& p1 = Points[pointIndex(i, count, IsClosedCircle)];
	const core::vector3df& p2 = Points[pointIndex(i + 1, count, IsClosedCircle)];
	const core::vector3df& p3 = Points[pointIndex(i + 2, count, IsClosedCircle)];
	// Each tangent follows the line between the neighbours on both sides. Tightness 0.5 gives a
	// Catmull-Rom curve, 0 gives straight lines between the points.
	const core::vector3df t1 = (p2 - p0) * Tightness;
	const core::vector3df t2 = (p3 - p1) * Tightness;

	const f32 u2 = u * u;
	const f32 u3 = u2 * u;
	// At u 0 only h1 is 1 and at u 1 only h2 is, the rest being 0, so the curve passes through its
	// points. At u 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
	const f32 h1 = 2.f * u3 - 3.f * u2 + 1.f;
	const f32 h2 = -2.f * u3 + 3.f * u2;
	const f32 h3 = u3 - 2.f * u2 + u;
	const f32 h4 = u3 - u2;
	core::vector3df point = p1 * h1 + p2 * h2 + t1 * h3 + t2 * h4;
	if (!localSpace)
		AbsoluteTransformation.transformVect(point);
	return point;
}

void CVindelPathSceneNode::setPoints(const core::array<core::vector3df>& points)
{
	Points = points;
	recalculateBox();
}

void CVindelPathSceneNode::recalculateBox()
{
	if (Points.empty())
	{
		Box.reset(0.f, 0.f, 0.f);
		return;
	}
	// Starts at the first point; starting at the origin would stretch the box of a distant path
	// back to it.
	Box.reset(Points[0]);
	for (u32 i = 1; i < Points.size(); ++i)
		Box.addInternalPoint(Points[i]);
}

void CVindelPathSceneNode::OnRegisterSceneNode()
{
	// Only the editing view shows a path; the player never turns its debug data on.
	if (IsVisible && DebugDataVisible)
		SceneManager->registerNodeForRendering(this);
	// Called even when the path itself is not drawn, since this registers the children.
	ISceneNode::OnRegisterSceneNode();
}

void CVindelPathSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver || !DebugDataVisible)
		return;
	video::SMaterial lines;
	lines.Lighting = false;
	driver->setMaterial(lines);
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	const video::SColor pointColour(0xFFFFFF00);
	for (u32 i = 0; i < Points.size(); ++i)
	{
		const core::vector3df half(MARKER_HALF_SIZE, MARKER_HALF_SIZE, MARKER_HALF_SIZE);
		driver->draw3DBox(core::aabbox3df(Points[i] - half, Points[i] + half), pointColour);
	}
	if (Points.size() < 2)
		return;
	const u32 segments = IsClosedCircle ? Points.size() : Points.size() - 1;
	const u32 steps = segments * DRAWN_STEPS_PER_SEGMENT;
	const video::SColor curveColour(0xFFFFFFFF);
	// Points stay local because the world transform set above already places them. On a closed
	// path the last step, t 1, wraps to the first point and closes the loop.
	core::vector3df previous = getPathPoint(0.f, true);
	for (u32 step = 1; step <= steps; ++step)
	{
		const core::vector3df next = getPathPoint(f32(step) / f32(steps), true);
		driver->draw3DLine(previous, next, curveColour);
		previous = next;
	}
}

scene::ISceneNode* CVindelPathSceneNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelPathSceneNode* copy = new CVindelPathSceneNode(newParent, newManager, ID, RelativeTranslation);
	copy->cloneMembers(this, newManager);
	// cloneMembers knows only the base node's members, so a field added to this class must be
	// copied here too.
	copy->Box = Box;
	copy->Tightness = Tightness;
	copy->IsClosedCircle = IsClosedCircle;
	copy->Points = Points;
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}

void CVindelPathSceneNode::serializeAttributes(io::IAttributes* out,
                                               io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	out->addFloat(TIGHTNESS_ATTRIBUTE, Tightness);
	out->addBool(CLOSED_ATTRIBUTE, IsClosedCircle);
	for (u32 i = 0; i < Points.size(); ++i)
	{
		c8 name[24];
		pointAttributeName(i, name, sizeof(name));
		out->addVector3d(name, Points[i]);
	}
}

void CVindelPathSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	if (in->existsAttribute(TIGHTNESS_ATTRIBUTE))
		Tightness = in->getAttributeAsFloat(TIGHTNESS_ATTRIBUTE);
	if (in->existsAttribute(CLOSED_ATTRIBUTE))
		IsClosedCircle = in->getAttributeAsBool(CLOSED_ATTRIBUTE);
	// Collected apart, so that attributes without a "Point1" leave the current points alone.
	core::array<core::vector3df> points;
	for (u32 i = 0;; ++i)
	{
		c8 name[24];
		pointAttributeName(i, name, sizeof(name));
		if (!in->existsAttribute(name))
			break;
		points.push_back(in->getAttributeAsVector3d(name));
	}
	if (!points.empty())
		setPoints(points);
}

// The order must match readRecord field for field; the constant 0 fills the place of the value
// that readRecord reads and discards.
void CVindelPathSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeF32(Tightness);
	writer->writeBool(IsClosedCircle);
	writer->writeU32(0);
	writer->writeU32(Points.size());
	for (u32 i = 0; i < Points.size(); ++i)
		writer->writeVector3(Points[i]);
}

void CVindelPathSceneNode::readRecord(CVindelDeserializer* reader)
{
	Box = reader->readBox();
	Tightness = reader->readF32();
	IsClosedCircle = reader->readBool();
	reader->readU32();
	const u32 count = reader->readU32();
	// A count the chunk cannot hold (above 2^31 it reads as negative) marks it broken and keeps
	// the points there were.
	if (!reader->checkCount(s32(count), POINT_BYTES))
		return;
	Points.clear();
	Points.reallocate(count);
	for (u32 i = 0; i < count; ++i)
		Points.push_back(reader->readVector3());
}
