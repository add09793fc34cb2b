/* What a player unpacks into the game's plug-in folder: the object, and
   beside it one folder of ours with the libmpdclient the object loads from
   there, the README and the licences.  The object asks the machine for
   nothing but the C library and the game's SDL, shows the game what the
   test builds' object shows, and the README names the oldest C library it
   loads with. */
#include "package/unpackedarchive.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

using packagetest::unpackedarchive;

namespace {

bool begins(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

/* The C library's own objects, there on every machine. */
bool clibrary(const std::string &soname)
{
    for (const char *name : {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
                             "ld-linux.so.2", "ld-linux-x86-64.so.2"})
        if (soname == name) return true;
    return false;
}

/* The section names of readelf -S -W: "  [26] .gnu_debuglink  PROGBITS ..." */
std::vector<std::string> sections(const std::string &object)
{
    std::vector<std::string> names;
    for (const std::string &line : packagetest::outputlines({MELODECK_READELF, "-S", "-W", object})) {
        size_t close = line.find("] ");
        if (line.find("  [") != 0 || close == std::string::npos) continue;
        size_t start = line.find_first_not_of(' ', close + 1);
        size_t end = line.find(' ', start);
        if (start != std::string::npos) names.push_back(line.substr(start, end - start));
    }
    return names;
}

bool contains(const std::vector<std::string> &names, const std::string &name)
{
    for (const std::string &n : names)
        if (n == name) return true;
    return false;
}

/* The CRC that a debug link records of its file (CRC-32, as zlib's). */
uint32_t debuglinkcrc(const std::string &bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

/* nm -D -C: the address (8 or 16 hex digits, blanks for an undefined
   symbol), the type, the name with its version; the name may hold blanks. */
struct dynamicsymbol {
    char type;
    std::string name;
};

std::vector<dynamicsymbol> dynamicsymbols(const std::string &object, const char *which)
{
    std::vector<dynamicsymbol> symbols;
    for (const std::string &line : packagetest::outputlines({MELODECK_NM, "-D", which, "-C", object})) {
        size_t width = line.size() > 10 && line[8] == ' ' && line[9] != ' ' && line[10] == ' ' ? 8 : 16;
        if (line.size() < width + 4 || line[width] != ' ' || line[width + 2] != ' ') {
            ADD_FAILURE() << "unexpected nm line: " << line;
            continue;
        }
        symbols.push_back({line[width + 1], line.substr(width + 3)});
    }
    return symbols;
}

class archive : public ::testing::Test {
protected:
    unpackedarchive unpacked{MELODECK_ARCHIVE};
    std::string object = unpacked.path("melodeck.so");
    std::string library = unpacked.path("melodeck/libmpdclient.so.2");

    /* The oldest C library the archive loads with: the highest GLIBC_
       version that the object or the bundled library asks for. */
    std::string neededglibc() const
    {
        std::vector<std::string> references = packagetest::versionreferences(object);
        for (const std::string &name : packagetest::versionreferences(library)) references.push_back(name);
        return packagetest::highestglibc(references);
    }
};

}

TEST_F(archive, holdstheobjectandonefolderwiththelibrarythereadmeandthelicences)
{
    EXPECT_EQ(unpacked.entries(),
              (std::vector<std::string>{"melodeck", "melodeck.so", "melodeck/README.md", "melodeck/libmpdclient.so.2",
                                        "melodeck/licences", "melodeck/licences/libmpdclient.txt",
                                        "melodeck/licences/melodeck.txt"}));
    EXPECT_EQ(packagetest::readfile(unpacked.path("melodeck/README.md")),
              packagetest::readfile(MELODECK_SOURCE_DIR "/README.md"));
    std::string own = packagetest::readfile(unpacked.path("melodeck/licences/melodeck.txt"));
    EXPECT_EQ(own, packagetest::readfile(MELODECK_SOURCE_DIR "/LICENSE"));
    EXPECT_NE(own.find("Copyright (c) 2026 the melodeck authors"), std::string::npos) << own;
    EXPECT_NE(own.find("Permission is hereby granted, free of charge"), std::string::npos) << own;
    std::string theirs = packagetest::readfile(unpacked.path("melodeck/licences/libmpdclient.txt"));
    EXPECT_NE(theirs.find("libmpdclient"), std::string::npos) << theirs;
    EXPECT_NE(theirs.find("Redistribution and use in source and binary forms"), std::string::npos) << theirs;
}

TEST_F(archive, theloadertakeslibmpdclientfromthearchive)
{
    EXPECT_EQ(packagetest::dynamicentries(object, "RUNPATH"), std::vector<std::string>{"$ORIGIN/melodeck"});
    EXPECT_EQ(packagetest::dynamicentries(object, "RPATH"), std::vector<std::string>{});
    /* "\tlibmpdclient.so.2 => /tmp/.../libmpdclient.so.2 (0x...)"; a
       library of the other architecture would be passed over for the
       system's. */
    std::string resolved;
    std::vector<std::string> lines = packagetest::outputlines({"env", "-u", "LD_LIBRARY_PATH", "ldd", object});
    for (const std::string &line : lines) {
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
        size_t arrow = line.find("libmpdclient.so.2 => ");
        if (arrow == std::string::npos) continue;
        size_t start = arrow + 21;
        resolved = line.substr(start, line.find(" (", start) - start);
    }
    EXPECT_EQ(resolved, library) << ::testing::PrintToString(lines);
}

TEST_F(archive, asksthemachinefornothingbuttheclibraryandthegamessdl)
{
    std::vector<std::string> needed = packagetest::dynamicentries(object, "NEEDED");
    EXPECT_TRUE(contains(needed, "libmpdclient.so.2")) << ::testing::PrintToString(needed);
    for (const std::string &soname : needed)
        EXPECT_TRUE(soname == "libmpdclient.so.2" || clibrary(soname)) << soname;
    for (const std::string &soname : packagetest::dynamicentries(library, "NEEDED"))
        EXPECT_TRUE(clibrary(soname)) << "libmpdclient.so.2 needs " << soname;

    /* libstdc++ and libgcc_s would show here as GLIBCXX_, CXXABI_ or GCC_. */
    for (const std::string &version : packagetest::versionreferences(object))
        EXPECT_TRUE(begins(version, "GLIBC_") || version == "libmpdclient2") << version;

    /* Every name the loader must bind: from the C library or libmpdclient
       (versioned), or SDL from the game.  A weak one binds to nothing
       when absent (the compiler's hooks, and the pure-virtual handler that
       only a broken vtable would call). */
    for (const dynamicsymbol &s : dynamicsymbols(object, "--undefined-only")) {
        bool versioned = s.name.find("@GLIBC_") != std::string::npos ||
                         s.name.find("@libmpdclient2") != std::string::npos;
        EXPECT_TRUE(versioned || begins(s.name, "SDL_") || s.type == 'w') << s.type << " " << s.name;
    }
}

TEST_F(archive, exportsonlyinitthedescriptorandthestringbuilder)
{
    int strtoolmembers = 0;
    bool init = false, descriptor = false;
    for (const dynamicsymbol &s : dynamicsymbols(object, "--defined-only")) {
        if (s.name == "init")
            init = true;
        else if (s.name == "__plugin")
            descriptor = true;
        else if (begins(s.name, "mod::strtool::"))
            strtoolmembers++;
        else
            ADD_FAILURE() << "exported: " << s.type << " " << s.name;
    }
    EXPECT_TRUE(init);
    EXPECT_TRUE(descriptor);
    EXPECT_GT(strtoolmembers, 0);
}

TEST_F(archive, strippedwithalinktothedebuginformationinthebuildfolder)
{
    std::vector<std::string> names = sections(object);
    EXPECT_FALSE(contains(names, ".symtab")) << ::testing::PrintToString(names);
    EXPECT_FALSE(contains(names, ".debug_info")) << ::testing::PrintToString(names);
    EXPECT_TRUE(contains(sections(MELODECK_DEBUG_FILE), ".debug_info"));

    /* The link: the file's name, NUL-padded to four bytes, then its CRC. */
    std::string dumped = unpacked.path("debuglink");
    packagetest::outputlines({MELODECK_OBJCOPY, "--dump-section", ".gnu_debuglink=" + dumped, object,
                              unpacked.path("copy.so")});
    std::string link = packagetest::readfile(dumped);
    ASSERT_EQ(link.size(), 24u) << link;
    EXPECT_EQ(link.substr(0, link.find('\0')), "melodeck.so.debug");
    uint32_t recorded = 0;
    for (int i = 3; i >= 0; i--) recorded = recorded << 8 | (unsigned char)link[20 + i];
    EXPECT_EQ(recorded, debuglinkcrc(packagetest::readfile(MELODECK_DEBUG_FILE)));
}

TEST_F(archive, loadswiththeclibraryofdebian10)
{
    /* Debian 10 and RHEL 8, and the game runtimes built on them, have glibc
       2.28: one symbol of a newer version and the game cannot load the
       plug-in there at all. */
    std::string needs = neededglibc();
    ASSERT_FALSE(needs.empty());
    EXPECT_EQ(packagetest::highestglibc({"GLIBC_" + needs, "GLIBC_2.28"}), "2.28")
        << "the archive needs glibc " << needs;
}

TEST_F(archive, thereadmenamestheoldestclibraryitloadswith)
{
    std::string needs = neededglibc();
    ASSERT_FALSE(needs.empty());

    /* | `melodeck-VERSION-linux-ARCH.tar.gz` | glibc 2.NN or later | */
    std::string row = std::string("`") + MELODECK_ARCHIVE_NAME + ".tar.gz`";
    std::string stated;
    for (const std::string &line : packagetest::outputlines({"cat", MELODECK_SOURCE_DIR "/README.md"})) {
        size_t glibc = line.find("glibc ");
        if (line.find(row) == std::string::npos || glibc == std::string::npos) continue;
        size_t start = glibc + 6;
        stated = line.substr(start, line.find_first_not_of("0123456789.", start) - start);
    }
    EXPECT_EQ(stated, needs) << "README.md: the row of " << row << " should say glibc " << needs;
}
