/* Answers for the scripted peer in the worker tests, and what to read back
   from it. */
#ifndef MELODECK_TESTS_PEERREPLIES_H
#define MELODECK_TESTS_PEERREPLIES_H

#include "support/scriptedpeer.h"
#include "support/testhost.h"

#include <string>
#include <vector>

/* count queue entries from position first, each of seconds s, as
   "playlistinfo" lists them: titled "title POS", with id POS + 1. */
std::string songs(int first, int count, int seconds = 180);

/* A status of a queue of length entries at version version, playing
   position pos of a song of seconds s when pos is not negative. */
std::string status(int version, int length, int pos = -1, int seconds = 180);

/* The processing thread's error line for a failed command code. */
std::string errorline(int code, const std::string &text);

/* Connect to the peer and wait for the first refresh of a status with
   length songs (and the default volume, 50), and for the outputs read
   after it. */
bool connectpeer(testsupport::testhost &host, const testsupport::scriptedpeer &peer, int length);

/* The lines received from index from on that are not the polling nor the
   idle mode around it. */
std::vector<std::string> commandssince(const testsupport::scriptedpeer &peer, size_t from);

#endif
