/* Adding the songs of one tag, "queue add TAG:TEXT" (the tag contains the
   text, case ignored, and for an artist marks too) and "TAG=TEXT" (it is the text exactly), appended
   or inserted after the current song, against a real mpd whose test
   library has dates, album artists, discs and a composer; each checked
   with mpc. */
#include "musichost.h"

#include <algorithm>

using namespace paramtest;
using namespace musictest;

namespace {

class tagadd : public queueeditbase {
protected:
    void SetUp() override
    {
        queueeditbase::SetUp();
        if (!HasFatalFailure()) connect();
    }

    std::vector<std::string> sorted(std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};

const std::vector<std::string> SIXSEVEN = {"extra/06-sixth.flac", "extra/07-seventh.flac"};

}

TEST_F(tagadd, addsthesongsofonetag)
{
    struct addcase {
        std::string value;
        std::string line;
        std::vector<std::string> added; /* in any order */
    } cases[] = {
        {"add album:takk", "added 1 song", {"03-third.flac"}},
        /* Dates that begin with the year, and the exact one alone. */
        {"add date:1996", "added 3 songs", {"01-first.flac", "extra/06-sixth.flac", "extra/07-seventh.flac"}},
        {"add date=1996", "added 2 songs", {"01-first.flac", "extra/06-sixth.flac"}},
        {"add albumartist:VARIOUS", "added 2 songs", SIXSEVEN},
        {"add albumartist=Various", "no songs found for albumartist=Various", {}},
        /* Typed in ISO-8859-1: exactly as the library writes it, and not
           in another case. */
        {"add artist=Bj\xF6rk", "added 1 song", {"02-second.flac"}},
        {"add artist=bj\xF6rk", "no songs found for artist=bj\xF6rk", {}},
        {"add composer:gu\xD0n", "added 1 song", {"extra/07-seventh.flac"}},
        /* An artist typed as the game shows the names: case and marks
           ignored, every artist whose name holds it. */
        {"add artist:bjork", "added 1 song", {"02-second.flac"}},
        {"add artist:OKON", "added 2 songs", SIXSEVEN},
        {"add artist:o", "added 5 songs",
         {"01-first.flac", "02-second.flac", "03-third.flac", "extra/06-sixth.flac", "extra/07-seventh.flac"}},
        {"add albumartist:bjork", "added 1 song", {"02-second.flac"}},
        {"add artist:dvorak", "no songs found for artist:dvorak", {}},
        /* The blank behind the separator is not the player's; those inside
           the text are kept. */
        {"add title: hopp\xCDpolla", "added 1 song", {"03-third.flac"}},
        {"add genre:jazz", "added 2 songs", SIXSEVEN},
        {"add album:Ta kk", "no songs found for album:Ta kk", {}},
        /* A file's path, whose '/' stays a part of the text. */
        {"add file:extra/", "added 2 songs", SIXSEVEN},
        {"add file=03-third.flac", "added 1 song", {"03-third.flac"}},
        {"add file=03-third", "no songs found for file=03-third", {}},
        /* No tag name before the colon, or not in lower case: a search of
           every tag, as before. */
        {"add re:mix", "no songs found for re:mix", {}},
        {"add Album:Takk", "no songs found for Album:Takk", {}},
    };
    for (const addcase &c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> before = files();
        EXPECT_EQ(run(c.value), std::vector<printed>{info(c.line)}) << host.transcript();
        std::vector<std::string> after = files();
        ASSERT_EQ(after.size(), before.size() + c.added.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        EXPECT_EQ(sorted(std::vector<std::string>(after.begin() + before.size(), after.end())), c.added);
        EXPECT_TRUE(cached(after.size()));
    }
    /* Appended only: nothing started to play. */
    EXPECT_EQ(mpcstate(server), "stopped");
}

TEST_F(tagadd, insertsthesongsofonetagafterthecurrentsong)
{
    std::vector<std::string> songs = testsupport::mpdserveroptions::testsongs();
    server.mpc({"play", "2"});
    ASSERT_EQ(mpcstate(server), "playing");
    EXPECT_EQ(run("insert album:extras"), std::vector<printed>{info("added 2 songs")});
    std::vector<std::string> want = songs;
    want.insert(want.begin() + 2, SIXSEVEN.begin(), SIXSEVEN.end());
    EXPECT_EQ(files(), want);
    EXPECT_EQ(mpcposition(server), 1);
    EXPECT_EQ(run("insert date=2005"), std::vector<printed>{info("added 1 song")});
    want.insert(want.begin() + 2, "03-third.flac");
    EXPECT_EQ(files(), want);
    EXPECT_EQ(run("insert genre=Nothing"), std::vector<printed>{info("no songs found for genre=Nothing")});
    EXPECT_EQ(files(), want);
    /* The songs of several artists, in the order the server lists the
       artists: Björk's, then Ökonom's. */
    EXPECT_EQ(run("insert artist:K"), std::vector<printed>{info("added 3 songs")});
    want.insert(want.begin() + 2, {"02-second.flac", "extra/06-sixth.flac", "extra/07-seventh.flac"});
    EXPECT_EQ(files(), want);
    EXPECT_TRUE(cached(want.size()));
    stillconnected(0);
}

/* A tag with no text is refused before anything is queued. */
TEST_F(tagadd, atagwithnotextisrefused)
{
    size_t from = host.linecount();
    for (const char *value : {"add artist:", "add album=", "add date:   ", "insert file:", "insert genre= "}) {
        setoutcome r = set("queue", value);
        EXPECT_EQ(r.result, 0) << value;
        EXPECT_EQ(r.lines, std::vector<printed>{reply("error: missing argument")}) << value;
    }
    EXPECT_TRUE(fenced(from).empty()) << host.transcript();
    EXPECT_EQ(files(), testsupport::mpdserveroptions::testsongs());
}
