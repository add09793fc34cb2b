/*
 * Checks captured console lines for form, connects a host and reads heap figures; the soak test
 * compares those figures across cycles unless sanitized() is true.
 */
#include "reliabilitycheck.h"

#include <gtest/gtest.h>
#include <malloc.h>

namespace testsupport {

std::string linefault(const consoleline &line)
{
    static const std::string prefix = "melodeck: ";
    if (line.type != melodeck::MSG_INFO && line.type != melodeck::MSG_ERROR)
        return "unknown type " + std::to_string(line.type);
    if (!line.safe && line.type != melodeck::MSG_ERROR) return "conprint with MSG_INFO";
    // Must come before the prefix test, which this bare line would fail; the checks above have
    // already forced MSG_ERROR.
    if (!line.safe && line.text == "error: not connected") return "";
    if (line.text.compare(0, prefix.size(), prefix) != 0) return "no plug-in name in front";
    // The prefix is 10 characters, so 269 pass and 270 fail.
    if (line.text.size() > prefix.size() + 259) return "longer than a fixedstr";
    if (line.text.find('\0') != std::string::npos) return "NUL inside";
    return "";
}

void connecthost(testhost &host, const std::string &value)
{
    if (!host.running()) {
        // A failed assertion returns from this function alone, so the caller carries on.
        ASSERT_NE(host.init(), nullptr);
    }
    ASSERT_TRUE(host.connect(value));
}

int countlines(const testhost &host, const std::string &text, size_t from)
{
    int n = 0;
    std::vector<consoleline> lines = host.lines();
    // A line counts once however often it holds text; from past the end gives 0.
    for (size_t i = from; i < lines.size(); i++)
        if (lines[i].text.find(text) != std::string::npos) n++;
    return n;
}

size_t heapinuse()
{
    struct mallinfo2 m = mallinfo2();
    // uordblks leaves out blocks malloc got by mmap; hblkhd adds them.
    return m.uordblks + m.hblkhd;
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}
