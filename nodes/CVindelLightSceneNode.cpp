/*
 * Keeps the data of a light and hands it to the video driver once per light pass, with debug lines
 * and an editor picture drawn in the transparent pass. Each registration first brings culling and
 * position in line with the light type, so render works on current data. Loading and attribute
 * exchange write into the same light data, with the radius going through setRadius so that the
 * attenuation follows it. Attributes come in an editor set and a player set, chosen by a bit in
 * the options.
 */
#include "nodes/CVindelLightSceneNode.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IAttributes.h>

#include "engine/CVindelSceneContext.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"
#include "nodes/CVindelBillboardSceneNode.h"

using namespace irr;

namespace
{
//! Attribute option bit under which the editing tool exchanges its own attribute set.
const s32 EDITOR_ATTRIBUTES = 8;
// Names the scene manager parameter that holds the directory of the gizmo pictures.
const c8* const EDITOR_TEXTURES_PARAMETER = "IRR_Editor_Defaulttextures";
const c8* const POINT_GIZMO_TEXTURE = "~default_light.png";
const c8* const DIRECTIONAL_GIZMO_TEXTURE = "~default_lightdirectional.png";
const core::dimension2df GIZMO_SIZE(10.f, 10.f);

// Null options select the player set. Other flag bits do not matter: flags of 9 give 9 & 8 = 8 and
// select the editor set, while 1 selects the player set.
bool forEditor(const io::SAttributeReadWriteOptions* options)
{
	return options && (options->Flags & EDITOR_ATTRIBUTES) != 0;
}
} // namespace

CVindelLightSceneNode::CVindelLightSceneNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                             s32 id, const core::vector3df& position, video::SColorf color,
                                             f32 radius)
    : ILightSceneNode(parent, sceneManager, id, position), PointGizmoTexture(0), DirectionalGizmoTexture(0),
      GizmoTexturesLoaded(false)
{
	// The highlight set next is 0.7 of this colour plus 0.3 of white, so a light of (1, 0, 0) gets
	// a highlight of (1, 0.3, 0.3).
	LightData.DiffuseColor = color;
	// A highlight a little whiter than the light itself, as the engine's own lights have.
	LightData.SpecularColor = color.getInterpolated(video::SColorf(1.f, 1.f, 1.f, 1.f), 0.7f);
	setRadius(radius);
	// The gizmo is shown in its own colours, unaffected by the lights of the scene, and its alpha
	// channel cuts out the shape.
	GizmoMaterial.Lighting = false;
	GizmoMaterial.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
}

scene::ESCENE_NODE_TYPE CVindelLightSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_LIGHT);
}

void CVindelLightSceneNode::setRadius(f32 radius)
{
	LightData.Radius = radius;
	// With only the linear term set, the intensity at distance d is radius / d. For a radius of
	// 100 the term is 0.01, giving a factor of 1 at distance 100 and 0.5 at 200.
	LightData.Attenuation.set(0.f, 1.f / radius, 0.f);
}

// A directional light has no place that matters, so its box must not cull it and its position is
// left alone. Point and spot lights take their position from the absolute transform, which has to
// be up to date by then.
void CVindelLightSceneNode::recalculateLight()
{
	if (LightData.Type == video::ELT_DIRECTIONAL)
	{
		setAutomaticCulling(scene::EAC_OFF);
		return;
	}
	setAutomaticCulling(scene::EAC_BOX);
	LightData.Position = getAbsolutePosition();
}

void CVindelLightSceneNode::OnRegisterSceneNode()
{
	// Done on each registration, so a moved node or a type changed through setLightType takes
	// effect without further calls.
	recalculateLight();
	if (IsVisible)
	{
		// The light pass runs before the geometry is drawn, which is when the driver must learn of
		// the light. The second registration serves only the visible aids.
		SceneManager->registerNodeForRendering(this, scene::ESNRP_LIGHT);
		if (DebugDataVisible || CVindelSceneContext::isEditorMode(SceneManager))
			SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
	}
	ISceneNode::OnRegisterSceneNode();
}

void CVindelLightSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver)
		return;
	// The node can be registered for two passes and render is called for each, so the current pass
	// decides between lighting and drawing.
	if (SceneManager->getSceneNodeRenderPass() == scene::ESNRP_LIGHT)
	{
		driver->addDynamicLight(LightData);
		return;
	}
	if (DebugDataVisible)
		drawDebugData(driver);
	if (CVindelSceneContext::isEditorMode(SceneManager))
		drawGizmo(driver);
}

void CVindelLightSceneNode::drawDebugData(video::IVideoDriver* driver)
{
	video::SMaterial lines;
	lines.Lighting = false;
	driver->setMaterial(lines);
	const video::SColor color = LightData.DiffuseColor.toSColor();
	if (LightData.Type == video::ELT_DIRECTIONAL)
	{
		// The direction is in world space, so the line is drawn without the node's transform. From
		// (0, 10, 0) with direction (0, -1, 0) and radius 5 it ends at (0, 5, 0).
		driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
		const core::vector3df start = getAbsolutePosition();
		driver->draw3DLine(start, start + LightData.Direction * LightData.Radius, color);
		return;
	}
	// The box is in the node's own space and needs its transform.
	driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
	driver->draw3DBox(Box, color);
}

void CVindelLightSceneNode::loadGizmoTextures(video::IVideoDriver* driver)
{
	if (GizmoTexturesLoaded)
		return;
	// Set before the attempt, so a missing parameter or picture is not looked up again on every
	// frame. A parameter set afterwards has no effect on this node.
	GizmoTexturesLoaded = true;
	io::IAttributes* parameters = SceneManager->getParameters();
	if (!parameters->existsAttribute(EDITOR_TEXTURES_PARAMETER))
		return;
	io::path directory = parameters->getAttributeAsString(EDITOR_TEXTURES_PARAMETER);
	// An empty directory gets no slash, since that would make the file name a path from the root.
	if (directory.size() && directory.lastChar() != '/')
		directory += '/';
	// Borrowed from the driver's texture cache, like every texture a material names.
	PointGizmoTexture = driver->getTexture(directory + POINT_GIZMO_TEXTURE);
	DirectionalGizmoTexture = driver->getTexture(directory + DIRECTIONAL_GIZMO_TEXTURE);
}

void CVindelLightSceneNode::drawGizmo(video::IVideoDriver* driver)
{
	// The quad is turned towards the active camera, so without one it cannot be placed.
	scene::ICameraSceneNode* viewer = SceneManager->getActiveCamera();
	if (!viewer)
		return;
	loadGizmoTextures(driver);
	const bool directional = LightData.Type == video::ELT_DIRECTIONAL;
	// Spot lights share the picture of point lights. The material is kept between frames, so the
	// texture is chosen anew for the current type.
	GizmoMaterial.setTexture(0, directional ? DirectionalGizmoTexture : PointGizmoTexture);
	CVindelBillboardSceneNode::drawFacingQuad(driver, viewer, getAbsolutePosition(), GIZMO_SIZE,
	                                          GizmoMaterial);
}

// The field order is the format and must match readRecord. Ambient colour, cones, falloff and
// attenuation are not stored; the attenuation is derived again from the radius on loading.
void CVindelLightSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeU32(u32(LightData.Type));
	writer->writeColorf(LightData.DiffuseColor);
	writer->writeColorf(LightData.SpecularColor);
	writer->writeBool(LightData.CastShadows);
	writer->writeVector3(LightData.Direction);
	writer->writeF32(LightData.Radius);
}

void CVindelLightSceneNode::readRecord(CVindelDeserializer* reader)
{
	Box = reader->readBox();
	const u32 type = reader->readU32();
	// The range is checked on the unsigned value before the cast, so a stored -1, read as
	// 4294967295, also becomes a point light.
	LightData.Type = type < video::ELT_COUNT ? video::E_LIGHT_TYPE(type) : video::ELT_POINT;
	if (type >= video::ELT_COUNT)
		reader->logWarning(
		    (core::stringc("Light node '") + Name + "' has an unknown light type; it becomes a point light")
		        .c_str());
	LightData.DiffuseColor = reader->readColorf();
	LightData.SpecularColor = reader->readColorf();
	LightData.CastShadows = reader->readBool();
	LightData.Direction = reader->readVector3();
	// Through setRadius rather than a plain assignment, so that the attenuation is set as well.
	setRadius(reader->readF32());
}

void CVindelLightSceneNode::serializeAttributes(io::IAttributes* out,
                                                io::SAttributeReadWriteOptions* options) const
{
	ILightSceneNode::serializeAttributes(out, options);
	if (!out)
		return;
	if (forEditor(options))
		writeEditorAttributes(out);
	else
		writePlayerAttributes(out);
}

void CVindelLightSceneNode::writeEditorAttributes(io::IAttributes* out) const
{
	out->addColorf("AmbientColor", LightData.AmbientColor);
	out->addColorf("DiffuseColor", LightData.DiffuseColor);
	out->addColorf("SpecularColor", LightData.SpecularColor);
	out->addFloat("Radius", LightData.Radius);
	out->addVector3d("Attenuation", LightData.Attenuation);
	out->addFloat("OuterCone", LightData.OuterCone);
	out->addFloat("InnerCone", LightData.InnerCone);
	out->addFloat("Falloff", LightData.Falloff);
	out->addBool("CastShadows", LightData.CastShadows);
	out->addEnum("LightType", LightData.Type, video::LightTypeNames);
}

// The type itself is not written. Radius appears for point lights and direction for directional
// ones; a spot light gets neither.
void CVindelLightSceneNode::writePlayerAttributes(io::IAttributes* out) const
{
	out->addColorf("Color", LightData.DiffuseColor);
	if (LightData.Type == video::ELT_POINT)
		out->addFloat("Radius", LightData.Radius);
	out->addBool("CastShadows", LightData.CastShadows);
	if (LightData.Type == video::ELT_DIRECTIONAL)
		out->addVector3d("Direction", LightData.Direction);
}

void CVindelLightSceneNode::deserializeAttributes(io::IAttributes* in,
                                                  io::SAttributeReadWriteOptions* options)
{
	ILightSceneNode::deserializeAttributes(in, options);
	if (!in)
		return;
	// Handled for both sets, and before the editor set, which may bring its own attenuation.
	if (in->existsAttribute("Radius"))
		setRadius(in->getAttributeAsFloat("Radius"));
	if (in->existsAttribute("CastShadows"))
		LightData.CastShadows = in->getAttributeAsBool("CastShadows");
	if (forEditor(options))
		readEditorAttributes(in);
	else
		readPlayerAttributes(in);
}

void CVindelLightSceneNode::readEditorAttributes(io::IAttributes* in)
{
	if (in->existsAttribute("AmbientColor"))
		LightData.AmbientColor = in->getAttributeAsColorf("AmbientColor");
	if (in->existsAttribute("DiffuseColor"))
		LightData.DiffuseColor = in->getAttributeAsColorf("DiffuseColor");
	if (in->existsAttribute("SpecularColor"))
		LightData.SpecularColor = in->getAttributeAsColorf("SpecularColor");
	// After the radius, so that an attenuation of its own wins.
	if (in->existsAttribute("Attenuation"))
		LightData.Attenuation = in->getAttributeAsVector3d("Attenuation");
	if (in->existsAttribute("OuterCone"))
		LightData.OuterCone = in->getAttributeAsFloat("OuterCone");
	if (in->existsAttribute("InnerCone"))
		LightData.InnerCone = in->getAttributeAsFloat("InnerCone");
	if (in->existsAttribute("Falloff"))
		LightData.Falloff = in->getAttributeAsFloat("Falloff");
	// An unknown type name yields -1, as does a missing attribute, and the range check then keeps
	// the current type.
	const s32 type = in->existsAttribute("LightType")
	                     ? in->getAttributeAsEnumeration("LightType", video::LightTypeNames)
	                     : -1;
	if (type >= 0 && type < video::ELT_COUNT)
		LightData.Type = video::E_LIGHT_TYPE(type);
}

void CVindelLightSceneNode::readPlayerAttributes(io::IAttributes* in)
{
	if (in->existsAttribute("Color"))
	{
		LightData.DiffuseColor = in->getAttributeAsColorf("Color");
		// This set has no highlight colour of its own, so the highlight follows the light colour,
		// without the white the constructor mixes in.
		LightData.SpecularColor = LightData.DiffuseColor;
	}
	// Brought to unit length: (0, -2, 0) becomes (0, -1, 0). A zero vector stays zero.
	if (in->existsAttribute("Direction"))
		LightData.Direction = in->getAttributeAsVector3d("Direction").normalize();
}

scene::ISceneNode* CVindelLightSceneNode::clone(scene::ISceneNode* newParent,
                                                scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	// Colour and radius start at their defaults here and are replaced with the rest of the light
	// data below. The gizmo textures are not copied; the copy looks them up when it first draws
	// its gizmo.
	CVindelLightSceneNode* copy = new CVindelLightSceneNode(newParent, newManager, ID, RelativeTranslation);
	copy->cloneMembers(this, newManager);
	copy->LightData = LightData;
	copy->Box = Box;
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}
