/* The cached queue follows another client's edits of a real mpd's queue,
   each refresh taking only what changed: checked entry by entry against
   what mpc lists. */
#include "support/connectserver.h"
#include "support/mpcview.h"
#include "support/mpdserver.h"
#include "support/testhost.h"

#include <gtest/gtest.h>
#include <mpd/client.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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

std::string expectedtext(const std::string &uri, const std::string &title)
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
    /* a stream of the test's, titled in plain ASCII (titledstream) */
    return (title.empty() ? "unknown title" : title) + "|0:00";
}

/* What the server's queue should show in the game, from mpc. */
std::vector<std::string> serverqueue(const mpdserver &server)
{
    std::vector<std::string> out;
    std::stringstream lines(server.mpc({"-f", "%file%\t[%title%]", "playlist"}));
    std::string line;
    while (std::getline(lines, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos) out.push_back(expectedtext(line.substr(0, tab), line.substr(tab + 1)));
    }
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
    /* Sends what send sends in one command list. */
    void inonelist(const std::function<void(mpd_connection *)> &send, const char *what) const {
        mpd_command_list_begin(c, false);
        send(c);
        mpd_command_list_end(c);
        check(mpd_response_finish(c), what);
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

/* The id of a stream entry at pos or after it (round the end), -1 when the
   queue has none there. */
int streamid(const otherclient &other, unsigned pos)
{
    unsigned n = other.length();
    for (unsigned k = 0; k < n && k < 40; k++) {
        mpd_song *song = mpd_run_get_queue_song_pos(other.conn(), (pos + k) % n);
        if (!song) break;
        bool stream = strncmp(mpd_song_get_uri(song), "http://", 7) == 0;
        int id = (int)mpd_song_get_id(song);
        mpd_song_free(song);
        if (stream) return id;
    }
    return -1;
}

/* A stream's title replaced, as one step of a command list. */
void sendretag(mpd_connection *c, unsigned id, const std::string &title)
{
    mpd_send_clear_tag_id(c, id, MPD_TAG_TITLE);
    mpd_send_add_tag_id(c, id, MPD_TAG_TITLE, title.c_str());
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
   the end, moves of one and of a range, swaps, a priority set, a stream
   retagged (alone, and moved or shifted in the same command list), a
   command list of several edits of different kinds, a shuffle, and once a
   clear and a refill.  After each burst the cached queue is the server's,
   entry by entry. */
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
    int retags = 0;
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
            switch (pick(13)) {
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
            case 10: {
                int id = streamid(other, pick(n));
                if (id >= 0) other.inonelist([&](mpd_connection *l) { sendretag(l, (unsigned)id, "r" + std::to_string(retags++)); }, "retag");
                break;
            }
            case 11: {
                /* retagged and moved, or shifted by a delete or an insert
                   before it, in one list */
                int id = streamid(other, pick(n));
                if (id < 0 || n < 2) break;
                unsigned shift = pick(3), to = pick(n);
                other.inonelist(
                    [&](mpd_connection *l) {
                        sendretag(l, (unsigned)id, "r" + std::to_string(retags++));
                        if (shift == 0) mpd_send_move_id(l, (unsigned)id, to);
                        if (shift == 1) mpd_send_delete(l, 0);
                        if (shift == 2) mpd_send_add_id_to(l, songs[pick(5)].c_str(), 0);
                    },
                    "retag and move");
                break;
            }
            case 12: {
                /* several kinds of edit that one refresh sees together */
                if (n < 10) break;
                int id = streamid(other, pick(n));
                unsigned a = pick(n - 2), b = pick(n - 2), d = pick(n - 2);
                other.inonelist(
                    [&](mpd_connection *l) {
                        mpd_send_delete(l, d);
                        mpd_send_add_id_to(l, songs[pick(5)].c_str(), a);
                        mpd_send_move(l, b, a);
                        mpd_send_swap(l, 0, n - 3);
                        if (id >= 0) sendretag(l, (unsigned)id, "r" + std::to_string(retags++));
                        mpd_send_add(l, songs[pick(5)].c_str());
                        mpd_send_delete(l, n - 1);
                    },
                    "combined edits");
                break;
            }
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

/* The cached titles, as the game shows them. */
std::vector<std::string> cachedtitles(testhost &host)
{
    std::vector<std::string> out;
    int n = std::stoi(host.getparam("queue", "length"));
    for (int i = 0; i < n; i++) out.push_back(host.getparam("queue", "get " + std::to_string(i) + " %T"));
    return out;
}

/* A stream retagged by another client and moved in the same command list,
   by a move of its own or by a delete or an insert before it: the refresh
   that sees both fetches it again rather than take over what it cached. */
TEST(queuechanges, astreamretaggedandmovedinonelistshowsthenewtags)
{
    struct shift {
        const char *what;
        std::function<void(mpd_connection *, unsigned id)> send;
        int at;
    } cases[] = {
        {"moved to the front", [](mpd_connection *c, unsigned id) { mpd_send_move_id(c, id, 0); }, 0},
        {"the first deleted", [](mpd_connection *c, unsigned) { mpd_send_delete(c, 0); }, 4},
        {"a song added at the front", [](mpd_connection *c, unsigned) { mpd_send_add_id_to(c, "04-fourth.flac", 0); }, 6},
    };
    mpdserver server;
    otherclient other(server);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    for (const shift &c : cases) {
        SCOPED_TRACE(c.what);
        server.setqueue(mpdserveroptions::testsongs());
        int id = mpd_run_add_id(other.conn(), "http://127.0.0.1:9/radio");
        ASSERT_GE(id, 0) << mpd_connection_get_error_message(other.conn());
        ASSERT_TRUE(mpd_run_add_tag_id(other.conn(), (unsigned)id, MPD_TAG_TITLE, "Before"));
        ASSERT_TRUE(waituntil([&] { return host.getparam("queue", "get 5 %T") == "Before"; }));
        other.inonelist(
            [&](mpd_connection *l) {
                mpd_send_clear_all_tags_id(l, (unsigned)id);
                mpd_send_add_tag_id(l, (unsigned)id, MPD_TAG_TITLE, "After");
                c.send(l, (unsigned)id);
            },
            "retag and shift");
        EXPECT_TRUE(followsserver(host, server));
        EXPECT_EQ(host.getparam("queue", "get " + std::to_string(c.at) + " %T"), "After");
    }
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}

/* The same for a stream that was in the queue when the plug-in connected:
   the first reload, not a change list, took it in and must count it among
   the streams. */
TEST(queuechanges, astreamloadedatconnectretaggedandmovedshowsthenewtags)
{
    mpdserver server;
    otherclient other(server);
    int id = mpd_run_add_id(other.conn(), "http://127.0.0.1:9/radio");
    ASSERT_GE(id, 0) << mpd_connection_get_error_message(other.conn());
    ASSERT_TRUE(mpd_run_add_tag_id(other.conn(), (unsigned)id, MPD_TAG_TITLE, "Before"));
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    ASSERT_EQ(host.getparam("queue", "get 5 %T"), "Before");
    other.inonelist(
        [&](mpd_connection *l) {
            mpd_send_clear_all_tags_id(l, (unsigned)id);
            mpd_send_add_tag_id(l, (unsigned)id, MPD_TAG_TITLE, "After");
            mpd_send_move_id(l, (unsigned)id, 0);
        },
        "retag and move");
    EXPECT_TRUE(followsserver(host, server));
    EXPECT_EQ(host.getparam("queue", "get 0 %T"), "After");
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}

namespace {

/* The song's title replaced in the server's own copy of the library, and
   the file dated ten seconds on, so that the server's update reads it
   again (a copy made in the same second would look unchanged). */
void retitle(const mpdserver &server, const std::string &song, const std::string &title)
{
    std::string path = server.musicfolder() + "/" + song;
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0) << path;
    runresult r = runprogram({"metaflac", "--remove-tag=TITLE", "--set-tag=TITLE=" + title, path});
    ASSERT_EQ(r.status, 0) << r.out;
    struct timespec times[2] = {before.st_mtim, before.st_mtim};
    times[0].tv_sec += 10;
    times[1].tv_sec += 10;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}

/* A library update retags a queued file, and another client shifts it in
   the queue before the plug-in looks (its thread held up in a volume
   change meanwhile): the entry shows the new title at its new place, the
   refresh having fetched every entry reported after the update. */
TEST(queuechanges, alibraryupdatewithashiftshowsthenewtags)
{
    struct shift {
        const char *what;
        std::vector<std::string> mpc;
        int at;
    } cases[] = {
        {"the first deleted", {"del", "1"}, 1},
        {"moved to the front", {"move", "3", "1"}, 0},
        {"a song added at the front", {"insert", "04-fourth.flac"}, 3},
    };
    for (const shift &c : cases) {
        SCOPED_TRACE(c.what);
        mpdserveroptions o;
        o.ownlibrary = true;
        mpdserver server(o);
        testhost host;
        ASSERT_NE(host.init(), nullptr);
        ASSERT_TRUE(connectserver(host, server));
        ASSERT_EQ(host.getparam("queue", "get 2 %T"), "Hopp\xEDpolla");
        {
            connlockhold hold(host);
            EXPECT_EQ(host.setparam("vol", "40"), 1);
            retitle(server, "03-third.flac", "Again");
            server.mpc({"update", "--wait"});
            EXPECT_TRUE(waituntil([&] { return server.mpcline({"-f", "%title%", "playlist"}) == "Bar" &&
                                               server.mpc({"-f", "%title%", "playlist"}).find("Again") != std::string::npos; }));
            server.mpc(c.mpc);
        }
        EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "get " + std::to_string(c.at) + " %T") == "Again"; }))
            << ::testing::PrintToString(cachedtitles(host));
        EXPECT_EQ(host.getparam("queue", "length"), std::to_string(mpcqueuelength(server)));
        EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
    }
}

/* mpd hands its song ids out in a cycle of four times its longest queue
   (here 4): one command list deletes the first song, then adds and
   deletes songs until the ids have come round, and adds one more, which
   gets the deleted song's id.  The cached queue shows the new song, not
   the deleted one. */
TEST(queuechanges, asongidgivenoutagainshowsthenewsong)
{
    mpdserveroptions o;
    o.maxqueuelength = 4;
    o.queue = {"01-first.flac", "02-second.flac"};
    mpdserver server(o);
    otherclient other(server);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    ASSERT_TRUE(followsserver(host, server));
    other.inonelist(
        [](mpd_connection *l) {
            mpd_send_delete(l, 0);
            for (int i = 0; i < 13; i++) {
                mpd_send_add(l, "03-third.flac");
                mpd_send_delete(l, 1);
            }
            mpd_send_add(l, "04-fourth.flac");
        },
        "ids round");
    EXPECT_TRUE(followsserver(host, server));
    EXPECT_EQ(cachedtitles(host), (std::vector<std::string>{"J\xF3ga", "unknown title"}));
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}

/* The same in few changes: one add of the whole library hands out seven
   ids in one step, so that the ids come round within fewer versions than
   three times the queue's length (21 entries at most, ids in a cycle of
   84, a queue of 13).  One command list deletes the first song, adds the
   library and deletes it again ten times over, and adds one more song,
   which gets the deleted song's id. */
TEST(queuechanges, asongidgivenoutagaininfewchangesshowsthenewsong)
{
    mpdserveroptions o;
    o.maxqueuelength = 21;
    std::vector<std::string> songs = mpdserveroptions::testsongs();
    o.queue.clear();
    for (int i = 0; i < 13; i++) o.queue.push_back(songs[i % songs.size()]);
    mpdserver server(o);
    otherclient other(server);
    testhost host;
    ASSERT_NE(host.init(), nullptr);
    ASSERT_TRUE(connectserver(host, server));
    ASSERT_TRUE(followsserver(host, server));
    auto firstid = [&] {
        mpd_song *s = mpd_run_get_queue_song_pos(other.conn(), 0);
        unsigned id = s ? mpd_song_get_id(s) : 0;
        if (s) mpd_song_free(s);
        return id;
    };
    auto version = [&] {
        mpd_status *s = mpd_run_status(other.conn());
        unsigned v = s ? mpd_status_get_queue_version(s) : 0;
        if (s) mpd_status_free(s);
        return v;
    };
    unsigned deleted = firstid(), before = version();
    other.inonelist(
        [](mpd_connection *l) {
            mpd_send_delete(l, 0);
            for (int i = 0; i < 10; i++) {
                mpd_send_add(l, "");
                mpd_send_delete_range(l, 12, 19);
            }
            mpd_send_add(l, "05-fifth.flac");
        },
        "ids round");
    mpd_song *last = mpd_run_get_queue_song_pos(other.conn(), 12);
    ASSERT_NE(last, nullptr);
    unsigned lastid = mpd_song_get_id(last);
    mpd_song_free(last);
    /* what the old trust in the ids let through: the id came back, in
       fewer versions than three times the queue */
    ASSERT_EQ(lastid, deleted);
    ASSERT_LE(version() - before, 3u * 12);
    EXPECT_TRUE(followsserver(host, server));
    EXPECT_EQ(host.getparam("queue", "get 12 %T|%t"), "unknown title|1:00");
    EXPECT_EQ(host.count(plugintext("disconnected from mpd")), 0);
}
