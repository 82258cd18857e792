// Writes the sample media into a program folder: samplemedia FOLDER [--photo PNG].
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/samplemedia/samplemedia.h"

// Exits with 0 when the set is written, 1 when writing fails and 2 when the folder is not given or
// a second one is. If --photo is repeated, the last one counts.
int main(int argc, char** argv) {
    std::string folder;
    samplemedia::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--photo") == 0 && i + 1 < argc)
            options.photoSource = argv[++i];
        else if (folder.empty())
            folder = argv[i];
        else {
            std::fprintf(stderr, "usage: samplemedia PROGRAM_FOLDER [--photo PNG]\n");
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: samplemedia PROGRAM_FOLDER [--photo PNG]\n");
        return 2;
    }
    // A line told through note goes to stderr and does not change the exit code by itself.
    options.note = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    std::string error;
    if (!samplemedia::WriteAll(folder, options, &error)) {
        std::fprintf(stderr, "samplemedia: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
