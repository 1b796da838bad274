// kirvex: NC milling program simulator and verifier.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-version") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("kirvex 0.1\n");
            return 0;
        }
    }
    std::printf("kirvex 0.1: the main window is not built yet\n");
    return 0;
}
