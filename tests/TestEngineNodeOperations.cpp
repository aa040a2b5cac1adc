/*
 * Checks the functions that place children and animators at an index, find an animator by type and
 * search a tree, using a scene on Irrlicht's null driver. Nodes get one-letter names and animators
 * one-letter tags, so the order of a list can be read back as a short string such as "AcB" and
 * compared. The fixture's Parent serves as the starting place of nodes that are then moved; the
 * last test covers the node type codes and needs no device.
 */
#include <gtest/gtest.h>

#include <irrlicht.h>
#include <string>

#include "engine/VindelNodeOperations.h"
#include "engine/VindelNodeTypes.h"

using namespace irr;

namespace
{
// An animator that does nothing but report a chosen type number and tag. The tag tells apart two
// animators of the same type.
class CTypedAnimator : public scene::ISceneNodeAnimator
{
public:
	CTypedAnimator(s32 type, char tag) : Type(type), Tag(tag) {}
	void animateNode(scene::ISceneNode* node, u32 timeMs) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode* node, scene::ISceneManager* newManager) override
	{
		return new CTypedAnimator(Type, Tag);
	}
	scene::ESCENE_NODE_ANIMATOR_TYPE getType() const override
	{
		return scene::ESCENE_NODE_ANIMATOR_TYPE(Type);
	}
	char getTag() const { return Tag; }

private:
	s32 Type;
	char Tag;
};

class EngineNodeOperations : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = createDevice(video::EDT_NULL);
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
		Parent = Smgr->addEmptySceneNode();
	}
	// Dropping the device also frees the scene manager and its nodes, so the tests don't remove
	// them.
	void TearDown() override { Device->drop(); }

	scene::ISceneNode* addNamedChild(scene::ISceneNode* parent, const c8* name)
	{
		scene::ISceneNode* node = Smgr->addEmptySceneNode(parent);
		node->setName(name);
		return node;
	}

	static std::string childNames(scene::ISceneNode* node)
	{
		std::string names;
		for (scene::ISceneNode* child : node->getChildren())
			names += child->getName();
		return names;
	}

	static std::string animatorTags(scene::ISceneNode* node)
	{
		std::string tags;
		// The cast is unchecked, so nodes passed here may carry no animators but CTypedAnimator.
		for (scene::ISceneNodeAnimator* animator : node->getAnimators())
			tags += static_cast<CTypedAnimator*>(animator)->getTag();
		return tags;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	scene::ISceneNode* Parent = nullptr;
};
} // namespace

// With two children, 0 to 2 insert before that position, 2 being the end. An index above the count
// or below zero puts the child at the front, not at the end.
TEST_F(EngineNodeOperations, InsertChildPlacesByIndexRule)
{
	const struct
	{
		s32 index;
		const char* expected;
	} cases[] = {{0, "cAB"}, {1, "AcB"}, {2, "ABc"}, {3, "cAB"}, {5, "cAB"}, {-1, "cAB"}};
	for (const auto& c : cases)
	{
		scene::ISceneNode* parent = Smgr->addEmptySceneNode();
		addNamedChild(parent, "A");
		addNamedChild(parent, "B");
		// The child starts under another parent, so the insertion also has to detach it there.
		scene::ISceneNode* child = addNamedChild(Parent, "c");
		ASSERT_TRUE(insertChild(parent, child, c.index));
		EXPECT_EQ(childNames(parent), c.expected) << "index " << c.index;
		EXPECT_EQ(child->getParent(), parent);
		EXPECT_FALSE(isNodeInTree(Parent, child)) << "the old parent still holds it, index " << c.index;
	}
}

TEST_F(EngineNodeOperations, InsertChildMovesANodeWithinItsOwnParent)
{
	addNamedChild(Parent, "A");
	addNamedChild(Parent, "B");
	scene::ISceneNode* c = addNamedChild(Parent, "C");
	// A move takes the node out of the list and puts it back; an equal count afterwards shows that
	// no reference was lost or left over.
	const s32 references = c->getReferenceCount();
	// Without C the list is A, B: index 1 puts C between them, index 2 at the end again.
	ASSERT_TRUE(insertChild(Parent, c, 1));
	EXPECT_EQ(childNames(Parent), "ACB");
	ASSERT_TRUE(insertChild(Parent, c, 2));
	EXPECT_EQ(childNames(Parent), "ABC");
	ASSERT_TRUE(insertChild(Parent, c, 3));
	EXPECT_EQ(childNames(Parent), "CAB");
	EXPECT_EQ(c->getReferenceCount(), references);
}

// A node can't go below itself or its own descendant. A refused call returns false and leaves the
// tree as it was.
TEST_F(EngineNodeOperations, InsertChildRefusesCycles)
{
	scene::ISceneNode* child = addNamedChild(Parent, "A");
	scene::ISceneNode* grandChild = addNamedChild(child, "B");
	EXPECT_FALSE(insertChild(grandChild, Parent, 0));
	EXPECT_FALSE(insertChild(child, child, 0));
	EXPECT_FALSE(insertChild(nullptr, child, 0));
	EXPECT_FALSE(insertChild(child, nullptr, 0));
	EXPECT_EQ(grandChild->getParent(), child);
	EXPECT_EQ(child->getParent(), Parent);
	EXPECT_TRUE(grandChild->getChildren().empty());
}

TEST_F(EngineNodeOperations, InsertAnimatorPlacesByIndexRule)
{
	const struct
	{
		s32 index;
		const char* expected;
	} cases[] = {{0, "aXY"}, {1, "XaY"}, {2, "XYa"}, {3, "aXY"}, {5, "aXY"}};
	for (const auto& c : cases)
	{
		scene::ISceneNode* node = Smgr->addEmptySceneNode();
		for (char tag : {'X', 'Y'})
		{
			CTypedAnimator* animator = new CTypedAnimator(100, tag);
			node->addAnimator(animator);
			// addAnimator takes its own reference, so the one from new is given up here.
			animator->drop();
		}
		CTypedAnimator* inserted = new CTypedAnimator(101, 'a');
		ASSERT_TRUE(insertAnimator(node, inserted, c.index));
		EXPECT_EQ(animatorTags(node), c.expected) << "index " << c.index;
		// One reference belongs to the test and one to the node: insertAnimator does not take over
		// the caller's.
		EXPECT_EQ(inserted->getReferenceCount(), 2);
		inserted->drop();
	}
	EXPECT_FALSE(insertAnimator(Parent, nullptr, 0));
}

TEST_F(EngineNodeOperations, GetAnimatorOfTypeFindsTheFirstInListOrder)
{
	for (auto entry : {std::make_pair(100, 'X'), std::make_pair(107, 'P'), std::make_pair(107, 'Q')})
	{
		CTypedAnimator* animator = new CTypedAnimator(entry.first, entry.second);
		Parent->addAnimator(animator);
		animator->drop();
	}
	auto tagOf = [this](s32 type)
	{
		scene::ISceneNodeAnimator* found = getAnimatorOfType(Parent, type);
		// '-' stands for no animator of that type.
		return found ? static_cast<CTypedAnimator*>(found)->getTag() : '-';
	};
	EXPECT_EQ(tagOf(107), 'P');
	EXPECT_EQ(tagOf(100), 'X');
	EXPECT_EQ(tagOf(118), '-');

	CTypedAnimator* front = new CTypedAnimator(107, 'R');
	// Goes before P, which was added earlier: list order decides, not the order of creation.
	insertAnimator(Parent, front, 0);
	front->drop();
	EXPECT_EQ(tagOf(107), 'R');
	EXPECT_EQ(getAnimatorOfType(nullptr, 107), nullptr);
}

TEST_F(EngineNodeOperations, IsNodeInTreeComparesPointersDepthFirst)
{
	scene::ISceneNode* root = Smgr->getRootSceneNode();
	scene::ISceneNode* a = addNamedChild(Parent, "A");
	scene::ISceneNode* deep = addNamedChild(addNamedChild(a, "B"), "C");
	scene::ISceneNode* other = addNamedChild(Parent, "D");
	EXPECT_TRUE(isNodeInTree(root, deep));
	EXPECT_TRUE(isNodeInTree(root, root));
	EXPECT_TRUE(isNodeInTree(a, deep));
	EXPECT_FALSE(isNodeInTree(a, other));
	EXPECT_FALSE(isNodeInTree(root, nullptr));
	EXPECT_FALSE(isNodeInTree(nullptr, deep));

	// A removed node that is gone for good: the test only compares its old address.
	const scene::ISceneNode* removed = other;
	// The parent held the only reference, so removing the node deletes it.
	other->remove();
	EXPECT_FALSE(isNodeInTree(root, removed));
}

TEST(EngineNodeTypes, CodesAreFourCharactersLowestByteFirst)
{
	// With 'v' in the lowest byte the value is 0x68736D76; stored lowest byte first it reads
	// "vmsh".
	EXPECT_EQ(u32(EVNT_MESH), u32('v') | u32('m') << 8 | u32('s') << 16 | u32('h') << 24);
	EXPECT_EQ(u32(EVNT_UNKNOWN), u32(scene::ESNT_UNKNOWN));
	EXPECT_TRUE(isVindelNodeType(EVNT_HOTSPOT));
	EXPECT_FALSE(isVindelNodeType(EVNT_UNKNOWN));
	EXPECT_FALSE(isVindelNodeType(scene::ESNT_MESH));
}
