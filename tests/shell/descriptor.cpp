/* The descriptor and the functions that need no state, as the game reads
   them after init. */
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

using testsupport::testhost;

// init hands back the address of the exported __plugin object itself, not a copy, so the fields
// read through d are the bytes filled beforehand.
TEST(descriptor, initfillsthewholerecord)
{
    testhost host;
    /* Whatever the record held before, init writes every field. */
    void *record = dlsym(host.object(), "__plugin");
    ASSERT_NE(record, nullptr);
    // Static storage starts as zeros, so without this pattern a reserved field that init skipped
    // would still read as 0 and pass.
    memset(record, 0xab, sizeof(melodeck::plugin));

    const melodeck::plugin *d = host.init();
    ASSERT_EQ(d, record) << host.transcript();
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

TEST(descriptor, nameiszeropaddedtoitsfullsize)
{
    testhost host;
    void *record = dlsym(host.object(), "__plugin");
    ASSERT_NE(record, nullptr);
    // The fill makes each zero found behind the name one that init wrote, not one left from load
    // time.
    memset(record, 'x', sizeof(melodeck::plugin));

    const melodeck::plugin *d = host.init();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(sizeof d->name, 260u);
    EXPECT_EQ(memcmp(d->name, "melodeck", 8), 0);
    // The comparison above covers the eight letters only. This loop starts at the terminator and
    // runs through byte 259.
    for (size_t i = 8; i < sizeof d->name; i++) EXPECT_EQ(d->name[i], '\0') << "byte " << i;
}

TEST(descriptor, getparamslistseveryparameteratthesameaddress)
{
    testhost host;
    const melodeck::plugin *d = host.init();
    ASSERT_NE(d, nullptr);
    // The pointer is kept, not just the text: the later calls must return this same address, so
    // the list cannot live in a buffer that is rebuilt per call or per init.
    const char *first = d->getparams();
    EXPECT_STREQ(first,
                 "connect disconnect play pause stop next prev seek queue xfade volp volm vol mute "
                 "consume random repeat single cp cpfmt");
    EXPECT_EQ(d->getparams(), first);
    EXPECT_EQ(d->canunload(), 1);

    /* The same after deinit, and after a new init. */
    EXPECT_EQ(host.deinit(), 0);
    // deinit leaves the object loaded, so the record and its function pointers can still be used
    // here.
    EXPECT_EQ(d->getparams(), first);
    EXPECT_EQ(d->canunload(), 1);
    ASSERT_EQ(host.init(), d);
    EXPECT_EQ(d->getparams(), first);
    EXPECT_EQ(d->canunload(), 1);
    EXPECT_EQ(host.linecount(), 0u) << host.transcript();
}
