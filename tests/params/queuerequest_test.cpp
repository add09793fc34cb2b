/* "queue get": the splitting of the value into sub-command, position and
   a format that keeps its blanks, and positions of every size, through
   setparam (printed) and getparam (answered) alike. */
#include "paramhost.h"

#include <gtest/gtest.h>

using namespace paramtest;

namespace {

const char ENTRY0[] = "\f7Tests: \f7Foo | Bar \f9[3:00]\fr";
const char ENTRY2[] = "\f7Takk: \f7Sigur R\xF3s | Hopp\xEDpolla \f9[4:05]\fr";
const char INVALID[] = "error: invalid song position";

struct getcase {
    std::string value;
    std::string text;
};

const getcase cases[] = {
    {"get 2 %A - %T", "Sigur R\xF3s - Hopp\xEDpolla"},
    {"  get   2", ENTRY2},
    /* Only the one blank after the position separates. */
    {"get 2  %T", " Hopp\xEDpolla"},
    {"get 2   %T  ", "  Hopp\xEDpolla  "},
    {"get 2 ", ENTRY2},
    {"get 2  ", " "},
    {"get", ENTRY0},
    {"get  ", ENTRY0},
    {"get abc", ENTRY0},
    {"get abc %T", "Bar"},
    {"get 1abc %T", "J\xF3ga"},
    {"get +1 %T", "J\xF3ga"},
    {"get -0 %T", "Bar"},
    {"get 4 %T", "unknown title"},
    {"get 0 %%%T%%", "%Bar%"},
    /* %d the date, which the entries keep only while cpfmt or qfmt show
       it: none here. */
    {"get 0 %n%x%%%d%l%*%9%$%", "1x%l*9$"},
    {"get 0 " + std::string(300, 'x'), std::string(253, 'x')},
    {"get -1", INVALID},
    {"get 5", INVALID},
    {"get 6 %T", INVALID},
    {"get 2147483647", INVALID},
    {"get -2147483648", INVALID},
    /* Past the int range: the largest int or the smallest, never what
       is left of the number in a narrower type. */
    {"get 2147483648 %T", INVALID},
    {"get 4294967296", INVALID},
    {"get 4294967297 %T", INVALID},
    {"get 4294967298 %T", INVALID},
    {"get -4294967296", INVALID},
    {"get -4294967295 %T", INVALID},
    {"get 18446744073709551616", INVALID},
    {"get 99999999999999999999999999 %T", INVALID},
};

class queueget : public connectedhost {};

}

TEST_F(queueget, splitsandformats)
{
    for (const getcase &c : cases) {
        getoutcome a = get("queue", c.value.c_str());
        EXPECT_EQ(a.answers, 1) << c.value;
        EXPECT_EQ(a.answer, c.text) << c.value;
        EXPECT_TRUE(a.lines.empty()) << c.value;
        setoutcome r = set("queue", c.value.c_str());
        EXPECT_EQ(r.result, 1) << c.value;
        EXPECT_EQ(r.lines, std::vector<printed>{reply(c.text)}) << c.value;
    }
}
