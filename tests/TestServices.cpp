/*
 * Checks that registry calls on the services object end up in a persistent store on disk, and that
 * a global pointer and count follow the objects alive. Values are written through one object and
 * read back through a later one. Both tests drop every object they create, because the count is
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/COrvPersistentStore.h"
#include "scripting/CKavrinServices.h"
#include "tests/TestStoreSupport.h"

using namespace irr;
using irr::kavrin::CKavrinServices;

TEST(KavrinServices, RegistryOperationsReachTheUsersStore)
{
	// Must exist before the services, so that their store lies under this private home, as the
	// path check confirms.
	CPrivateDataHome home;
	CKavrinServices* services = new CKavrinServices(nullptr, nullptr);
	ASSERT_NE(services->getPersistentStore(), nullptr);
	EXPECT_EQ(std::string(services->getPersistentStore()->getPath().c_str()), home.storePath());

	EXPECT_TRUE(services->writeRegistryDword("Software\\Tool", "Width", 640));
	EXPECT_TRUE(services->writeRegistryString("Software\\Tool", "Title", "Demo"));
	s32 width = 0;
	EXPECT_TRUE(services->readRegistryDword("Software\\Tool", "Width", &width));
	EXPECT_EQ(width, 640);
	EXPECT_FALSE(services->readRegistryDword("Software\\Tool", "Height", &width));
	// A null target fails even though the value exists.
	EXPECT_FALSE(services->readRegistryDword("Software\\Tool", "Width", nullptr));

	// The dashes show that a read refused for lack of room leaves the buffer untouched.
	c8 buffer[8] = "-------";
	// "Demo" and its terminator need five bytes.
	EXPECT_FALSE(services->readRegistryString("Software\\Tool", "Title", buffer, 4));
	EXPECT_STREQ(buffer, "-------");
	EXPECT_TRUE(services->readRegistryString("Software\\Tool", "Title", buffer, 5));
	EXPECT_STREQ(buffer, "Demo");
	EXPECT_FALSE(services->readRegistryString("Software\\Tool", "Title", buffer, -1));
	EXPECT_FALSE(services->readRegistryString("Software\\Tool", "Title", nullptr, 8));
	services->drop();

	// Another services object, like the next run of the program, finds the values.
	CKavrinServices* next = new CKavrinServices(nullptr, nullptr);
	width = 0;
	// Key and value name are spelled in another case than when written, so the lookup has to
	// ignore case.
	EXPECT_TRUE(next->readRegistryDword("software\\tool", "WIDTH", &width));
	EXPECT_EQ(width, 640);
	next->drop();
}

TEST(KavrinServices, TheNewestLivingObjectIsTheGlobalOne)
{
	// Fails early if an earlier test left an object alive.
	ASSERT_EQ(kavrin::getKavrinServicesCount(), 0);
	ASSERT_EQ(kavrin::getKavrinServices(), nullptr);

	CKavrinServices* first = new CKavrinServices(nullptr, nullptr);
	CKavrinServices* second = new CKavrinServices(nullptr, nullptr);
	EXPECT_EQ(kavrin::getKavrinServices(), second);
	EXPECT_EQ(kavrin::getKavrinServicesCount(), 2);

	// The global one going first must not leave the pointer on a dead object.
	second->drop();
	EXPECT_EQ(kavrin::getKavrinServicesCount(), 1);
	EXPECT_EQ(kavrin::getKavrinServices(), first);
	first->drop();
	EXPECT_EQ(kavrin::getKavrinServicesCount(), 0);
	EXPECT_EQ(kavrin::getKavrinServices(), nullptr);

	// Now the older object goes first, which must leave the pointer on the newer one.
	first = new CKavrinServices(nullptr, nullptr);
	second = new CKavrinServices(nullptr, nullptr);
	first->drop();
	EXPECT_EQ(kavrin::getKavrinServices(), second);
	second->drop();
	EXPECT_EQ(kavrin::getKavrinServices(), nullptr);
	EXPECT_EQ(kavrin::getKavrinControlInterface(), nullptr);
}
