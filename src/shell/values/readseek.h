/* melodeck: the forms of a seek as the player types them */
#ifndef MELODECK_READSEEK_H
#define MELODECK_READSEEK_H

namespace melodeck {

enum seekkind {
    SEEK_PERCENT, /* "50", "50%": that share of the song */
    SEEK_TO,      /* "1:30", "1:02:03": that time into the song */
    SEEK_BY,      /* "+10", "-10", "-1:30": seconds from the elapsed time */
};

struct seekvalue {
    seekkind kind;
    int amount; /* per cent 0..100, or seconds (negative: back) */
};

/* Read a seek value, blanks around it ignored; an empty one is 0 per cent,
   the start.  False for a text that is no seek: no leading number, a per
   cent above 100, or a time whose minutes or seconds are not one or two
   digits below 60 or that has text after it. */
bool readseek(const char *text, seekvalue &seek);

}

#endif
