/*
 * Puts a checking wrapper between the program and each plug-in entry it installs here. An Install
 * function probes which exports a loaded library has and hands back or fills a table of wrappers,
 * so it has to run after the library is loaded. When called, a wrapper looks the export up again,
 * runs it, and for most entries works on guarded copies: the guard bytes are checked first, then
 * the values, and only then do results reach the caller. Faults go through NotePluginRefused. A
 * refused NC-comment answer also sets a flag that silences that library until the next install.
 */
#include "ui/plugin_checks.h"

#include <cmath>
#include <cstdio>

#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "ui/plugin_loader.h"

namespace kx {

std::vector<std::string> g_pluginRefusals;
std::array<std::array<unsigned, 10>, 3> g_readerPathColours{};
// A count of 0 covers three cases: the slot exports no colours, its answer was refused, or it gave
// none.
std::array<int, 3> g_readerPathColourCounts{};

namespace {

// Fn must be the signature that belongs to the entry name, since the cast checks nothing. The
// result is null when PluginEntry has no such entry, and the wrappers below test for that.
template <typename Fn>
Fn* ReaderEntry(int slot, const char* name) {
    return reinterpret_cast<Fn*>(PluginEntry(PLUGIN_READER, slot, name));
}

// Gives a reference, not a copy, because ToolCallRules keeps the address of this string for the
// length of a call.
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
    // With more already 0, this and every other early return below tells the interpreter that the
    // reading is over.
    if (path == nullptr) return;
    std::array<unsigned char, kPluginMoveDataSize + kPluginGuardBytes> data{};
    // The library starts from the move data as the interpreter holds it, so bytes it leaves alone
    // keep their values.
    std::memcpy(data.data(), moveData, kPluginMoveDataSize);
    std::memset(data.data() + kPluginMoveDataSize, kPluginGuardByte, kPluginGuardBytes);
    int answerMore = 0;
    // Only the move data and the more flag are local here. Line number, code, points, plane, feed
    // and colour are written straight into the interpreter's variables, so after a refusal they
    // may already have changed and more = 0 is what counts.
    path(lineNo, code, point, target, centre, plane, feed, data.data(), colour, &answerMore);
    // The guard is looked at before the library's own more answer, so an overrun on the very last
    // call is noted too.
    for (std::size_t i = kPluginMoveDataSize; i < data.size(); ++i)
        if (data[i] != kPluginGuardByte) {
            NotePluginRefused(ReaderFile(Slot), "KXREADPATH wrote past its 800-byte move data");
            return;
        }
    // A regular end of the program: the record is not tested, since there is none to use, and no
    // refusal is noted.
    if (answerMore == 0) return;
    const std::string fault = PathRecordFault(*lineNo, *code, *plane, *colour);
    if (!fault.empty()) {
        NotePluginRefused(ReaderFile(Slot), "KXREADPATH " + fault);
        return;
    }
    // Only the first 800 bytes go back, after both the guard and the record have passed.
    std::memcpy(moveData, data.data(), kPluginMoveDataSize);
    *more = 1;
}

template <int Slot>
void CheckedTotalBlock(const char* ncPath, int* total) {
    auto* fn = ReaderEntry<KxReadTotalBlockFn>(Slot, "KXREADTOTALBLOCK");
    // Starting at 0 gives a total of 0 when the entry is absent or writes nothing.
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
    // The library works on a copy, so a refused point leaves the caller's start as it was, and
    // coordinates it does not write keep the caller's values.
    double point[3] = {start[0], start[1], start[2]};
    if (fn != nullptr) fn(point);
    // All three coordinates are tested before one is copied, so the start never becomes a mix of
    // old and new values.
    for (double v : point)
        if (!std::isfinite(v)) {
            NotePluginRefused(ReaderFile(Slot), "KXREADSTARTPOINT gave a point that is not a number");
            return;
        }
    for (int a = 0; a < 3; ++a) start[a] = point[a];
}

// ---- tool lists, tool lengths and holders ----

// The caller's tool list, pointer by pointer (name null for the simulator's list).
struct ToolRefs {
    int* kind;
    float* diameter;
    float* pairA;
    float* e;
    float* f;
    float* baseAngle;
    float* pairB;
    float* pairC;
    float* cuttingLength;
    char* name;
    float* shift;
    int* pen;
};

// What a checked call of a tool entry needs besides the values: whose answer it is, and how it
// is read. answer: the library's answer, read after the call (null: the values are always read).
struct ToolCallRules {
    const std::string* library;
    const char* entry;
    bool noToolAllowed;
    bool kindRead;
    const int* answer;
};

// Whether an answer is taken: the library's answer asks for its values to be read, and they hold no
// fault; a fault is noted with the entry's name.
template <typename Values, typename FaultOf>
bool Sound(const ToolCallRules& rules, const Values& values, FaultOf faultOf) {
    // An answer of 0 or below says the library found nothing, so its values are not tested and
    // this is no fault. Without this test, an ordinary comment with no tool in it would get the
    // NC-comment library refused.
    if (rules.answer != nullptr && *rules.answer <= 0) return true;
    const std::string fault = faultOf(values);
    if (fault.empty()) return true;
    NotePluginRefused(*rules.library, std::string(rules.entry) + " " + fault);
    return false;
}

// Calls a tool entry through guarded copies of the caller's list; the values go back only when
// every buffer is whole and, when they are read, sound. call(values, A, B, C, name).
template <typename Call>
bool CallToolEntry(const ToolRefs& r, const ToolCallRules& rules, Call call) {
    // The copy is seeded with the caller's values, so whatever the library leaves unwritten is
    // tested and handed back as the caller had it.
    PluginToolValues v;
    v.kind = *r.kind;
    v.diameter = *r.diameter;
    v.valueE = *r.e;
    v.valueF = *r.f;
    v.baseAngle = *r.baseAngle;
    v.cuttingLength = *r.cuttingLength;
    v.shift = *r.shift;
    v.pen = *r.pen;
    GuardedArray<float, 2> a(r.pairA), b(r.pairB), c(r.pairC);
    GuardedText<kPluginToolNameSize> name;
    // GuardedText starts zero-filled and at most size - 1 characters are copied, so the last byte
    // stays 0 and a long name is cut but still terminated.
    if (r.name != nullptr) std::strncpy(name.data(), r.name, kPluginToolNameSize - 1);
    call(v, a.data(), b.data(), c.data(), name.data());
    const std::string& library = *rules.library;
    // The guards come before any value is read: after an overrun the call is refused whatever the
    // values look like.
    if (!a.Whole() || !b.Whole() || !c.Whole()) {
        NotePluginRefused(library, std::string(rules.entry) + " wrote past one of its value pairs");
        return false;
    }
    std::string text;
    // Besides testing the guard and the terminator, Check puts the name into text. It notes its
    // own refusal, so nothing is added here. A null name, as in the simulator's list, skips this.
    if (r.name != nullptr && !name.Check(library, rules.entry, text)) return false;
    // The library filled the guarded pairs, not v, so they are moved into v for ToolValuesFault,
    // which sees only v.
    a.CopyTo(v.pairA);
    b.CopyTo(v.pairB);
    c.CopyTo(v.pairC);
    const auto toolFault = [&rules](const PluginToolValues& values) {
        return ToolValuesFault(values, rules.noToolAllowed, rules.kindRead);
    };
    // Last point of refusal. Nothing of the caller's list has been written so far, so a false
    // return leaves it exactly as it was; a new check belongs above this line.
    if (!Sound(rules, v, toolFault)) return false;
    *r.kind = v.kind;
    *r.diameter = v.diameter;
    *r.e = v.valueE;
    *r.f = v.valueF;
    *r.baseAngle = v.baseAngle;
    *r.cuttingLength = v.cuttingLength;
    *r.shift = v.shift;
    *r.pen = v.pen;
    a.CopyTo(r.pairA);
    b.CopyTo(r.pairB);
    c.CopyTo(r.pairC);
    // The size + 1 bytes include the terminator. They fit a buffer of kPluginToolNameSize bytes,
    // because Check found the terminator within that size.
    if (r.name != nullptr) std::memcpy(r.name, text.c_str(), text.size() + 1);
    return true;
}

// A tool length through guarded copies; call(form, length, neck start, neck rise, extra).
template <typename Call>
bool CallLengthEntry(int* form, float* length, float* neckStart, float* neckRise, float extra[3],
                     const ToolCallRules& rules, Call call) {
    PluginLengthValues v;
    v.form = *form;
    v.length = *length;
    v.neckStart = *neckStart;
    v.neckRise = *neckRise;
    // Only the array gets a guard. The four single values are passed as the addresses of members
    // of v.
    GuardedArray<float, 3> x(extra);
    call(&v.form, &v.length, &v.neckStart, &v.neckRise, x.data());
    if (!x.Whole()) {
        NotePluginRefused(*rules.library, std::string(rules.entry) + " wrote past its three extra values");
        return false;
    }
    x.CopyTo(v.extra);
    // As in CallToolEntry, the caller's values are written only below this line, so a refusal
    // changes none of them.
    if (!Sound(rules, v, LengthValuesFault)) return false;
    *form = v.form;
    *length = v.length;
    *neckStart = v.neckStart;
    *neckRise = v.neckRise;
    x.CopyTo(extra);
    return true;
}

// A holder through guarded copies; call(present, form, count, diameters, lengths, flags).
template <typename Call>
bool CallArborEntry(int* present, int* form, int* count, float diameters[11], float lengths[10], int flags[10],
                    const ToolCallRules& rules, Call call) {
    ArborRecord h;
    h.present = *present;
    h.form = *form;
    h.count = *count;
    // The sizes follow the parameters: 11 diameters, 10 lengths and 10 flags. All three are seeded
    // from the caller, so stages the library does not fill keep the caller's numbers.
    GuardedArray<float, kArborStages + 1> d(diameters);
    GuardedArray<float, kArborStages> l(lengths);
    GuardedArray<int, kArborStages> s(flags);
    call(&h.present, &h.form, &h.count, d.data(), l.data(), s.data());
    if (!d.Whole() || !l.Whole() || !s.Whole()) {
        NotePluginRefused(*rules.library, std::string(rules.entry) + " wrote past one of its stage lists");
        return false;
    }
    // ArborValuesFault reads an ArborRecord, so the lists go into h first and reach the caller
    // only after the test.
    d.CopyTo(h.diameters.data());
    l.CopyTo(h.lengths.data());
    s.CopyTo(h.stageFlags.data());
    if (!Sound(rules, h, ArborValuesFault)) return false;
    *present = h.present;
    *form = h.form;
    *count = h.count;
    d.CopyTo(diameters);
    l.CopyTo(lengths);
    s.CopyTo(flags);
    return true;
}

// A table entry is a plain function pointer and cannot carry a slot number, so the slot is a
// template argument and each slot has its own function.
template <int Slot>
void CheckedReadTool(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle, float pairB[2],
                     float pairC[2], float* cuttingLength, char name[256], float* shift, int* pen) {
    auto* fn = ReaderEntry<KxToolFn>(Slot, "KXREADTOOL");
    const ToolRefs r{kind, diameter, pairA, e, f, baseAngle, pairB, pairC, cuttingLength, name, shift, pen};
    // noToolAllowed is true here: a reader may give a kind below 0 for "no tool", and that answer
    // counts as taken.
    const ToolCallRules rules{&ReaderFile(Slot), "KXREADTOOL", true, true, nullptr};
    const bool taken = fn != nullptr && CallToolEntry(r, rules, [&](PluginToolValues& v, float* a, float* b, float* c, char* n) {
        fn(&v.kind, &v.diameter, a, &v.valueE, &v.valueF, &v.baseAngle, b, c, &v.cuttingLength, n, &v.shift, &v.pen);
    });
    // A refused tool is no tool: the program runs with the tables' tools.
    if (!taken) *kind = -1;
}

template <int Slot>
void CheckedReadToolLength(int* form, float* length, float* neckStart, float* neckRise, float extra[3]) {
    auto* fn = ReaderEntry<KxToolLengthFn>(Slot, "KXREADTOOLLEN");
    const ToolCallRules rules{&ReaderFile(Slot), "KXREADTOOLLEN", false, true, nullptr};
    // The result can be ignored: a refusal has been noted already and the caller's length stands
    // as it was. Unlike the tool, there is no value to set for a refused length.
    if (fn != nullptr) CallLengthEntry(form, length, neckStart, neckRise, extra, rules, fn);
}

template <int Slot>
void CheckedReadArbor(int* present, int* form, int* count, float diameters[11], float lengths[10], int flags[10]) {
    auto* fn = ReaderEntry<KxArborFn>(Slot, "KXREADARBOR");
    const ToolCallRules rules{&ReaderFile(Slot), "KXREADARBOR", false, true, nullptr};
    if (fn != nullptr) CallArborEntry(present, form, count, diameters, lengths, flags, rules, fn);
}

// ---- the NC-comment library ----

// Set by a refused answer: the library is not asked again until it is loaded again.
bool g_ncComRefused = false;

const std::string& NcComFile() {
    return g_pluginSets[PLUGIN_NCCOM].files[0];
}

// Once the library is refused this gives null, so a wrapper pointer that somebody kept from before
// the refusal answers 0 without calling the library.
template <typename Fn>
Fn* NcComEntry(const char* name) {
    return g_ncComRefused ? nullptr : reinterpret_cast<Fn*>(PluginEntry(PLUGIN_NCCOM, 0, name));
}

// Emptying the table shows the program that no entries are left, while the flag stops wrappers
// reached in another way. InstallCheckedNcComEntries undoes both.
void RefuseNcCom() {
    g_ncComRefused = true;
    g_ncComPlugin = NcComPluginEntries{};
}

// Named arrays are used because a string literal cannot be a template argument. Each name selects
// its own wrapper and also appears in the refusal text.
constexpr char kNcComTool[] = "DEDIZORTOOL";
constexpr char kNcComToolFile[] = "DEDIZORTOOLF";
constexpr char kNcComLength[] = "DEDIZORTOOLLEN";
constexpr char kNcComLengthFile[] = "DEDIZORTOOLLENF";
constexpr char kNcComArbor[] = "DEDIZORARBOR";
constexpr char kNcComArborFile[] = "DEDIZORARBORF";

// One body serves both the plain and the file entry, which share a signature; only the export name
// differs.
template <const char* Name>
void CheckedNcComTool(const char* text, int* kind, float* diameter, float pairA[2], float* e, float* f,
                      float* baseAngle, float pairB[2], float pairC[2], float* cuttingLength, char name[256],
                      float* shift, int* pen, int* answer) {
    *answer = 0;
    auto* fn = NcComEntry<KxNcComToolFn>(Name);
    if (fn == nullptr) return;
    // The library answers into a local whose address is in the rules, so Sound sees it after the
    // call, and the caller's answer stays 0 unless the call passes.
    int got = 0;
    const ToolRefs r{kind, diameter, pairA, e, f, baseAngle, pairB, pairC, cuttingLength, name, shift, pen};
    const ToolCallRules rules{&NcComFile(), Name, false, true, &got};
    const bool sound = CallToolEntry(r, rules, [&](PluginToolValues& v, float* a, float* b, float* c, char* n) {
        fn(text, &v.kind, &v.diameter, a, &v.valueE, &v.valueF, &v.baseAngle, b, c, &v.cuttingLength, n, &v.shift,
           &v.pen, &got);
    });
    // One refused tool turns off the whole library, its length and holder entries included.
    if (!sound) return RefuseNcCom();
    *answer = got;
}

template <const char* Name>
void CheckedNcComLength(const char* text, int* form, float* length, float* neckStart, float* neckRise,
                        float extra[3], int* answer) {
    *answer = 0;
    auto* fn = NcComEntry<KxNcComToolLengthFn>(Name);
    if (fn == nullptr) return;
    int got = 0;
    // The rules point at got, so Sound tests the length values only when the library answers above
    // 0.
    const ToolCallRules rules{&NcComFile(), Name, false, true, &got};
    const bool sound = CallLengthEntry(form, length, neckStart, neckRise, extra, rules,
                                       [&](int* fo, float* le, float* ns, float* nr, float* x) {
                                           fn(text, fo, le, ns, nr, x, &got);
                                       });
    if (!sound) return RefuseNcCom();
    *answer = got;
}

template <const char* Name>
void CheckedNcComArbor(const char* text, int* present, int* form, int* count, float diameters[11], float lengths[10],
                       int flags[10], int* answer) {
    *answer = 0;
    auto* fn = NcComEntry<KxNcComArborFn>(Name);
    if (fn == nullptr) return;
    int got = 0;
    const ToolCallRules rules{&NcComFile(), Name, false, true, &got};
    const bool sound = CallArborEntry(present, form, count, diameters, lengths, flags, rules,
                                      [&](int* p, int* fo, int* co, float* d, float* l, int* s) {
                                          fn(text, p, fo, co, d, l, s, &got);
                                      });
    // The caller's answer is still 0 at this point, so a refused holder reads as "none found".
    if (!sound) return RefuseNcCom();
    *answer = got;
}

// ---- the simulator's current tool ----

const std::string& SimFile(int slot) {
    return g_pluginSets[PLUGIN_SIM].files[static_cast<std::size_t>(slot)];
}

template <int Slot>
void CheckedSimTool(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle, float pairB[2],
                    float pairC[2], float* cuttingLength, float* shift, int* pen) {
    auto* fn = reinterpret_cast<KxSimToolFn*>(PluginEntry(PLUGIN_SIM, Slot, "KXSIMGETTOOL"));
    if (fn == nullptr) return;
    const ToolRefs r{kind, diameter, pairA, e, f, baseAngle, pairB, pairC, cuttingLength, nullptr, shift, pen};
    // kindRead is false, so ToolValuesFault skips the kind code; the numbers and the pen are still
    // tested.
    const ToolCallRules rules{&SimFile(Slot), "KXSIMGETTOOL", false, false, nullptr};
    // The simulator's entry has no name parameter, so the name buffer the helper passes is ignored
    // here.
    CallToolEntry(r, rules, [&](PluginToolValues& v, float* a, float* b, float* c, char*) {
        fn(&v.kind, &v.diameter, a, &v.valueE, &v.valueF, &v.baseAngle, b, c, &v.cuttingLength, &v.shift, &v.pen);
    });
}

template <int Slot>
void CheckedSimToolLength(int* form, float* length, float* neckStart, float* neckRise, float extra[3]) {
    auto* fn = reinterpret_cast<KxToolLengthFn*>(PluginEntry(PLUGIN_SIM, Slot, "KXSIMGETTOOLLEN"));
    const ToolCallRules rules{&SimFile(Slot), "KXSIMGETTOOLLEN", false, true, nullptr};
    if (fn != nullptr) CallLengthEntry(form, length, neckStart, neckRise, extra, rules, fn);
}

template <int Slot>
void CheckedSimArbor(int* present, int* form, int* count, float diameters[11], float lengths[10], int flags[10]) {
    auto* fn = reinterpret_cast<KxArborFn*>(PluginEntry(PLUGIN_SIM, Slot, "KXSIMGETARBOR"));
    const ToolCallRules rules{&SimFile(Slot), "KXSIMGETARBOR", false, true, nullptr};
    if (fn != nullptr) CallArborEntry(present, form, count, diameters, lengths, flags, rules, fn);
}

template <int Slot>
CheckedSimToolEntries SimToolEntriesOf() {
    // An entry the library does not export stays null in the table, so the caller can tell it
    // apart from one that answers.
    CheckedSimToolEntries e;
    e.tool = PluginEntry(PLUGIN_SIM, Slot, "KXSIMGETTOOL") ? CheckedSimTool<Slot> : nullptr;
    e.toolLength = PluginEntry(PLUGIN_SIM, Slot, "KXSIMGETTOOLLEN") ? CheckedSimToolLength<Slot> : nullptr;
    e.arbor = PluginEntry(PLUGIN_SIM, Slot, "KXSIMGETARBOR") ? CheckedSimArbor<Slot> : nullptr;
    return e;
}

template <int Slot>
ReaderPluginEntries CheckedReaderEntries() {
    ReaderPluginEntries r;
    r.open = ReaderEntry<KxReadOpenFn>(Slot, "KXREADOPEN") ? CheckedOpen<Slot> : nullptr;
    r.startPoint = ReaderEntry<KxReadStartPointFn>(Slot, "KXREADSTARTPOINT") ? CheckedStartPoint<Slot> : nullptr;
    // The path wrapper goes in even without the export, unlike the others. It then reports more =
    // 0 itself, so the interpreter sees a program that ends at once.
    r.path = CheckedReadPath<Slot>;
    r.close = ReaderEntry<KxVoidFn>(Slot, "KXREADCLOSE") ? CheckedClose<Slot> : nullptr;
    r.totalBlock = ReaderEntry<KxReadTotalBlockFn>(Slot, "KXREADTOTALBLOCK") ? CheckedTotalBlock<Slot> : nullptr;
    r.tool = ReaderEntry<KxToolFn>(Slot, "KXREADTOOL") ? CheckedReadTool<Slot> : nullptr;
    r.toolLength = ReaderEntry<KxToolLengthFn>(Slot, "KXREADTOOLLEN") ? CheckedReadToolLength<Slot> : nullptr;
    r.arbor = ReaderEntry<KxArborFn>(Slot, "KXREADARBOR") ? CheckedReadArbor<Slot> : nullptr;
    return r;
}

// The editor link rewrites a 256-byte text in place; an answer that overruns keeps the text.
template <const char* Name>
void CheckedEditorText(char* text) {
    auto* fn = reinterpret_cast<KxEditorTextFn*>(PluginEntry(PLUGIN_EDITOR, 0, Name));
    if (fn == nullptr) return;
    GuardedText<kEditorTextSize> buffer;
    // At most size - 1 characters go in, and the zero-filled buffer supplies the terminator.
    std::strncpy(buffer.data(), text, kEditorTextSize - 1);
    fn(buffer.data());
    std::string answer;
    if (!buffer.Check(g_pluginSets[PLUGIN_EDITOR].files[0], Name, answer)) return;
    // Written only after Check has passed. The answer may be longer than the old text, so the
    // caller's buffer must hold kEditorTextSize bytes.
    std::memcpy(text, answer.c_str(), answer.size() + 1);
}
constexpr char kExecProgram[] = "KXEDITOREXECPROGRAM";
constexpr char kExecOption[] = "KXEDITOREXECOPTION";

void CheckedSyncGetName(char* machineName, int* supported) {
    auto* fn = reinterpret_cast<KxSyncGetNameFn*>(PluginEntry(PLUGIN_SYNC, 0, "KXSYNCGETNAME"));
    // The hook is installed whether or not the library exports the entry, so the test is made
    // here; both arguments then keep what the caller put in them.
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
    // Motions are 0 to 3 and tool changes start at 1000, so 4 to 999 and everything below 0 are
    // faults.
    if (code < 0 || (code > 3 && code < 1000)) return "gave the code " + std::to_string(code);
    // Only motions need a plane: code 2 with plane 0 is a fault, while code 1005 with plane 0
    // passes.
    if (code < 1000 && (plane < 17 || plane > 19)) return "gave the plane " + std::to_string(plane);
    if (colour < 0 || colour > 9) return "gave the colour index " + std::to_string(colour);
    return {};
}

// slot indexes tables of three, so it must be 0 to 2. A slot without the entry answers true with a
// count of 0, as having no colours is no fault.
bool ReadPathColours(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    // Cleared first, so a refusal further down leaves the slot with no colours instead of those of
    // an earlier library.
    g_readerPathColourCounts[s] = 0;
    auto* fn = ReaderEntry<KxReadPathColorFn>(slot, "KXREADPATHCOLOR");
    if (fn == nullptr) return true;
    int count = 0;
    // The guard is counted in whole elements here: with a 4-byte unsigned, 64 / 4 = 16 follow the
    // ten colours, 26 in all. 0xA5A5A5A5 is the guard byte repeated four times.
    std::array<unsigned, 10 + kPluginGuardBytes / sizeof(unsigned)> colours{};
    colours.fill(0xA5A5A5A5u);
    for (std::size_t i = 0; i < 10; ++i) colours[i] = 0;
    fn(&count, colours.data());
    for (std::size_t i = 10; i < colours.size(); ++i)
        if (colours[i] != 0xA5A5A5A5u) {
            NotePluginRefused(ReaderFile(slot), "KXREADPATHCOLOR wrote past its ten colours");
            return false;
        }
    // The count has to be tested before the loop below uses it as its limit; 10 is still allowed.
    if (count < 0 || count > 10) {
        NotePluginRefused(ReaderFile(slot), "KXREADPATHCOLOR gave the count " + std::to_string(count));
        return false;
    }
    // Only the first count colours are tested. A value above 0xFFFFFF has bits beyond the three
    // colour bytes.
    for (int i = 0; i < count; ++i)
        if (colours[static_cast<std::size_t>(i)] > 0xFFFFFFu) {
            NotePluginRefused(ReaderFile(slot), "KXREADPATHCOLOR gave a colour out of range");
            return false;
        }
    for (std::size_t i = 0; i < 10; ++i) g_readerPathColours[s][i] = colours[i];
    g_readerPathColourCounts[s] = count;
    return true;
}

namespace {

bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// The kind codes a plug-in may give: the kinds of the tool file, each also + 100 with a top
// diameter, the corner-radius cutter 7, and the general tools 1000 and 1100.
bool KnownKindCode(int code) {
    // These codes are tested as they stand, before 100 is taken off: 1000 would otherwise become
    // 900 and be refused.
    if (code == 1000 || code == 1100 || code == TOOL_PLUGIN_SEVEN) return true;
    // A code above 100 is judged by its base kind, so 103 is tested as 3; 100 itself is not
    // reduced.
    const int kind = code > 100 ? code - 100 : code;
    return (kind >= TOOL_GENERAL && kind <= TOOL_OVAL) || kind == TOOL_RADIUS || kind == TOOL_KEGAKI;
}

}  // namespace

std::string ToolValuesFault(const PluginToolValues& v, bool noToolAllowed, bool kindRead) {
    if (kindRead) {
        // "No tool" ends the test here, so the other values may hold anything, and a caller must
        // look at the kind before using them.
        if (v.kind < 0 && noToolAllowed) return {};
        if (!KnownKindCode(v.kind)) return "gave the kind code " + std::to_string(v.kind);
    }
    if (!Finite({v.diameter, v.pairA[0], v.pairA[1], v.valueE, v.valueF, v.baseAngle, v.pairB[0], v.pairB[1],
                 v.pairC[0], v.pairC[1], v.cuttingLength, v.shift}))
        return "gave a tool value that is not a number";
    // -1 stands for no pen, and the upper limit follows the size of PenCodeTable, so an accepted
    // pen from 0 up can index that table.
    if (v.pen < -1 || v.pen >= static_cast<int>(PenCodeTable.size())) return "gave the pen " + std::to_string(v.pen);
    return {};
}

std::string LengthValuesFault(const PluginLengthValues& v) {
    if (v.form < LENGTH_NONE || v.form > LENGTH_THREE) return "gave the length form " + std::to_string(v.form);
    if (!Finite({v.length, v.neckStart, v.neckRise, v.extra[0], v.extra[1], v.extra[2]}))
        return "gave a length value that is not a number";
    return {};
}

std::string ArborValuesFault(const ArborRecord& h) {
    if (h.form < ARBOR_FORM_ARBOR || h.form > ARBOR_FORM_ARBOR3) return "gave the holder form " + std::to_string(h.form);
    if (h.count < 0 || h.count > kArborStages) return "gave the stage count " + std::to_string(h.count);
    // All 11 diameters and all 10 lengths are tested, whatever the count says. With count 2, a NaN
    // in the last length still refuses the holder.
    for (float d : h.diameters)
        if (!std::isfinite(d)) return "gave a holder value that is not a number";
    for (float l : h.lengths)
        if (!std::isfinite(l)) return "gave a holder value that is not a number";
    return {};
}

void InstallCheckedNcComEntries() {
    // A newly loaded library starts without the refusal of the one before it; with the flag still
    // set, the wrappers installed below would all answer 0.
    g_ncComRefused = false;
    NcComPluginEntries& p = g_ncComPlugin;
    const auto has = [](const char* name) { return PluginEntry(PLUGIN_NCCOM, 0, name) != nullptr; };
    p.tool = has(kNcComTool) ? CheckedNcComTool<kNcComTool> : nullptr;
    p.toolFile = has(kNcComToolFile) ? CheckedNcComTool<kNcComToolFile> : nullptr;
    p.toolLength = has(kNcComLength) ? CheckedNcComLength<kNcComLength> : nullptr;
    p.toolLengthFile = has(kNcComLengthFile) ? CheckedNcComLength<kNcComLengthFile> : nullptr;
    p.arbor = has(kNcComArbor) ? CheckedNcComArbor<kNcComArbor> : nullptr;
    p.arborFile = has(kNcComArborFile) ? CheckedNcComArbor<kNcComArborFile> : nullptr;
}

CheckedSimToolEntries InstallCheckedSimToolEntries(int slot) {
    // The slot is a template argument and must be known when compiling, so the switch turns the
    // number into one of three functions. Any value other than 0 or 1 gets slot 2.
    switch (slot) {
        case 0: return SimToolEntriesOf<0>();
        case 1: return SimToolEntriesOf<1>();
        default: return SimToolEntriesOf<2>();
    }
}

ReaderPluginEntries InstallCheckedReaderEntries(int slot) {
    switch (slot) {
        case 0: return CheckedReaderEntries<0>();
        case 1: return CheckedReaderEntries<1>();
        default: return CheckedReaderEntries<2>();
    }
}

void InstallCheckedEditorEntries() {
    // Stays null when the library does not export the name, so the table itself tells whether the
    // rewrite is available.
    g_editorPlugin.execProgram = PluginEntry(PLUGIN_EDITOR, 0, kExecProgram) ? CheckedEditorText<kExecProgram> : nullptr;
    g_editorPlugin.execOption = PluginEntry(PLUGIN_EDITOR, 0, kExecOption) ? CheckedEditorText<kExecOption> : nullptr;
}

void InstallCheckedSyncEntries() {
    g_serviceHooks.syncGetName = CheckedSyncGetName;
}

void ResetPluginChecks() {
    // Only the flag, the refusal list and the colours are reset. The entry tables stay as they
    // are, so an NC-comment table emptied by a refusal is filled again only by
    // InstallCheckedNcComEntries.
    g_ncComRefused = false;
    g_pluginRefusals.clear();
    for (auto& c : g_readerPathColours) c.fill(0);
    g_readerPathColourCounts.fill(0);
}

}  // namespace kx
