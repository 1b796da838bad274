/*
 * Keeps the requests of the command line and the choices of the file dialogs as plain globals,
 * which stay set until a command or ResetCommandLineServices clears them. MatchExtensionList uses
 * none of that state and works only on its arguments.
 */
#include "model/command_line_request.h"

namespace kx {

int g_iniGiven = 0;
int g_ncFileGiven = 0;
std::string g_mergeModelPath;
int g_outputWorkKind = 0;
// Processor numbers start at 0, so "none" has to be -1, here and in the reset.
int g_idealProcessor = -1;
int g_reverseDirection = 0;
int g_keepPenki = 0;
int g_keepPenColour = 0;
int g_keepCutDirection = 0;
int g_commandLineRun = 0;
int g_batchFast = 0;
int g_batchSimPlugin = 0;
int g_batchNoOpen = 0;
int g_batchNoOpenLogs = 0;
int g_verifyRequest = 0;
int g_verifyAfterRun = 0;
int g_jobMerge = 0;
int g_jobMove = 0;
int g_jobRotate = 0;
int g_jobPaint = 0;
int g_basicDiffMode = 0;
int g_jobRemovePen = 0;
int g_jobModPlugin = 0;
double g_moveShift[3] = {0, 0, 0};
double g_movePosition[3] = {0, 0, 0};

// ---- the file dialogs' results

int g_modelFileKind = 0;
int g_saveWorkKind = 1;
int g_choosingBasicModel = 0;
int g_mergeLoading = 0;

// Repeats the initialisers above, so a new global or a changed default has to be entered in both
// places.
void ResetCommandLineServices() {
    g_iniGiven = g_ncFileGiven = 0;
    g_mergeModelPath.clear();
    g_outputWorkKind = 0;
    g_idealProcessor = -1;
    g_reverseDirection = g_keepPenki = g_keepPenColour = g_keepCutDirection = 0;
    g_commandLineRun = g_batchFast = g_batchSimPlugin = g_batchNoOpen = g_batchNoOpenLogs = 0;
    g_verifyRequest = g_verifyAfterRun = 0;
    g_jobMerge = g_jobMove = g_jobRotate = g_jobPaint = g_jobRemovePen = g_jobModPlugin = 0;
    g_basicDiffMode = 0;
    for (int i = 0; i < 3; ++i) g_moveShift[i] = g_movePosition[i] = 0.0;
    g_modelFileKind = 0;
    g_saveWorkKind = 1;
    g_choosingBasicModel = 0;
    g_mergeLoading = 0;
}

int MatchExtensionList(int enabled, std::string_view name, std::string_view list) {
    if (enabled == 0) return 0;
    std::size_t start = 0;
    // start may equal the list's length, for an empty list or after a trailing semicolon. substr
    // allows that and yields an empty entry, and the next start lies past the end and stops the
    // loop. For "PART.XYZ" and ".abc;;.xyz" the empty middle entry is skipped and the third one
    // matches.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view entry = list.substr(start, end - start);
        if (!entry.empty() && entry.size() <= name.size()) {
            const std::string_view tail = name.substr(name.size() - entry.size());
            bool same = true;
            for (std::size_t i = 0; i < entry.size() && same; ++i) {
                char a = tail[i];
                char b = entry[i];
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
                same = a == b;
            }
            if (same) return 1;
        }
        start = end + 1;
    }
    return 0;
}

}  // namespace kx
