/* The test host connected to a private mpd server, its first refresh
   done. */
#ifndef MELODECK_TESTS_CONNECTSERVER_H
#define MELODECK_TESTS_CONNECTSERVER_H

#include "support/mpdserver.h"
#include "support/testhost.h"

#include <string>

namespace testsupport {

/* "connect" with value (the server's connectvalue() when none is given),
   then wait for the success line and for the cached state to show the
   volume and the queue length that mpc reads from the server now.  The
   server must not change meanwhile, and a server of volume 0 with an
   empty queue cannot be told from one not yet refreshed (see
   testhost::waitrefreshed).  False, with a test failure, when either did
   not come. */
bool connectserver(testhost &host, const mpdserver &server);
bool connectserver(testhost &host, const mpdserver &server, const std::string &value);

}

#endif
