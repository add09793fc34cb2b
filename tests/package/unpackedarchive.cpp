/*
 * Unpacks an archive with tar into a fresh folder under /tmp and reads what it holds by running
 * command-line tools. The tools that inspect the unpacked files go through outputlines, which
 * turns a non-zero exit status into a test failure yet still returns the lines. The objdump
 * readers split those lines into words, and highestglibc picks the newest version from the names
 * that versionreferences collects.
 */
#include "package/unpackedarchive.h"

#include "support/mpdserver.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace packagetest {

namespace {

// Returning 0 keeps nftw walking even when one entry could not be removed.
int removeentry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> w;
    std::istringstream s(line);
    std::string word;
    while (s >> word) w.push_back(word);
    return w;
}

/* "2.3.4" as {2, 3, 4}, for comparing versions. */
std::vector<int> numbers(const std::string &version)
{
    std::vector<int> n;
    std::istringstream s(version);
    std::string part;
    while (std::getline(s, part, '.')) n.push_back(atoi(part.c_str()));
    return n;
}

}

unpackedarchive::unpackedarchive(const std::string &archive)
{
    char tmpl[] = "/tmp/melodeck-archive-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("unpackedarchive: mkdtemp failed");
    char real[PATH_MAX];
    dir = realpath(tmpl, real) ? real : tmpl;
    testsupport::runresult r = testsupport::runprogram({"tar", "-xzf", archive, "-C", dir});
    // Recorded, not thrown: a throw from the constructor would skip the destructor and leave the
    // folder behind.
    if (r.status != 0) ADD_FAILURE() << "tar -xzf " << archive << ": " << r.out;
}

unpackedarchive::~unpackedarchive()
{
    // FTW_DEPTH visits a folder after its contents, so it is empty when remove reaches it;
    // FTW_PHYS removes a symbolic link, not what it points to.
    nftw(dir.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> unpackedarchive::entries() const
{
    std::vector<std::string> names = outputlines({"find", dir, "-mindepth", "1", "-printf", "%P\n"});
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> outputlines(const std::vector<std::string> &argv)
{
    testsupport::runresult r = testsupport::runprogram(argv);
    std::string command;
    for (const std::string &a : argv) command += a + " ";
    EXPECT_EQ(r.status, 0) << command << "\n" << r.out;
    std::vector<std::string> lines;
    std::istringstream s(r.out);
    std::string line;
    while (std::getline(s, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> dynamicentries(const std::string &object, const std::string &kind)
{
    std::vector<std::string> values;
    for (const std::string &line : outputlines({MELODECK_OBJDUMP, "-p", object})) {
        std::vector<std::string> w = words(line);
        if (w.size() == 2 && w[0] == kind) values.push_back(w[1]);
    }
    return values;
}

// Reads only the lines below the heading, and the first that is neither a "required from" line nor
// a version, such as a blank one, ends the section.
std::vector<std::string> versionreferences(const std::string &object)
{
    std::vector<std::string> names;
    bool inreferences = false;
    for (const std::string &line : outputlines({MELODECK_OBJDUMP, "-p", object})) {
        if (line == "Version References:") {
            inreferences = true;
            continue;
        }
        if (!inreferences) continue;
        std::vector<std::string> w = words(line);
        /* "required from libc.so.6:", then "0x069691b2 0x00 05 GLIBC_2.32" */
        if (w.size() == 4 && w[0].compare(0, 2, "0x") == 0)
            names.push_back(w[3]);
        else if (w.empty() || w[0] != "required")
            inreferences = false;
    }
    return names;
}

std::string highestglibc(const std::vector<std::string> &names)
{
    std::string highest;
    for (const std::string &name : names) {
        if (name.compare(0, 6, "GLIBC_") != 0) continue;
        std::string version = name.substr(6);
        // Compared as numbers: {2, 32} is above {2, 4}, where as text "2.4" would win.
        if (highest.empty() || numbers(version) > numbers(highest)) highest = version;
    }
    return highest;
}

// A file that cannot be opened reads as empty, with no failure reported.
std::string readfile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}
