#ifndef DOCUMENT_TEST_SUPPORT_H_INCLUDED
#define DOCUMENT_TEST_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>

#include <irrlicht.h>
#include <functional>
#include <string>
#include <vector>

#include "document/CVindelBehaviourFactory.h"
#include "document/CVindelMetaDataContainer.h"
#include "document/CVindelNodeFactory.h"
#include "format/CVindelSerializer.h"
#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelActiveCameraSupport.h"
#include "nodes/IVindelCollisionSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"
#include "tests/PlayerTestSupport.h"

class CVindelDocument;
class CVindelCameraSceneNode;
class CVindelMeshSceneNode;

namespace vindeltest
{

//! Keeps the engine's log lines instead of printing them.
class CLogRecorder : public irr::IEventReceiver
{
public:
	bool OnEvent(const irr::SEvent& event) override;
	//! Lines that contain text.
	irr::u32 count(const char* text) const;
	std::vector<std::string> Lines;
};

//! A null-driver device per test, with its log lines recorded.
class DocumentTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	//! A memory file over what the writer holds; the caller drops it.
	irr::io::IReadFile* createFile(const CVindelSerializer& writer,
	                               const irr::io::path& name = "archive") const;
	//! A new document loaded from the writer's bytes; the caller drops it.
	CVindelDocument* loadDocument(const CVindelSerializer& writer, irr::s32* result = nullptr,
	                              const irr::c8* scriptOutputDirectory = nullptr) const;

	irr::IrrlichtDevice* Device = nullptr;
	irr::scene::ISceneManager* Smgr = nullptr;
	CLogRecorder Log;
};

//! The shared temporary directory of the tests.
using ::CTemporaryDirectory;

//! The fixed part of a node record as tests write it.
struct SNodeRecord
{
	irr::u32 Type = 0;
	irr::s32 Id = -1;
	irr::core::stringc Name;
	irr::core::vector3df Position;
	irr::core::vector3df Rotation;
	irr::core::vector3df Scale = irr::core::vector3df(1.f, 1.f, 1.f);
	irr::u8 Visible = 1;
	irr::u32 Culling = irr::scene::EAC_BOX;
};

//! The type the root record carries: the scene manager's own, which no node class takes.
const irr::u32 ROOT_TYPE = irr::scene::ESNT_SCENE_MANAGER;

//! The header and an open document chunk.
void beginDocument(CVindelSerializer& writer, const irr::c8* version = "0530", const irr::c8* magic = "vndl");
//! An open scene chunk with its kind and base record.
void beginScene(CVindelSerializer& writer, irr::u32 kind, const irr::c8* name,
                irr::u32 background = 0xFF102030);
//! A complete scene chunk holding only its base record.
void writeEmptyScene(CVindelSerializer& writer, irr::u32 kind, const irr::c8* name);
//! An open node tree chunk and an open root record with its ambient light.
void beginNodeTree(CVindelSerializer& writer,
                   const irr::video::SColorf& ambient = irr::video::SColorf(0, 0, 0, 1));
//! An open node record chunk with its fixed part.
void beginNodeRecord(CVindelSerializer& writer, const SNodeRecord& record);
//! The data chunk of a CTestNode.
void writeTestNodeData(CVindelSerializer& writer, irr::s32 payload, irr::s32 referencedId = -1);
void writeMaterialChunk(CVindelSerializer& writer, const irr::video::SMaterial& material);
//! A behaviour chunk of a CTestBehaviour.
void writeTestBehaviour(CVindelSerializer& writer, irr::s32 type, irr::s32 payload);
void writeStartScene(CVindelSerializer& writer, irr::s32 index);
//! The project script chunk holding code.
void writeProjectScript(CVindelSerializer& writer, const std::string& code);
//! A complete scene chunk of kind 0 holding the node tree that build makes in the scene manager
//! of a null-driver device of its own.
void writeNodeScene(CVindelSerializer& writer, const irr::c8* name, irr::u32 background,
                    const std::function<void(irr::scene::ISceneManager*)>& build);
//! The start scene index 0, the document chunk closed: the document's bytes.
std::vector<irr::u8> finishDocument(CVindelSerializer& writer);
//! The active camera of the scene, 50 in front of the origin looking at it; the scene manager holds it.
CVindelCameraSceneNode* addActiveCamera(irr::scene::ISceneManager* smgr, irr::s32 id);
//! An unlit cube mesh node under the root, scaled to size, every vertex in colour (0xRRGGBB); the
//! scene manager holds it.
CVindelMeshSceneNode* addUnlitCube(irr::scene::ISceneManager* smgr, irr::s32 id,
                                   const irr::core::vector3df& position, const irr::core::vector3df& size,
                                   irr::u32 colour);

//! A node with a record of its own: a payload and the id of a node in its subtree, resolved once
//! its record is read. Derives from the metadata container like the mesh node.
class CTestNode : public irr::scene::ISceneNode,
                  public IVindelSerializationSupport,
                  public IVindelNodeReferenceSupport,
                  public CVindelMetaDataContainer
{
public:
	CTestNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id, irr::u32 type,
	          irr::u32 materialCount, const irr::core::vector3df& position);
	~CTestNode() override;

	void render() override {}
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override { return irr::scene::ESCENE_NODE_TYPE(Type); }
	irr::u32 getMaterialCount() const override { return Materials.size(); }
	irr::video::SMaterial& getMaterial(irr::u32 index) override { return Materials[index]; }
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
	void resolveNodeReferences() override;

	irr::u32 Type;
	irr::core::aabbox3df Box;
	irr::core::array<irr::video::SMaterial> Materials;
	irr::s32 Payload = 0;
	irr::s32 ReferencedId = -1;
	irr::scene::ISceneNode* Referenced = nullptr;
	irr::u32 ResolveCount = 0;
	irr::u32 ChildrenAtResolve = 0;
};

//! Creator of CTestNode for the factory.
template <irr::u32 TYPE, irr::u32 MATERIALS>
irr::scene::ISceneNode* createTestNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr,
                                       irr::s32 id, const irr::core::vector3df& position)
{
	return new CTestNode(parent, smgr, id, TYPE, MATERIALS, position);
}

//! A behaviour with a one-field record.
class CTestBehaviour : public irr::scene::ISceneNodeAnimator, public IVindelSerializationSupport
{
public:
	explicit CTestBehaviour(irr::s32 type) : Type(type) {}
	void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override {}
	irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode* node,
	                                            irr::scene::ISceneManager* newManager = 0) override;
	irr::scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return irr::scene::ESCENE_NODE_ANIMATOR_TYPE(Type);
	}
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

	irr::s32 Type;
	irr::s32 Payload = 0;
};

template <irr::s32 TYPE>
irr::scene::ISceneNodeAnimator* createTestBehaviour(irr::scene::ISceneManager*, irr::gui::ICursorControl*)
{
	return new CTestBehaviour(TYPE);
}

//! A mesh node of the document's mesh type with the collision flag.
class CTestMeshNode : public irr::scene::IMeshSceneNode, public IVindelCollisionSupport
{
public:
	CTestMeshNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::scene::IMesh* mesh,
	              bool collision);
	~CTestMeshNode() override;
	void render() override {}
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	void setMesh(irr::scene::IMesh* mesh) override;
	irr::scene::IMesh* getMesh() override { return Mesh; }
	irr::scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const irr::scene::IMesh*, irr::s32, bool,
	                                                             irr::f32) override
	{
		return nullptr;
	}
	void setReadOnlyMaterials(bool) override {}
	bool isReadOnlyMaterials() const override { return false; }
	bool isCollisionEnabled() const override { return Collision; }

	irr::scene::IMesh* Mesh = nullptr;
	bool Collision;
	irr::core::aabbox3df Box;
};

//! An animated mesh node of the document's animated mesh type, holding a mesh and nothing else.
class CTestAnimatedMeshNode : public irr::scene::IAnimatedMeshSceneNode
{
public:
	CTestAnimatedMeshNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr,
	                      irr::scene::IAnimatedMesh* mesh);
	~CTestAnimatedMeshNode() override;
	void render() override {}
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	void setCurrentFrame(irr::f32) override {}
	bool setFrameLoop(irr::s32, irr::s32) override { return false; }
	void setAnimationSpeed(irr::f32) override {}
	irr::f32 getAnimationSpeed() const override { return 0.f; }
	irr::scene::IShadowVolumeSceneNode* addShadowVolumeSceneNode(const irr::scene::IMesh*, irr::s32, bool,
	                                                             irr::f32) override
	{
		return nullptr;
	}
	irr::scene::IBoneSceneNode* getJointNode(const irr::c8*) override { return nullptr; }
	irr::scene::IBoneSceneNode* getJointNode(irr::u32) override { return nullptr; }
	irr::u32 getJointCount() const override { return 0; }
	bool setMD2Animation(irr::scene::EMD2_ANIMATION_TYPE) override { return false; }
	bool setMD2Animation(const irr::c8*) override { return false; }
	irr::f32 getFrameNr() const override { return 0.f; }
	irr::s32 getStartFrame() const override { return 0; }
	irr::s32 getEndFrame() const override { return 0; }
	void setLoopMode(bool) override {}
	bool getLoopMode() const override { return false; }
	void setAnimationEndCallback(irr::scene::IAnimationEndCallBack*) override {}
	void setReadOnlyMaterials(bool) override {}
	bool isReadOnlyMaterials() const override { return false; }
	void setMesh(irr::scene::IAnimatedMesh* mesh) override;
	irr::scene::IAnimatedMesh* getMesh() override { return Mesh; }
	const irr::scene::SMD3QuaternionTag* getMD3TagTransformation(const irr::core::stringc&) override
	{
		return nullptr;
	}
	void setJointMode(irr::scene::E_JOINT_UPDATE_ON_RENDER) override {}
	void setTransitionTime(irr::f32) override {}
	void animateJoints(bool) override {}
	void setRenderFromIdentity(bool) override {}
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
	{
		return nullptr;
	}

	irr::scene::IAnimatedMesh* Mesh = nullptr;
	irr::core::aabbox3df Box;
};

//! A camera node of the document's camera type with the active flag.
class CTestCamera : public irr::scene::ICameraSceneNode, public IVindelActiveCameraSupport
{
public:
	CTestCamera(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id, bool active);
	void render() override {}
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	bool isActive() const override { return Active; }
	void setProjectionMatrix(const irr::core::matrix4& m, bool) override { Matrix = m; }
	const irr::core::matrix4& getProjectionMatrix() const override { return Matrix; }
	const irr::core::matrix4& getViewMatrix() const override { return Matrix; }
	void setViewMatrixAffector(const irr::core::matrix4&) override {}
	const irr::core::matrix4& getViewMatrixAffector() const override { return Matrix; }
	bool OnEvent(const irr::SEvent&) override { return false; }
	void setTarget(const irr::core::vector3df& target) override { Target = target; }
	void setRotation(const irr::core::vector3df& rotation) override { ISceneNode::setRotation(rotation); }
	const irr::core::vector3df& getTarget() const override { return Target; }
	void setUpVector(const irr::core::vector3df& up) override { Up = up; }
	const irr::core::vector3df& getUpVector() const override { return Up; }
	irr::f32 getNearValue() const override { return 1.f; }
	irr::f32 getFarValue() const override { return 1000.f; }
	irr::f32 getAspectRatio() const override { return 1.f; }
	irr::f32 getFOV() const override { return 1.f; }
	void setNearValue(irr::f32) override {}
	void setFarValue(irr::f32) override {}
	void setAspectRatio(irr::f32) override {}
	void setFOV(irr::f32) override {}
	const irr::scene::SViewFrustum* getViewFrustum() const override { return &Frustum; }
	void setInputReceiverEnabled(bool) override {}
	bool isInputReceiverEnabled() const override { return false; }
	void bindTargetAndRotation(bool) override {}
	bool getTargetAndRotationBinding() const override { return false; }

	bool Active;
	irr::core::aabbox3df Box;
	irr::core::matrix4 Matrix;
	irr::core::vector3df Target;
	irr::core::vector3df Up = irr::core::vector3df(0.f, 1.f, 0.f);
	irr::scene::SViewFrustum Frustum;
};

//! Installs a node creator for the test's lifetime and puts the previous one back.
class CScopedNodeType
{
public:
	CScopedNodeType(irr::u32 type, VindelNodeCreator creator);
	~CScopedNodeType();

private:
	irr::u32 Type;
	VindelNodeCreator Previous;
};

//! Installs a behaviour creator for the test's lifetime and puts the previous one back.
class CScopedBehaviourType
{
public:
	CScopedBehaviourType(irr::s32 type, VindelBehaviourCreator creator);
	~CScopedBehaviourType();

private:
	irr::s32 Type;
	VindelBehaviourCreator Previous;
};

} // namespace vindeltest

#endif
