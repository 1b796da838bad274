// Fuzz target of the NC front end: the line source over a program file (main program, subprogram
// files, subprograms held in memory), the text replacement, the character check, the block skip,
// the word readers and the stop test. The input is split at its first two zero bytes into
// replacement pairs ("from=to;..."), the allowed characters and the program text.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/controller_file.h"
#include "model/stl_import.h"
#include "model/services.h"
#include "nc/line_filters.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/stop_conditions.h"
#include "nc/word_readers.h"

namespace {

// The folder is made once per process and reused for each input; if mkdtemp fails, plain "/tmp/"
// takes its place.
std::string Folder() {
    static const std::string folder = [] {
        char tmpl[] = "/tmp/kx_fuzz_nc_XXXXXX";
        const char* d = mkdtemp(tmpl);
        std::string f = d != nullptr ? std::string(d) + "/" : std::string("/tmp/");
        if (std::FILE* sub = std::fopen((f + "SUB").c_str(), "wb")) {
            // SUB calls itself, so a program that reaches it can ask for one more nesting level on
            // each pass.
            std::fputs("G01 X1.\nM98<SUB>\nM99\n", sub);
            std::fclose(sub);
        }
        return f;
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Cuts the text before the first zero byte off the front of in and leaves in just behind that
// byte. Without a zero byte the whole rest is returned and in becomes empty, so a later call
// yields an empty part.
std::string_view Take(std::string_view& in) {
    const std::size_t zero = in.find('\0');
    std::string_view part = in.substr(0, zero);
    in = zero == std::string_view::npos ? std::string_view() : in.substr(zero + 1);
    return part;
}

// Items without '=' or with nothing before it are dropped, while an empty replacement is kept:
// "A=B;=C;D=" gives A to B and D to an empty text. Both lists grow together, so equal indexes
// belong together.
void ParsePairs(std::string_view pairs, std::vector<std::string>& from, std::vector<std::string>& to) {
    while (!pairs.empty() && from.size() < 30) {
        const std::size_t semi = pairs.find(';');
        const std::string_view item = pairs.substr(0, semi);
        const std::size_t eq = item.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            from.emplace_back(item.substr(0, eq));
            to.emplace_back(item.substr(eq + 1));
        }
        // Needed before remove_prefix: npos + 1 wraps to 0, so the last item would be parsed again
        // and again.
        if (semi == std::string_view::npos) break;
        pairs.remove_prefix(semi + 1);
    }
}

// Reads every word of the line as the block interpreter would, with each reader.
void ReadWords(const std::string& line, std::uint8_t flags) {
    const int unit = (flags & 4) != 0 ? 10000 : 1000;
    int mode = (flags & 2) != 0 ? kx::DECIMAL_NORMAL : kx::DECIMAL_NO;
    int column = 0;
    // Index of the closing newline, which the loop never reads as a word; an empty line gives -1
    // and skips the loop.
    const int last = static_cast<int>(line.size()) - 1;
    while (column < last) {
        const char c = line[static_cast<std::size_t>(column)];
        if (c == '(') {
            kx::SkipComment(&column, line);
            continue;
        }
        // Stepping past the character first guarantees progress even when no reader below is
        // chosen for it.
        ++column;
        double d = 0;
        int n = 0;
        // The extra readers work on a copy of the position, each starting where the one before
        // left it, so column still stands at the word for the switch below.
        int probe = column;
        kx::ReadDividedWord(&probe, line, 1000, &d);
        kx::ReadUnitWord(&probe, line, &d);
        kx::ReadUnitWordDecimalModeWith(&probe, line, mode, &d);
        (void)kx::RoundToResolutionWith(d, unit);
        (void)kx::SkipBlanks(line, column - 1, '=');
        switch (c) {
            case 'G':
            case 'M':
            case 'N':
            case 'T':
            case 'S':
            case 'D':
            case 'H':
                kx::ReadIntWord(&column, line, &n);
                break;
            case 'F':
                kx::ReadPlainNumber(&column, line, &d);
                break;
            default:
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                    kx::ReadCoordinateWordWith(&column, line, unit, &mode, &d);
                break;
        }
    }
}

// The subprogram calls of the line, as the interpreter would make them.
void Calls(const std::string& line) {
    const std::size_t lt = line.find("M98<");
    if (lt != std::string::npos) {
        // For "M98<SUB>" lt is 0 and gt is 7, so three characters from index 4 are taken: "SUB".
        const std::size_t gt = line.find('>', lt + 4);
        if (gt != std::string::npos)
            (void)kx::PushSubprogramFile(std::string_view(line).substr(lt + 4, gt - lt - 4), true);
        kx::g_ncError = 0;
        return;
    }
    const std::size_t p = line.find("M98P");
    if (p != std::string::npos) {
        int column = static_cast<int>(p + 4);
        int o = 0;
        kx::ReadIntWord(&column, line, &o);
        const int index = kx::FindInFileSubprogram(o);
        // A negative index means no subprogram with that number is held in memory, and the call is
        // dropped.
        if (index >= 0) (void)kx::PushInFileSubprogram(index, "O" + std::to_string(o));
        return;
    }
    // Reached only when the line holds neither "M98<" nor "M98P", so one line never both calls and
    // returns.
    if (line.find("M99") != std::string::npos) kx::ReturnFromSubprogram();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // One byte drives all options: bit 0 block skip, 1 decimal mode, 2 unit, 3 loading into
    // memory, 4 character check, 5 dialect, 6 pre-reading. The skip switches reuse the same bits.
    const std::uint8_t flags = data[0];
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view pairSpec = Take(in);
    const std::string_view allowed = Take(in);
    const std::string_view program = in;

    // The settings are globals that outlive a call, so the resets run before any of them is
    // assigned.
    kx::ResetServices();
    kx::ResetControllerDef();
    kx::ResetNcSubsystem();
    std::vector<std::string> from, to;
    ParsePairs(pairSpec, from, to);
    // The same pairs and characters configure the line source itself.
    kx::g_replaceCount = static_cast<int>(from.size());
    // ParsePairs stops at 30 pairs, which also bounds this index.
    for (std::size_t i = 0; i < from.size(); ++i) {
        kx::g_replaceFrom[i] = from[i];
        kx::g_replaceTo[i] = to[i];
    }
    kx::g_codeCheck = (flags & 16) != 0 ? 1 : 0;
    kx::g_checkChars.assign(allowed);
    kx::g_checkCharsLength = static_cast<int>(allowed.size());
    kx::g_dialectCode = (flags & 32) != 0 ? kx::DIALECT_OSP : kx::DIALECT_FANUC;
    kx::g_preReadLines = (flags & 64) != 0 ? 10 : 0;
    kx::g_progressBarOn = 1;
    // Ten switches share eight bits, so 8 and 9 repeat 0 and 1: flags 5 turns on 0, 2 and 8.
    for (int i = 0; i < 10; ++i) kx::g_blockSkipSwitches[i] = (flags >> (i % 8)) & 1;
    kx::g_blockSkipAny = (flags & 1) != 0 ? 1 : 0;

    const std::string path = Folder() + "main.nc";
    WriteFile(path, program);
    kx::g_ncPath = path;
    if ((flags & 8) != 0) (void)kx::LoadProgramIntoMemory();
    // A failed load into memory is not final; the error is cleared and the program is still opened
    // below.
    kx::g_ncError = 0;
    if (kx::OpenNcProgram() != 1) return 0;

    // The limit ends programs that would otherwise keep calling or repeating without end.
    for (int reads = 0; reads < 4000; ++reads) {
        const int got = kx::ReadNextNcLine();
        if (got == 0) {
            // A read that yields nothing ends the run only once an end state is set; otherwise the
            // error is cleared and the next read is tried.
            if (kx::g_ncEndState != 0) break;
            kx::g_ncError = 0;
            continue;
        }
        // Replacement works on this copy, while Calls further down still sees the line as the
        // source delivered it.
        std::string line = kx::g_ncLine;
        if (line.empty() || line.size() > static_cast<std::size_t>(kx::NC_LINE_MAX) || line.back() != '\n')
            __builtin_trap();
        int len = static_cast<int>(line.size());
        // When the replacement reports 1, the length it hands back must agree with the string
        // itself.
        if (kx::ApplyReplacementPairs(&len, line, from, to) == 1 && len != static_cast<int>(line.size()))
            __builtin_trap();
        int column = 0;
        (void)kx::CheckLineCharacters(line, allowed, &column);
        (void)kx::IsLineBlockSkipped(line, kx::g_blockSkipSwitches);
        ReadWords(line, flags);
        for (int m = kx::STOP_NONE; m <= kx::STOP_DEFINED; ++m) {
            kx::g_stopMode = m;
            const std::string strings[] = {"M06", std::string(allowed.substr(0, 10))};
            (void)kx::CheckLineStopWith(line, strings);
        }
        (void)kx::CheckBlockStop();
        // Resets the interpreter in mid-program, first after the 64th read, so later lines also
        // meet fresh state.
        if (reads % 64 == 63) kx::ResetInterpreter();
        // Comes last in the pass because a call or return can change where the next line is read
        // from.
        Calls(kx::g_ncLine);
        kx::g_ncError = 0;
    }
    kx::ResetNcSubsystem();
    kx::ResetControllerDef();
    return 0;
}
