/*
 * Checks how a configured library name becomes a loadable path, and that the host stays usable
 * with no library bound.
 */
#include "link/AIHost.h"

#include <gtest/gtest.h>

#include "core/CAIGameMessages.h"
#include "platform/DynamicLibrary.h"

TEST(AIHost, LibraryNamesResolveInTheWorkingDirectory) {
    using platform::DynamicLibrary;
    // The ".dll" ending is matched in either case, the rest of the name keeps its case, and "./"
    // is added only when no folder is given.
    EXPECT_EQ(DynamicLibrary::ResolveName("Tacmind.dll"), "./Tacmind.so");
    EXPECT_EQ(DynamicLibrary::ResolveName("TACMIND.DLL"), "./TACMIND.so");
    EXPECT_EQ(DynamicLibrary::ResolveName("Other.so"), "./Other.so");
    EXPECT_EQ(DynamicLibrary::ResolveName("ai/Tacmind.dll"), "ai/Tacmind.so");
}

TEST(AIHost, WithoutALibraryEveryMessageIsDeleted) {
    AIHost host;
    EXPECT_FALSE(host.Load("NoSuchLibrary.dll", nullptr));
    EXPECT_FALSE(host.IsBound());
    // Send takes ownership of the message even when nobody can receive it.
    host.Send(new CAITimeToggleMsg(10, true));  // freed here; the leak checker watches
    host.Close();
    // A repeated Close must be harmless, also when nothing was loaded.
    host.Close();
    EXPECT_EQ(host.Callbacks().GetGameTime(host.HostValue()), 0u) << "no game, no clock";
}
