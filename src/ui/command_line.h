#pragma once
// The command line: options, run requests, jobs and file arguments that an unattended job or a
// shell gives the program once at start-up. Nothing is executed here. The text is scanned into a
// CommandLineRequest (a pure function of the text, the loaded plug-ins' suffix lists and two file
// tests), reconciled, and then applied to the program's globals, which the settings reader, the
// load and run commands and the batch read.
//
// On Linux only "-" starts an option: a leading "/" is an absolute path, so "/home/me/a.nc" is an
// NC program and "/X2" is not a run request.
//
// Names longer than their buffers (255 bytes, the work file 511) are refused rather than cut into
// another name: the option or argument is then not taken at all, and the refusal is listed in
// CommandLineRequest::refused so that the start-up can say so in the log.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/file_dialogs.h"

namespace kx {

// Path buffers: 256 bytes (255 characters and the terminator); the work file 512.
constexpr std::size_t kCommandLinePathMax = 255;
constexpr std::size_t kCommandLineWorkPathMax = 511;

// What the loaded plug-ins contribute to the classification of names. A slot without a library
// takes no part.
struct CommandLinePlugins {
    PluginFileTypes loaders;  // work-model suffixes
    PluginFileTypes savers;   // output suffixes of -O
    bool anyModifierLoaded = false;
    // The slot (0-2) each modifier file kxmod, kxmod1, kxmod2, kxmod3 was accepted into; -1 when
    // that file was not loaded.
    std::array<int, 4> modifierSlotOfName{-1, -1, -1, -1};
};

// The outside facts the scan consults: whether an NC program opens, and where a shortcut points.
struct CommandLineEnvironment {
    CommandLinePlugins plugins;
    // True when the file can be opened for reading (a folder does not count).
    std::function<bool(const std::string&)> canOpenForReading;
    // The target of a ".lnk" argument; nothing when it cannot be resolved.
    std::function<std::optional<std::string>(const std::string&)> resolveShortcut;
};

// The environment of the running program: the file system and the given plug-ins.
CommandLineEnvironment SystemCommandLineEnvironment(const CommandLinePlugins& plugins = {});

// CommandLineJobs: the batch requests, consumed by the batch after the first paint.
struct CommandLineJobs {
    int commandLineRun = 0;      // 0 none, 1-7 the run request of -X1..-X7
    int batchFast = 0;           // run the fast version
    int batchSimPlugin = 0;      // 0, or 1-3: run through simulator plug-in slot 1-3
    int batchNoOpen = 0;         // the report and lists a run writes are not opened
    int batchNoOpenLogs = 0;     // the interference and limit logs are not opened
    int exitFailureOnAbort = 0;  // an aborted run makes the exit code -1
    int verifyRequest = 0;       // 0 none, 1 report, 5 report and exit, 6 the same without display
    int verifyAfterRun = 0;      // the report follows the run
    int jobOffset = 0;           // 1, 2, 3, 11, 12, 21, 22, 23
    int jobMerge = 0;            // 1 keep the higher Z, -1 the lower
    int jobMove = 0;             // 1 shift, 2 move the minimum corner
    int jobRotate = 0;           // 1 90°, 2 180°, 3 -90°, 4 mirror X, 5 mirror Y
    int jobPaint = 0;            // 1 paint all, 2 peel the paint
    int jobRemovePen = 0;        // pen 1-7, 8 every pen
    int jobModPlugin = 0;        // 0, or modifier slot + 1
    int jobDiffPaint = 0;        // paint the differences to the Basic Model
    int noDisplay = 0;           // nothing is drawn; progress goes to the window title
    int batchRequested = 0;      // the batch runs after the first paint
};

// The values of the difference-painting job; a field left empty keeps the program's value.
struct DifferencePaintRequest {
    std::optional<int> area;  // 1 plus, -1 minus
    double margin = 0.0;
    int direction = 0;  // 0 height, 1 normal
    int usePen = 0;     // 0 mark with the paint, 1 with pen `pen`
    int pen = 1;
    std::optional<int> keepColour;  // 0 when "K" was given
    double width = 0.0;
};

// Why a piece of the command line was not taken.
enum class RefusedReason {
    tooLong,     // the name does not fit its buffer
    malformed,   // a number list or value the option needs is missing or not a number
    invalidBox,  // a work box whose corners are not a maximum and a minimum of a real box
    noName,      // an option that needs a file name was given none
};
// The reason as a log text, in the current language.
std::string RefusedReasonText(RefusedReason reason);
struct RefusedArgument {
    std::string text;
    RefusedReason reason = RefusedReason::tooLong;
};

// Everything the command line gives, as scanned and reconciled.
struct CommandLineRequest {
    // Settings, colour and definition files.
    std::string iniFile = "kirvex.ini";
    int iniGiven = 0;
    std::string ctcFile;
    int ctcGiven = 0;
    std::string ttlPath, ctlPath, mtlPath;
    int ttlGiven = 0, ctlGiven = 0, mtlGiven = 0;
    int initialTool = 0;  // -T file,n

    // Workpiece, reference and merge models, NC program, output.
    std::string workFilePath;
    int workFileGiven = 0;
    int workBoxGiven = 0;
    double workBoxMax[3] = {0, 0, 0};
    double workBoxMin[3] = {0, 0, 0};
    std::string basicModelPath;
    std::string mergeModelPath;
    std::string ncPath;
    int ncFileGiven = 0;
    std::string outputWorkPath;
    int outputWorkKind = 0;  // 0 none, 1 DMF, 2-4 STL text/binary/big-endian, 5-6 VRML, 7-9 savers

    // Load modifiers.
    int reverseLoad = 0;
    int reverseDirection = 0;  // 1 X, 2 Y
    int keepPenki = 0, keepPenColour = 0, keepCutDirection = 0;
    int rotaryLoad = 0;
    int rotaryAxis = 0;  // 0 X, 1 Y, 2 Z
    int rotaryListGiven = 0;
    double rotaryCentre[3] = {0, 0, 0};
    double rotaryAngle = 0.0;

    // Settings given here; the settings reader leaves them alone.
    int cmdWindowGiven = 0;
    int cmdWindowRect[4] = {-1, -1, -1, -1};  // x, y, height, width
    int fontHeight = 0;
    int idealProcessor = -1;
    double pitch = 0.0;      // 0: not given
    double movePitch = 0.0;  // 0: not given
    int startPosGiven = 0;
    double startPos[3] = {0, 0, 0};

    // Jobs and their values.
    CommandLineJobs jobs;
    std::optional<float> offsetValue;
    double moveShift[3] = {0, 0, 0};
    double movePosition[3] = {0, 0, 0};
    DifferencePaintRequest diff;

    // The last NC program argument, as tried, that did not open (empty when the last one
    // opened). An unattended job reports it: reportMissingNc is set by the reconciliation when
    // -X5..-X7 or -V5/-V6 asked for work on it and no job took the command line.
    std::string missingNcPath;
    int reportMissingNc = 0;
    // The same for a start with the window: its box is shown once the window is there
    // (g_missingNcProgram).
    int showMissingNc = 0;

    // The command line asked for an unattended job (-X5..-X7, -V5/-V6 without a run, or an edit
    // job), whatever the reconciliation left of it. Such a job reports the refused pieces below
    // (reportRefused, which asks for the batch) instead of running without them.
    int unattendedRequest = 0;
    int reportRefused = 0;
    // An edit-job option was read, understood or not: such a request is unattended.
    int jobAsked = 0;

    std::vector<RefusedArgument> refused;
};

// Scans the command-line text (without the program name) and reconciles the result. Pure: the
// only outside facts come from env.
CommandLineRequest ScanCommandLine(std::string_view text, const CommandLineEnvironment& env);

// The reconciliation rules, run by ScanCommandLine after the scan (exposed for the tests):
// no NC program drops the run; a job needs a work file and -O and excludes any run; -O needs a
// job or a run request of 2 or above; a run limits the report request to 1; -V6 switches the
// display off; a work file, an NC program or a job left asks for the batch. Beyond these, an
// unattended request (-X5..-X7, or -V5/-V6 without a run) whose NC program was named but does
// not open, with no job given, asks for the batch too, so that the job ends with its log line
// and exit status instead of waiting with nothing to do; so does an unattended request with a
// refused piece.
void ReconcileCommandLine(CommandLineRequest& request);

// Copies the next file argument out of text from pos: a quoted one without its quotes, else up to
// the next blank. ".DMF" is appended unless the name ends in ".DMF" or ".STL" or matches a loaded
// loader's suffix list. pos is left just after the argument (after the closing quote).
std::string NextFileArgument(std::string_view text, std::size_t& pos, const CommandLinePlugins& plugins);

// The command line as one text from argv (argv[0], the program, left out). An argument holding a
// blank or a tab is quoted, unless it starts with "-" (an option with its value, written as one
// argument) or already holds a quote; a quoted tool file keeps its ",n" outside the quotes, so
// that `-T "my tools.ttl",12` arrives as the shell user wrote it. Empty arguments are left out.
std::string JoinCommandLine(int argc, const char* const* argv);

// Writes a request into the program's globals: the file names (g_defFiles paths, g_workFilePath,
// g_ncPath, ...), the load modifiers, the settings given here (which the settings reader then
// leaves alone), CommandLineJobs and g_noDisplay. Only what the command line gave is written.
void ApplyCommandLine(const CommandLineRequest& request);

// The modifier plug-in file each of kxmod, kxmod1, kxmod2, kxmod3 was accepted into (slot 0-2,
// -1 not loaded); the plug-in loader fills it, with g_loaderFileTypes and g_saverFileTypes,
// before the command line is parsed.
extern std::array<int, 4> g_modifierFileSlots;

// The start-up's call: scans the text with the system environment and the loaded plug-ins,
// applies it and keeps the refused pieces in g_commandLineRefused. Parsing never reports an
// error itself.
void ParseCommandLine(const std::string& text);
// The same from argv (JoinCommandLine); returns 1, or 0 when some piece was refused.
int ParseCommandLine(int argc, char** argv);

// The NC program argument an unattended job named that does not open (reportMissingNc); the batch
// writes it to the log and ends the job with exit status -1. Empty otherwise.
extern std::string g_missingNcArgument;

// The pieces the last ParseCommandLine refused, for the start-up's log.
extern std::vector<RefusedArgument> g_commandLineRefused;
// The Basic Model as -K named it (the settings reader makes the path absolute): the name the
// job's log lines use.
extern std::string g_commandLineBasicModel;
// The command line asked for an unattended job (CommandLineRequest::unattendedRequest), and the
// job must report what the command line refused (reportRefused).
extern int g_unattendedRequest;
extern int g_reportRefused;
// The tool, controller and machine files as the command line named them (empty: not named); the
// readers replace g_defFiles' paths by where they looked.
struct NamedDefinitionFiles {
    std::string ttl, ctl, mtl;
};
extern NamedDefinitionFiles g_commandLineDefinitionFiles;

// The short usage text of `kirvex --help`.
const char* CommandLineUsage();

// Installs ParseCommandLine as the start-up's command-line service (g_appServices).
void InstallCommandLineService();

// Clears g_modifierFileSlots and g_commandLineRefused (the request's globals are reset by
// ResetServices and the main window's reset).
void ResetCommandLine();

}  // namespace kx
