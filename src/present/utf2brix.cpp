/*
 * Converts UTF-8 into a heap buffer the object owns; create frees the previous text before it
 * reads the new one, so text must not point into buf.
 */
#include "utf2brix.h"

#include "present/decodeutf8.h"

#include <string.h>

namespace melodeck {

static void release(brixutfbase &b)
{
    b.len = 0;
    delete[] b.buf;
    // Nulled because utf2brix's destructor and then the base's both release; the second delete[]
    // gets null and does nothing.
    b.buf = 0;
}

brixutfbase::~brixutfbase()
{
    release(*this);
}

utf2brix::~utf2brix()
{
    release(*this);
}

const char *utf2brix::create(const char *text)
{
    static const char empty[] = "";
    release(*this);
    if (!text || !text[0]) return empty;
    size_t n = strlen(text);
    len = (int)n + 1;
    buf = new char[n + 1];
    len = (int)decodeutf8((unsigned char *)buf, n + 1, (const unsigned char *)text, n, 0);
    buf[len] = '\0';
    return buf;
}

}
