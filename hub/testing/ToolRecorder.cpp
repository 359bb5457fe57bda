// Stands in for a tool of the suite in launcher tests: writes the path it was started from and
// its arguments, one a line, to <its own path>.args, and ends.

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    std::string out = std::string(argv[0]) + ".args";
    std::string temporary = out + ".part";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) {
        return 1;
    }
    for (int i = 0; i < argc; ++i) {
        std::fprintf(file, "%s\n", argv[i]);
    }
    std::fclose(file);
    return std::rename(temporary.c_str(), out.c_str()) == 0 ? 0 : 1;
}
