#ifndef C_VINDEL_PATH_SCENE_NODE_H_INCLUDED
#define C_VINDEL_PATH_SCENE_NODE_H_INCLUDED

#include <ISceneNode.h>
#include <irrArray.h>

#include "format/IVindelSerializationSupport.h"
#include "nodes/IVindelNodeReferenceSupport.h"

//! The document's path ("vpth"): a Hermite curve through control points in the node's own space,
//! open or closed, that the follow-path behaviour moves nodes along. It draws the points and the
//! curve only while its debug data is shown, which the editing tool does and the player never.
class CVindelPathSceneNode : public irr::scene::ISceneNode,
                             public IVindelSerializationSupport,
                             public IVindelNodeReferenceSupport
{
public:
	//! A new path: the points (0, 0, 0), (10, 5, 5), (20, 0, 0), tightness 0.5, open.
	CVindelPathSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, irr::s32 id,
	                     const irr::core::vector3df& position = irr::core::vector3df(0.f, 0.f, 0.f));

	//! The point of the curve at t: 0 to 1 runs from the first point to the last (open paths clamp
	//! t to that range), or once round to the first point again on a closed path. In the node's own
	//! space, or in the world's unless localSpace. The origin for paths of fewer than two points.
	irr::core::vector3df getPathPoint(irr::f32 t, bool localSpace) const;

	const irr::core::array<irr::core::vector3df>& getPoints() const { return Points; }
	//! Replaces the points; the box becomes the one around them.
	void setPoints(const irr::core::array<irr::core::vector3df>& points);
	irr::f32 getTightness() const { return Tightness; }
	void setTightness(irr::f32 tightness) { Tightness = tightness; }
	bool isClosedCircle() const { return IsClosedCircle; }
	void setClosedCircle(bool closed) { IsClosedCircle = closed; }

	// ISceneNode
	void OnRegisterSceneNode() override;
	void render() override;
	const irr::core::aabbox3df& getBoundingBox() const override { return Box; }
	irr::scene::ESCENE_NODE_TYPE getType() const override;
	irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = 0,
	                              irr::scene::ISceneManager* newManager = 0) override;
	//! "Tightness", "IsClosedCircle", then "Point1" to "PointN".
	void serializeAttributes(irr::io::IAttributes* out,
	                         irr::io::SAttributeReadWriteOptions* options = 0) const override;
	//! Points given as "Point1" onwards, up to the first missing number, replace the points.
	void deserializeAttributes(irr::io::IAttributes* in,
	                           irr::io::SAttributeReadWriteOptions* options = 0) override;

	// IVindelSerializationSupport
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;

private:
	void recalculateBox();

	irr::core::aabbox3df Box;
	irr::f32 Tightness;
	bool IsClosedCircle;
	irr::core::array<irr::core::vector3df> Points;
};

#endif
