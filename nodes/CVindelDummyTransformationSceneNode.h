#ifndef C_VINDEL_DUMMY_TRANSFORMATION_SCENE_NODE_H_INCLUDED
#define C_VINDEL_DUMMY_TRANSFORMATION_SCENE_NODE_H_INCLUDED

#include <IDummyTransformationSceneNode.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

//! The document's dummy transformation node ("vdyt"): a group or attachment point whose relative
//! transformation is a stored matrix; position, rotation and scale are kept but not used. Draws nothing.
class CVindelDummyTransformationSceneNode : public irr::scene::IDummyTransformationSceneNode,
                                            public IVindelSerializationSupport,
                                            public IVindelNodeReferenceSupport
{
public:
	CVindelDummyTransformationSceneNode(irr::scene::ISceneNode* parent,
	                                    irr::scene::ISceneManager* sceneManager, irr::s32 id);

	// ISceneNode
	void render() override {}
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::core::matrix4 getRelativeTransformation() const override { return RelativeTransformationMatrix; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;

	// IDummyTransformationSceneNode
	irr::core::matrix4& getRelativeTransformationMatrix() override { return RelativeTransformationMatrix; }

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	irr::core::matrix4 RelativeTransformationMatrix;
	irr::core::aabbox3df Box;
};

#endif
