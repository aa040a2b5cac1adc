/*
 * Keeps a view and a projection matrix and hands them to the driver when this is the scene
 * manager's active camera; in the editing tool the other visible cameras are drawn as textured
 * quads instead. The setters for lens values rebuild the projection at once, while a new position,
 * target or up vector normally reaches the view matrix at the next registration or active render.
 * Both matrices feed the view area, which holds the frustum planes. The settings travel as a
 * record or as one of two attribute sets, and the aspect ratio can follow the screen.
 */
#include "nodes/CVindelCameraSceneNode.h"

#include <ISceneManager.h>
#include <ISceneNodeAnimator.h>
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
const f32 DEGREES_PER_RADIAN = 57.2957763671875f;
const c8* const EDITOR_TEXTURES_PARAMETER = "IRR_Editor_Defaulttextures";
const c8* const GIZMO_TEXTURE = "~default_cam.png";

//! The "AspectRatio" choices; the first stands for the screen's own ratio.
const c8* const ASPECT_NAMES[] = {
    "Auto (screen resolution)", "4:3", "16:9", "3:2", "2:1", "2.35:1", "1:1", 0};
// Runs parallel to ASPECT_NAMES. A new choice needs an entry in both arrays and a higher
// ASPECT_CHOICES, which does not count the closing 0 of the names.
const f32 ASPECT_RATIOS[] = {0.f, 1.3333334f, 1.7777778f, 1.5f, 2.f, 2.35f, 1.f};
const s32 ASPECT_AUTOMATIC = 0;
const s32 ASPECT_CHOICES = 7;

bool forEditor(const io::SAttributeReadWriteOptions* options)
{
	return options && (options->Flags & EDITOR_ATTRIBUTES) != 0;
}
} // namespace

const f32 CVindelCameraSceneNode::RATIO_TOLERANCE = 0.000001f;
const f32 CVindelCameraSceneNode::DEFAULT_ASPECT = 1.3333334f;

// The absolute position is updated first because the view matrix is built from it. The starting
// field of view, PI / 2.5, is 72 degrees.
CVindelCameraSceneNode::CVindelCameraSceneNode(scene::ISceneNode* parent, scene::ISceneManager* sceneManager,
                                               s32 id, const core::vector3df& position,
                                               const core::vector3df& lookAt)
    : ICameraSceneNode(parent, sceneManager, id, position), Target(lookAt), UpVector(0.f, 1.f, 0.f),
      Fovy(core::PI / 2.5f), Aspect(DEFAULT_ASPECT), ZNear(1.f), ZFar(3000.f), InputReceiverEnabled(true),
      TargetAndRotationBound(false), ViewMatrixFixed(false), Active(false), AutomaticAspect(true),
      GizmoSize(10.f, 10.f), GizmoTextureLoaded(false)
{
	GizmoMaterial.Lighting = false;
	GizmoMaterial.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
	updateAbsolutePosition();
	updateAspectFromScreen();
	recalculateProjectionMatrix();
	recalculateViewMatrix();
}

CVindelCameraSceneNode::~CVindelCameraSceneNode() {}

scene::ESCENE_NODE_TYPE CVindelCameraSceneNode::getType() const
{
	return scene::ESCENE_NODE_TYPE(EVNT_CAMERA);
}

// A screen of 1920 by 1080 gives 1.7778. A screen height of 0 gives 0 and so the default; without
// a driver the present ratio stays unless it is about 0.
void CVindelCameraSceneNode::updateAspectFromScreen()
{
	video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : 0;
	if (driver)
	{
		const core::dimension2du screen = driver->getScreenSize();
		Aspect = screen.Height ? f32(screen.Width) / f32(screen.Height) : 0.f;
	}
	if (core::equals(Aspect, 0.f, RATIO_TOLERANCE))
		Aspect = DEFAULT_ASPECT;
	recalculateProjectionMatrix();
}

// Overwrites a matrix given to setProjectionMatrix, and clears IsOrthogonal because the result is
// a perspective one. The fallback ratio serves this matrix only; Aspect keeps its value.
void CVindelCameraSceneNode::recalculateProjectionMatrix()
{
	// A zero ratio would make the matrix infinite; it only ever stands for "not known yet".
	const f32 aspect = core::equals(Aspect, 0.f, RATIO_TOLERANCE) ? DEFAULT_ASPECT : Aspect;
	ViewArea.getTransform(video::ETS_PROJECTION)
	    .buildProjectionMatrixPerspectiveFovLH(Fovy, aspect, ZNear, ZFar);
	IsOrthogonal = false;
	recalculateViewArea();
}

void CVindelCameraSceneNode::recalculateViewMatrix()
{
	const core::vector3df position = getAbsolutePosition();
	core::vector3df direction = Target - position;
	direction.normalize();
	// A copy, so that neither the normalising nor the tilt below changes the UpVector the caller
	// set.
	core::vector3df up = UpVector;
	up.normalize();
	// Looking along the up vector leaves the view's roll undefined; tilt the up vector a little.
	if (core::equals(fabsf(direction.dotProduct(up)), 1.f))
		up.X += 0.5f;
	core::matrix4& view = ViewArea.getTransform(video::ETS_VIEW);
	view.buildCameraLookAtMatrixLH(position, Target, up);
	// The line above overwrites the old matrix, so Affector goes in once per rebuild and does not
	// pile up.
	view *= Affector;
	recalculateViewArea();
}

// Has to run after a change to either matrix: the planes are taken from projection times view and
// would otherwise belong to the old camera. The product matrix may start uninitialised because the
// multiplication fills it completely.
void CVindelCameraSceneNode::recalculateViewArea()
{
	ViewArea.cameraPosition = getAbsolutePosition();
	core::matrix4 viewProjection(core::matrix4::EM4CONST_NOTHING);
	viewProjection.setbyproduct_nocheck(ViewArea.getTransform(video::ETS_PROJECTION),
	                                    ViewArea.getTransform(video::ETS_VIEW));
	ViewArea.setFrom(viewProjection);
}

// The lens fields are not derived from the matrix and keep their old values. The next call to
// setFOV, setAspectRatio, setNearValue or setFarValue replaces the matrix again.
void CVindelCameraSceneNode::setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal)
{
	ViewArea.getTransform(video::ETS_PROJECTION) = projection;
	IsOrthogonal = isOrthogonal;
	recalculateViewArea();
}

const core::matrix4& CVindelCameraSceneNode::getProjectionMatrix() const
{
	return ViewArea.getTransform(video::ETS_PROJECTION);
}

// Affector is not applied to this matrix. Unless the view matrix is fixed, the next registration
// or active render replaces it.
void CVindelCameraSceneNode::setViewMatrix(const core::matrix4& view)
{
	ViewArea.getTransform(video::ETS_VIEW) = view;
	recalculateViewArea();
}

const core::matrix4& CVindelCameraSceneNode::getViewMatrix() const
{
	return ViewArea.getTransform(video::ETS_VIEW);
}

void CVindelCameraSceneNode::setNearValue(f32 zNear)
{
	ZNear = zNear;
	recalculateProjectionMatrix();
}

void CVindelCameraSceneNode::setFarValue(f32 zFar)
{
	ZFar = zFar;
	recalculateProjectionMatrix();
}

void CVindelCameraSceneNode::setAspectRatio(f32 aspect)
{
	Aspect = aspect;
	recalculateProjectionMatrix();
}

void CVindelCameraSceneNode::setFOV(f32 fovy)
{
	Fovy = fovy;
	recalculateProjectionMatrix();
}

void CVindelCameraSceneNode::setTarget(const core::vector3df& target)
{
	Target = target;
	// The base class's setRotation is called because this class's own would move Target to one
	// unit from the camera. The rotation follows from the absolute position as last updated.
	if (TargetAndRotationBound)
		ISceneNode::setRotation((Target - getAbsolutePosition()).getHorizontalAngle());
}

// Unbound, turning the node does not change where the camera looks. Bound, the target moves to one
// unit ahead: at (5, 0, 0) with rotation 0 it becomes (5, 0, 1).
void CVindelCameraSceneNode::setRotation(const core::vector3df& rotation)
{
	if (TargetAndRotationBound)
		Target = getAbsolutePosition() + rotation.rotationToDirection();
	ISceneNode::setRotation(rotation);
}

void CVindelCameraSceneNode::setGizmoSize(f32 width, f32 height)
{
	GizmoSize.set(width, height);
}

// An animator that does not receive events is skipped before its OnEvent is called. False tells
// the caller that the event is still free for others.
bool CVindelCameraSceneNode::OnEvent(const SEvent& event)
{
	if (!InputReceiverEnabled)
		return false;
	for (scene::ISceneNodeAnimatorList::Iterator it = Animators.begin(); it != Animators.end(); ++it)
		if ((*it)->isEventReceiverEnabled() && (*it)->OnEvent(event))
			return true;
	return false;
}

void CVindelCameraSceneNode::OnRegisterSceneNode()
{
	// This asks for the scene manager's current camera, not the stored Active flag. That camera is
	// registered even while invisible, since the scene needs its matrices. The others go to the
	// transparent pass because the gizmo material blends by alpha.
	const bool active = SceneManager->getActiveCamera() == this;
	if (!ViewMatrixFixed)
		recalculateViewMatrix();
	if (CVindelSceneContext::isEditorMode(SceneManager))
	{
		if (!active && IsVisible)
			SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
	}
	else
	{
		setAutomaticCulling(scene::EAC_BOX);
	}
	if (active)
		SceneManager->registerNodeForRendering(this, scene::ESNRP_CAMERA);
	ISceneNode::OnRegisterSceneNode();
}

void CVindelCameraSceneNode::render()
{
	if (SceneManager->getActiveCamera() != this)
	{
		// Only the editing tool registers other cameras, to show where they are.
		drawGizmo();
		return;
	}
	// The scene manager also renders its camera before registration, for culling: that call has
	// to see this frame's position already.
	if (!ViewMatrixFixed)
		recalculateViewMatrix();
	applyTransformations();
}

void CVindelCameraSceneNode::applyTransformations()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	if (!driver)
		return;
	driver->setTransform(video::ETS_PROJECTION, ViewArea.getTransform(video::ETS_PROJECTION));
	driver->setTransform(video::ETS_VIEW, ViewArea.getTransform(video::ETS_VIEW));
}

void CVindelCameraSceneNode::loadGizmoTexture()
{
	if (GizmoTextureLoaded)
		return;
	// Set before the attempt, so that a missing driver, parameter or image does not cause a new
	// try in each frame.
	GizmoTextureLoaded = true;
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	io::IAttributes* parameters = SceneManager->getParameters();
	if (!driver || !parameters->existsAttribute(EDITOR_TEXTURES_PARAMETER))
		return;
	io::path directory = parameters->getAttributeAsString(EDITOR_TEXTURES_PARAMETER);
	// A directory "media" becomes "media/" before the file name is added. An empty one stays
	// empty, as a slash would make the path start at the root.
	if (directory.size() && directory.lastChar() != '/')
		directory += '/';
	GizmoMaterial.setTexture(0, driver->getTexture(directory + GIZMO_TEXTURE));
}

void CVindelCameraSceneNode::drawGizmo()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	// The quad has to face the camera that is looking, not the one it stands for.
	scene::ICameraSceneNode* viewer = SceneManager->getActiveCamera();
	if (!driver || !viewer)
		return;
	loadGizmoTexture();
	CVindelBillboardSceneNode::drawFacingQuad(driver, viewer, getAbsolutePosition(), GizmoSize,
	                                          GizmoMaterial);
}

// The order of the fields has to match readRecord. An automatic ratio is stored as 0, so the ratio
// of the screen in use while saving does not become fixed.
void CVindelCameraSceneNode::writeRecord(CVindelSerializer* writer)
{
	writer->writeBox(Box);
	writer->writeVector3(Target);
	writer->writeVector3(UpVector);
	writer->writeF32(Fovy);
	writer->writeF32(AutomaticAspect ? 0.f : Aspect);
	writer->writeF32(ZNear);
	writer->writeF32(ZFar);
	writer->writeBool(Active);
}

void CVindelCameraSceneNode::readRecord(CVindelDeserializer* reader)
{
	Box = reader->readBox();
	setTarget(reader->readVector3());
	UpVector = reader->readVector3();
	Fovy = reader->readF32();
	Aspect = reader->readF32();
	ZNear = reader->readF32();
	ZFar = reader->readF32();
	Active = reader->readBool();
	// A stored 0 makes the ratio automatic and is replaced from the screen at once; a stored 1.5
	// stays as it is on any screen.
	AutomaticAspect = core::equals(Aspect, 0.f, RATIO_TOLERANCE);
	if (AutomaticAspect)
		updateAspectFromScreen();
	// The fields above were assigned directly, so the matrices have to be brought into line with
	// them here.
	recalculateProjectionMatrix();
	recalculateViewMatrix();
}

void CVindelCameraSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
	ICameraSceneNode::serializeAttributes(out, options);
	if (!out)
		return;
	if (forEditor(options))
		writeEditorAttributes(out);
	else
		writePlayerAttributes(out);
}

// The angle stays in radians here, while the other set uses degrees. The binding is written only
// in this set, the Active flag only in the other.
void CVindelCameraSceneNode::writeEditorAttributes(io::IAttributes* out) const
{
	out->addVector3d("Target", Target);
	out->addVector3d("UpVector", UpVector);
	out->addFloat("Fovy", Fovy);
	out->addFloat("Aspect", core::equals(Aspect, 0.f) ? DEFAULT_ASPECT : Aspect);
	out->addFloat("ZNear", ZNear);
	out->addFloat("ZFar", ZFar);
	out->addBool("Binding", TargetAndRotationBound);
}

void CVindelCameraSceneNode::writePlayerAttributes(io::IAttributes* out) const
{
	// The search ends at the first ratio within RATIO_TOLERANCE: 1.5 gives index 3, "3:2". An
	// automatic ratio skips it, and an unlisted one such as 1.6 also leaves index 0, the automatic
	// choice.
	s32 choice = ASPECT_AUTOMATIC;
	for (s32 i = ASPECT_AUTOMATIC + 1; !AutomaticAspect && i < ASPECT_CHOICES && choice == ASPECT_AUTOMATIC;
	     ++i)
		if (core::equals(Aspect, ASPECT_RATIOS[i], RATIO_TOLERANCE))
			choice = i;
	out->addVector3d("Target", Target);
	out->addVector3d("UpVector", UpVector);
	out->addFloat("FieldOfView_Degrees", Fovy * DEGREES_PER_RADIAN);
	out->addEnum("AspectRatio", ASPECT_NAMES[choice], ASPECT_NAMES);
	out->addFloat("NearPlane", ZNear);
	out->addFloat("FarPlane", ZFar);
	out->addBool("Active", Active);
}

void CVindelCameraSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
	ICameraSceneNode::deserializeAttributes(in, options);
	if (!in)
		return;
	if (in->existsAttribute("Target"))
		setTarget(in->getAttributeAsVector3d("Target"));
	if (in->existsAttribute("UpVector"))
		UpVector = in->getAttributeAsVector3d("UpVector");
	if (forEditor(options))
		readEditorAttributes(in);
	else
		readPlayerAttributes(in);
	// The readers assign most fields directly, so the projection is rebuilt once after them. A
	// fixed view matrix is left alone.
	recalculateProjectionMatrix();
	if (!ViewMatrixFixed)
		recalculateViewMatrix();
}

void CVindelCameraSceneNode::readEditorAttributes(io::IAttributes* in)
{
	if (in->existsAttribute("Fovy"))
		Fovy = in->getAttributeAsFloat("Fovy");
	if (in->existsAttribute("Aspect"))
		Aspect = in->getAttributeAsFloat("Aspect");
	if (in->existsAttribute("ZNear"))
		ZNear = in->getAttributeAsFloat("ZNear");
	if (in->existsAttribute("ZFar"))
		ZFar = in->getAttributeAsFloat("ZFar");
	if (in->existsAttribute("Binding"))
		TargetAndRotationBound = in->getAttributeAsBool("Binding");
}

void CVindelCameraSceneNode::readPlayerAttributes(io::IAttributes* in)
{
	if (in->existsAttribute("FieldOfView_Degrees"))
		Fovy = in->getAttributeAsFloat("FieldOfView_Degrees") / DEGREES_PER_RADIAN;
	if (in->existsAttribute("NearPlane"))
		ZNear = in->getAttributeAsFloat("NearPlane");
	if (in->existsAttribute("FarPlane"))
		ZFar = in->getAttributeAsFloat("FarPlane");
	if (in->existsAttribute("Active"))
		Active = in->getAttributeAsBool("Active");
	// The ratio comes last because the returns from here on would skip whatever followed.
	if (!in->existsAttribute("AspectRatio"))
		return;
	// An unknown name gives -1, which leaves both the ratio and the automatic flag unchanged.
	const s32 choice = in->getAttributeAsEnumeration("AspectRatio", ASPECT_NAMES);
	if (choice < 0 || choice >= ASPECT_CHOICES)
		return;
	AutomaticAspect = choice == ASPECT_AUTOMATIC;
	if (AutomaticAspect)
		updateAspectFromScreen();
	else
		Aspect = ASPECT_RATIOS[choice];
}

// The view area brings both matrices along, so a custom projection or a fixed view survives the
// copy. GizmoTextureLoaded goes together with the material that holds the texture, which saves a
// second load. Active is not copied.
void CVindelCameraSceneNode::copyCameraFields(const CVindelCameraSceneNode* other)
{
	Box = other->Box;
	Target = other->Target;
	UpVector = other->UpVector;
	Fovy = other->Fovy;
	Aspect = other->Aspect;
	ZNear = other->ZNear;
	ZFar = other->ZFar;
	ViewArea = other->ViewArea;
	Affector = other->Affector;
	InputReceiverEnabled = other->InputReceiverEnabled;
	TargetAndRotationBound = other->TargetAndRotationBound;
	ViewMatrixFixed = other->ViewMatrixFixed;
	AutomaticAspect = other->AutomaticAspect;
	GizmoSize = other->GizmoSize;
	GizmoMaterial = other->GizmoMaterial;
	GizmoTextureLoaded = other->GizmoTextureLoaded;
}

scene::ISceneNode* CVindelCameraSceneNode::clone(scene::ISceneNode* newParent,
                                                 scene::ISceneManager* newManager)
{
	if (!newParent)
		newParent = Parent;
	if (!newManager)
		newManager = SceneManager;
	CVindelCameraSceneNode* copy =
	    new CVindelCameraSceneNode(newParent, newManager, ID, RelativeTranslation, Target);
	// The calls are qualified because the camera class has a cloneMembers of its own that hides
	// the node's; both are needed, one for the general node state and one for the camera base.
	copy->ISceneNode::cloneMembers(this, newManager);
	copy->ICameraSceneNode::cloneMembers(this);
	copy->copyCameraFields(this);
	// A copy never takes over as the scene's start camera.
	copy->Active = false;
	// Like the engine's clones: the new parent holds the copy; without one the caller does.
	if (newParent)
		copy->drop();
	return copy;
}
