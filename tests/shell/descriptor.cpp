/* The descriptor and the functions that need no state, as the game reads
   them after init. */
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

using testsupport::testhost;

TEST(descriptor, holdsthefieldsthegameexpects)
{
    testhost host;
    const melodeck::plugin *d = host.init();
    ASSERT_NE(d, nullptr) << host.transcript();
    EXPECT_EQ(d->reserved0, 0);
    EXPECT_EQ(d->apiversion, 17);
    EXPECT_EQ(d->kind, 2);
    EXPECT_EQ(d->hostversion, 0x20600);
    EXPECT_EQ(d->build, 974);
    EXPECT_EQ(d->reserved1, 0);
    EXPECT_EQ(d->reserved2, 0);
    EXPECT_EQ(d->reserved3, 0);
    EXPECT_EQ((void *)d->init, dlsym(host.object(), "init"));
    EXPECT_NE(d->deinit, nullptr);
    EXPECT_NE(d->canunload, nullptr);
    EXPECT_NE(d->setparam, nullptr);
    EXPECT_NE(d->getparam, nullptr);
    EXPECT_NE(d->getparams, nullptr);
    EXPECT_EQ(host.linecount(), 0u) << host.transcript();
}
