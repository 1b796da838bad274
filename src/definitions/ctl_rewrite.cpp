#include "definitions/ctl_rewrite.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/settings_writer.h"
#include "model/service_hooks.h"
#include "platform/files.h"

namespace kx {

namespace {

// The memory lines the rewrite owns: D and H 1..999, work offsets 1..200. Other indexes are
// left to the reader (index 0) or are not the program's at all.
constexpr int kLastOffsetIndex = kOffsetMemorySize - 1;
constexpr int kLastWorkOffset = kWorkOffsetCount - 1;

using CtlLine = platform::TextLine;

// The line ending new lines take: the file's first one, "\n" in a file without any.
std::string_view FileLineEnding(const std::vector<CtlLine>& lines) {
    for (const CtlLine& l : lines)
        if (!l.ending.empty()) return l.ending;
    return "\n";
}

// The column of the sub-keyword of a MEMORY line, -1 for any other line.
int MemoryValueColumn(std::string_view line) {
    if (!MatchKeyword(line, 0, "MEMORY")) return -1;
    int pos = 6;
    SkipBlanksAndEquals(pos, line);
    return pos;
}

// The index as the first number from pos on, truncated; false when there is none or it is
// outside 1..last.
bool ReadRewriteIndex(std::string_view line, int pos, int last, int& index) {
    for (std::size_t i = static_cast<std::size_t>(pos); i < line.size(); ++i) {
        const char c = line[i];
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            int p = static_cast<int>(i);
            const double v = ReadDoubleField(p, line);
            if (!(v >= 1.0 && v < last + 1.0)) return false;
            index = static_cast<int>(v);
            return true;
        }
    }
    return false;
}

std::string Printed(const char* format, auto... values) {
    char text[512];
    const int n = std::snprintf(text, sizeof text, format, values...);
    return n < 0 ? std::string() : std::string(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
}

// The current line of a D or H memory, without its line end; empty when nothing is to be written.
std::string OffsetLine(int kind, int index) {
    const auto i = static_cast<std::size_t>(index);
    const char letter = kind == CTL_REWRITE_D ? 'D' : 'H';
    const float value = kind == CTL_REWRITE_D ? g_dRadius[i] : g_hLength[i];
    const float wear = kind == CTL_REWRITE_D ? g_dRadiusWear[i] : g_hLengthWear[i];
    if (g_offsetMemoryType == 1) {
        if (value == 0.0f) return {};
        return Printed("MEMORY %c%02d= %f", letter, index, static_cast<double>(value));
    }
    if (value == 0.0f && wear == 0.0f) return {};
    return Printed("MEMORY %c%02d= %f,%f", letter, index, static_cast<double>(value), static_cast<double>(wear));
}

bool WorkOffsetIsZero(int entry) {
    const double* v = g_workOffsets[entry];
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

std::string WorkOffsetLine(const char* name, int number, int entry) {
    const double* v = g_workOffsets[entry];
    return Printed("MEMORY %s%d= (%f,%f,%f)", name, number, v[0], v[1], v[2]);
}

// Builds the new file: lines kept, replaced (with their own ending) or dropped, and the new
// lines appended, each on a line of its own.
class CtlBuilder {
public:
    explicit CtlBuilder(std::string_view ending) : ending_(ending) {}
    void Keep(const CtlLine& line) {
        out_ += line.text;
        out_ += line.ending;
    }
    void Replace(const CtlLine& line, const std::string& text) {
        if (text.empty()) return;
        out_ += text;
        out_ += line.ending;
    }
    void Append(const std::string& text) {
        if (text.empty()) return;
        // A last line without its line end must not take the new line onto itself.
        if (!out_.empty() && out_.back() != '\n') out_ += ending_;
        out_ += text;
        out_ += ending_;
    }
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
    std::string_view ending_;
};

// Reads the file the rewrite replaces; reports a file it cannot read.
bool ReadCtlForRewrite(std::string& path, std::string& bytes) {
    path = ResolveDefinitionPath(g_defFiles.ctlPath);
    if (!path.empty() && !platform::IsDirectory(path) && platform::ReadWholeFile(path, bytes)) return true;
    ShowMessageBox(Tr("The CTL-file is not found.", "コントローラー定義ファイルが見つかりません。"),
                   g_defFiles.ctlPath.c_str(), MB_OK_ONLY | MB_ERROR);
    return false;
}

int ReplaceCtl(const std::string& path, const std::string& bytes, const std::string& oldBytes) {
    const platform::WriteStatus status = platform::ReplaceKeepingBackup(path, bytes, oldBytes, ".bak");
    if (status != platform::WriteStatus::ok) {
        ReportWriteFailure(path, status);
        return 0;
    }
    TakeDefinitionFileTime(path, g_defFiles.ctlTime);
    return 1;
}

}  // namespace

int RewriteCtlOffsetMemory(int kind) {
    if (kind != CTL_REWRITE_D && kind != CTL_REWRITE_H) return 0;
    std::string path, old;
    if (!ReadCtlForRewrite(path, old)) return 0;
    const std::vector<CtlLine> lines = platform::SplitLinesKeepingEndings(old);
    CtlBuilder out(FileLineEnding(lines));
    std::vector<bool> written(kOffsetMemorySize, false);
    const std::string_view letter = kind == CTL_REWRITE_D ? "D" : "H";
    for (const CtlLine& line : lines) {
        const int pos = MemoryValueColumn(line.text);
        int index = 0;
        if (pos < 0 || !MatchKeyword(line.text, pos, letter) ||
            !ReadRewriteIndex(line.text, pos + 1, kLastOffsetIndex, index)) {
            out.Keep(line);
            continue;
        }
        out.Replace(line, OffsetLine(kind, index));
        written[static_cast<std::size_t>(index)] = true;
    }
    for (int i = 1; i <= kLastOffsetIndex; ++i)
        if (!written[static_cast<std::size_t>(i)]) out.Append(OffsetLine(kind, i));
    return ReplaceCtl(path, out.bytes(), old);
}

int RewriteCtlWorkOffsets() {
    std::string path, old;
    if (!ReadCtlForRewrite(path, old)) return 0;
    const std::vector<CtlLine> lines = platform::SplitLinesKeepingEndings(old);
    CtlBuilder out(FileLineEnding(lines));
    std::vector<bool> written(kWorkOffsetCount, false);
    for (const CtlLine& line : lines) {
        const int pos = MemoryValueColumn(line.text);
        int entry = 0;
        std::string replacement;
        if (pos >= 0 && MatchKeyword(line.text, pos, "WK") &&
            ReadRewriteIndex(line.text, pos + 2, kLastWorkOffset, entry)) {
            if (!WorkOffsetIsZero(entry)) replacement = WorkOffsetLine("WK", entry, entry);
        } else if (pos >= 0 && MatchKeyword(line.text, pos, "G5") && static_cast<std::size_t>(pos) + 2 < line.text.size() &&
                   line.text[static_cast<std::size_t>(pos) + 2] >= '4' &&
                   line.text[static_cast<std::size_t>(pos) + 2] <= '9') {
            const int digit = line.text[static_cast<std::size_t>(pos) + 2] - '0';
            entry = digit - 3;
            if (!WorkOffsetIsZero(entry)) replacement = WorkOffsetLine("G5", digit, entry);
        } else {
            out.Keep(line);
            continue;
        }
        out.Replace(line, replacement);
        written[static_cast<std::size_t>(entry)] = true;
    }
    for (int e = 1; e <= kLastWorkOffset; ++e) {
        if (written[static_cast<std::size_t>(e)] || WorkOffsetIsZero(e)) continue;
        // The FANUC family names the first six work systems G54..G59.
        if (g_dialectCode == DIALECT_FANUC && e <= 6)
            out.Append(WorkOffsetLine("G5", e + 3, e));
        else
            out.Append(WorkOffsetLine("WK", e, e));
    }
    return ReplaceCtl(path, out.bytes(), old);
}

}  // namespace kx
