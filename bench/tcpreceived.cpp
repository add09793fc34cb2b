/* Apart from the benchmarks' other sources: the kernel's tcp_info with
   its byte counts is in linux/tcp.h, which does not go together with
   netinet/tcp.h. */
#include "tcpreceived.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>

namespace benchsupport {

unsigned long long tcpreceived(int fd)
{
    struct tcp_info info;
    memset(&info, 0, sizeof info);
    socklen_t len = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return 0;
    return info.tcpi_bytes_received;
}

}
