/* The cached queue follows another client's edits of a real mpd's queue,
   each refresh taking only what changed: checked entry by entry against
   what mpc lists. */
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>
#include <mpd/client.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

/* The format the plug-in shows each entry in, and what it gives for each
   song of the test library ("Τίτλος" has no byte in the game's character
   set). */
const char ENTRYFORMAT[] = "%T|%t";

std::string expectedtext(const std::string &uri)
{
    static const std::map<std::string, std::string> files = {
        {"01-first.flac", "Bar|3:00"},
        {"02-second.flac", "J\xF3ga|5:00"},
        {"03-third.flac", "Hopp\xEDpolla|4:05"},
        {"04-fourth.flac", "unknown title|0:29"},
        {"05-fifth.flac", "unknown title|1:00"},
    };
    auto f = files.find(uri);
    if (f != files.end()) return f->second;
    /* a stream of the test's, titled after its name (titledstream) */
    return uri.substr(uri.rfind('/') + 1) + "|0:00";
}

/* What the server's queue should show in the game, from mpc. */
std::vector<std::string> serverqueue(const mpdserver &server)
{
    std::vector<std::string> out;
    std::stringstream lines(server.mpc({"-f", "%file%", "playlist"}));
    std::string uri;
    while (std::getline(lines, uri))
        if (!uri.empty()) out.push_back(expectedtext(uri));
    return out;
}

std::vector<std::string> cachedqueue(testhost &host)
{
    std::vector<std::string> out;
    std::string length = host.getparam("queue", "length");
    int n = std::stoi(length);
    for (int i = 0; i < n; i++) out.push_back(host.getparam("queue", "get " + std::to_string(i) + " " + ENTRYFORMAT));
    return out;
}

/* The first position where the two differ, for a failure message. */
std::string firstdifference(const std::vector<std::string> &cached, const std::vector<std::string> &server)
{
    for (size_t i = 0; i < cached.size() && i < server.size(); i++)
        if (cached[i] != server[i]) return "at " + std::to_string(i) + ": " + cached[i] + " / " + server[i];
    return "lengths " + std::to_string(cached.size()) + " / " + std::to_string(server.size());
}

/* Waits until the cached queue is the server's, entry by entry. */
::testing::AssertionResult followsserver(testhost &host, const mpdserver &server)
{
    std::vector<std::string> want = serverqueue(server), got;
    if (waituntil([&] {
            got = cachedqueue(host);
            return got == want;
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cached queue differs " << firstdifference(got, want);
}

/* Another client of the server, over libmpdclient. */
class otherclient {
public:
    explicit otherclient(const mpdserver &server) : c(mpd_connection_new("127.0.0.1", server.port(), 5000)) {}
    ~otherclient() { mpd_connection_free(c); }
    otherclient(const otherclient &) = delete;
    otherclient &operator=(const otherclient &) = delete;

    mpd_connection *conn() const { return c; }
    /* Fails the test with the server's message when ok is false. */
    void check(bool ok, const char *what) const {
        if (!ok) {
            ADD_FAILURE() << what << ": " << mpd_connection_get_error_message(c);
            mpd_connection_clear_error(c);
        }
    }
    /* uris appended in one command list. */
    void add(const std::vector<std::string> &uris) const {
        mpd_command_list_begin(c, false);
        for (const std::string &u : uris) mpd_send_add(c, u.c_str());
        mpd_command_list_end(c);
        check(mpd_response_finish(c), "add");
    }
    unsigned length() const {
        mpd_status *s = mpd_run_status(c);
        unsigned n = s ? mpd_status_get_queue_length(s) : 0;
        if (s) mpd_status_free(s);
        return n;
    }

private:
    mpd_connection *c;
};

/* A stream entry named name, which the server never plays here, given the
   title name in place: so that every such entry is told apart from the
   others. */
void titledstream(const otherclient &other, const std::string &name)
{
    std::string uri = "http://127.0.0.1:9/" + name;
    int id = mpd_run_add_id(other.conn(), uri.c_str());
    other.check(id >= 0, "addid");
    if (id >= 0) other.check(mpd_run_add_tag_id(other.conn(), (unsigned)id, MPD_TAG_TITLE, name.c_str()), "addtagid");
}

/* count entries: the five songs over and over, a titled stream at every
   tenth. */
void fill(const otherclient &other, int count, int &streams)
{
    std::vector<std::string> songs = mpdserveroptions::testsongs(), batch;
    for (int i = 0; i < count; i++) {
        if (i % 10 == 9) {
            other.add(batch);
            batch.clear();
            titledstream(other, "s" + std::to_string(streams++));
        } else {
            batch.push_back(songs[i % songs.size()]);
        }
    }
    other.add(batch);
}

}

/* 3,000 entries; another client's random edits in bursts of one to four:
   adds at the end and inside, deletes at the front, in the middle and at
   the end, moves of one and of a range, swaps, a priority set, a shuffle,
   and once a clear and a refill.  After each burst the cached queue is
   the server's, entry by entry. */
TEST(queuechanges, followsanotherclientsrandomedits)
{
    mpdserveroptions o;
    o.queue.clear();
    mpdserver server(o);
    otherclient other(server);
    ASSERT_EQ(mpd_connection_get_error(other.conn()), MPD_ERROR_SUCCESS);
    int streams = 0;
    fill(other, 3000, streams);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    ASSERT_TRUE(followsserver(host, server));

    std::mt19937 rng(1800);
    auto pick = [&](unsigned n) { return n ? (unsigned)(rng() % n) : 0u; };
    std::vector<std::string> songs = mpdserveroptions::testsongs();
    const int BURSTS = 40;
    for (int burst = 0; burst < BURSTS; burst++) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        if (burst == BURSTS / 2) {
            other.check(mpd_run_clear(other.conn()), "clear");
            ASSERT_TRUE(followsserver(host, server));
            fill(other, 3000, streams);
            ASSERT_TRUE(followsserver(host, server));
            continue;
        }
        if (burst % 10 == 5) {
            other.check(mpd_run_shuffle(other.conn()), "shuffle");
            ASSERT_TRUE(followsserver(host, server));
            continue;
        }
        int edits = 1 + (int)pick(4);
        for (int e = 0; e < edits; e++) {
            unsigned n = other.length();
            mpd_connection *c = other.conn();
            switch (pick(10)) {
            case 0:
                other.add({songs[pick(5)], songs[pick(5)], songs[pick(5)]});
                break;
            case 1:
                titledstream(other, "s" + std::to_string(streams++));
                break;
            case 2:
                other.check(mpd_run_add_id_to(c, songs[pick(5)].c_str(), pick(n)) >= 0, "addid to");
                break;
            case 3:
                if (n) other.check(mpd_run_delete(c, 0), "delete front");
                break;
            case 4:
                if (n) other.check(mpd_run_delete(c, pick(n)), "delete middle");
                break;
            case 5:
                if (n) other.check(mpd_run_delete(c, n - 1), "delete end");
                break;
            case 6:
                if (n) other.check(mpd_run_move(c, pick(n), pick(n)), "move");
                break;
            case 7:
                if (n > 100) {
                    unsigned from = pick(n - 50);
                    other.check(mpd_run_move_range(c, from, from + 50, pick(n - 50)), "move range");
                }
                break;
            case 8:
                if (n) other.check(mpd_run_swap(c, pick(n), pick(n)), "swap");
                break;
            case 9:
                if (n) {
                    unsigned from = pick(n);
                    other.check(mpd_run_prio_range(c, (int)pick(256), from, std::min(n, from + 1 + pick(20))), "priority");
                }
                break;
            }
        }
        ASSERT_TRUE(followsserver(host, server));
    }
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}

/* A tag set on a stream entry where it stands (as a radio's song title
   is) is fetched again: it shows in that entry's text. */
TEST(queuechanges, atagsetinplaceshows)
{
    mpdserver server;
    otherclient other(server);
    int id = mpd_run_add_id(other.conn(), "http://127.0.0.1:9/radio");
    ASSERT_GE(id, 0) << mpd_connection_get_error_message(other.conn());
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    EXPECT_EQ(host.getparam("queue", "get 5 %A - %T"), "unknown artist - unknown title");
    ASSERT_TRUE(mpd_run_add_tag_id(other.conn(), (unsigned)id, MPD_TAG_TITLE, "Caf\xC3\xA9 live"));
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "get 5 %A - %T") == "unknown artist - Caf\xE9 live"; }));
    ASSERT_TRUE(mpd_run_add_tag_id(other.conn(), (unsigned)id, MPD_TAG_ARTIST, "Radio"));
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "get 5 %A - %T") == "Radio - Caf\xE9 live"; }));
    EXPECT_EQ(host.getparam("queue", "get 4 %T|%t"), "unknown title|1:00");
    /* what the server itself lists for that entry */
    std::string listed = server.mpc({"-f", "%artist% - %title%", "playlist"});
    EXPECT_NE(listed.find("Radio - Caf\xC3\xA9 live"), std::string::npos) << listed;
}

/* Consume mode drops each song that ends: through a few song changes the
   cached queue stays the server's and the current position its own. */
TEST(queuechanges, consumemodethroughsongchanges)
{
    mpdserver server;
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    server.mpc({"consume", "on"});
    server.mpc({"play", "1"});
    for (int change = 0; change < 3; change++) {
        SCOPED_TRACE("change " + std::to_string(change));
        server.mpc({"next"});
        int length = mpcqueuelength(server);
        ASSERT_EQ(length, 4 - change);
        ASSERT_TRUE(followsserver(host, server));
        EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "curpos") == std::to_string(mpcposition(server)); }));
    }
    EXPECT_EQ(host.getparam("queue", "get 0 %t"), "0:29"); /* 04-fourth, playing */
}
