/*
 * Simulates a particle emitter with fading, gravity and growth, and draws the particles as quads
 * facing the camera. OnAnimate just notes the time; OnRegisterSceneNode then runs update, which
 * emits, applies the effects and moves the particles, and registers the node if any are left for
 * render. Particles live in world space, while Box is brought back into the node's space. Random
 * choices share one Seed, so the order of the draws decides how a system looks. Settings holds the
 * adjustable values, which travel through binary records, whose field order must match on both
 * sides, and through named attributes.
 */
#include "nodes/CVindelParticleSystemSceneNode.h"

#include <IAttributes.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <cmath>
#include <initializer_list>

#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
// An emission area whose sides are all within this distance of zero counts as a point.
const f32 ZERO_AREA_TOLERANCE = 0.000001f;

f32 clampUnit(f32 value)
{
	return core::clamp(value, 0.f, 1.f);
}

//! (now - start) / duration within [0, 1]; a duration that is not positive counts as over.
f32 progress(u32 now, u32 start, s64 duration)
{
	// Also keeps the division below from dividing by zero. For example, start 1000, duration 400
	// and now 1100 give 100 / 400 = 0.25; a time before start is negative in 64 bits and clamps to
	// 0.
	if (duration <= 0)
		return 1.f;
	return clampUnit(f32(s64(now) - s64(start)) / f32(duration));
}

// The axis is the one turned about: 2 turns in the XY plane, 0 in YZ, and any other value in XZ.
core::vector3df rotateInPlane(const core::vector3df& v, f32 degrees, s32 axis)
{
	core::vector3df turned = v;
	const core::vector3df origin(0.f, 0.f, 0.f);
	if (axis == 2)
		turned.rotateXYBy(degrees, origin);
	else if (axis == 0)
		turned.rotateYZBy(degrees, origin);
	else
		turned.rotateXZBy(degrees, origin);
	return turned;
}
} // namespace

// Seed starts from a fixed value, so new systems with equal settings and timing behave alike.
// Lighting is off so that the particles show their vertex colours as they are.
CVindelParticleSystemSceneNode::CVindelParticleSystemSceneNode(scene::ISceneNode* parent,
                                                               scene::ISceneManager* sceneManager, s32 id,
                                                               const core::vector3df& position)
    : ISceneNode(parent, sceneManager, id, position), AnimateTime(0), LastUpdate(0), Updated(false),
      Accumulator(0.f), Seed(0x12345)
{
	Buffer.Material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
	Buffer.Material.Lighting = false;
	Buffer.setHardwareMappingHint(scene::EHM_STREAM);
}

scene::ESCENE_NODE_TYPE CVindelParticleSystemSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_PARTICLE_SYSTEM);
}

// Negative settings give 0. The upper bound matters to render, whose 16-bit indices reach 65535
// and so can address the corners of 16384 quads at most.
u32 CVindelParticleSystemSceneNode::getParticleLimit() const
{
	return u32(core::clamp(Settings.MaxParticles, 0, s32(PARTICLE_LIMIT)));
}

// Turns elapsed milliseconds into whole particles and keeps the remainder for the next frame, so
// the rate does not depend on the frame rate. With 25 ms between particles, an empty accumulator
// and dt 60 give floor(2.4) = 2 particles and leave 10 ms.
u32 CVindelParticleSystemSceneNode::takeEmissionCount(f32& accumulator, u32 dt, f32 timeBetween)
{
	// Written as a negation so that NaN is turned away too; the accumulator is left untouched.
	if (!(timeBetween > 0.f))
		return 0;
	accumulator += f32(dt);
	if (accumulator < timeBetween)
		return 0;
	const f32 count = std::floor(accumulator / timeBetween);
	accumulator -= count * timeBetween;
	// Converting a float beyond the range of u32 is undefined, so such counts are capped first.
	return count >= f32(0xFFFFFFFFu) ? 0xFFFFFFFFu : u32(count);
}

s32 CVindelParticleSystemSceneNode::random()
{
	// Park and Miller's minimal standard generator, the engine's own kind.
	const s32 m = 2147483647, a = 16807, q = m / a, r = m % a;
	// Splitting by q keeps both products within 31 bits, where a * Seed would overflow. Here q is
	// 127773 and r is 2836; the first Seed, 74565, is below q and gives 16807 * 74565 =
	// 1253213955. Seed must never be 0, since 0 yields 0 again.
	Seed = a * (Seed % q) - r * (Seed / q);
	if (Seed < 0)
		Seed += m;
	return Seed;
}

// Steps of 0.01 from 0 to 0.99, never 1: the random value 1253213955 gives 0.55.
f32 CVindelParticleSystemSceneNode::randomFraction()
{
	return f32(random() % 100) / 100.f;
}

// The simulation itself waits for OnRegisterSceneNode, which reads AnimateTime.
void CVindelParticleSystemSceneNode::OnAnimate(u32 timeMs)
{
	AnimateTime = timeMs;
	ISceneNode::OnAnimate(timeMs);
}

void CVindelParticleSystemSceneNode::OnRegisterSceneNode()
{
	// A hidden node is not simulated, and LastUpdate stands still; the next visible frame receives
	// the whole gap as one dt.
	if (!IsVisible)
		return;
	// Must come before the registration, which culls by the box computed here and is pointless
	// when no particle is left.
	update(AnimateTime);
	if (Particles.size())
		SceneManager->registerNodeForRendering(this);
	ISceneNode::OnRegisterSceneNode();
}

// The order matters: new particles get their effects and first movement in the same frame, and the
// box is built last from the final positions. The first call sets LastUpdate to now, so dt is 0; a
// clock that runs backwards also gives 0 and the count goes on from the earlier time.
void CVindelParticleSystemSceneNode::update(u32 now)
{
	if (!Updated)
	{
		Updated = true;
		LastUpdate = now;
	}
	const u32 dt = now >= LastUpdate ? now - LastUpdate : 0;
	LastUpdate = now;
	emit(now, dt);
	affect(now);
	moveAndBound(now, dt);
}

void CVindelParticleSystemSceneNode::emit(u32 now, u32 dt)
{
	// In 64 bits: a document's extreme values must not overflow.
	s64 perSecond = Settings.MinParticlesPerSecond;
	// The upper rate is excluded: 20 and 30 give 20 to 29 particles per second, drawn anew each
	// frame.
	if (Settings.MaxParticlesPerSecond > Settings.MinParticlesPerSecond)
		perSecond += random() % (s64(Settings.MaxParticlesPerSecond) - Settings.MinParticlesPerSecond);
	const f32 timeBetween = perSecond > 0 ? 1000.f / f32(perSecond) : 0.f;
	// Taken before the room is known, so a full system uses up its time and does not release a
	// backlog once space appears.
	u32 count = takeEmissionCount(Accumulator, dt, timeBetween);
	const u32 limit = getParticleLimit();
	// A limit lowered below the current number gives 0 here instead of wrapping around. Expired
	// particles leave later, in moveAndBound, so their places are free from the next frame on.
	const u32 room = Particles.size() < limit ? limit - Particles.size() : 0;
	count = core::min_(count, room);
	if (!count)
		return;
	core::matrix4 rotation;
	// Just the node's rotation is applied: its scale does not change how fast particles fly.
	// Direction is a distance per millisecond, as moveAndBound multiplies it by dt.
	rotation.setRotationDegrees(AbsoluteTransformation.getRotationDegrees());
	core::vector3df baseVector = Settings.Direction;
	rotation.rotateVect(baseVector);
	// Grown by doubling: a system at its limit emits every frame.
	if (Particles.allocated_size() < Particles.size() + count)
		Particles.reallocate(core::max_(Particles.size() + count, Particles.allocated_size() * 2));
	for (u32 i = 0; i < count; ++i)
	{
		SVindelParticle particle;
		emitOne(now, baseVector, particle);
		Particles.push_back(particle);
	}
}

// Picks a point in a box centred on the node's origin, before the node's transformation. A side of
// 10 with the random value 123 gives 3 - 5 = -2. A side of exactly 0 stays at 0 and draws no
// random number.
core::vector3df CVindelParticleSystemSceneNode::randomOffset()
{
	core::vector3df offset(0.f, 0.f, 0.f);
	const core::vector3df& area = Settings.EmittArea;
	if (area.equals(offset, ZERO_AREA_TOLERANCE))
		return offset;
	f32* components[3] = {&offset.X, &offset.Y, &offset.Z};
	const f32 sizes[3] = {area.X, area.Y, area.Z};
	for (u32 i = 0; i < 3; ++i)
		if (sizes[i] != 0.f)
		{
			// fmod(random, size), in doubles: exact for the generator's 31 bits and far quicker.
			const f64 value = f64(random()), size = std::fabs(f64(sizes[i]));
			*components[i] = f32(value - std::floor(value / size) * size) - sizes[i] / 2.f;
		}
	return offset;
}

core::vector3df CVindelParticleSystemSceneNode::randomDirection(const core::vector3df& baseVector)
{
	// In 64 bits, because 2 * m below could overflow an s32. With 30 degrees each turn lies
	// between -30 and 29.
	const s64 m = Settings.MaxAngleDegrees;
	if (m <= 0)
		return baseVector;
	core::vector3df turned = baseVector;
	// About Z, then X, then Y.
	for (s32 axis : {2, 0, 1})
		turned = rotateInPlane(turned, f32(random() % (2 * m) - m), axis);
	return turned;
}

void CVindelParticleSystemSceneNode::emitOne(u32 now, const core::vector3df& baseVector,
                                             SVindelParticle& particle)
{
	// Offset, direction, life time, colour and size draw from Seed in this order; moving one
	// changes the particles that a given Seed produces.
	const core::vector3df offset = randomOffset();
	particle.StartVector = randomDirection(baseVector);
	s64 life = Settings.MinLifeTime;
	if (Settings.MaxLifeTime > Settings.MinLifeTime)
		life += random() % (s64(Settings.MaxLifeTime) - Settings.MinLifeTime);
	// A negative life time ends the particle at once, never in the far future.
	life = core::clamp<s64>(life, 0, s64(0xFFFFFFFFu) - now);
	particle.EndTime = u32(s64(now) + life);
	// The fraction is the weight of MinStartColor: 0 gives MaxStartColor, and 0.99 nearly the
	// minimum.
	particle.Color = Settings.MinStartColor.getInterpolated(Settings.MaxStartColor, randomFraction());
	particle.StartColor = particle.Color;
	core::dimension2df size = Settings.MinStartSize;
	if (Settings.MinStartSize != Settings.MaxStartSize)
	{
		// One fraction serves width and height, so they vary together. It weights the minimum:
		// 0.55 between widths 10 and 20 gives 5.5 + 9 = 14.5.
		const f32 t = randomFraction();
		size.Width = t * Settings.MinStartSize.Width + (1.f - t) * Settings.MaxStartSize.Width;
		size.Height = t * Settings.MinStartSize.Height + (1.f - t) * Settings.MaxStartSize.Height;
	}
	// The length of the node's X axis: a turned node keeps the size its scale gives.
	const f32 scaleX = AbsoluteTransformation.getScale().X;
	particle.StartSize = core::dimension2df(size.Width * scaleX, size.Height * scaleX);
	particle.Size = particle.StartSize;
	particle.Pos = offset;
	// From here on the position is in world space, so a node that moves later leaves its particles
	// behind.
	AbsoluteTransformation.transformVect(particle.Pos);
	particle.StartTime = now;
	particle.Vector = particle.StartVector;
}

// Colour, speed and size are worked out from the Start fields and the particle's age, not added up
// frame by frame, so the result does not depend on the frame rate. An effect switched off during
// the run leaves living particles with the last values it gave them.
void CVindelParticleSystemSceneNode::affect(u32 now)
{
	const bool fade = Settings.FadeOut && Settings.FadeTime > 0;
	const bool gravity = Settings.Gravity;
	const bool grow = Settings.ChangeScale;
	if (!fade && !gravity && !grow)
		return;
	// The three affectors in one pass over the particles; each changes fields of its own.
	const f32 perFadeMs = fade ? 1.f / f32(Settings.FadeTime) : 0.f;
	// Scaled by the lengths of the node's axes, which a turned node keeps.
	const core::vector3df axes = AbsoluteTransformation.getScale();
	// The force is scaled by component but not rotated, so it keeps its world direction however
	// the node is turned.
	const core::vector3df force = Settings.GravityForce * axes;
	const core::dimension2df growth(Settings.ScaleTo.Width * axes.X, Settings.ScaleTo.Height * axes.X);
	for (u32 i = 0; i < Particles.size(); ++i)
	{
		SVindelParticle& particle = Particles[i];
		if (fade)
		{
			const s64 remaining = s64(particle.EndTime) - s64(now);
			// The factor is the weight of StartColor. With FadeTime 1000 and 250 ms left, a
			// quarter of it remains; a particle that lives 500 ms in all starts out half faded.
			if (remaining < Settings.FadeTime)
				particle.Color = particle.StartColor.getInterpolated(
				    Settings.FadeTargetColor, remaining > 0 ? f32(remaining) * perFadeMs : 0.f);
		}
		if (gravity)
		{
			const f32 t = progress(now, particle.StartTime, Settings.GravityAffectingTime);
			// Blends from the starting velocity to the force itself, which alone remains at t = 1.
			// A GravityAffectingTime of 0 or less gets there at once.
			particle.Vector = particle.StartVector * (1.f - t) + force * t;
		}
		if (grow)
		{
			const f32 t = progress(now, particle.StartTime, s64(particle.EndTime) - s64(particle.StartTime));
			// ScaleTo is added to the starting size, not reached as a target: a width of 5 with
			// growth 10 is 10 at half the life time and 15 at its end.
			particle.Size.Width = particle.StartSize.Width + growth.Width * t;
			particle.Size.Height = particle.StartSize.Height + growth.Height * t;
		}
	}
}

void CVindelParticleSystemSceneNode::moveAndBound(u32 now, u32 dt)
{
	// Starts at the node's position, so the box is defined even without particles.
	core::aabbox3df box(getAbsolutePosition());
	u32 kept = 0;
	for (u32 i = 0; i < Particles.size(); ++i)
	{
		SVindelParticle& particle = Particles[i];
		// Survivors are moved forward over the expired ones in a single pass, which keeps their
		// order; kept never passes i. A particle still lives in the millisecond of its EndTime.
		if (particle.EndTime < now)
			continue;
		particle.Pos += particle.Vector * f32(dt);
		box.addInternalPoint(particle.Pos);
		if (kept != i)
			Particles[kept] = particle;
		++kept;
	}
	if (kept != Particles.size())
		Particles.set_used(kept);
	// The box so far holds centres, so it is widened on all sides; start widths of 4 and 10 add 5.
	const f32 half = core::max_(Settings.MinStartSize.Width, Settings.MaxStartSize.Width) / 2.f;
	box.MinEdge -= core::vector3df(half, half, half);
	box.MaxEdge += core::vector3df(half, half, half);
	core::matrix4 toNode(core::matrix4::EM4CONST_NOTHING);
	// A node scaled to zero has no inverse; the all-zero matrix then shrinks the box to the node's
	// origin.
	if (!AbsoluteTransformation.getInverse(toNode))
		toNode.makeIdentity() *= 0.f;
	toNode.transformBoxEx(box);
	Box = box;
}

void CVindelParticleSystemSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!driver || !camera || Particles.empty())
		return;
	// The view matrix holds the camera's axes in world space. All quads share them and so lie
	// parallel to the view plane.
	const core::matrix4& view = camera->getViewMatrix();
	const core::vector3df right(view[0], view[4], view[8]);
	const core::vector3df up(view[1], view[5], view[9]);
	const core::vector3df normal = -core::vector3df(view[2], view[6], view[10]);
	const u32 count = Particles.size();
	Buffer.Vertices.set_used(count * 4);
	// The indices of the first n quads never change: they are only added to.
	if (Buffer.Indices.size() < count * 6)
	{
		// Quads already indexed are skipped: growing from 3 to 5 quads fills entries 18 to 29.
		// Quad 2 gets 8, 10, 9, 8, 11, 10.
		const u32 first = Buffer.Indices.size() / 6;
		Buffer.Indices.set_used(count * 6);
		static const u16 QUAD[6] = {0, 2, 1, 0, 3, 2};
		for (u32 i = first; i < count; ++i)
			for (u32 k = 0; k < 6; ++k)
				Buffer.Indices[i * 6 + k] = u16(i * 4 + QUAD[k]);
		Buffer.setDirty(scene::EBT_INDEX);
	}
	for (u32 i = 0; i < count; ++i)
	{
		const SVindelParticle& particle = Particles[i];
		const core::vector3df across = right * (0.5f * particle.Size.Width);
		const core::vector3df along = up * (0.5f * particle.Size.Height);
		video::S3DVertex* v = &Buffer.Vertices[i * 4];
		// Top left, bottom left, bottom right, top right: the triangles face the camera and the
		// texture stands upright.
		v[0] = video::S3DVertex(particle.Pos - across + along, normal, particle.Color,
		                        core::vector2df(0.f, 0.f));
		v[1] = video::S3DVertex(particle.Pos - across - along, normal, particle.Color,
		                        core::vector2df(0.f, 1.f));
		v[2] = video::S3DVertex(particle.Pos + across - along, normal, particle.Color,
		                        core::vector2df(1.f, 1.f));
		v[3] = video::S3DVertex(particle.Pos + across + along, normal, particle.Color,
		                        core::vector2df(1.f, 0.f));
	}
	Buffer.setDirty(scene::EBT_VERTEX);
	// The vertices are already in world space; the node's own transformation would be applied
	// twice.
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setMaterial(Buffer.Material);
	// Passes the current count, so indices left from a time with more particles are not used.
	driver->drawVertexPrimitiveList(Buffer.Vertices.const_pointer(), count * 4,
	                                Buffer.Indices.const_pointer(), count * 2, video::EVT_STANDARD,
	                                scene::EPT_TRIANGLES, video::EIT_16BIT);
	if (DebugDataVisible & scene::EDS_BBOX)
	{
		// Box is in the node's space, unlike the vertices, so the node's transformation is needed
		// here.
		driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
		video::SMaterial lines;
		lines.Lighting = false;
		driver->setMaterial(lines);
		driver->draw3DBox(Box, video::SColor(0xFFFFFFFF));
	}
}

void CVindelParticleSystemSceneNode::writeRecord(CVindelSerializer* writer)
{
	const SSettings& s = Settings;
	writer->writeVector3(s.Direction);
	writer->writeS32(s.MaxAngleDegrees);
	writer->writeVector3(s.EmittArea);
	writer->writeS32(s.MinLifeTime);
	writer->writeS32(s.MaxLifeTime);
	writer->writeS32(s.MaxParticles);
	writer->writeS32(s.MinParticlesPerSecond);
	writer->writeS32(s.MaxParticlesPerSecond);
	writer->writeColor(s.MinStartColor);
	writer->writeColor(s.MaxStartColor);
	writer->writeF32(s.MinStartSize.Width);
	writer->writeF32(s.MinStartSize.Height);
	writer->writeF32(s.MaxStartSize.Width);
	writer->writeF32(s.MaxStartSize.Height);
	// These bits tell the reader which of the blocks below follow. The values of an effect that is
	// off are not stored.
	writer->writeS32((s.FadeOut ? EAF_FADE_OUT : 0) | (s.Gravity ? EAF_GRAVITY : 0) |
	                 (s.ChangeScale ? EAF_SCALE : 0));
	if (s.FadeOut)
	{
		writer->writeS32(s.FadeTime);
		writer->writeColor(s.FadeTargetColor);
	}
	if (s.Gravity)
	{
		writer->writeS32(s.GravityAffectingTime);
		writer->writeVector3(s.GravityForce);
	}
	if (s.ChangeScale)
	{
		writer->writeF32(s.ScaleTo.Width);
		writer->writeF32(s.ScaleTo.Height);
	}
}

void CVindelParticleSystemSceneNode::readRecord(CVindelDeserializer* reader)
{
	SSettings& s = Settings;
	s.Direction = reader->readVector3();
	s.MaxAngleDegrees = reader->readS32();
	s.EmittArea = reader->readVector3();
	s.MinLifeTime = reader->readS32();
	s.MaxLifeTime = reader->readS32();
	s.MaxParticles = reader->readS32();
	s.MinParticlesPerSecond = reader->readS32();
	s.MaxParticlesPerSecond = reader->readS32();
	s.MinStartColor = reader->readColor();
	s.MaxStartColor = reader->readColor();
	s.MinStartSize.Width = reader->readF32();
	s.MinStartSize.Height = reader->readF32();
	s.MaxStartSize.Width = reader->readF32();
	s.MaxStartSize.Height = reader->readF32();
	// Must be known before the optional blocks: reading one that was not written would shift all
	// that follows. Settings of an effect that is off keep their present values.
	const s32 flags = reader->readS32();
	s.FadeOut = (flags & EAF_FADE_OUT) != 0;
	s.Gravity = (flags & EAF_GRAVITY) != 0;
	s.ChangeScale = (flags & EAF_SCALE) != 0;
	if (s.FadeOut)
	{
		s.FadeTime = reader->readS32();
		s.FadeTargetColor = reader->readColor();
	}
	if (s.Gravity)
	{
		s.GravityAffectingTime = reader->readS32();
		s.GravityForce = reader->readVector3();
	}
	if (s.ChangeScale)
	{
		s.ScaleTo.Width = reader->readF32();
		s.ScaleTo.Height = reader->readF32();
	}
}

void CVindelParticleSystemSceneNode::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions* options) const
{
	ISceneNode::serializeAttributes(out, options);
	if (!out)
		return;
	const SSettings& s = Settings;
	out->addVector3d("Direction", s.Direction);
	out->addInt("MaxAngleDegrees", s.MaxAngleDegrees);
	out->addVector3d("EmittArea", s.EmittArea);
	out->addInt("MinLifeTime", s.MinLifeTime);
	out->addInt("MaxLifeTime", s.MaxLifeTime);
	out->addInt("MaxParticles", s.MaxParticles);
	out->addInt("MinParticlesPerSecond", s.MinParticlesPerSecond);
	out->addInt("MaxParticlesPerSecond", s.MaxParticlesPerSecond);
	out->addColor("MinStartColor", s.MinStartColor);
	out->addColor("MaxStartColor", s.MaxStartColor);
	out->addFloat("MinStartSize.X", s.MinStartSize.Width);
	out->addFloat("MinStartSize.Y", s.MinStartSize.Height);
	out->addFloat("MaxStartSize.X", s.MaxStartSize.Width);
	out->addFloat("MaxStartSize.Y", s.MaxStartSize.Height);
	// Unlike the record, the attributes carry the settings of effects that are switched off as
	// well.
	out->addBool("FadeOut", s.FadeOut);
	out->addInt("FadeTime", s.FadeTime);
	out->addColor("FadeTargetColor", s.FadeTargetColor);
	out->addFloat("FadeTargetAlpha", f32(s.FadeTargetColor.getAlpha()) / 255.f);
	out->addBool("Gravity", s.Gravity);
	out->addInt("GravityAffectingTime", s.GravityAffectingTime);
	out->addVector3d("GravityForce", s.GravityForce);
	out->addBool("ChangeScale", s.ChangeScale);
	out->addFloat("ScaleToX", s.ScaleTo.Width);
	out->addFloat("ScaleToY", s.ScaleTo.Height);
}

void CVindelParticleSystemSceneNode::deserializeAttributes(io::IAttributes* in,
                                                           io::SAttributeReadWriteOptions* options)
{
	ISceneNode::deserializeAttributes(in, options);
	if (!in)
		return;
	SSettings& s = Settings;
	// These helpers leave a setting alone when its attribute is absent, so a partial list changes
	// just what it names.
	auto readVector = [in](const c8* name, core::vector3df& value)
	{
		if (in->existsAttribute(name))
			value = in->getAttributeAsVector3d(name);
	};
	auto readInt = [in](const c8* name, s32& value)
	{
		if (in->existsAttribute(name))
			value = in->getAttributeAsInt(name);
	};
	auto readFloat = [in](const c8* name, f32& value)
	{
		if (in->existsAttribute(name))
			value = in->getAttributeAsFloat(name);
	};
	auto readColor = [in](const c8* name, video::SColor& value)
	{
		if (in->existsAttribute(name))
			value = in->getAttributeAsColor(name);
	};
	auto readBool = [in](const c8* name, bool& value)
	{
		if (in->existsAttribute(name))
			value = in->getAttributeAsBool(name);
	};
	readVector("Direction", s.Direction);
	readInt("MaxAngleDegrees", s.MaxAngleDegrees);
	readVector("EmittArea", s.EmittArea);
	readInt("MinLifeTime", s.MinLifeTime);
	readInt("MaxLifeTime", s.MaxLifeTime);
	readInt("MaxParticles", s.MaxParticles);
	readInt("MinParticlesPerSecond", s.MinParticlesPerSecond);
	readInt("MaxParticlesPerSecond", s.MaxParticlesPerSecond);
	readColor("MinStartColor", s.MinStartColor);
	readColor("MaxStartColor", s.MaxStartColor);
	readFloat("MinStartSize.X", s.MinStartSize.Width);
	readFloat("MinStartSize.Y", s.MinStartSize.Height);
	readFloat("MaxStartSize.X", s.MaxStartSize.Width);
	readFloat("MaxStartSize.Y", s.MaxStartSize.Height);
	readBool("FadeOut", s.FadeOut);
	readInt("FadeTime", s.FadeTime);
	// Taken before the colour is read, so that a changed alpha attribute can be told from one
	// merely passed along. With 255 before, 1.0 counts as unchanged and the alpha read with the
	// colour stays, while 0.5 rounds to 128 and replaces it.
	const u32 alphaBefore = s.FadeTargetColor.getAlpha();
	readColor("FadeTargetColor", s.FadeTargetColor);
	// The alpha attribute wins only when it says something other than the colour it came with.
	if (in->existsAttribute("FadeTargetAlpha"))
	{
		const u32 alpha =
		    u32(core::clamp(in->getAttributeAsFloat("FadeTargetAlpha"), 0.f, 1.f) * 255.f + 0.5f);
		if (alpha != alphaBefore)
			s.FadeTargetColor.setAlpha(alpha);
	}
	readBool("Gravity", s.Gravity);
	readInt("GravityAffectingTime", s.GravityAffectingTime);
	readVector("GravityForce", s.GravityForce);
	readBool("ChangeScale", s.ChangeScale);
	readFloat("ScaleToX", s.ScaleTo.Width);
	readFloat("ScaleToY", s.ScaleTo.Height);
}

scene::ISceneNode* CVindelParticleSystemSceneNode::clone(scene::ISceneNode* newParent,
                                                         scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelParticleSystemSceneNode* copy =
	    new CVindelParticleSystemSceneNode(newParent, newManager, ID, RelativeTranslation);
	// Brings over the engine node's members, among them the rotation and scale that the
	// constructor is not given, and clones the children.
	copy->cloneMembers(this, newManager);
	copy->Settings = Settings;
	copy->Buffer.Material = Buffer.Material;
	copy->Box = Box;
	// The copy starts without particles and with a fresh clock, but continues the random sequence
	// from the same point.
	copy->Seed = Seed;
	// The parent holds its own reference by now; without a parent the caller receives the one from
	// new.
	if (newParent)
		copy->drop();
	return copy;
}
