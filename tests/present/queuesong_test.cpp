/* Queue entries as text: positions, the default format, and the player
   state as a queue entry sees it. */
#include "songstate.h"

#include "fixedstr.h"
#include "mpdtypes.h"
#include "present/queuesong.h"
#include "shell/state.h"

#include <limits.h>
#include <mpd/client.h>

using namespace melodeck;

namespace {

const songpairs FOOBAR = {{"Artist", "Foo"}, {"Title", "Bar"}, {"Album", "Baz"}, {"Time", "200"}, {"Pos", "0"}};

class queuesong : public presentstate {
protected:
    void SetUp() override {
        presentstate::SetUp();
        fixedstrcopy(connection.cpfmt, "cpfmt must not be used");
        setplayer(MPDPLAY_PLAY, makesong(FOOBAR), 65);
    }
    std::string entry(int pos, const char *format, int size = FIXEDSTR_SIZE) {
        fixedstr text;
        char *result = mpdqueuegetsong(pos, text, size, format);
        EXPECT_EQ(result, text);
        return text;
    }
};

TEST_F(queuesong, defaultformat)
{
    addqueue(makesong(FOOBAR));
    addqueue(makesong({{"Pos", "1"}}));
    const std::string first = "\f7Baz: \f7Foo | Bar \f9[3:20]\fr";
    EXPECT_EQ(entry(0, 0), first);
    EXPECT_EQ(entry(0, ""), first);
    EXPECT_EQ(entry(1, ""), "\f7unknown album: \f7unknown artist | unknown title \f9[0:00]\fr");
    EXPECT_EQ(entry(1, "%T!"), "unknown title!");
}

TEST_F(queuesong, invalidpositions)
{
    addqueue(makesong(FOOBAR));
    addqueue(makesong(FOOBAR));
    for (int pos : {-1, 2, 3, INT_MIN, INT_MAX}) EXPECT_EQ(entry(pos, "%T"), "error: invalid song position") << pos;
    EXPECT_EQ(entry(1, "%T"), "Bar");
}

TEST_F(queuesong, emptyqueue)
{
    for (int pos : {-1, 0, 1}) EXPECT_EQ(entry(pos, 0), "error: invalid song position") << pos;
}

TEST_F(queuesong, wordsarecut)
{
    EXPECT_EQ(entry(0, 0, 6), "error");
    EXPECT_EQ(entry(0, 0, 1), "");
}

/* A queue entry is formatted alike in every connection and player state:
   never the current song object, so elapsed and percent are 0, and only
   the pause marker follows the player. */
TEST_F(queuesong, everystate)
{
    addqueue(makesong(FOOBAR));
    for (int conn : {MPDCONN_DISCONNECTED, MPDCONN_DISCONNECTING, MPDCONN_CONNECTING, MPDCONN_CONNECTED})
        for (int play : {MPDPLAY_UNKNOWN, MPDPLAY_STOP, MPDPLAY_PLAY, MPDPLAY_PAUSE}) {
            setplayer(play, makesong(FOOBAR), 65);
            connection.connstate = conn;
            std::string expected = play == MPDPLAY_PAUSE ? "(paused) " : "";
            expected += "Foo - Bar [0:00/3:20] 0%";
            EXPECT_EQ(entry(0, "%s%A - %T [%e/%t] %p%%"), expected) << "connstate " << conn << " playstate " << play;
        }
}

}

/* No format of its own: the player's qfmt, whatever cpfmt says. */
TEST_F(queuesong, qfmtisthedefault)
{
    addqueue(makesong({{"file", "http://127.0.0.1:8000/radio"}, {"Title", "Radio"}}));
    fixedstrcopy(connection.qfmt, "%T (%f)");
    EXPECT_EQ(entry(0, 0), "Radio (http://127.0.0.1:8000/radio)");
    EXPECT_EQ(entry(0, ""), "Radio (http://127.0.0.1:8000/radio)");
    EXPECT_EQ(entry(0, "%f"), "http://127.0.0.1:8000/radio");
    EXPECT_EQ(entry(1, 0), "error: invalid song position");
}
