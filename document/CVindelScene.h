#ifndef C_VINDEL_SCENE_H_INCLUDED
#define C_VINDEL_SCENE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrString.h>

namespace irr
{
class ITimer;
namespace scene
{
class ISceneManager;
class ISceneNode;
class IMetaTriangleSelector;
class ITriangleSelector;
class ICameraSceneNode;
} // namespace scene
} // namespace irr
class CVindelDeserializer;
class CVindelSerializer;
class CVindelSceneContext;
class IVindelMetaTriangleSelector;

//! One scene of a document; owns its own child scene manager and the context beside it.
class CVindelScene : public virtual irr::IReferenceCounted
{
public:
	enum EKind
	{
		KIND_3D = 0,
		KIND_PANORAMA = 1
	};

	CVindelScene(irr::scene::ISceneManager* sceneManager, irr::ITimer* timer);
	~CVindelScene() override;

	//! 0 for a 3D scene, 1 for a panorama scene.
	virtual irr::s32 getKind() const = 0;
	virtual void resetContent() = 0;
	//! Writes the scene chunk's content after the kind: the base record and the scene's children.
	virtual void writeRecord(CVindelSerializer* writer) = 0;
	//! Reads the scene chunk's content after the kind. With keepSettings the scene keeps its name,
	//! background colour and the settings its kind says it keeps.
	virtual void readRecord(CVindelDeserializer* reader, bool keepSettings) = 0;

	//! Borrowed.
	irr::scene::ISceneManager* getSceneManager() const { return SceneManager; }
	//! Replaces the manager (drops the old one) and gives the new one a fresh context.
	void setSceneManager(irr::scene::ISceneManager* sceneManager);
	//! Borrowed; the context of the current manager.
	CVindelSceneContext* getSceneContext() const { return SceneContext; }

	const irr::core::stringc& getName() const { return Name; }
	void setName(const irr::c8* name) { Name = name ? name : ""; }

	//! A new meta selector over the scene's collidable geometry; the caller drops it. With
	//! assignToNodes, nodes without a selector get the one made for them.
	irr::scene::IMetaTriangleSelector* createWorldSelector(bool assignToNodes);
	//! Borrowed; the first camera of the scene marked active, or none.
	irr::scene::ICameraSceneNode* findActiveCamera();
	//! Places the camera the player makes for a scene that has no active camera of its own.
	virtual void prepareDefaultCamera(irr::scene::ICameraSceneNode* camera) {}

protected:
	//! Reads the first child of the scene chunk, the base record. Any other first child is read
	//! again as a regular child by the caller's loop.
	void readBaseRecord(CVindelDeserializer* reader, long sceneEnd, bool keepSettings);
	void writeBaseRecord(CVindelSerializer* writer) const;
	//! Removes every node, processing the deletion queue first.
	void removeAllNodes();

	irr::core::stringc Name;
	irr::scene::ISceneManager* SceneManager;
	irr::ITimer* Timer;
	CVindelSceneContext* SceneContext;

private:
	void addMeshSelectors(IVindelMetaTriangleSelector* world, bool assignToNodes);
	void addSkinnedMeshSelectors(IVindelMetaTriangleSelector* world, bool assignToNodes);
	static void addSelector(IVindelMetaTriangleSelector* world, irr::scene::ITriangleSelector* selector,
	                        irr::scene::ISceneNode* node, bool isTerrain, bool assignToNodes);
};

#endif
