// A sample editor link: it drives no editor itself but writes every call it receives, one line
// each, to the file named by the environment variable KXEDITOR_TRACE (nothing when it is unset).
// It shows what an editor link is told and when; a real link would forward the same calls to its
// editor. It leaves the editor program and its arguments as the settings give them, and reports
// the editor as linked once it was started for a program.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/plugin_entries.h"

namespace {

void Trace(const std::string& line) {
    const char* path = std::getenv("KXEDITOR_TRACE");
    if (path == nullptr || *path == '\0') return;
    std::FILE* f = std::fopen(path, "a");
    if (f == nullptr) return;
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
}

}  // namespace

extern "C" {

void KXEDITOREXECPROGRAM(char program[256]) {
    Trace(std::string("EXECPROGRAM ") + program);
}

void KXEDITOREXECOPTION(char option[256]) {
    Trace(std::string("EXECOPTION ") + option);
}

void KXEDITORFINDWINDOW(const char* ncPath, int* linked) {
    Trace(std::string("FINDWINDOW ") + ncPath);
    *linked = 1;
}

void KXEDITORTOP() {
    Trace("TOP");
}

void KXEDITORDOWN(int* line) {
    Trace("DOWN " + std::to_string(*line));
}

void KXEDITORJUMP(int* line) {
    Trace("JUMP " + std::to_string(*line));
}

void KXEDITOREXIT(int command) {
    Trace("EXIT " + std::to_string(command));
}

}  // extern "C"
