/* Replays a stored corpus through a fuzz target without libFuzzer: every
   regular file of the folders given, in name order. */
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>
#include <algorithm>

// Defined by the one fuzz target linked with this main.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Replaces out with the file's bytes, NULs included; false when it cannot be opened.
static bool readfile(const std::string &path, std::string &out)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    out.clear();
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return true;
}

int main(int argc, char **argv)
{
    size_t count = 0;
    for (int i = 1; i < argc; i++) {
        std::vector<std::string> names;
        if (DIR *d = opendir(argv[i])) {
            // Skips "." and ".." along with hidden files.
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        } else {
            fprintf(stderr, "replay: cannot open %s\n", argv[i]);
            return 1;
        }
        // readdir promises no order; sorting makes runs repeatable within each folder.
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            std::string data;
            // A file that cannot be opened is passed over and not counted.
            if (!readfile(std::string(argv[i]) + "/" + name, data)) continue;
            LLVMFuzzerTestOneInput((const uint8_t *)data.data(), data.size());
            count++;
        }
    }
    // Without this, a run that replayed nothing would pass as a success.
    if (count == 0) {
        fprintf(stderr, "replay: empty corpus\n");
        return 1;
    }
    printf("replay: %zu inputs, no fault\n", count);
    return 0;
}
