#ifndef C_VINDEL_3D_SCENE_H_INCLUDED
#define C_VINDEL_3D_SCENE_H_INCLUDED

#include <vector3d.h>

#include "document/CVindelScene.h"

//! The scene options a 3D scene keeps with it; no other part of the player reads them.
struct SVindel3DSceneOptions
{
	irr::s32 Values[3] = {4, 256, 1000};
	irr::f32 Factor = 0.8f;
	irr::s32 Mode = 1;
	bool Switches[2] = {false, true};
};

//! A scene of 3D nodes, with the default camera the player places when none is marked active,
//! and the scene's gravity and fog.
class CVindel3DScene : public CVindelScene
{
public:
	CVindel3DScene(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);

	irr::s32 getKind() const override { return KIND_3D; }
	//! Removes every node.
	void resetContent() override;
	void writeRecord(CVindelSerializer* writer) override;
	//! With keepSettings the options and the default camera stay; nodes, gravity and fog are read.
	void readRecord(CVindelDeserializer* reader, bool keepSettings) override;
	//! The default camera target and position.
	void prepareDefaultCamera(irr::scene::ICameraSceneNode* camera) override;

	const irr::core::vector3df& getDefaultCameraPosition() const { return DefaultCameraPosition; }
	const irr::core::vector3df& getDefaultCameraTarget() const { return DefaultCameraTarget; }
	void setDefaultCamera(const irr::core::vector3df& position, const irr::core::vector3df& target);
	const SVindel3DSceneOptions& getOptions() const { return Options; }
	void setOptions(const SVindel3DSceneOptions& options) { Options = options; }

private:
	void readOptions(CVindelDeserializer* reader);
	void writeOptions(CVindelSerializer* writer) const;
	void writeSceneValues(CVindelSerializer* writer) const;

	irr::core::vector3df DefaultCameraPosition;
	irr::core::vector3df DefaultCameraTarget;
	SVindel3DSceneOptions Options;
};

#endif
