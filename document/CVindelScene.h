#ifndef C_VINDEL_SCENE_H_INCLUDED
#define C_VINDEL_SCENE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrString.h>

namespace irr
{
class ITimer;
namespace scene { class ISceneManager; class IMetaTriangleSelector; class ICameraSceneNode; }
}
class CVindelDeserializer;
class CVindelSerializer;
class CVindelSceneContext;

//! One scene of a document; owns its own child scene manager and the context beside it.
class CVindelScene : public virtual irr::IReferenceCounted
{
public:
	enum EKind { KIND_3D = 0, KIND_PANORAMA = 1 };

	CVindelScene(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	~CVindelScene() override;

	//! 0 for a 3D scene, 1 for a panorama scene.
	virtual irr::s32 getKind() const = 0;
	virtual void resetContent() = 0;
	virtual void writeRecord(CVindelSerializer* writer) = 0;
	virtual void readRecord(CVindelDeserializer* reader, bool keepSettings) = 0;

	//! Borrowed.
	irr::scene::ISceneManager* getSceneManager() const { return SceneManager; }
	//! Replaces the manager (drops the old one) and gives the new one a fresh context.
	void setSceneManager(irr::scene::ISceneManager* sceneManager);
	//! Borrowed; the context of the current manager.
	CVindelSceneContext* getSceneContext() const { return SceneContext; }

	const irr::core::stringc& getName() const { return Name; }
	void setName(const irr::c8* name) { Name = name ? name : ""; }

	//! A new meta selector over the scene's collidable geometry; the caller drops it.
	irr::scene::IMetaTriangleSelector* createWorldSelector(bool assignToNodes);
	//! Borrowed; the first camera of the scene marked active, or none.
	irr::scene::ICameraSceneNode* findActiveCamera();

protected:
	irr::core::stringc Name;
	irr::scene::ISceneManager* SceneManager;
	irr::ITimer* Timer;
	CVindelSceneContext* SceneContext;
};

#endif
