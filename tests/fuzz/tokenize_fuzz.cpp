/* strtokenize against a model of its rules written with std::string: one
   delimiter per token, the rest of the text whole once they are used up.
   Input: the delimiters, a NUL, then the text. */
#include "params/tokenize.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

static std::vector<std::string> model(const std::string &text, const std::string &delims)
{
    std::vector<std::string> out;
    size_t pos = 0;
    for (size_t k = 0;; k++) {
        if (k < delims.size()) {
            char d = delims[k];
            while (pos < text.size() && text[pos] == d) pos++;
            if (pos >= text.size()) break;
            size_t end = text.find(d, pos);
            if (end == std::string::npos) {
                out.push_back(text.substr(pos));
                break;
            }
            out.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        } else {
            if (pos < text.size()) out.push_back(text.substr(pos));
            break;
        }
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string all((const char *)data, size);
    size_t cut = all.find('\0');
    if (cut == std::string::npos) return 0;
    std::string delims = all.substr(0, cut);
    std::string text = all.substr(cut + 1);
    text = text.substr(0, text.find('\0'));

    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    melodeck::vector<const char *> tokens;
    int n = melodeck::strtokenize(tokens, buf.data(), delims.c_str());

    std::vector<std::string> expect = model(text, delims);
    if ((size_t)n != expect.size()) abort();
    for (int i = 0; i < n; i++)
        if (expect[i] != tokens[i]) abort();
    return 0;
}
