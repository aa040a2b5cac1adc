#ifndef C_VINDEL_PARTICLE_SYSTEM_SCENE_NODE_H_INCLUDED
#define C_VINDEL_PARTICLE_SYSTEM_SCENE_NODE_H_INCLUDED

#include <CMeshBuffer.h>
#include <ISceneNode.h>
#include <irrArray.h>

#include "format/IVindelSerializationSupport.h"

//! One live particle, in world space.
struct SVindelParticle
{
	irr::core::vector3df Pos;
	//! Velocity in units per ms.
	irr::core::vector3df Vector;
	irr::core::vector3df StartVector;
	irr::u32 StartTime;
	irr::u32 EndTime;
	irr::video::SColor Color;
	irr::video::SColor StartColor;
	irr::core::dimension2df Size;
	irr::core::dimension2df StartSize;
};

//! The document's particle system ("vptc"): one box emitter and the fade-out, gravity and scale
//! affectors, all set by the node's record. Particles live in world space, so they stay where they
//! were emitted when the node moves; they are drawn as camera-facing quads from one buffer.
class CVindelParticleSystemSceneNode : public irr::scene::ISceneNode, public IVindelSerializationSupport
{
public:
	//! Bits of the record's affector flags.
	enum EAffectorFlag
	{
		EAF_FADE_OUT = 1,
		EAF_GRAVITY = 2,
		EAF_SCALE = 4
	};
	//! One buffer with 16-bit indices holds four vertices per particle: more cannot be drawn at once,
	//! whatever MaxParticles asks for.
	static constexpr irr::u32 PARTICLE_LIMIT = 16383;

	CVindelParticleSystemSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                               irr::s32 id,
	                               const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f,
	                                                                                           0.f));

	//! Particles to emit for an update dt ms after the last one, given the time between two
	//! particles; the accumulator keeps the time not yet spent on a particle, so that no particle
	//! is lost or doubled at any frame time. None when timeBetween is not positive.
	static irr::u32 takeEmissionCount(irr::f32& accumulator, irr::u32 dt, irr::f32 timeBetween);

	// ISceneNode
	void OnAnimate(irr::u32 timeMs) override;
	//! Emits, affects and moves the particles, then registers when there are any.
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::video::SMaterial& getMaterial(irr::u32 index) override { return Buffer.Material; }
	irr::u32 getMaterialCount() const override { return 1; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	//! Settings and material are copied; the copy starts without particles.
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	const irr::core::array<SVindelParticle>& getParticles() const { return Particles; }
	//! The number of particles the node keeps at most: MaxParticles within [0, PARTICLE_LIMIT].
	irr::u32 getParticleLimit() const;

	//! The settings, read and written by the record and the attributes.
	struct SSettings
	{
		irr::core::vector3df Direction = irr::core::vector3df(0.f, 0.03f, 0.f);
		irr::s32 MaxAngleDegrees = 0;
		irr::core::vector3df EmittArea;
		irr::s32 MinLifeTime = 1000;
		irr::s32 MaxLifeTime = 1200;
		irr::s32 MaxParticles = 200;
		irr::s32 MinParticlesPerSecond = 10;
		irr::s32 MaxParticlesPerSecond = 20;
		irr::video::SColor MinStartColor = irr::video::SColor(0xFFFFFFFF);
		irr::video::SColor MaxStartColor = irr::video::SColor(0xFFFFFFFF);
		irr::core::dimension2df MinStartSize = irr::core::dimension2df(5.f, 5.f);
		irr::core::dimension2df MaxStartSize = irr::core::dimension2df(5.f, 5.f);
		bool FadeOut = false;
		irr::s32 FadeTime = 1000;
		irr::video::SColor FadeTargetColor = irr::video::SColor(0);
		bool Gravity = false;
		irr::s32 GravityAffectingTime = 1000;
		irr::core::vector3df GravityForce = irr::core::vector3df(0.f, -0.03f, 0.f);
		bool ChangeScale = false;
		irr::core::dimension2df ScaleTo = irr::core::dimension2df(10.f, 10.f);
	};
	SSettings& getSettings() { return Settings; }
	const SSettings& getSettings() const { return Settings; }

private:
	void update(irr::u32 now);
	void emit(irr::u32 now, irr::u32 dt);
	void emitOne(irr::u32 now, const irr::core::vector3df& baseVector, SVindelParticle& particle);
	irr::core::vector3df randomOffset();
	irr::core::vector3df randomDirection(const irr::core::vector3df& baseVector);
	void affect(irr::u32 now);
	void moveAndBound(irr::u32 now, irr::u32 dt);
	irr::s32 random();
	irr::f32 randomFraction();

	SSettings Settings;
	irr::core::array<SVindelParticle> Particles;
	irr::scene::SMeshBuffer Buffer;
	irr::core::aabbox3df Box;
	irr::u32 AnimateTime;
	irr::u32 LastUpdate;
	bool Updated;
	irr::f32 Accumulator;
	irr::s32 Seed;
};

#endif
