// Stands in for a program of the program folder (the updater, or the
// program the updater starts again): appends the path it was started by
// and its arguments as one line to the file UPDATE_PROBE_LOG names. With
// "--hold" it then runs until its standard input ends.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char *argv[])
{
    std::string line = argv[0];
    bool hold = false;
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i];
        hold = hold || std::strcmp(argv[i], "--hold") == 0;
    }
    if (const char *path = std::getenv("UPDATE_PROBE_LOG")) {
        if (std::FILE *log = std::fopen(path, "ab")) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fclose(log);
        }
    }
    if (hold) {
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}
