/*
 * Decides before a block whether the run halts there. CheckBlockStop chooses the line,
 * CheckLineStop adds the configured stop strings, and CheckLineStopWith makes the decision from
 * the stop request and the stop mode in g_runCore.
 */
#include "nc/stop_conditions.h"

#include "model/nc_services.h"
#include "model/run_values.h"
#include "nc/controller_view.h"
#include "nc/line_source.h"
#include "nc/plugin_tools.h"
#include "nc/word_readers.h"

namespace kx {

namespace {

// The last M number of the line outside comments, -1 when it has none. Each comment met is shown
// to the NC-comment plug-in first, as the block interpreter would.
int LastMNumber(std::string_view line) {
    int m = -1;
    int column = 0;
    const int last = static_cast<int>(line.size()) - 2;  // the final line feed is not scanned
    while (column <= last) {
        const char c = line[static_cast<std::size_t>(column)];
        if (c == 'M') {
            ++column;
            // The column is already past the M, and the reader moves it on to the next word, so a
            // later M overwrites m: M01 M05 yields 5.
            ReadIntWord(&column, line, &m);
        } else if (c == '(') {
            QueryNcComToolsForLine();
            SkipComment(&column, line);
        } else {
            ++column;
        }
    }
    return m;
}

}  // namespace

int CheckLineStopWith(std::string_view line, std::span<const std::string> stopStrings) {
    // The request comes before the stop mode and is cleared at once, so one request halts one
    // block only.
    if (g_runCore.stopRequest != 0) {
        g_runCore.stopRequest = 0;
        return 1;
    }
    // With a reader plug-in active the modes that search the line text do not stop; a request and
    // single block still do.
    const bool builtIn = ActiveReaderPlugin() == nullptr;
    switch (g_runCore.stopMode) {
        case STOP_M00:
            // The text search is only a quick filter. M08 passes it too, and the number 8 then
            // decides against a stop.
            if (!builtIn || line.find("M0") == std::string_view::npos) return 0;
            return LastMNumber(line) == 0 ? 1 : 0;
        case STOP_M01: {
            if (!builtIn || line.find('M') == std::string_view::npos) return 0;
            const int m = LastMNumber(line);
            return (m == 0 || m == 1) ? 1 : 0;
        }
        case STOP_SINGLE:
            return 1;
        case STOP_DEFINED:
            if (!builtIn) return 0;
            // An empty string would be found in every line and is therefore skipped. The search is
            // a plain substring match that also finds text inside comments.
            for (const std::string& s : stopStrings)
                if (!s.empty() && line.find(s) != std::string_view::npos) return 1;
            return 0;
        default:
            return 0;
    }
}

int CheckLineStop(std::string_view line) {
    return CheckLineStopWith(line, ncfg::StopStrings());
}

int CheckBlockStop() {
    // The read index is checked against the queue size before it is used; out of range, the
    // current line is tested instead.
    const LookAheadLineQueue& q = g_lookAheadLines;
    if (ncfg::PreReadOn() && q.count > 0 && q.readIndex >= 0 && q.readIndex < LOOK_AHEAD_MAX)
        return CheckLineStop(q.lines[static_cast<std::size_t>(q.readIndex)]);
    return CheckLineStop(g_ncLine);
}

}  // namespace kx
