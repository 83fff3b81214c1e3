/*
 * Checks that a stored login is handed out once, and only if host, port and zone text all match.
 */
#include "service/SavedLogin.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedLogin, UsedOnceForTheServerItWasTypedFor)
{
    TSavedLogin login;
    EXPECT_TRUE(login.IsEmpty());
    login.Store("127.0.0.1", 8080, "Zone", "user", "p'w");
    QString user, password;
    // Each of the three misses differs in one part. The successful Take after them proves that a
    // miss does not use the entry up.
    EXPECT_FALSE(login.Take("evil.example", 8080, "Zone", &user, &password));
    EXPECT_FALSE(login.Take("127.0.0.1", 8081, "Zone", &user, &password));
    EXPECT_FALSE(login.Take("127.0.0.1", 8080, "Other", &user, &password));
    ASSERT_TRUE(login.Take("127.0.0.1", 8080, "Zone", &user, &password));
    EXPECT_EQ(user, "user");
    EXPECT_EQ(password, "p'w");
    EXPECT_FALSE(login.Take("127.0.0.1", 8080, "Zone", &user, &password));
    EXPECT_TRUE(login.IsEmpty());
}

TEST(SavedLogin, ClearForgetsIt)
{
    TSavedLogin login;
    login.Store("h", 80, "r", "u", "p");
    login.Clear();
    QString user, password;
    EXPECT_FALSE(login.Take("h", 80, "r", &user, &password));
}

} // namespace
