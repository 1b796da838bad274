// Records how it was started, for the editor tests: "argv.txt" in the current folder gets the
// argument count, then each argument framed by "<" and ">" on a line of its own, then the open
// descriptors above standard error.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string text = std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i) text += std::string("<") + argv[i] + ">\n";
    int extra = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' && std::atoi(e->d_name) > 2) ++extra;
        closedir(d);
    }
    // The folder listing itself holds one descriptor.
    text += "descriptors " + std::to_string(extra - 1) + "\n";
    const std::string temp = "argv.txt.part";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr) return 1;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return std::rename(temp.c_str(), "argv.txt") == 0 ? 0 : 1;
}
