#ifndef C_VINDEL_NODE_SET_H_INCLUDED
#define C_VINDEL_NODE_SET_H_INCLUDED

#include <irrTypes.h>

#include <cstdint>
#include <vector>

namespace irr
{
namespace scene
{
class ISceneNode;
}
} // namespace irr

//! A set of node pointers that are only compared, never followed: open addressing over a
//! power-of-two table, so that filling it with a whole tree costs little more than the walk.
class CVindelNodeSet
{
public:
	void clear();
	//! Makes room for count entries without growing on the way.
	void reserve(irr::u32 count);
	void insert(const irr::scene::ISceneNode* node);
	void erase(const irr::scene::ISceneNode* node);
	bool contains(const irr::scene::ISceneNode* node) const;
	irr::u32 size() const { return Count; }

private:
	irr::u32 slotOf(const irr::scene::ISceneNode* node) const;
	void grow();

	//! Empty slots hold null; erased ones hold the tombstone, which no node can be.
	std::vector<const irr::scene::ISceneNode*> Slots;
	irr::u32 Count = 0;
	irr::u32 Used = 0;
};

#endif
