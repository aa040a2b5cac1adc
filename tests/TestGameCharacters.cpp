// Game characters and the shoot action stepped at chosen virtual times over boxes of the null
// driver: enemies and tags, approach and attack timing, damage and death, being stuck, patrols and
// paths, direct shots and bullets, the health and damage node variables, records, attributes,
// clones and deletions.
#include "tests/WalkingTestSupport.h"

#include "actions/COrvActionCloneSceneNode.h"
#include "actions/COrvActionShoot.h"
#include "behaviours/CVindelAnimatorCollisionResponse.h"
#include "behaviours/CVindelAnimatorFlyStraight.h"
#include "behaviours/CVindelAnimatorGameAI.h"
#include "document/CVindelBehaviourFactory.h"
#include "engine/CVindelSkinnedMesh.h"
#include "engine/VindelActionTypes.h"
#include "engine/VindelBehaviourTypes.h"
#include "engine/VindelNodeOperations.h"
#include "nodes/CVindelAnimatedMeshSceneNode.h"
#include "nodes/CVindelPathSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace walkingtest;

namespace
{
typedef CVindelAnimatorGameAI AI;

//! Puts its node back where it was every frame, as a wall right in front of it would.
class CPin : public CVindelBehaviour
{
public:
	// The pin must be added to the node after the AI. Animators run in the order they were added,
	// so the AI makes its step first and the pin takes it back within the same frame.
	explicit CPin(const core::vector3df& at) : CVindelBehaviour(nullptr), At(at) {}
	void animateNode(scene::ISceneNode* node, u32) override { node->setPosition(At); }
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	core::vector3df At;
};

class GameCharacters : public WalkingTest
{
protected:
	void SetUp() override
	{
		WalkingTest::SetUp();
		registerVindelSystemTypes();
	}

	//! A 10-unit box actor on the node it makes, with the world; the node holds the behaviour.
	AI* addActor(const core::vector3df& position, s32 mode, const c8* tags = "anyactor",
	             const c8* attacks = "anyactor", s32 id = -1)
	{
		// The last argument keeps the box out of the collision world, so an actor's own geometry
		// blocks neither walks nor shots. With a height of 10, a box centred at Y 5 stands on Y 0.
		scene::ISceneNode* node = addBox(position, core::vector3df(10.f, 10.f, 10.f), false);
		node->setID(id);
		return attach(node, mode, tags, attacks);
	}
	// Returns a borrowed pointer: after the drop the node holds the behaviour, so the pointer dies
	// with the node. Tests that clear or delete nodes must not use it afterwards.
	AI* attach(scene::ISceneNode* node, s32 mode, const c8* tags = "anyactor", const c8* attacks = "anyactor")
	{
		AI* actor = static_cast<AI*>(CVindelBehaviourFactory::createBehaviour(EVBT_GAME_AI, Smgr, nullptr));
		actor->setMode(mode);
		actor->setTags(tags);
		actor->setAttacksActorsWithTags(attacks);
		actor->setWorld(World);
		node->addAnimator(actor);
		actor->drop();
		return actor;
	}
	// Searches depth first for the node whose game AI is this very object, comparing addresses and
	// not types alone. It returns null when the actor is in no node below root, and the tests use
	// the result unchecked, so pass only actors that are still in the scene.
	static scene::ISceneNode* nodeOf(AI* actor, scene::ISceneNode* root)
	{
		if (getAnimatorOfType(root, EVBT_GAME_AI) == actor)
			return root;
		for (scene::ISceneNode* child : root->getChildren())
			if (scene::ISceneNode* found = nodeOf(actor, child))
				return found;
		return nullptr;
	}
	scene::ISceneNode* nodeOf(AI* actor) { return nodeOf(actor, Smgr->getRootSceneNode()); }

	//! The health an author gives, not a change of it.
	void setStartingHealth(AI* actor, s32 health)
	{
		io::IAttributes* attributes = createAttributes();
		attributes->addInt("Health", health);
		actor->deserializeAttributes(attributes);
		attributes->drop();
	}
	//! A list whose one action notes label and the virtual time of each run; the caller drops it.
	IOrvActionHandler* createTimedList(const std::string& label, IOrvAction* more = nullptr)
	{
		// The noting action goes in before the optional second one, so the label is logged before
		// a shot fired by the same list takes effect. The lambda copies the label but reads the
		// timer when it runs, so the entry carries the time of the run and not of the set-up.
		COrvActionHandler* list = new COrvActionHandler(nullptr, nullptr);
		CRecordingAction* action = new CRecordingAction(99, nullptr, label);
		action->OnRun = [this, label]()
		{ Log.push_back(label + "@" + std::to_string(Device->getTimer()->getTime())); };
		list->addAction(action);
		action->drop();
		if (more)
			list->addAction(more);
		return list;
	}
	// Drops its own reference once the actor has the list, so the list lives as long as the actor
	// keeps it. The caller still owns its reference to the extra action and drops that itself.
	void setList(AI* actor, AI::EList which, const std::string& label, IOrvAction* more = nullptr)
	{
		IOrvActionHandler* list = createTimedList(label, more);
		actor->setList(which, list);
		list->drop();
	}
	//! A direct shot of the current character or camera; the caller drops it.
	static COrvActionShoot* createShot(s32 damage, f32 range)
	{
		COrvActionShoot* shoot = new COrvActionShoot();
		shoot->Damage = damage;
		shoot->WeaponRange = range;
		return shoot;
	}
	//! The virtual times of the log entries that begin with label.
	std::vector<u32> timesOf(const std::string& label) const
	{
		std::vector<u32> times;
		for (const std::string& entry : Log)
			if (entry.compare(0, label.size() + 1, label + "@") == 0)
				times.push_back(u32(std::stoul(entry.substr(label.size() + 1))));
		return times;
	}
	size_t count(const std::string& label) const { return timesOf(label).size(); }

	//! A "vanm" node playing a 50-frame mesh with the given ranges; borrowed.
	CVindelAnimatedMeshSceneNode* addRangedNode(const std::vector<SVindelAnimationRange>& ranges)
	{
		CVindelAnimatedMeshSceneNode* node =
		    new CVindelAnimatedMeshSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
		CVindelSkinnedMesh* mesh = CVindelSkinnedMesh::create(Smgr);
		scene::ISkinnedMesh::SJoint* joint = mesh->addJoint(nullptr);
		for (f32 frame : {0.f, 50.f})
		{
			scene::ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
			key->frame = frame;
			key->position = core::vector3df(frame, 0.f, 0.f);
		}
		mesh->finalize();
		for (const SVindelAnimationRange& range : ranges)
			mesh->addAnimationRange(range);
		node->setMesh(mesh);
		mesh->drop();
		node->drop();
		return node;
	}

	scene::ICameraSceneNode* addCamera(const core::vector3df& position, const core::vector3df& target)
	{
		scene::ICameraSceneNode* camera = Smgr->addCameraSceneNode(nullptr, position, target);
		// Shots can be run before the first frame has updated the scene, so the absolute transform
		// must be right at once.
		camera->updateAbsolutePosition();
		return camera;
	}
	//! What the impact parameter holds before a test's shots.
	const core::vector3df NO_IMPACT = core::vector3df(-1.f, -1.f, -1.f);
	// The parameter may not exist before a first hit, and it keeps its last value afterwards. So a
	// test that fires repeatedly puts the marker back before each shot, and anything other than
	// the marker counts as a new impact. The shots checked with this run at Y 5, so none can land
	// on the marker.
	bool impactPublished() const
	{
		return Smgr->getParameters()->existsAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER) &&
		       impact() != NO_IMPACT;
	}
	core::vector3df impact() const
	{
		return Smgr->getParameters()->getAttributeAsVector3d(CVindelAnimatorFlyStraight::IMPACT_PARAMETER);
	}
};
} // namespace

// The actors start 100 units apart but their shots reach 60, so the hunter has to cover ground
// before it can attack. The guard's radius of 30 keeps it idle in the first frame.
TEST_F(GameCharacters, TwoHostileActorsApproachEachOtherAndAttackAtTheAttackInterval)
{
	// The hunter notices the guard from afar and walks up; the guard notices it only close by.
	AI* hunter = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_STAND_STILL);
	AI* guard = addActor(core::vector3df(0.f, 5.f, 100.f), AI::EM_STAND_STILL);
	guard->setActivationRadius(30.f);
	COrvActionShoot* hunterShot = createShot(10, 60.f);
	setList(hunter, AI::EL_ATTACK, "hunter attacks", hunterShot);
	hunterShot->drop();
	COrvActionShoot* guardShot = createShot(10, 60.f);
	setList(guard, AI::EL_ATTACK, "guard attacks", guardShot);
	guardShot->drop();
	setList(hunter, AI::EL_ACTIVATE, "hunter activated");
	setList(guard, AI::EL_HIT, "guard hit");

	// The first frame sets the base time: the hunter picks its target but has not moved yet. The
	// 40 frames of 16 ms that follow are the 640 ms in the expected distance, 0.05 * 640 = 32
	// units. The tolerance of 1 covers one frame's step of 0.8.
	frameAt(1000);
	EXPECT_EQ(hunter->getState(), AI::ES_MOVING);
	EXPECT_EQ(guard->getState(), AI::ES_IDLE);
	frames(40);
	const core::vector3df walked = nodeOf(hunter)->getAbsolutePosition();
	EXPECT_NEAR(walked.Z, 50.f / 1000.f * 640.f, 1.f) << "50 units a second towards the guard";
	EXPECT_EQ(walked.Y, 5.f);
	// 500 frames are 8 seconds. With at most about 2 seconds between attacks, that leaves room for
	// three or more from both sides after the approach.
	frames(500);

	EXPECT_EQ(count("hunter activated"), 1u);
	const std::vector<u32> hunterAttacks = timesOf("hunter attacks");
	const std::vector<u32> guardAttacks = timesOf("guard attacks");
	ASSERT_GE(hunterAttacks.size(), 3u) << "the hunter attacks again and again";
	ASSERT_GE(guardAttacks.size(), 3u) << "the guard attacks back";
	for (const std::vector<u32>* times : {&hunterAttacks, &guardAttacks})
		for (size_t i = 1; i < times->size(); ++i)
		{
			// An attack of 500 ms, then the next search within 500 to 1500 ms of the last one.
			EXPECT_GT((*times)[i] - (*times)[i - 1], 500u);
			// The longest gap is 500 ms of attack and 1500 ms until the next search. The extra 16
			// is one frame, as a search that falls due between two frames waits for the later one.
			EXPECT_LE((*times)[i] - (*times)[i - 1], 2000u + 16u);
		}
	// The sum assumes that each attack hits for 10. Health stops at 0, so it can hold for ten
	// attacks at most; keep that in mind when changing the length of the run or the damage.
	EXPECT_EQ(guard->getHealth(), 100 - 10 * s32(hunterAttacks.size()));
	EXPECT_EQ(hunter->getHealth(), 100 - 10 * s32(guardAttacks.size()));
	EXPECT_EQ(count("guard hit"), hunterAttacks.size());
	EXPECT_LT(nodeOf(guard)->getAbsolutePosition().getDistanceFrom(nodeOf(hunter)->getAbsolutePosition()),
	          60.f);
}

TEST_F(GameCharacters, AnActorAttacksOnlyActorsWhoseTagsHoldItsEnemyTagsWhole)
{
	// Must outlive the table, which stores the pointer from c_str() and not a copy.
	const std::string longTags(10000, 'x');
	struct SCase
	{
		const c8* Name;
		const c8* OwnTags;
		const c8* OtherTags;
		const c8* Attacks;
		bool Attacked;
	} cases[] = {
	    {"default tags", "anyactor", "anyactor", "anyactor", true},
	    {"a part of the other's tags", "blue", "red team", "red", true},
	    {"letter case counts", "blue", "Red", "red", false},
	    {"the same tag on both", "blue", "blue", "red", false},
	    {"empty attacks nobody", "blue", "red", "", false},
	    {"blanks around are trimmed when read", "blue", "red", " \tred\n", true},
	    {"a tag list of 10,000 characters", "blue", "red", longTags.c_str(), false},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Actors left over from the previous case would be found as enemies, and old log entries
		// would add to the count, so both are cleared before a case sets up its own pair.
		Smgr->getRootSceneNode()->removeAll();
		Log.clear();
		AI* actor = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_STAND_STILL, c.OwnTags, "");
		// The enemy tags go in through the attributes and not through the setter, because the case
		// with blanks around "red" is about trimming on that way in.
		io::IAttributes* attributes = createAttributes();
		attributes->addString("AttacksActorsWithTags", c.Attacks);
		actor->deserializeAttributes(attributes);
		attributes->drop();
		// 50 units is close enough to attack without walking, since an actor with no shoot action
		// in its attack list has a range of 1000. One frame is therefore enough to go from idle to
		// attacking.
		addActor(core::vector3df(0.f, 5.f, 50.f), AI::EM_PLAYER, c.OtherTags, "");
		setList(actor, AI::EL_ACTIVATE, "activated");
		frames(1);
		EXPECT_EQ(count("activated"), c.Attacked ? 1u : 0u);
		EXPECT_EQ(actor->getState(), c.Attacked ? AI::ES_ATTACKING : AI::ES_IDLE);
	}
}

// Covers the border between the health number and being dead. Damage of 30 on 20 health gives 0
// and not -10, and runs the die list without the hit list. Later the number rises again, but the
// state stays dead.
TEST_F(GameCharacters, DamageBeyondTheHealthKillsOnceAndTheDeadNeverActOrComeBack)
{
	CVindelAnimatedMeshSceneNode* node =
	    addRangedNode({{"stand", 0.f, 10.f, 10.f}, {"Dying", 20.f, 30.f, 10.f}, {"walk", 31.f, 40.f, 10.f}});
	node->setPosition(core::vector3df(0.f, 0.f, 0.f));
	AI* grunt = attach(node, AI::EM_STAND_STILL);
	setStartingHealth(grunt, 20);
	// The mesh calls the range "Dying" and the actor asks for "dying": the lookup ignores letter
	// case. Frames 20 to 30 are used by no other range here, so the start and end frames show
	// which animation is playing.
	grunt->setAnimationName(AI::EAK_DIE, "dying");
	setList(grunt, AI::EL_DIE, "died");
	setList(grunt, AI::EL_HIT, "hit");
	setList(grunt, AI::EL_ATTACK, "attacked");
	AI* player = addActor(core::vector3df(0.f, 5.f, 300.f), AI::EM_PLAYER);
	frames(1);

	grunt->takeDamage(30, node);
	EXPECT_EQ(grunt->getHealth(), 0);
	EXPECT_EQ(count("died"), 1u);
	EXPECT_EQ(count("hit"), 0u);
	EXPECT_EQ(node->getStartFrame(), 20);
	EXPECT_EQ(node->getEndFrame(), 30);
	EXPECT_FALSE(node->getLoopMode());
	EXPECT_FALSE(grunt->isAlive());

	// Healed, damaged again, an enemy walking up: it stays dead where it fell.
	grunt->setHealth(150);
	EXPECT_EQ(grunt->getHealth(), 150);
	grunt->takeDamage(10, node);
	grunt->setHealth(60);
	// Brings an enemy within easy reach, so that the zero attack count below comes from being dead
	// and not from having no target.
	nodeOf(player)->setPosition(core::vector3df(0.f, 5.f, 20.f));
	grunt->moveTo(node, core::vector3df(100.f, 0.f, 0.f));
	// 3.2 seconds outlast both the one-second dying range (10 frames at 10 per second) and the
	// longest wait between enemy searches.
	frames(200);
	EXPECT_EQ(count("died"), 1u);
	EXPECT_EQ(count("hit"), 0u);
	EXPECT_EQ(count("attacked"), 0u);
	EXPECT_EQ(node->getPosition(), core::vector3df(0.f, 0.f, 0.f));
	EXPECT_EQ(grunt->getState(), AI::ES_DEAD);
	EXPECT_EQ(node->getStartFrame(), 20) << "the die range stays";

	// Nobody takes it for an enemy any more.
	AI* other = addActor(core::vector3df(10.f, 5.f, 0.f), AI::EM_STAND_STILL, "blue", "anyactor");
	// By position the dead grunt is the nearer candidate, about 11.2 units away against 22.4 for
	// the player, and it carries the wanted tag. Its health number was also raised after its
	// death, so a search that looked at distance, tags and that number alone would pick it.
	EXPECT_EQ(other->findEnemy(nodeOf(other)), nodeOf(player));
}

TEST_F(GameCharacters, AnAttackAnimationSetsTheAttackTimeAndTheListRunsOnceHalfWay)
{
	// 20 frames at 20 per second: one second.
	CVindelAnimatedMeshSceneNode* node = addRangedNode({{"Shoot", 0.f, 20.f, 20.f}});
	AI* shooter = attach(node, AI::EM_STAND_STILL);
	shooter->setAnimationName(AI::EAK_ATTACK, "SHOOT");
	setList(shooter, AI::EL_ATTACK, "fired");
	addActor(core::vector3df(0.f, 0.f, 50.f), AI::EM_PLAYER);
	// The attack begins in this frame, so the times below count from 1000: the half is at 1500 and
	// the end at 2000. Both comparisons are strict. The frame at exactly 1500 does not fire and
	// the one at 1510 does; likewise the actor is still attacking at 2000 and idle at 2010.
	frameAt(1000);
	ASSERT_EQ(shooter->getState(), AI::ES_ATTACKING);
	EXPECT_EQ(node->getEndFrame(), 20);
	EXPECT_FALSE(node->getLoopMode());
	// Steps of 10 ms instead of the usual frame length place a frame exactly on the half and on
	// the end, which is where an off-by-one in the timing would show.
	for (u32 t = 1010; t <= 2000; t += 10)
		frameAt(t);
	EXPECT_EQ(timesOf("fired"), std::vector<u32>({1510}));
	EXPECT_EQ(shooter->getState(), AI::ES_ATTACKING);
	frameAt(2010);
	EXPECT_EQ(shooter->getState(), AI::ES_IDLE);
}

TEST_F(GameCharacters, AWalkerThatMakesNoProgressGivesUpAfterItsFourthStuckFrame)
{
	AI* walker = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_STAND_STILL);
	scene::ISceneNode* node = nodeOf(walker);
	// Pinned to the starting place: the walker tries to step in every frame but is back where it
	// began when the next one starts.
	CPin* pin = new CPin(node->getPosition());
	node->addAnimator(pin);
	pin->drop();
	frames(1);
	walker->moveTo(node, core::vector3df(0.f, 5.f, 200.f));
	// The first frame only starts the count; then four frames without progress.
	frames(4);
	EXPECT_EQ(walker->getState(), AI::ES_MOVING);
	frames(1);
	EXPECT_EQ(walker->getState(), AI::ES_IDLE);

	// With collision response against a wall it walks up to the wall, then gives up there.
	Smgr->getRootSceneNode()->removeAll();
	// The scene was just emptied, so the first walker, its node and the pin are gone and their
	// pointers must not be used below.
	addFloor();
	addWall();
	AI* blocked = addActor(core::vector3df(0.f, 15.f, 0.f), AI::EM_STAND_STILL);
	scene::ISceneNode* blockedNode = nodeOf(blocked);
	// Added after the AI, so that the response corrects the step the AI has just taken in the same
	// frame.
	CVindelAnimatorCollisionResponse* response = new CVindelAnimatorCollisionResponse(Smgr);
	response->setWorld(World);
	blockedNode->addAnimator(response);
	response->drop();
	frames(30);
	blocked->moveTo(blockedNode, core::vector3df(0.f, 15.f, 200.f));
	u32 walking = 0;
	// The cap of 200 frames turns a walker that does not give up into a failed check on its state
	// instead of an endless loop.
	while (blocked->getState() == AI::ES_MOVING && walking < 200)
	{
		frames(1);
		++walking;
	}
	EXPECT_EQ(blocked->getState(), AI::ES_IDLE);
	// At 50 units a second and 16 ms a frame, 40 frames are 32 units. Giving up earlier would mean
	// that the stuck count ran while the actor was still getting ahead.
	EXPECT_GT(walking, 40u) << "it walked some way first";
	EXPECT_NEAR(blockedNode->getPosition().Z, WALL_FACE - 6.f, 1.f) << "stopped by the wall";
}

// The actor looks for a tag that nobody carries, so nothing interrupts the patrol. The short wait
// and the high speed fit many legs into 600 frames, which are 9.6 seconds.
TEST_F(GameCharacters, APatrolKeepsItsHeightUnlessItCanFly)
{
	for (bool canFly : {false, true})
	{
		SCOPED_TRACE(canFly ? "can fly" : "walks");
		Smgr->getRootSceneNode()->removeAll();
		AI* patrol = addActor(core::vector3df(0.f, 40.f, 0.f), AI::EM_RANDOMLY_PATROL, "patrol", "nobody");
		patrol->setCanFly(canFly);
		patrol->setPatrolWaitTime(100);
		patrol->setMovementSpeed(200.f);
		scene::ISceneNode* node = nodeOf(patrol);
		f32 low = 40.f, high = 40.f;
		// Starts as a single point at the actor's start and grows with each frame's position, so
		// its extent is the whole span covered and not the distance from the centre.
		core::aabbox3df visited(node->getPosition());
		for (int i = 0; i < 600; ++i)
		{
			frames(1);
			low = core::min_(low, node->getPosition().Y);
			high = core::max_(high, node->getPosition().Y);
			visited.addInternalPoint(node->getPosition());
		}
		EXPECT_GT(visited.getExtent().X, 20.f) << "it went about";
		EXPECT_GT(visited.getExtent().Z, 20.f);
		EXPECT_LE(visited.getExtent().X, 150.f) << "within the patrol radius";
		// The walker's height is compared exactly: it must keep the Y it started with and not
		// drift by rounding. A flyer has to use more than 10 units of height to show that its
		// targets differ in Y.
		if (canFly)
			EXPECT_GT(high - low, 10.f);
		else
			EXPECT_EQ(high - low, 0.f);
		// The centre stays at the starting point. If it followed the actor, the patrol would
		// wander off over time.
		EXPECT_EQ(patrol->getPatrolCentre(), core::vector3df(0.f, 40.f, 0.f));
	}
}

TEST_F(GameCharacters, APathWalkerGoesFromPointToPointInWorldSpaceAndWithoutAPathToTheOrigin)
{
	CVindelPathSceneNode* path =
	    new CVindelPathSceneNode(Smgr->getRootSceneNode(), Smgr, 40, core::vector3df(100.f, 0.f, 0.f));
	core::array<core::vector3df> points;
	points.push_back(core::vector3df(0.f, 0.f, 50.f));
	points.push_back(core::vector3df(50.f, 0.f, 50.f));
	path->setPoints(points);
	// Puts the node's offset into its absolute transform before a walker asks for the points. The
	// point (0, 0, 50) under a node at X 100 is then the target (100, 0, 50).
	path->updateAbsolutePosition();
	path->drop();
	AI* walker = addActor(core::vector3df(100.f, 0.f, 0.f), AI::EM_WALK_ALONG_PATH, "walker", "nobody");
	walker->setPathToFollow(40);
	frames(1);
	EXPECT_EQ(walker->getTargetPoint(), core::vector3df(100.f, 0.f, 50.f));
	// Steps frames until the walker picks another target. A leg of 50 units takes about a second
	// at the default speed, well inside the 300 frames, or 4.8 seconds. If the target does not
	// change, the old one is returned and the comparison at the call fails.
	auto nextTarget = [&]()
	{
		const core::vector3df current = walker->getTargetPoint();
		for (int i = 0; i < 300 && walker->getTargetPoint() == current; ++i)
			frames(1);
		return walker->getTargetPoint();
	};
	EXPECT_EQ(nextTarget(), core::vector3df(150.f, 0.f, 50.f));
	EXPECT_EQ(nextTarget(), core::vector3df(100.f, 0.f, 50.f)) << "and round again";

	// An id that names no path sends it to the origin.
	walker->setPathToFollow(41);
	// Ends the walk towards the old path's point, so that the single frame that follows chooses a
	// target anew under the new id.
	walker->cancelCommand(nodeOf(walker));
	frames(1);
	EXPECT_EQ(walker->getTargetPoint(), core::vector3df(0.f, 0.f, 0.f));
}

// Everything lies on the line at Y 5 along +Z. The near box spans Z 25 to 35 and the far one 95 to
// 105, so the health values tell who was hit and the impact's Z tells where.
TEST_F(GameCharacters, ADirectShotHitsTheNearestLivingCharacterOnItsLineOnly)
{
	struct SCase
	{
		const char* Name;
		bool Wall;
		bool NearIsDead;
		bool FromNearNode;
		f32 Range;
		int Hit; // 0 none, 1 near, 2 far
	} cases[] = {
	    {"two on the line: the nearer", false, false, false, 1000.f, 1},
	    {"the dead are passed", false, true, false, 1000.f, 2},
	    {"never the shooter itself", false, false, true, 1000.f, 2},
	    {"a wall between stops the shot", true, true, false, 1000.f, 0},
	    {"out of range", false, false, false, 20.f, 0},
	    {"no range", false, false, false, 0.f, 0},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Smgr->getRootSceneNode()->removeAll();
		Smgr->getParameters()->setAttribute(CVindelAnimatorFlyStraight::IMPACT_PARAMETER, NO_IMPACT);
		// The wall belongs to the collision world and not just to the scene, so emptying the scene
		// would not take it out of the way of later cases.
		World->removeAllTriangleSelectors();
		if (c.Wall)
			addWall();
		addCamera(core::vector3df(0.f, 5.f, 0.f), core::vector3df(0.f, 5.f, 10.f));
		AI* nearActor = addActor(core::vector3df(0.f, 5.f, 30.f), AI::EM_PLAYER, "anyactor", "", 20);
		AI* farActor = addActor(core::vector3df(0.f, 5.f, 100.f), AI::EM_PLAYER, "anyactor", "", 21);
		// 100 is the full starting health, so this kills the near actor but leaves its box on the
		// line.
		if (c.NearIsDead)
			nearActor->takeDamage(100, nodeOf(nearActor));
		COrvActionShoot* shoot = createShot(25, c.Range);
		if (c.FromNearNode)
		{
			// From the near actor's centre, along its +X turned to +Z.
			shoot->ShooterNodeId = 20;
			shoot->AdditionalShootRotation = core::vector3df(0.f, -90.f, 0.f);
		}
		run(shoot);
		EXPECT_EQ(nearActor->getHealth(), c.NearIsDead ? 0 : (c.Hit == 1 ? 75 : 100));
		EXPECT_EQ(farActor->getHealth(), c.Hit == 2 ? 75 : 100);
		// Only a hit on a character publishes an impact: a shot that ends at the wall leaves the
		// marker in place, just like one that falls short. With a range of 20 the shot ends before
		// the near box, which begins at 25.
		EXPECT_EQ(impactPublished(), c.Hit != 0);
		if (c.Hit == 1)
			EXPECT_NEAR(impact().Z, 25.f, 0.01f) << "where the line enters the box";
		if (c.Hit == 2)
			EXPECT_NEAR(impact().Z, 95.f, 0.01f);
	}
}

// Gunner to target runs along +X and camera to bystander along +Z, so the health values show which
// line the shot took.
TEST_F(GameCharacters, AnAttackListShootsAlongTheLineToTheEnemyWhenCommandedToo)
{
	AI* gunner = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_PLAYER, "gunner", "", 20);
	AI* target = addActor(core::vector3df(60.f, 5.f, 0.f), AI::EM_PLAYER, "target", "", 21);
	AI* bystander = addActor(core::vector3df(0.f, 5.f, 60.f), AI::EM_PLAYER, "bystander", "", 22);
	// The camera looks at the bystander: an attack must not fire along the camera's line.
	addCamera(core::vector3df(0.f, 5.f, -20.f), core::vector3df(0.f, 5.f, 60.f));
	COrvActionShoot* shoot = createShot(30, 500.f);
	setList(gunner, AI::EL_ATTACK, "fired", shoot);
	shoot->drop();
	frames(1);
	gunner->attack(nodeOf(gunner), nodeOf(target));
	// 640 ms cover the whole default attack of 500 ms, including the half-way point at which its
	// list runs.
	frames(40);
	EXPECT_EQ(count("fired"), 1u);
	EXPECT_EQ(target->getHealth(), 70);
	EXPECT_EQ(bystander->getHealth(), 100);
	EXPECT_EQ(gunner->getHealth(), 100);
	EXPECT_FALSE(gunner->isAiming()) << "only while the list runs";
}

// The bullet covers 16 units a frame, more than the target's depth of 10, so testing only the
// position at the end of each frame would miss it. The impact comes from sweeping the box: 90 - 5
// - 0.5 = 84.5.
TEST_F(GameCharacters, ABulletCloneFliesHitsPublishesTheImpactAndIsDeleted)
{
	addCamera(core::vector3df(0.f, 5.f, 0.f), core::vector3df(0.f, 5.f, 10.f));
	// Its box, widened by the bullet's, spans 84.5 to 95.5: the frames put the bullet at 80 and 96.
	AI* target = addActor(core::vector3df(0.f, 5.f, 90.f), AI::EM_PLAYER, "anyactor", "", 21);
	setList(target, AI::EL_HIT, "hit");
	// A collidable bullet: its copies must leave its geometry in the world when they go.
	scene::ISceneNode* bullet =
	    addBox(core::vector3df(500.f, 0.f, 0.f), core::vector3df(1.f, 1.f, 1.f), true);
	// Gives the node the same selector that the world holds for it. Its clones are deleted later,
	// and the count taken here shows whether a deletion took the original's part out of the world.
	bullet->setTriangleSelector(World->getSelector(World->getSelectorCount() - 1));
	Context->setWorldSelector(World);
	const u32 worldParts = World->getSelectorCount();
	bullet->setID(30);
	bullet->setName("round");
	// The template is hidden, while the clone fired from it has to be visible.
	bullet->setVisible(false);
	const u32 before = u32(Smgr->getRootSceneNode()->getChildren().size());
	COrvActionShoot* shoot = createShot(40, 1000.f);
	shoot->BulletMode = COrvActionShoot::EBM_BULLET;
	shoot->BulletNodeId = 30;
	shoot->BulletSpeed = 0.f; // one unit a millisecond
	IOrvActionHandler* impactList = createTimedList("impact");
	shoot->setImpactActions(impactList);
	impactList->drop();
	run(shoot);

	ASSERT_EQ(Smgr->getRootSceneNode()->getChildren().size(), before + 1);
	// New children are appended to the root, so the bullet just fired is the last one. It must not
	// inherit the template's id or name, or lookups by either could find the bullet instead.
	scene::ISceneNode* clone = *Smgr->getRootSceneNode()->getChildren().getLast();
	EXPECT_EQ(clone->getID(), -1);
	EXPECT_STREQ(clone->getName(), "");
	EXPECT_TRUE(clone->isVisible());
	EXPECT_EQ(Smgr->getSceneNodeFromName("round"), bullet);
	// Keeps the object alive past its removal from the scene, so the pointer can still be looked
	// for in the tree. Balanced by the drop further down.
	clone->grab();
	frames(3);
	EXPECT_GT(clone->getPosition().Z, 40.f) << "about 16 units a frame";
	EXPECT_EQ(target->getHealth(), 100);
	// Fast enough to pass the target's box between two frames: the way flown is what counts.
	frames(4);
	EXPECT_EQ(target->getHealth(), 60);
	EXPECT_EQ(count("hit"), 1u);
	EXPECT_EQ(count("impact"), 1u);
	ASSERT_TRUE(impactPublished());
	EXPECT_NEAR(impact().Z, 84.5f, 0.01f) << "where the bullet's box met the target's";
	// Leaves time for the deletion after the hit to be carried out; the extra frames would also
	// reveal a second hit.
	frames(2);
	EXPECT_FALSE(isNodeInTree(Smgr->getRootSceneNode(), clone)) << "deleted after the hit";
	clone->drop();
	EXPECT_EQ(target->getHealth(), 60) << "one hit only";
	EXPECT_EQ(Smgr->getRootSceneNode()->getChildren().size(), before);
	EXPECT_EQ(World->getSelectorCount(), worldParts);

	// Without the bullet node nothing is fired.
	COrvActionShoot* missing = createShot(40, 1000.f);
	missing->BulletMode = COrvActionShoot::EBM_BULLET;
	missing->BulletNodeId = 31;
	run(missing);
	EXPECT_EQ(Smgr->getRootSceneNode()->getChildren().size(), before);
}

TEST_F(GameCharacters, TheHealthAndDamageVariablesReadAndWriteTheCharacter)
{
	AI* grunt = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_PLAYER);
	nodeOf(grunt)->setName("grunt");
	COrvActionShoot* shoot = createShot(10, 100.f);
	setList(grunt, AI::EL_ATTACK, "fired", shoot);
	shoot->drop();
	setList(grunt, AI::EL_HIT, "hit");
	// Returns -1 when the variable does not exist, so a failed lookup cannot pass for the values
	// expected here. getVariable hands over a reference, which is dropped after reading.
	auto read = [this](const c8* name)
	{
		IOrvVariable* variable = Control->getVariable(name, false);
		const s32 value = variable ? variable->getValueAsInt() : -1;
		if (variable)
			variable->drop();
		return value;
	};
	auto write = [this](const c8* name, s32 value)
	{
		IOrvVariable* variable = Control->getVariable(name, true);
		variable->setValueAsInt(value);
		// Setting the value changes just the variable; this call is what carries it over to the
		// character.
		Control->onVariableChanged(variable);
		variable->drop();
	};
	EXPECT_EQ(read("#grunt.health"), 100);
	write("#grunt.health", 150);
	EXPECT_EQ(grunt->getHealth(), 150);
	EXPECT_EQ(count("hit"), 0u) << "a rise is no hit";
	// From 150 down to 60 counts as one hit, the same as damage would. Health may stand above the
	// starting 100, but a write below 0 ends at 0.
	write("#grunt.health", 60);
	EXPECT_EQ(grunt->getHealth(), 60);
	EXPECT_EQ(count("hit"), 1u);
	write("#grunt.health", -5);
	EXPECT_EQ(grunt->getHealth(), 0) << "negative health is death";
	EXPECT_FALSE(grunt->isAlive());

	// This variable stands for the Damage of the shoot action in the character's attack list. The
	// local pointer is still valid because the list holds the action.
	EXPECT_EQ(read("#grunt.damage"), 10);
	write("#grunt.damage", -3);
	EXPECT_EQ(shoot->Damage, -3);
	AI* victim = addActor(core::vector3df(0.f, 5.f, 50.f), AI::EM_PLAYER, "anyactor", "", 22);
	addCamera(core::vector3df(0.f, 5.f, 0.f), core::vector3df(0.f, 5.f, 10.f));
	// A clone is fired because the attack list still holds the original, and it takes the -3
	// along. The camera stands inside the grunt's box, but the grunt is dead and is passed, so the
	// line reaches the victim.
	run(shoot->createClone());
	EXPECT_EQ(victim->getHealth(), 100) << "negative damage heals nobody";
}

// The settings get values that stand out, so that a swapped or forgotten field shows up in the
// comparison. The path and the shooter share the id 40 on purpose: one remapping must then change
// both.
TEST_F(GameCharacters, RecordsAttributesAndClonesKeepEverySetting)
{
	AI* source = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_WALK_ALONG_PATH, "red team", "blue", 20);
	source->setMovementSpeed(80.f);
	source->setActivationRadius(300.f);
	source->setCanFly(true);
	setStartingHealth(source, 55);
	source->setPatrolRadius(70.f);
	source->setPatrolWaitTime(1234);
	source->setPathToFollow(40);
	source->setTurnTime(250);
	source->setAdditionalRotationForLooking(core::vector3df(0.f, 90.f, 0.f));
	for (u32 kind = 0; kind < AI::EAK_COUNT; ++kind)
		source->setAnimationName(AI::EAnimationKind(kind), ("anim" + std::to_string(kind)).c_str());
	COrvActionShoot* shoot = createShot(10, 250.f);
	shoot->ShooterNodeId = 40;
	setList(source, AI::EL_DIE, "died", shoot);
	shoot->drop();
	// The shoot action with range 250 sits in the die list. The attack range is taken from the
	// attack list alone, so it falls back to 1000.
	EXPECT_EQ(source->getAttackRange(), 1000.f) << "no shoot action in the attack list";

	CVindelSerializer writer;
	source->writeRecord(&writer);
	AI* read = static_cast<AI*>(CVindelBehaviourFactory::createBehaviour(EVBT_GAME_AI, Smgr, nullptr));
	CVindelDeserializer* reader = createReader(writer);
	read->readRecord(reader);
	// Reading has to consume exactly what writing produced. A field missing on one side would
	// leave data over or shift all that follows.
	EXPECT_TRUE(reader->isAtEnd());
	reader->drop();
	scene::ISceneNodeAnimator* cloned = source->createClone(nullptr, Smgr);
	AI* clone = static_cast<AI*>(cloned);
	for (AI* copy : {read, clone})
	{
		EXPECT_EQ(copy->getMode(), AI::EM_WALK_ALONG_PATH);
		EXPECT_EQ(copy->getMovementSpeed(), 80.f);
		EXPECT_EQ(copy->getActivationRadius(), 300.f);
		EXPECT_TRUE(copy->getCanFly());
		EXPECT_EQ(copy->getHealth(), 55);
		EXPECT_EQ(copy->getTags(), "red team");
		EXPECT_EQ(copy->getAttacksActorsWithTags(), "blue");
		EXPECT_EQ(copy->getPatrolRadius(), 70.f);
		EXPECT_EQ(copy->getPatrolWaitTime(), 1234);
		EXPECT_EQ(copy->getPathToFollow(), 40);
		EXPECT_EQ(copy->getTurnTime(), 250);
		EXPECT_EQ(copy->getAdditionalRotationForLooking(), core::vector3df(0.f, 90.f, 0.f));
		for (u32 kind = 0; kind < AI::EAK_COUNT; ++kind)
			EXPECT_EQ(copy->getAnimationName(AI::EAnimationKind(kind)),
			          ("anim" + std::to_string(kind)).c_str());
		ASSERT_NE(copy->getList(AI::EL_DIE), nullptr);
		// The lists must be copied and not shared, or remapping the clone's actions would change
		// the source as well.
		EXPECT_NE(copy->getList(AI::EL_DIE), source->getList(AI::EL_DIE));
		// The attack list is empty, so this also shows that the search by type covers the other
		// lists.
		EXPECT_EQ(copy->findActionByType(EOAT_SHOOT)->getType(), EOAT_SHOOT);
		EXPECT_EQ(copy->getList(AI::EL_ATTACK), nullptr);
	}
	// A clone is an actor of its own; remapping follows the path and the lists.
	clone->setHealth(5);
	EXPECT_EQ(source->getHealth(), 55);
	clone->remapReferencedNodeId(40, 77);
	EXPECT_EQ(clone->getPathToFollow(), 77);
	EXPECT_EQ(static_cast<COrvActionShoot*>(clone->findActionByType(EOAT_SHOOT))->ShooterNodeId, 77);
	EXPECT_EQ(source->getPathToFollow(), 40);
	read->drop();
	cloned->drop();

	// A record without the wait time takes the time to walk the patrol radius.
	for (const auto& speedAndWait : std::vector<std::pair<f32, s32>>{{50.f, 1400}, {0.f, 10000}})
	{
		CVindelSerializer old;
		// These writes have to follow the order in which readRecord reads them, since the record
		// carries no field names. Adding or moving one breaks the check that the reader is at its
		// end.
		old.writeS32(AI::EM_RANDOMLY_PATROL);
		old.writeF32(speedAndWait.first);
		old.writeF32(200.f);
		old.writeBool(false);
		old.writeS32(-20);
		old.writeString("a");
		old.writeString("b");
		old.writeF32(70.f);
		old.writeS32(500);
		old.writeVector3(core::vector3df());
		for (int i = 0; i < 4; ++i)
			old.writeString("");
		old.writeU32(0);
		for (int i = 0; i < 4; ++i)
			old.writeU32(0);
		AI* legacy = static_cast<AI*>(CVindelBehaviourFactory::createBehaviour(EVBT_GAME_AI, Smgr, nullptr));
		CVindelDeserializer* oldReader = createReader(old);
		legacy->readRecord(oldReader);
		EXPECT_TRUE(oldReader->isAtEnd());
		oldReader->drop();
		EXPECT_EQ(legacy->getPatrolWaitTime(), speedAndWait.second);
		// A record's health is taken as it stands, -20 and not 0, unlike a change of health at run
		// time. The character must nevertheless count as dead.
		EXPECT_EQ(legacy->getHealth(), -20);
		EXPECT_FALSE(legacy->isAlive()) << "negative health from a record";
		legacy->drop();
	}
}

// One actor is taken through the modes in turn. The attributes name the path, while the actor
// stores its id: reading turns "beat" into 40 and writing turns 40 back into "beat".
TEST_F(GameCharacters, AttributesOfferWhatTheModeUsesAndNamePathsByName)
{
	CVindelPathSceneNode* path = new CVindelPathSceneNode(Smgr->getRootSceneNode(), Smgr, 40);
	path->setName("beat");
	path->drop();
	AI* actor = addActor(core::vector3df(), AI::EM_PLAYER);
	struct SCase
	{
		const c8* Mode;
		bool Radius;
		bool Wait;
		bool Path;
	} cases[] = {{"This is the Player", false, false, false},
	             {"Stand Still", false, false, false},
	             {"Randomly Patrol", true, true, false},
	             {"Walk along a Path", false, true, true}};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.Mode);
		io::IAttributes* in = createAttributes();
		in->addString("Mode", c.Mode);
		in->addString("PathToFollow", "beat");
		actor->deserializeAttributes(in);
		in->drop();
		io::IAttributes* out = createAttributes();
		actor->serializeAttributes(out);
		EXPECT_STREQ(out->getAttributeAsString("Mode").c_str(), c.Mode);
		EXPECT_EQ(out->existsAttribute("PatrolRadius"), c.Radius);
		EXPECT_EQ(out->existsAttribute("PatrolWaitTimeMs"), c.Wait);
		EXPECT_EQ(out->existsAttribute("PathToFollow"), c.Path);
		if (c.Path)
			EXPECT_STREQ(out->getAttributeAsString("PathToFollow").c_str(), "beat");
		// The action lists do not depend on the mode and must be offered in all four.
		for (const c8* name : AI::LIST_ATTRIBUTES)
			EXPECT_TRUE(out->existsAttribute(name)) << name;
		out->drop();
	}
	EXPECT_EQ(actor->getPathToFollow(), 40);
}

TEST_F(GameCharacters, AnActorForgetsADeletedEnemyAndARestartTakesANewPatrolCentre)
{
	AI* hunter = addActor(core::vector3df(0.f, 5.f, 0.f), AI::EM_STAND_STILL);
	AI* prey = addActor(core::vector3df(0.f, 5.f, 30.f), AI::EM_PLAYER);
	setList(hunter, AI::EL_ATTACK, "fired");
	frames(1);
	ASSERT_EQ(hunter->getState(), AI::ES_ATTACKING);
	Context->addToDeletionQueue(nodeOf(prey), 0);
	// Two frames are 32 ms, far short of the 250 ms at which a default attack would run its list.
	// The enemy therefore disappears in the middle of an attack that has not fired yet.
	frames(2);
	EXPECT_EQ(hunter->getState(), AI::ES_IDLE);
	frames(100);
	EXPECT_EQ(count("fired"), 0u) << "no attack on what is gone";

	scene::ISceneNode* node = nodeOf(hunter);
	node->setPosition(core::vector3df(40.f, 5.f, 0.f));
	// The centre is taken in the first frame after a restart, from where the node stands then, so
	// the node has to be moved before that frame.
	hunter->restart();
	frames(1);
	EXPECT_EQ(hunter->getPatrolCentre(), core::vector3df(40.f, 5.f, 0.f));
}

namespace
{
//! Asks its node's character for an enemy both ways, in the middle of the frame's walk, and counts
//! the answers that differ.
class CSearchProbe : public CVindelBehaviour
{
public:
	CSearchProbe(AI* actor, u32* searches, u32* differences)
	    : CVindelBehaviour(nullptr), Actor(actor), Searches(searches), Differences(differences)
	{
	}
	// Compares the nodes found and not their distances, so the two searches must also settle ties
	// alike, such as between characters on the same spot. The counters belong to the test and have
	// to live as long as frames are stepped.
	void animateNode(scene::ISceneNode* node, u32) override
	{
		++*Searches;
		if (Actor->findEnemy(node) != Actor->findEnemyByWalk(node))
			++*Differences;
	}
	// With no clone to offer, a copied character brings no probe along, and the searches counted
	// come from the original characters.
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	AI* Actor;
	u32* Searches;
	u32* Differences;
};

//! Runs its list for its node in every seventh frame.
class CListRunner : public CVindelBehaviour
{
public:
	explicit CListRunner(IOrvActionHandler* list) : CVindelBehaviour(nullptr), List(list) { List->grab(); }
	~CListRunner() override { List->drop(); }
	void animateNode(scene::ISceneNode* node, u32) override
	{
		// Over 150 frames this gives 21 runs, from frame 7 to frame 147. They take place inside
		// the scene walk, so the list changes the scene while other nodes are still to be
		// animated.
		if (++Frames % 7 == 0)
			List->execute(node, node->getSceneManager());
	}
	u32 Frames = 0;
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	IOrvActionHandler* List;
};

//! Moves its node on a circle, so that the characters below it move with it.
class CCircler : public CVindelBehaviour
{
public:
	CCircler(f32 radius, f32 speed) : CVindelBehaviour(nullptr), Radius(radius), Speed(speed) {}
	// Sets the position from the time alone, so the place the node was created at is lost with the
	// first frame. The speed is in radians per millisecond.
	void animateNode(scene::ISceneNode* node, u32 timeMs) override
	{
		const f32 a = Speed * f32(timeMs);
		node->setPosition(core::vector3df(Radius * std::cos(a), 0.f, Radius * std::sin(a)));
	}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
	void writeRecord(CVindelSerializer*) override {}
	void readRecord(CVindelDeserializer*) override {}
	f32 Radius;
	f32 Speed;
};
} // namespace

TEST_F(GameCharacters, TheActorIndexAnswersAsTheWalkOverTheSceneWhileEverythingMoves)
{
	// Characters walking, patrolling and carried by circling parents, some hidden, some dead, some
	// on the same spot, of various radii and tags; one hides and shows another through actions.
	u32 searches = 0, differences = 0;
	// A fixed seed makes the run repeatable, so a difference between the two searches can be
	// reproduced.
	u32 seed = 12345;
	auto random = [&seed](u32 range)
	{
		// A linear congruential generator that relies on u32 wrapping around. The low bits of such
		// a generator repeat quickly, so they are shifted out before the remainder is taken. The
		// range must not be 0.
		seed = seed * 1103515245u + 12345u;
		return (seed >> 8) % range;
	};
	std::vector<scene::ISceneNode*> parents;
	for (int i = 0; i < 6; ++i)
	{
		scene::ISceneNode* parent = addNode(-1, core::vector3df(f32(random(400)) - 200.f, 0.f, 0.f));
		// The fastest circler turns 0.02 * 16 = 0.32 radians a frame at a radius of up to 149, so
		// the characters below it can jump nearly 48 units at once without moving themselves.
		CCircler* circler = new CCircler(f32(50 + random(100)), 0.004f * f32(1 + random(5)));
		parent->addAnimator(circler);
		circler->drop();
		parents.push_back(parent);
	}
	std::vector<AI*> actors;
	const c8* const tags[] = {"red", "blue", "red blue", "green"};
	for (int i = 0; i < 120; ++i)
	{
		const core::vector3df at(f32(random(300)) - 150.f, f32(random(20)), f32(random(300)) - 150.f);
		// Each tenth character is placed on the one before it, to provoke ties. Neither of the two
		// gets a circling parent, since that happens at multiples of 5, so equal local positions
		// are equal positions in the world too.
		scene::ISceneNode* node =
		    addBox(i % 10 == 9 ? actors.back() ? nodeOf(actors.back())->getPosition() : at : at,
		           core::vector3df(4.f, 4.f, 4.f), false);
		if (i % 5 == 0)
			node->setParent(parents[random(u32(parents.size()))]);
		AI* actor = attach(node, s32(1 + random(3)), tags[random(4)], tags[random(4)]);
		// Small cells and fast moves: characters change cells within a frame.
		actor->setActivationRadius(f32(20 + random(60)));
		// 300 to 1799 units a second are about 5 to 29 units in a frame, against activation radii
		// of 20 to 79.
		actor->setMovementSpeed(f32(300 + random(1500)));
		actor->setPatrolWaitTime(s32(random(500)));
		if (i % 17 == 3)
			node->setVisible(false);
		if (i % 13 == 5)
			actor->takeDamage(1000, node);
		CSearchProbe* probe = new CSearchProbe(actor, &searches, &differences);
		// In first place, so the probe asks before the character's own AI moves it in this frame,
		// while some other characters have already moved and some have not.
		insertAnimator(node, probe, 0);
		probe->drop();
		actors.push_back(actor);
	}
	// Now and then an action list half way through the walk clones a character, which the searches
	// after it find at once, and hides or shows the first character.
	COrvActionHandler* toggle = new COrvActionHandler(nullptr, nullptr);
	nodeOf(actors[30])->setID(500);
	COrvActionCloneSceneNode* cloning = new COrvActionCloneSceneNode();
	cloning->Target.SceneNodeId = 500;
	COrvActionHandler* placeCopy = new COrvActionHandler(nullptr, nullptr);
	CRecordingAction* place = new CRecordingAction(99, nullptr, "place");
	// Runs for the fresh copy, which is the current node of the clone actions. The pointer to the
	// action is captured without a grab, as an action holding itself would not be freed.
	place->OnRun = [place, &random]()
	{
		scene::ISceneNode* copy = place->LastCurrentNode;
		copy->setPosition(core::vector3df(f32(random(300)) - 150.f, 0.f, f32(random(300)) - 150.f));
		// The walk is already under way, so the copy needs its new absolute position now: searches
		// later in the same frame read it.
		copy->updateAbsolutePosition();
	};
	placeCopy->addAction(place);
	place->drop();
	cloning->setCloneActions(placeCopy);
	placeCopy->drop();
	toggle->addAction(cloning);
	cloning->drop();
	CRecordingAction* flip = new CRecordingAction(99, nullptr, "flip");
	scene::ISceneNode* flipped = nodeOf(actors[0]);
	flip->OnRun = [flipped]() { flipped->setVisible(!flipped->isVisible()); };
	toggle->addAction(flip);
	flip->drop();
	CListRunner* runner = new CListRunner(toggle);
	nodeOf(actors[60])->addAnimator(runner);
	runner->drop();
	toggle->drop();
	frames(150);
	// 120 probes over 150 frames could make 18000 searches. The bound of 15000 leaves room for
	// hidden characters, whose animators do not run. It guards against a pass in which hardly
	// anything was compared.
	EXPECT_GT(searches, 150u * 100u);
	EXPECT_EQ(differences, 0u);
	u32 attacking = 0;
	for (AI* actor : actors)
		attacking += actor->getState() != AI::ES_IDLE ? 1 : 0;
	EXPECT_GT(attacking, 10u) << "the scene is busy";
}
