#include "ui/plugin_checks.h"

#include <cmath>
#include <cstdio>

#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "ui/plugin_loader.h"

namespace kx {

std::vector<std::string> g_pluginRefusals;
std::array<std::array<unsigned, 10>, 3> g_readerPathColours{};
std::array<int, 3> g_readerPathColourCounts{};

namespace {

template <typename Fn>
Fn* ReaderEntry(int slot, const char* name) {
    return reinterpret_cast<Fn*>(PluginEntry(PLUGIN_READER, slot, name));
}

const std::string& ReaderFile(int slot) {
    return g_pluginSets[PLUGIN_READER].files[static_cast<std::size_t>(slot)];
}

// One record from the library into the interpreter's buffers. The move data goes through a
// guarded copy, so a library writing past its 800 bytes is caught before the program uses it. A
// faulty record ends the program's reading (more = 0) with the refusal noted.
template <int Slot>
void CheckedReadPath(int* lineNo, int* code, double point[3], double target[3], double centre[3], int* plane,
                     double* feed, unsigned char* moveData, int* colour, int* more) {
    auto* path = ReaderEntry<KxReadPathFn>(Slot, "KXREADPATH");
    *more = 0;
    if (path == nullptr) return;
    std::array<unsigned char, kPluginMoveDataSize + kPluginGuardBytes> data{};
    std::memcpy(data.data(), moveData, kPluginMoveDataSize);
    std::memset(data.data() + kPluginMoveDataSize, kPluginGuardByte, kPluginGuardBytes);
    int answerMore = 0;
    path(lineNo, code, point, target, centre, plane, feed, data.data(), colour, &answerMore);
    for (std::size_t i = kPluginMoveDataSize; i < data.size(); ++i)
        if (data[i] != kPluginGuardByte) {
            NotePluginRefused(ReaderFile(Slot), "KXREADPATH wrote past its 800-byte move data");
            return;
        }
    if (answerMore == 0) return;
    const std::string fault = PathRecordFault(*lineNo, *code, *plane, *colour);
    if (!fault.empty()) {
        NotePluginRefused(ReaderFile(Slot), "KXREADPATH " + fault);
        return;
    }
    std::memcpy(moveData, data.data(), kPluginMoveDataSize);
    *more = 1;
}

template <int Slot>
void CheckedTotalBlock(const char* ncPath, int* total) {
    auto* fn = ReaderEntry<KxReadTotalBlockFn>(Slot, "KXREADTOTALBLOCK");
    int answer = 0;
    if (fn != nullptr) fn(ncPath, &answer);
    // A negative total would make the progress run backwards.
    *total = answer >= 0 ? answer : 0;
}

template <int Slot>
void CheckedOpen(const char* ncPath) {
    if (auto* fn = ReaderEntry<KxReadOpenFn>(Slot, "KXREADOPEN")) fn(ncPath);
}

template <int Slot>
void CheckedClose() {
    if (auto* fn = ReaderEntry<KxVoidFn>(Slot, "KXREADCLOSE")) fn();
}

template <int Slot>
void CheckedStartPoint(double start[3]) {
    auto* fn = ReaderEntry<KxReadStartPointFn>(Slot, "KXREADSTARTPOINT");
    double point[3] = {start[0], start[1], start[2]};
    if (fn != nullptr) fn(point);
    for (double v : point)
        if (!std::isfinite(v)) {
            NotePluginRefused(ReaderFile(Slot), "KXREADSTARTPOINT gave a point that is not a number");
            return;
        }
    for (int a = 0; a < 3; ++a) start[a] = point[a];
}

template <int Slot>
ReaderPluginEntries CheckedReaderEntries() {
    ReaderPluginEntries r;
    r.open = ReaderEntry<KxReadOpenFn>(Slot, "KXREADOPEN") ? CheckedOpen<Slot> : nullptr;
    r.startPoint = ReaderEntry<KxReadStartPointFn>(Slot, "KXREADSTARTPOINT") ? CheckedStartPoint<Slot> : nullptr;
    r.path = CheckedReadPath<Slot>;
    r.close = ReaderEntry<KxVoidFn>(Slot, "KXREADCLOSE") ? CheckedClose<Slot> : nullptr;
    r.totalBlock = ReaderEntry<KxReadTotalBlockFn>(Slot, "KXREADTOTALBLOCK") ? CheckedTotalBlock<Slot> : nullptr;
    return r;
}

// The editor link rewrites a 256-byte text in place; an answer that overruns keeps the text.
template <const char* Name>
void CheckedEditorText(char* text) {
    auto* fn = reinterpret_cast<KxEditorTextFn*>(PluginEntry(PLUGIN_EDITOR, 0, Name));
    if (fn == nullptr) return;
    GuardedText<kEditorTextSize> buffer;
    std::strncpy(buffer.data(), text, kEditorTextSize - 1);
    fn(buffer.data());
    std::string answer;
    if (!buffer.Check(g_pluginSets[PLUGIN_EDITOR].files[0], Name, answer)) return;
    std::memcpy(text, answer.c_str(), answer.size() + 1);
}
constexpr char kExecProgram[] = "KXEDITOREXECPROGRAM";
constexpr char kExecOption[] = "KXEDITOREXECOPTION";

void CheckedSyncGetName(char* machineName, int* supported) {
    auto* fn = reinterpret_cast<KxSyncGetNameFn*>(PluginEntry(PLUGIN_SYNC, 0, "KXSYNCGETNAME"));
    if (fn == nullptr) return;
    int answer = 0;
    fn(machineName, &answer);
    *supported = answer != 0 ? 1 : 0;
}

}  // namespace

void NotePluginRefused(const std::string& library, const std::string& what) {
    const std::string line = "Plug-in " + library + ": " + what;
    g_pluginRefusals.push_back(line);
    WriteLogLine(line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string PathRecordFault(int lineNo, int code, int plane, int colour) {
    if (lineNo < 0) return "gave the line number " + std::to_string(lineNo);
    if (code < 0 || (code > 3 && code < 1000)) return "gave the code " + std::to_string(code);
    if (code < 1000 && (plane < 17 || plane > 19)) return "gave the plane " + std::to_string(plane);
    if (colour < 0 || colour > 9) return "gave the colour index " + std::to_string(colour);
    return {};
}

bool ReadPathColours(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    g_readerPathColourCounts[s] = 0;
    auto* fn = ReaderEntry<KxReadPathColorFn>(slot, "KXREADPATHCOLOR");
    if (fn == nullptr) return true;
    int count = 0;
    std::array<unsigned, 10 + kPluginGuardBytes / sizeof(unsigned)> colours{};
    colours.fill(0xA5A5A5A5u);
    for (std::size_t i = 0; i < 10; ++i) colours[i] = 0;
    fn(&count, colours.data());
    for (std::size_t i = 10; i < colours.size(); ++i)
        if (colours[i] != 0xA5A5A5A5u) {
            NotePluginRefused(ReaderFile(slot), "KXREADPATHCOLOR wrote past its ten colours");
            return false;
        }
    if (count < 0 || count > 10) {
        NotePluginRefused(ReaderFile(slot), "KXREADPATHCOLOR gave the count " + std::to_string(count));
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (colours[static_cast<std::size_t>(i)] > 0xFFFFFFu) {
            NotePluginRefused(ReaderFile(slot), "KXREADPATHCOLOR gave a colour out of range");
            return false;
        }
    for (std::size_t i = 0; i < 10; ++i) g_readerPathColours[s][i] = colours[i];
    g_readerPathColourCounts[s] = count;
    return true;
}

ReaderPluginEntries InstallCheckedReaderEntries(int slot) {
    switch (slot) {
        case 0: return CheckedReaderEntries<0>();
        case 1: return CheckedReaderEntries<1>();
        default: return CheckedReaderEntries<2>();
    }
}

void InstallCheckedEditorEntries() {
    g_editorPlugin.execProgram = PluginEntry(PLUGIN_EDITOR, 0, kExecProgram) ? CheckedEditorText<kExecProgram> : nullptr;
    g_editorPlugin.execOption = PluginEntry(PLUGIN_EDITOR, 0, kExecOption) ? CheckedEditorText<kExecOption> : nullptr;
}

void InstallCheckedSyncEntries() {
    g_serviceHooks.syncGetName = CheckedSyncGetName;
}

void ResetPluginChecks() {
    g_pluginRefusals.clear();
    for (auto& c : g_readerPathColours) c.fill(0);
    g_readerPathColourCounts.fill(0);
}

}  // namespace kx
