// The Caps Lock and Num Lock state as a real X server (a private Xvfb) reports it, and
// nothing reported where the window system is not X.

#include <gtest/gtest.h>

#include "platform/vcl/forms/lockkeys.h"
#include "platform/vcl/qt/qapp.h"

#include "tests/support/privatexserver.h"

// The X headers come last: their macros would break the others.
#include <X11/XKBlib.h>

namespace {

TEST(LockKeys, AnXServerReportsCapsLockAndNumLockAsTheyAreLocked)
{
    PrivateXServer server;
    ASSERT_NE(server.X(), nullptr) << "Xvfb did not start";
    TLockKeyState keys = XServerLockKeys(server.X());
    EXPECT_TRUE(keys.Known);
    EXPECT_FALSE(keys.CapsLock || keys.NumLock);
    // Num Lock is the second modifier on the server's standard keyboard map.
    XkbLockModifiers(server.X(), XkbUseCoreKbd, LockMask | Mod2Mask, LockMask);
    XSync(server.X(), False);
    keys = XServerLockKeys(server.X());
    EXPECT_TRUE(keys.CapsLock);
    EXPECT_FALSE(keys.NumLock);
    XkbLockModifiers(server.X(), XkbUseCoreKbd, LockMask | Mod2Mask, Mod2Mask);
    XSync(server.X(), False);
    keys = XServerLockKeys(server.X());
    EXPECT_FALSE(keys.CapsLock);
    EXPECT_TRUE(keys.NumLock);
}

TEST(LockKeys, WithoutAnXServerNothingIsReported)
{
    EnsureQApplication();
    const TLockKeyState keys = LockKeys().State();
    EXPECT_FALSE(keys.Known) << "the tests run offscreen";
    EXPECT_FALSE(keys.CapsLock || keys.NumLock);
}

}  // namespace
