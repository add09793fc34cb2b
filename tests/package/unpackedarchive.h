/* A player's archive unpacked into a temporary folder of its own, removed
 * again by the destructor; and the binutils' view of what the loader will
 * find in it. */
#ifndef MELODECK_TESTS_UNPACKEDARCHIVE_H
#define MELODECK_TESTS_UNPACKEDARCHIVE_H

#include <string>
#include <vector>

namespace packagetest {

class unpackedarchive {
public:
    explicit unpackedarchive(const std::string &archive);
    ~unpackedarchive();
    unpackedarchive(const unpackedarchive &) = delete;
    unpackedarchive &operator=(const unpackedarchive &) = delete;

    /* The folder, with every symbolic link resolved, as $ORIGIN sees it. */
    const std::string &folder() const { return dir; }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    /* Every entry below the folder, relative to it, sorted. */
    std::vector<std::string> entries() const;

private:
    std::string dir;
};

/* The lines argv printed (stdout and stderr); a failing program is a test
   failure. */
std::vector<std::string> outputlines(const std::vector<std::string> &argv);

/* objdump -p: the values of the dynamic entries of one kind (NEEDED,
   RUNPATH) and the version names the object asks for (GLIBC_2.14, ...). */
std::vector<std::string> dynamicentries(const std::string &object, const std::string &kind);
std::vector<std::string> versionreferences(const std::string &object);

/* The highest GLIBC_ version in names, as "2.32"; empty when none. */
std::string highestglibc(const std::vector<std::string> &names);

std::string readfile(const std::string &path);

}

#endif
