/*
 * Connects a test host and waits until its cached state matches mpc.
 */
#include "connectserver.h"

#include "mpcview.h"

namespace testsupport {

bool connectserver(testhost &host, const mpdserver &server)
{
    return connectserver(host, server, server.connectvalue());
}

bool connectserver(testhost &host, const mpdserver &server, const std::string &value)
{
    // Both values are read first; a refused connect skips the wait.
    int volume = mpcvolume(server);
    int length = mpcqueuelength(server);
    return host.connect(value) && host.waitrefreshed(volume, length);
}

}
