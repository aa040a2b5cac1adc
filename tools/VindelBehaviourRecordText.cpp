#include "tools/VindelBehaviourRecordText.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "engine/VindelBehaviourTypes.h"
#include "format/CVindelDeserializer.h"

using namespace irr;

namespace
{
//! Appends ", name value" (or "name value" first) to text.
void field(core::stringc& text, const c8* name, const c8* format, ...) __attribute__((format(printf, 3, 4)));
void field(core::stringc& text, const c8* name, const c8* format, ...)
{
	c8 value[160];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(value, sizeof(value), format, arguments);
	va_end(arguments);
	if (text.size())
		text += ", ";
	text += name;
	text += " ";
	text += value;
}

const c8* yesNo(bool value)
{
	return value ? "yes" : "no";
}

//! The name as printable text, cut at 60 characters.
core::stringc printable(const core::stringc& name)
{
	core::stringc text;
	for (u32 i = 0; i < name.size() && i < 60; ++i)
	{
		const u8 c = u8(name[i]);
		text.append(c >= 32 && c < 127 && c != '"' ? c8(c) : '?');
	}
	return text;
}

void vectorField(core::stringc& text, const c8* name, const core::vector3df& v)
{
	field(text, name, "(%g, %g, %g)", v.X, v.Y, v.Z);
}

void describeModelViewer(CVindelDeserializer* reader, core::stringc& text)
{
	field(text, "Radius", "%g", reader->readF32());
	field(text, "RotateSpeed", "%g", reader->readF32());
	field(text, "VerticalMovementAllowed", "%s", yesNo(!reader->readBool()));
	const u32 flags = reader->readU32();
	field(text, "LookOnlyWhenMouseDown", "%s", yesNo(flags & 1));
	field(text, "SlideAfterMovementEnd", "%s", yesNo(flags & 2));
	if (flags & 2)
		field(text, "SlidingSpeed", "%g", reader->readF32());
	field(text, "AllowZooming", "%s", yesNo(flags & 4));
	if (!(flags & 4))
		return;
	field(text, "MinZoom", "%g", reader->readF32());
	field(text, "MaxZoom", "%g", reader->readF32());
	field(text, "ZoomSpeed", "%g", reader->readF32());
}

void describeThirdPersonCamera(CVindelDeserializer* reader, core::stringc& text)
{
	static const c8* const modes[] = {"Fixed, don't move", "Follow from behind",
	                                  "Follow from behind, fixed rotation"};
	field(text, "Object to Follow", "%d", reader->readS32());
	vectorField(text, "AdditionalRotationForLooking", reader->readVector3());
	const s32 mode = reader->readS32();
	if (mode >= 0 && mode <= 2)
		field(text, "FollowMode", "\"%s\"", modes[mode]);
	else
		field(text, "FollowMode", "%d (no mode: the camera stays)", mode);
	field(text, "FollowSmoothingSpeed", "%g", reader->readF32());
	field(text, "TargetHeight", "%g", reader->readF32());
	field(text, "CollideWithWorld", "%s", yesNo(reader->readU32() & 1));
}

void describeKeyboardControlled(CVindelDeserializer* reader, core::stringc& text)
{
	reader->readU32();
	field(text, "RunSpeed", "%g", reader->readF32());
	field(text, "MoveSpeed", "%g", reader->readF32());
	field(text, "RotateSpeed", "%g", reader->readF32());
	field(text, "JumpSpeed", "%g", reader->readF32());
	vectorField(text, "AdditionalRotationForLooking", reader->readVector3());
	for (const c8* name : {"StandAnimation", "WalkAnimation", "JumpAnimation", "RunAnimation"})
		field(text, name, "\"%s\"", printable(reader->readString()).c_str());
	const u32 flags = reader->readU32();
	field(text, "DisableWithoutActiveCamera", "%s", yesNo(flags & 1));
	field(text, "UseAcceleration", "%s", yesNo(flags & 2));
	field(text, "PauseAfterJump", "%s", yesNo(flags & 4));
	if (!(flags & 2))
		return;
	field(text, "AccelerationSpeed", "%g", reader->readF32());
	field(text, "DecelerationSpeed", "%g", reader->readF32());
}
} // namespace

bool describeBehaviourRecord(s32 type, CVindelDeserializer* reader, core::stringc& text)
{
	switch (type)
	{
	case EVBT_CAMERA_MODEL_VIEWER:
		describeModelViewer(reader, text);
		return true;
	case EVBT_THIRD_PERSON_CAMERA:
		describeThirdPersonCamera(reader, text);
		return true;
	case EVBT_KEYBOARD_CONTROLLED:
		describeKeyboardControlled(reader, text);
		return true;
	default:
		return false;
	}
}
