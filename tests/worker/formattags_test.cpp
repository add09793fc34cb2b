/* The tags the queue's listings carry follow the formats in use: the six
   an entry shows, and the date, album artist, disc or composer of a
   cpfmt or qfmt that shows them.  What the scripted peer sees of it: the
   tag set narrowed again, and the queue listed whole when a tag came in,
   which the entries then show; nothing more for the default formats. */
#include "peerreplies.h"
#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const char TAGS_CLEAR[] = "tagtypes \"clear\"";
const char SIX[] = "tagtypes enable Artist Title Album Comment Track Genre";

/* The listing's and the tag set's lines among what the peer received from
   index from on. */
std::vector<std::string> taglines(const std::vector<std::string> &lines, size_t from)
{
    std::vector<std::string> received = lines, out;
    received.erase(received.begin(), received.begin() + std::min(from, received.size()));
    for (const std::string &l : scriptedpeer::withoutrefreshes(received))
        if (l.rfind("command_list", 0) == 0 || l.rfind("tagtypes", 0) == 0 || l.rfind("playlistinfo", 0) == 0)
            out.push_back(l);
    return out;
}

std::vector<std::string> taglines(const scriptedpeer &peer, size_t from)
{
    return taglines(peer.received(), from);
}

std::vector<std::string> narrowed(const std::string &enable)
{
    return {"command_list_ok_begin", TAGS_CLEAR, enable, "command_list_end"};
}

/* Two songs with every tag a format may show, whatever the tag set
   asked for: the entries keep what the formats show. */
std::string taggedsongs()
{
    std::string out;
    for (int i = 0; i < 2; i++) {
        std::string n = std::to_string(i);
        out += "file: song" + n + ".flac\nTime: 60\nArtist: artist " + n + "\nTitle: title " + n +
               "\nDate: 200" + n + "\nAlbumArtist: band " + n + "\nDisc: " + n + "/2\nComposer: composer " + n +
               "\nPos: " + n + "\nId: " + std::to_string(i + 1) + "\n";
    }
    return out + "OK\n";
}

}

TEST(formattags, atagaformatshowsislistedandkept)
{
    const std::string LISTING = "playlistinfo \"0:2\"";
    scriptedpeer peer("OK MPD 0.23.0\n");
    peer.answer("status", status(1, 2));
    peer.answer("playlistinfo", taggedsongs());
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 2));
    EXPECT_EQ(taglines(peer, 0), (std::vector<std::string>{"command_list_ok_begin", TAGS_CLEAR, SIX,
                                                           "command_list_end", LISTING}));
    /* The default formats keep nothing more. */
    EXPECT_EQ(host.getparam("queue", "get 1 [%d][%B][%D][%C] %P %T"), "[][][][] 2 title 1");

    struct step {
        const char *name;
        const char *format;
        std::vector<std::string> lines; /* the tag set's and the listing's */
        const char *shown;              /* queue get 1 with that format, once done */
    } steps[] = {
        {"qfmt", "%d %T", {"command_list_ok_begin", TAGS_CLEAR, std::string(SIX) + " Date", "command_list_end",
                           LISTING}, "2001 title 1"},
        /* One tag less: the tag set narrowed, nothing listed again. */
        {"qfmt", "%T", narrowed(SIX), "title 1"},
        {"cpfmt", "%C: %B (%D)", {"command_list_ok_begin", TAGS_CLEAR, std::string(SIX) + " AlbumArtist Disc Composer",
                                  "command_list_end", LISTING}, "title 1"},
        {"qfmt", "%P. %d %C/%B/%D", {"command_list_ok_begin", TAGS_CLEAR,
                                     std::string(SIX) + " Date AlbumArtist Disc Composer", "command_list_end",
                                     LISTING}, "2. 2001 composer 1/band 1/1/2"},
        /* The same tags in another format: nothing sent. */
        {"qfmt", "%C %d %D %B", {}, "composer 1 2001 1/2 band 1"},
        {"cpfmt", "", {}, "composer 1 2001 1/2 band 1"},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(std::string(s.name) + " " + s.format);
        size_t from = peer.received().size();
        EXPECT_EQ(host.setparam(s.name, s.format), 1);
        if (!s.lines.empty()) {
            EXPECT_TRUE(peer.waitfor([&](const peerlog &log) { return taglines(log.lines, from) == s.lines; }))
                << ::testing::PrintToString(taglines(peer, from));
        }
        EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "get 1") == s.shown && host.getparam("queue", "busy") == "0"; }))
            << host.getparam("queue", "get 1");
        EXPECT_EQ(taglines(peer, from), s.lines);
    }
    EXPECT_EQ(host.getparam("connect"), "1");
    EXPECT_EQ(host.linecount(), 1u) << host.transcript(); /* the connect's line alone */
}

/* A server without the tag set lists every tag: a format that shows one
   more lists the queue whole, and the entries keep it. */
TEST(formattags, aserverwithoutthetagsetlistsforit)
{
    scriptedpeer peer("OK MPD 0.20.0\n");
    peer.answer("status", status(1, 2));
    peer.answer("playlistinfo", taggedsongs());
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 2));
    size_t from = peer.received().size();
    EXPECT_EQ(host.setparam("qfmt", "%d|%B|%D|%C"), 1);
    EXPECT_TRUE(waituntil([&] { return host.getparam("queue", "get 0") == "2000|band 0|0/2|composer 0"; }))
        << host.getparam("queue", "get 0");
    EXPECT_EQ(taglines(peer, from), std::vector<std::string>{"playlistinfo \"0:2\""});
    EXPECT_EQ(host.getparam("connect"), "1");
}

/* The current song shows the tags of cpfmt from the refresh that narrows
   the tag set on: it asks for the song behind the tag set. */
TEST(formattags, thecurrentsongcarriesthetagscpfmtshows)
{
    scriptedpeer peer("OK MPD 0.23.0\n");
    peer.answer("status", status(1, 2, 1));
    peer.answer("playlistinfo", taggedsongs());
    peer.answer("currentsong", "file: song1.flac\nTime: 60\nTitle: title 1\nDate: 2001\nComposer: composer 1\n"
                               "Pos: 1\nId: 2\nOK\n");
    testhost host;
    ASSERT_TRUE(host.init());
    ASSERT_TRUE(connectpeer(host, peer, 2));
    size_t from = peer.received().size();
    EXPECT_EQ(host.setparam("cpfmt", "%P: %T (%C, %d)"), 1);
    ASSERT_TRUE(peer.waitreceived("currentsong", from));
    EXPECT_TRUE(waituntil([&] { return host.getparam("cp") == "2: title 1 (composer 1, 2001)"; }))
        << host.getparam("cp");
    /* the tag set went out ahead of the song */
    std::vector<std::string> seen = peer.received();
    size_t tags = from, song = from;
    while (tags < seen.size() && seen[tags] != std::string(SIX) + " Date Composer") tags++;
    while (song < seen.size() && seen[song] != "currentsong") song++;
    EXPECT_LT(tags, song);
}
