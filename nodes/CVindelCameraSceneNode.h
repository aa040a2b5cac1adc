#ifndef C_VINDEL_CAMERA_SCENE_NODE_H_INCLUDED
#define C_VINDEL_CAMERA_SCENE_NODE_H_INCLUDED

#include <ICameraSceneNode.h>
#include <SViewFrustum.h>
#include <S3DVertex.h>
#include <SMaterial.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelActiveCameraSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

//! The document's camera ("vcam"): view and projection from position, target, up vector, field of
//! view, aspect ratio and clipping planes, with the flag that names a scene's start camera and an
//! aspect ratio that can follow the screen.
class CVindelCameraSceneNode : public irr::scene::ICameraSceneNode,
                               public IVindelSerializationSupport,
                               public IVindelActiveCameraSupport,
                               public IVindelNodeReferenceSupport
{
public:
	//! Ratios closer than this count as equal; a stored ratio this close to 0 means automatic.
	static const irr::f32 RATIO_TOLERANCE;
	//! The ratio a camera falls back to when no screen gives one.
	static const irr::f32 DEFAULT_ASPECT;

	CVindelCameraSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
	                       irr::s32 id,
	                       const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f),
	                       const irr::core::vector3df& lookAt = irr::core::vector3df(0.f, 0.f, 100.f));
	~CVindelCameraSceneNode() override;

	// ISceneNode
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// ICameraSceneNode
	void setProjectionMatrix(const irr::core::matrix4& projection, bool isOrthogonal = false) override;
	const irr::core::matrix4& getProjectionMatrix() const override;
	//! While fixed, registration keeps the view matrix instead of rebuilding it from position,
	//! target and up vector.
	void setViewMatrixFixed(bool fixed) { ViewMatrixFixed = fixed; }
	bool isViewMatrixFixed() const { return ViewMatrixFixed; }
	//! Sets the view matrix and updates the view area from it.
	void setViewMatrix(const irr::core::matrix4& view);
	const irr::core::matrix4& getViewMatrix() const override;
	void setViewMatrixAffector(const irr::core::matrix4& affector) override { Affector = affector; }
	const irr::core::matrix4& getViewMatrixAffector() const override { return Affector; }
	//! Hands the event to the behaviours that receive events, in order, until one takes it.
	bool OnEvent(const irr::SEvent& event) override;
	void setTarget(const irr::core::vector3df& target) override;
	void setRotation(const irr::core::vector3df& rotation) override;
	const irr::core::vector3df& getTarget() const override { return Target; }
	void setUpVector(const irr::core::vector3df& up) override { UpVector = up; }
	const irr::core::vector3df& getUpVector() const override { return UpVector; }
	irr::f32 getNearValue() const override { return ZNear; }
	irr::f32 getFarValue() const override { return ZFar; }
	irr::f32 getAspectRatio() const override { return Aspect; }
	irr::f32 getFOV() const override { return Fovy; }
	void setNearValue(irr::f32 zNear) override;
	void setFarValue(irr::f32 zFar) override;
	void setAspectRatio(irr::f32 aspect) override;
	void setFOV(irr::f32 fovy) override;
	const irr::scene::SViewFrustum* getViewFrustum() const override { return &ViewArea; }
	void setInputReceiverEnabled(bool enabled) override { InputReceiverEnabled = enabled; }
	bool isInputReceiverEnabled() const override { return InputReceiverEnabled; }
	void bindTargetAndRotation(bool bound) override { TargetAndRotationBound = bound; }
	bool getTargetAndRotationBinding() const override { return TargetAndRotationBound; }
	//! Size of the quad the editing tool draws for the camera.
	void setGizmoSize(irr::f32 width, irr::f32 height);

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	// IVindelActiveCameraSupport
	bool isActive() const override { return Active; }
	void setActive(bool active) { Active = active; }

	bool isAutomaticAspect() const { return AutomaticAspect; }
	//! Takes the aspect ratio from the video driver's screen; 4:3 when there is none to take.
	void updateAspectFromScreen();

private:
	void recalculateProjectionMatrix();
	//! Rebuilds the view matrix from position, target and up vector, then the view area.
	void recalculateViewMatrix();
	void recalculateViewArea();
	void applyTransformations();
	void drawGizmo();
	void loadGizmoTexture();
	void writeEditorAttributes(irr::io::IAttributes* out) const;
	void writePlayerAttributes(irr::io::IAttributes* out) const;
	void readEditorAttributes(irr::io::IAttributes* in);
	void readPlayerAttributes(irr::io::IAttributes* in);
	void copyCameraFields(const CVindelCameraSceneNode* other);

	irr::core::aabbox3df Box;
	irr::core::vector3df Target;
	irr::core::vector3df UpVector;
	irr::f32 Fovy;
	irr::f32 Aspect;
	irr::f32 ZNear;
	irr::f32 ZFar;
	irr::scene::SViewFrustum ViewArea;
	irr::core::matrix4 Affector;
	bool InputReceiverEnabled;
	bool TargetAndRotationBound;
	bool ViewMatrixFixed;
	bool Active;
	bool AutomaticAspect;
	irr::core::dimension2df GizmoSize;
	irr::video::SMaterial GizmoMaterial;
	bool GizmoTextureLoaded;
};

#endif
