/* Bytes a TCP socket has received, as the kernel counts them: what a
   listing costs on the wire, whoever read it. */
#ifndef MELODECK_BENCH_TCPRECEIVED_H
#define MELODECK_BENCH_TCPRECEIVED_H

namespace benchsupport {

/* The socket fd's received bytes since it was opened; 0 when the kernel
   does not tell. */
unsigned long long tcpreceived(int fd);

}

#endif
