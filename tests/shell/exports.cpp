/* What melodeck.so shows the game's process: the entry point, the
   descriptor and the string builder, nothing that could interpose on the
   game's own symbols (allocation operators, the engine layer); and SDL is
   left to the game. */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> output(const std::string &command)
{
    std::vector<std::string> lines;
    FILE *p = popen(command.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(pclose(p), 0) << command;
    return lines;
}

/* Demangled names of the defined dynamic symbols. */
std::vector<std::string> exportednames()
{
    std::vector<std::string> names;
    for (const std::string &line :
         output(std::string(MELODECK_NM) + " -D --defined-only -C '" + MELODECK_PLUGIN_PATH + "'")) {
        /* "address type name", the name possibly with blanks */
        size_t type = line.find(' ');
        size_t name = type == std::string::npos ? type : line.find(' ', type + 1);
        if (name == std::string::npos) {
            ADD_FAILURE() << "unexpected nm line: " << line;
            continue;
        }
        names.push_back(line.substr(name + 1));
    }
    return names;
}

bool begins(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

}

TEST(exports, onlyinitthedescriptorandthestringbuilder)
{
    std::vector<std::string> names = exportednames();
    int strtoolmembers = 0;
    bool init = false, descriptor = false;
    for (const std::string &name : names) {
        if (name == "init")
            init = true;
        else if (name == "__plugin")
            descriptor = true;
        else if (begins(name, "mod::strtool::"))
            strtoolmembers++;
        else
            ADD_FAILURE() << "exported: " << name;
    }
    EXPECT_TRUE(init);
    EXPECT_TRUE(descriptor);
    EXPECT_GT(strtoolmembers, 0);
}

TEST(exports, sdlisnotlinked)
{
    bool mpdclient = false;
    for (const std::string &line : output(std::string(MELODECK_OBJDUMP) + " -p '" + MELODECK_PLUGIN_PATH + "'")) {
        if (line.find("NEEDED") == std::string::npos) continue;
        EXPECT_EQ(line.find("libSDL"), std::string::npos) << line;
        if (line.find("libmpdclient") != std::string::npos) mpdclient = true;
    }
    EXPECT_TRUE(mpdclient);
}
