/* A loopback port bound and not listening, for as long as the object
   lives: a connect to it is refused at once, and nothing else can take the
   port meanwhile (a port found free and let go could be anyone's by the
   time the plug-in connects). */
#ifndef MELODECK_TESTS_REFUSINGPORT_H
#define MELODECK_TESTS_REFUSINGPORT_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class refusingport {
public:
    refusingport()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, (struct sockaddr *)&a, sizeof a) != 0 ||
            getsockname(fd, (struct sockaddr *)&a, &len) != 0)
            ADD_FAILURE() << "no port to refuse on";
        number = ntohs(a.sin_port);
    }
    ~refusingport()
    {
        if (fd >= 0) close(fd);
    }
    refusingport(const refusingport &) = delete;
    refusingport &operator=(const refusingport &) = delete;

    int port() const { return number; }

private:
    int fd = -1;
    int number = 0;
};

}

#endif
