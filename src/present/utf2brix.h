/* melodeck: an owned copy of a UTF-8 text in the host's character set */
#ifndef MELODECK_UTF2BRIX_H
#define MELODECK_UTF2BRIX_H

namespace melodeck {

class brixutfbase {
public:
    int len;   /* text bytes in buf, terminator not counted */
    char *buf; /* owned, NUL-terminated; null when there is no text */

    brixutfbase() : len(0), buf(0) {}
    virtual ~brixutfbase();
    /* Replace the text by the converted form of text; returns the text to
       use, valid until the next create or the object's end. */
    virtual const char *create(const char *text) = 0;

    brixutfbase(const brixutfbase &) = delete;
    brixutfbase &operator=(const brixutfbase &) = delete;
};

class utf2brix : public brixutfbase {
public:
    ~utf2brix() override;
    const char *create(const char *text) override;
};

}

#endif
