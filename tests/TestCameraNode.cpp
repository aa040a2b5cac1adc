// The document's camera node over the null driver: its record, the automatic aspect ratio, the
// attribute names, target and rotation binding, registration, events and cloning.
#include "DocumentTestSupport.h"

#include "document/CVindelDocument.h"
#include "document/CVindelNodeRecordReader.h"
#include "document/CVindelScene.h"
#include "engine/VindelNodeTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/EVindelChunkTag.h"
#include "nodes/CVindelCameraSceneNode.h"
#include "nodes/VindelTypeRegistration.h"

using namespace irr;
using namespace vindeltest;

namespace
{
// Checks the camera node by feeding it hand-written binary records or attribute sets and reading
// its state back. Most record tests fill one of these structs, serialize it as a node tree, let
// the node reader build the camera inside a scene manager, and then look the camera up by its
// type. The other tests construct the camera directly and drive it through setters, attribute
// round trips, drawn frames or posted events. The fixture supplies the null device and manager
// that these steps share, and node types are registered before each test body runs.
struct SCameraData
{
	core::vector3df Target = core::vector3df(1.f, 2.f, 30.f);
	core::vector3df Up = core::vector3df(0.f, 1.f, 0.f);
	f32 Fovy = 1.f;
	// Zero is not a real ratio here: it asks the camera to take the ratio of the screen, so a test
	// that leaves this default gets an automatic camera.
	f32 Aspect = 0.f;
	f32 Near = 0.5f;
	f32 Far = 800.f;
	bool Active = false;
};

//! A node tree with one "vcam" record per entry, each written field by field.
void writeCameraTree(CVindelSerializer& writer, const std::vector<SCameraData>& cameras)
{
	// Chunks nest and must be closed in reverse order. Each pass of the loop closes its own data
	// chunk and record, and the two calls after the loop close what this call left open.
	beginNodeTree(writer);
	for (size_t i = 0; i < cameras.size(); ++i)
	{
		SNodeRecord record;
		record.Type = EVNT_CAMERA;
		// Ids count up from 20 in the order of the entries, so a test can tell which camera it
		// got: the second entry is 21.
		record.Id = s32(20 + i);
		record.Position = core::vector3df(0.f, 5.f, -10.f);
		beginNodeRecord(writer, record);
		writer.beginChunk(EVCT_NODE_DATA);
		// The data has no field names or tags, so the order of these writes is the format: box,
		// target, up vector, field of view, aspect, near, far, active. Swapping two floats would
		// still read without an error but land in the wrong settings.
		writer.writeBox(core::aabbox3df(-2.f, -2.f, -2.f, 2.f, 2.f, 2.f));
		writer.writeVector3(cameras[i].Target);
		writer.writeVector3(cameras[i].Up);
		writer.writeF32(cameras[i].Fovy);
		writer.writeF32(cameras[i].Aspect);
		writer.writeF32(cameras[i].Near);
		writer.writeF32(cameras[i].Far);
		writer.writeBool(cameras[i].Active);
		writer.endChunk();
		writer.endChunk();
	}
	writer.endChunk();
	writer.endChunk();
}

//! Reads a node tree chunk into the manager through the document's node reader.
void readTree(IrrlichtDevice* device, scene::ISceneManager* target, const CVindelSerializer& writer)
{
	io::IReadFile* file = writer.createReadFile(device->getFileSystem(), "archive");
	CVindelDeserializer* reader = new CVindelDeserializer(file, device, nullptr);
	// The reader keeps its own hold on the file, so the local reference can go at once; dropping
	// the reader later releases the file.
	file->drop();
	// Reading the header also moves past it, which leaves the reader at the tree's content for the
	// next step. A failed assertion returns from this helper only, not from the test, so callers
	// still have to check the camera they look up for null.
	ASSERT_EQ(reader->readChunkHeader(), EVCT_NODE_TREE);
	CVindelNodeRecordReader(reader, target).readNodeTree();
	reader->drop();
}

// Gives null both when the manager has no node of this type and when the node found is of another
// class. The pointer is borrowed from the scene and must not be dropped.
CVindelCameraSceneNode* firstCamera(scene::ISceneManager* manager)
{
	return dynamic_cast<CVindelCameraSceneNode*>(
	    manager->getSceneNodeFromType(scene::ESCENE_NODE_TYPE(EVNT_CAMERA)));
}

class CameraNode : public DocumentTest
{
protected:
	void SetUp() override
	{
		DocumentTest::SetUp();
		// This takes no manager or device, and the tests rely on it also for devices they create
		// later themselves.
		registerVindelSystemTypes();
	}

	// The camera stays owned by the fixture's scene. Because the lookup returns the first camera
	// in the manager, call this before adding any other camera, or the wrong one comes back.
	CVindelCameraSceneNode* readOneCamera(const SCameraData& data)
	{
		CVindelSerializer writer;
		writeCameraTree(writer, {data});
		readTree(Device, Smgr, writer);
		return firstCamera(Smgr);
	}

	// The caller owns the returned set and must drop it. Flags of 0 select the player's attribute
	// names and 8 the editor's; a set written under one value has to be read back under the same
	// one.
	io::IAttributes* attributesOf(scene::ISceneNode* node, s32 flags = 0)
	{
		io::IAttributes* attributes =
		    Device->getFileSystem()->createEmptyAttributes(Device->getVideoDriver());
		io::SAttributeReadWriteOptions options;
		options.Flags = flags;
		node->serializeAttributes(attributes, &options);
		return attributes;
	}

	void readAttributes(scene::ISceneNode* node, io::IAttributes* attributes, s32 flags = 0)
	{
		io::SAttributeReadWriteOptions options;
		options.Flags = flags;
		node->deserializeAttributes(attributes, &options);
	}
};

//! Records every event it is offered and takes the ones it is told to.
class CEventNotingBehaviour : public scene::ISceneNodeAnimator
{
public:
	void animateNode(scene::ISceneNode*, u32) override {}
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		// No copy is offered, which is enough here because no test clones a camera that carries
		// this behaviour.
		return nullptr;
	}
	bool isEventReceiverEnabled() const override { return Receives; }
	bool OnEvent(const SEvent& event) override
	{
		// Counts before answering, so a refused event is counted as well and zero means the camera
		// never called this at all.
		++Offered;
		return Takes;
	}
	bool Receives = true;
	bool Takes = false;
	u32 Offered = 0;
};
} // namespace

TEST_F(CameraNode, TheRecordsAspectRatioOfZeroFollowsTheScreen)
{
	struct SCase
	{
		u32 Width, Height;
		f32 StoredAspect;
		f32 Aspect;
		bool Automatic;
	};
	// The third row stores 0.0000005, which must count as zero, so the comparison has a tolerance.
	// The last two rows store ratios that differ from their screens (1.5 on 800 by 600, 1.25 on
	// 1000 by 500) to show that a real value wins over the screen.
	const SCase cases[] = {
	    {800, 600, 0.f, 1.3333334f, true},        {1000, 500, 0.f, 2.f, true},
	    {800, 600, 0.0000005f, 1.3333334f, true}, {800, 600, 1.5f, 1.5f, false},
	    {1000, 500, 1.25f, 1.25f, false},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " stored " << c.StoredAspect);
		// The screen size is fixed when a device is created, so each case needs its own device
		// instead of the fixture's. The camera belongs to that device's scene and is gone after
		// the drop at the end of the pass.
		IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(c.Width, c.Height));
		ASSERT_NE(device, nullptr);
		SCameraData data;
		data.Aspect = c.StoredAspect;
		CVindelSerializer writer;
		writeCameraTree(writer, {data});
		readTree(device, device->getSceneManager(), writer);
		CVindelCameraSceneNode* camera = firstCamera(device->getSceneManager());
		ASSERT_NE(camera, nullptr);
		EXPECT_FLOAT_EQ(camera->getAspectRatio(), c.Aspect);
		EXPECT_EQ(camera->isAutomaticAspect(), c.Automatic);
		// The projection is rebuilt with the new ratio: x scale = y scale / aspect.
		const core::matrix4& projection = camera->getProjectionMatrix();
		EXPECT_NEAR(projection[0], projection[5] / c.Aspect, 0.0001f);
		device->drop();
	}
}

TEST_F(CameraNode, WithoutAVideoDriverAZeroAspectBecomesFourToThree)
{
	// Only the bare fields are written, without chunk headers, because readRecord is called
	// directly here and starts at the box.
	CVindelSerializer writer;
	writer.writeBox(core::aabbox3df(0.f, 0.f, 0.f, 0.f, 0.f, 0.f));
	writer.writeVector3(core::vector3df(0.f, 0.f, 10.f));
	writer.writeVector3(core::vector3df(0.f, 1.f, 0.f));
	writer.writeF32(1.f);
	writer.writeF32(0.f);
	writer.writeF32(1.f);
	writer.writeF32(100.f);
	writer.writeBool(true);
	io::IReadFile* file = createFile(writer);
	CVindelDeserializer* reader = new CVindelDeserializer(file, nullptr, nullptr);
	file->drop();

	// With no parent and no manager, the camera has no driver to ask for a screen size, and the
	// test holds its only reference.
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(nullptr, nullptr, -1);
	camera->readRecord(reader);
	EXPECT_FLOAT_EQ(camera->getAspectRatio(), 1.3333334f);
	EXPECT_TRUE(camera->isAutomaticAspect());
	EXPECT_TRUE(camera->isActive());
	// The whole record must be consumed: a field too few or too many would leave the position
	// short of the end or misplace the values.
	EXPECT_EQ(reader->getPosition(), reader->getSize());
	camera->drop();
	reader->drop();
}

TEST_F(CameraNode, TheRecordIsReadFieldByFieldAndWrittenBackTheSame)
{
	// Every value differs from the struct's default, so a skipped or swapped field shows up as a
	// wrong number.
	SCameraData data;
	data.Target = core::vector3df(3.f, 4.f, 50.f);
	data.Up = core::vector3df(0.f, 0.f, 1.f);
	data.Fovy = 0.75f;
	data.Aspect = 1.5f;
	data.Near = 2.f;
	data.Far = 500.f;
	data.Active = true;
	CVindelCameraSceneNode* camera = readOneCamera(data);
	ASSERT_NE(camera, nullptr);
	EXPECT_EQ(camera->getID(), 20);
	EXPECT_EQ(camera->getPosition(), core::vector3df(0.f, 5.f, -10.f));
	EXPECT_EQ(camera->getBoundingBox(), core::aabbox3df(-2.f, -2.f, -2.f, 2.f, 2.f, 2.f));
	EXPECT_EQ(camera->getTarget(), data.Target);
	EXPECT_EQ(camera->getUpVector(), data.Up);
	EXPECT_FLOAT_EQ(camera->getFOV(), 0.75f);
	EXPECT_FLOAT_EQ(camera->getNearValue(), 2.f);
	EXPECT_FLOAT_EQ(camera->getFarValue(), 500.f);
	EXPECT_TRUE(camera->isActive());

	// The written record has the layout just read; an automatic ratio is written as 0.
	for (bool automatic : {false, true})
	{
		// The fixed ratio has to be checked first, since this switch to automatic is not undone.
		// After it the camera's ratio is the screen's 800 / 600, yet the record must hold 0, so
		// that a later load follows whatever screen it then finds.
		if (automatic)
		{
			// The full current set is written and read back with one entry changed, which leaves
			// the other settings as they were for the comparisons below.
			io::IAttributes* attributes = attributesOf(camera);
			attributes->setAttribute("AspectRatio", "Auto (screen resolution)");
			readAttributes(camera, attributes);
			attributes->drop();
		}
		CVindelSerializer writer;
		camera->writeRecord(&writer);
		io::IReadFile* file = createFile(writer);
		CVindelDeserializer reader(file, Device, nullptr);
		file->drop();
		EXPECT_EQ(reader.readBox(), camera->getBoundingBox());
		EXPECT_EQ(reader.readVector3(), data.Target);
		EXPECT_EQ(reader.readVector3(), data.Up);
		EXPECT_FLOAT_EQ(reader.readF32(), 0.75f);
		EXPECT_FLOAT_EQ(reader.readF32(), automatic ? 0.f : 1.5f);
		EXPECT_FLOAT_EQ(reader.readF32(), 2.f);
		EXPECT_FLOAT_EQ(reader.readF32(), 500.f);
		EXPECT_TRUE(reader.readBool());
		EXPECT_TRUE(reader.isAtEnd());
	}
}

TEST_F(CameraNode, TheAspectRatioAttributeNamesTheChoiceOrAutomatic)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
	struct SWrite
	{
		f32 Aspect;
		const c8* Literal;
	};
	// Setting a ratio by number does not end the automatic mode a new camera starts in; reading a
	// named ratio from the attributes does, as the assertion after it confirms.
	camera->setAspectRatio(1.5f);
	io::IAttributes* attributes = attributesOf(camera);
	// The camera made here still follows the screen: whatever its ratio, it writes the automatic choice.
	EXPECT_STREQ(attributes->getAttributeAsEnumeration("AspectRatio"), "Auto (screen resolution)");
	attributes->setAttribute("AspectRatio", "4:3");
	readAttributes(camera, attributes);
	attributes->drop();
	ASSERT_FALSE(camera->isAutomaticAspect());

	// A ratio is matched to the names with a small tolerance, so 1.0000005 still becomes "1:1".
	// 1.6 matches none of them and falls back to the automatic name, even though the camera is not
	// automatic at this point.
	const SWrite writes[] = {{1.6f, "Auto (screen resolution)"},
	                         {1.3333334f, "4:3"},
	                         {1.7777778f, "16:9"},
	                         {1.5f, "3:2"},
	                         {2.f, "2:1"},
	                         {2.35f, "2.35:1"},
	                         {1.f, "1:1"},
	                         {1.0000005f, "1:1"}};
	// Attributes are only written in this loop, never read back. Reading them would let the
	// automatic name of the 1.6 row switch the mode on and spoil the rows after it.
	for (const SWrite& w : writes)
	{
		SCOPED_TRACE(w.Aspect);
		camera->setAspectRatio(w.Aspect);
		attributes = attributesOf(camera);
		EXPECT_STREQ(attributes->getAttributeAsEnumeration("AspectRatio"), w.Literal);
		attributes->drop();
	}

	struct SRead
	{
		const c8* Literal;
		f32 Aspect;
		bool Automatic;
	};
	// The null device's screen is 800 by 600.
	const SRead reads[] = {{"16:9", 1.7777778f, false},
	                       {"2.35:1", 2.35f, false},
	                       {"Auto (screen resolution)", 1.3333334f, true},
	                       {"1:1", 1.f, false}};
	for (const SRead& r : reads)
	{
		SCOPED_TRACE(r.Literal);
		attributes = attributesOf(camera);
		attributes->setAttribute("AspectRatio", r.Literal);
		readAttributes(camera, attributes);
		attributes->drop();
		EXPECT_FLOAT_EQ(camera->getAspectRatio(), r.Aspect);
		EXPECT_EQ(camera->isAutomaticAspect(), r.Automatic);
	}
	// The parent and the test each hold a reference: remove gives up the parent's, drop the test's
	// own.
	camera->remove();
	camera->drop();
}

TEST_F(CameraNode, AttributesUseThePlayersNamesOrTheEditorsUnderOptionEight)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
	camera->setFOV(1.f);
	camera->setNearValue(2.f);
	camera->setFarValue(900.f);
	camera->setActive(true);
	io::IAttributes* player = attributesOf(camera);
	// The camera keeps radians while the player's attribute is in degrees: 1 radian is written as
	// about 57.29578, and the 90 set below comes back as 90 / 57.29578, about 1.5708.
	EXPECT_FLOAT_EQ(player->getAttributeAsFloat("FieldOfView_Degrees"), 57.2957763671875f);
	EXPECT_FLOAT_EQ(player->getAttributeAsFloat("NearPlane"), 2.f);
	EXPECT_FLOAT_EQ(player->getAttributeAsFloat("FarPlane"), 900.f);
	EXPECT_TRUE(player->getAttributeAsBool("Active"));
	EXPECT_TRUE(player->existsAttribute("Name"));
	EXPECT_TRUE(player->existsAttribute("Visible"));
	EXPECT_FALSE(player->existsAttribute("Fovy"));
	player->setAttribute("FieldOfView_Degrees", 90.f);
	player->setAttribute("FarPlane", 1234.f);
	player->setAttribute("Active", false);
	readAttributes(camera, player);
	player->drop();
	EXPECT_FLOAT_EQ(camera->getFOV(), 90.f / 57.2957763671875f);
	EXPECT_FLOAT_EQ(camera->getFarValue(), 1234.f);
	EXPECT_FALSE(camera->isActive());

	// The editor's set carries the ratio as a plain number instead of a named choice, so the 0
	// given here must come out as the resolved 800 / 600 = 1.3333334.
	camera->setAspectRatio(0.f);
	camera->bindTargetAndRotation(true);
	io::IAttributes* editor = attributesOf(camera, 8);
	EXPECT_FLOAT_EQ(editor->getAttributeAsFloat("Aspect"), 1.3333334f);
	EXPECT_FLOAT_EQ(editor->getAttributeAsFloat("Fovy"), 90.f / 57.2957763671875f);
	EXPECT_FLOAT_EQ(editor->getAttributeAsFloat("ZNear"), 2.f);
	EXPECT_FLOAT_EQ(editor->getAttributeAsFloat("ZFar"), 1234.f);
	EXPECT_TRUE(editor->getAttributeAsBool("Binding"));
	EXPECT_FALSE(editor->existsAttribute("AspectRatio"));
	editor->setAttribute("ZNear", 3.f);
	editor->setAttribute("Aspect", 2.f);
	editor->setAttribute("Binding", false);
	readAttributes(camera, editor, 8);
	editor->drop();
	EXPECT_FLOAT_EQ(camera->getNearValue(), 3.f);
	EXPECT_FLOAT_EQ(camera->getAspectRatio(), 2.f);
	EXPECT_FALSE(camera->getTargetAndRotationBinding());
	camera->remove();
	camera->drop();
}

TEST_F(CameraNode, BoundTargetAndRotationFollowEachOther)
{
	CVindelCameraSceneNode* camera =
	    new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, -1, core::vector3df(10.f, 0.f, 0.f),
	                               core::vector3df(10.f, 0.f, 100.f));
	camera->setRotation(core::vector3df(0.f, 90.f, 0.f));
	EXPECT_EQ(camera->getTarget(), core::vector3df(10.f, 0.f, 100.f)) << "unbound: the target stays";

	// The rotation is set again after binding because the first call ran unbound and left the
	// target alone. Turning 90 degrees about Y points the view along +X, and the target is put one
	// unit ahead of the position: 10 + 1 = 11. The earlier distance of 100 is not kept.
	camera->bindTargetAndRotation(true);
	camera->setRotation(core::vector3df(0.f, 90.f, 0.f));
	EXPECT_TRUE(camera->getTarget().equals(core::vector3df(11.f, 0.f, 0.f), 0.0001f));
	// The other direction: from (10, 0, 0) this target lies along -Z, which is a turn of 180
	// degrees about Y. The target must stay exactly as given and not be pulled in to one unit by
	// the rotation it causes.
	camera->setTarget(core::vector3df(10.f, 0.f, -20.f));
	EXPECT_TRUE(camera->getRotation().equals(core::vector3df(0.f, 180.f, 0.f), 0.001f));
	EXPECT_EQ(camera->getTarget(), core::vector3df(10.f, 0.f, -20.f));
	camera->remove();
	camera->drop();
}

TEST_F(CameraNode, RegistrationBuildsTheViewUnlessItIsFixedAndSwitchesToBoxCulling)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
	// Starts from a different culling mode so that the change to box culling during the draw can
	// be seen.
	camera->setAutomaticCulling(scene::EAC_FRUSTUM_SPHERE);
	// The scene draws through its active camera, so this must come before drawAll for the camera's
	// view to be built.
	Smgr->setActiveCamera(camera);
	camera->setPosition(core::vector3df(0.f, 0.f, -50.f));
	camera->setTarget(core::vector3df(0.f, 0.f, 0.f));
	Smgr->drawAll();
	EXPECT_EQ(camera->getAutomaticCulling(), scene::EAC_BOX);
	core::matrix4 expected;
	expected.buildCameraLookAtMatrixLH(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, 0.f),
	                                   core::vector3df(0.f, 1.f, 0.f));
	EXPECT_TRUE(camera->getViewMatrix().equals(expected, 0.0001f));
	// The view area follows: the origin is in front, a point behind the camera is not.
	const scene::SViewFrustum* frustum = camera->getViewFrustum();
	EXPECT_TRUE(frustum->getBoundingBox().isPointInside(core::vector3df(0.f, 0.f, 0.f)));
	EXPECT_FALSE(frustum->getBoundingBox().isPointInside(core::vector3df(0.f, 0.f, -60.f)));

	core::matrix4 fixed; // looking back, away from the origin
	fixed.buildCameraLookAtMatrixLH(core::vector3df(0.f, 0.f, -50.f), core::vector3df(0.f, 0.f, -100.f),
	                                core::vector3df(0.f, 1.f, 0.f));
	camera->setViewMatrixFixed(true);
	// The view area has to follow at once, before another frame is drawn: the matrix looks from
	// -50 towards -100, so the origin falls out of it.
	camera->setViewMatrix(fixed);
	EXPECT_FALSE(camera->getViewFrustum()->getBoundingBox().isPointInside(core::vector3df(0.f, 0.f, 0.f)));
	Smgr->drawAll();
	// Compared exactly, since a fixed matrix must pass through the draw untouched. Once the flag
	// is cleared, the next draw builds the view from position and target again, which the fixed
	// matrix did not alter.
	EXPECT_EQ(camera->getViewMatrix(), fixed);
	camera->setViewMatrixFixed(false);
	Smgr->drawAll();
	EXPECT_TRUE(camera->getViewMatrix().equals(expected, 0.0001f));
	camera->remove();
	camera->drop();
}

TEST_F(CameraNode, EventsGoToTheBehavioursThatReceiveThemUntilOneTakesIt)
{
	CVindelCameraSceneNode* camera = new CVindelCameraSceneNode(Smgr->getRootSceneNode(), Smgr, -1);
	Smgr->setActiveCamera(camera);
	CEventNotingBehaviour* deaf = new CEventNotingBehaviour();
	deaf->Receives = false;
	CEventNotingBehaviour* taker = new CEventNotingBehaviour();
	taker->Takes = true;
	CEventNotingBehaviour* last = new CEventNotingBehaviour();
	// The order of adding is the order of offering: the first is skipped for not receiving, the
	// second takes the event, and so the third never sees it. The camera holds the behaviours
	// after the drop, so the pointers stay usable for the counters while it lives.
	for (CEventNotingBehaviour* behaviour : {deaf, taker, last})
	{
		camera->addAnimator(behaviour);
		behaviour->drop();
	}
	SEvent event;
	event.EventType = EET_KEY_INPUT_EVENT;
	event.KeyInput.Key = KEY_KEY_W;
	event.KeyInput.PressedDown = true;
	event.KeyInput.Char = L'w';
	event.KeyInput.Shift = event.KeyInput.Control = false;
	EXPECT_TRUE(Smgr->postEventFromUser(event));
	EXPECT_EQ(deaf->Offered, 0u);
	EXPECT_EQ(taker->Offered, 1u);
	EXPECT_EQ(last->Offered, 0u);

	// With input disabled the camera must refuse before asking its behaviours. The taker would
	// have accepted this event, so both the false result and its unchanged count of 1 prove that
	// it was not asked.
	camera->setInputReceiverEnabled(false);
	EXPECT_FALSE(camera->OnEvent(event));
	EXPECT_EQ(taker->Offered, 1u);
	camera->remove();
	camera->drop();
}

TEST_F(CameraNode, ACloneKeepsTheSettingsButIsNotActive)
{
	CVindelCameraSceneNode* camera = readOneCamera(
	    []
	    {
		    SCameraData data;
		    data.Aspect = 1.5f;
		    data.Active = true;
		    return data;
	    }());
	ASSERT_NE(camera, nullptr);
	// The binding is not part of the record, so it is switched on by hand to have something to
	// copy.
	camera->bindTargetAndRotation(true);
	CVindelCameraSceneNode* copy = dynamic_cast<CVindelCameraSceneNode*>(camera->clone());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->getParent(), camera->getParent());
	EXPECT_FALSE(copy->isActive());
	EXPECT_TRUE(camera->isActive());
	EXPECT_EQ(copy->getBoundingBox(), camera->getBoundingBox());
	EXPECT_EQ(copy->getTarget(), camera->getTarget());
	EXPECT_EQ(copy->getUpVector(), camera->getUpVector());
	EXPECT_FLOAT_EQ(copy->getFOV(), camera->getFOV());
	EXPECT_FLOAT_EQ(copy->getAspectRatio(), 1.5f);
	EXPECT_FALSE(copy->isAutomaticAspect());
	EXPECT_FLOAT_EQ(copy->getNearValue(), camera->getNearValue());
	EXPECT_FLOAT_EQ(copy->getFarValue(), camera->getFarValue());
	EXPECT_TRUE(copy->getTargetAndRotationBinding());
	// The projection and view area are derived from the settings, yet they must match straight
	// after cloning, without a frame being drawn in between.
	EXPECT_EQ(copy->getProjectionMatrix(), camera->getProjectionMatrix());
	EXPECT_EQ(copy->getViewFrustum()->getBoundingBox(), camera->getViewFrustum()->getBoundingBox());
	EXPECT_EQ(copy->getPosition(), camera->getPosition());
}

TEST_F(CameraNode, TheScenesActiveCameraIsTheFirstMarkedOne)
{
	CVindelSerializer writer;
	beginDocument(writer);
	beginScene(writer, 0, "Only");
	SCameraData passive, active;
	active.Active = true;
	// The cameras get ids 20, 21 and 22. With the unmarked one first and two marked ones after it,
	// 21 is the answer only if the search skips unmarked cameras and stops at the first marked
	// one.
	writeCameraTree(writer, {passive, active, active});
	// These two calls close the scene and then the document, which were opened before the tree was
	// written.
	writer.endChunk();
	writer.endChunk();
	CVindelDocument* document = loadDocument(writer);
	ASSERT_EQ(document->getSceneCount(), 1);
	scene::ICameraSceneNode* found = document->getScene(0)->findActiveCamera();
	ASSERT_NE(found, nullptr);
	EXPECT_EQ(found->getID(), 21);
	document->drop();
}
