/*
 * Turns the machine definition file into g_machine and g_attachments and picks the attachment
 * record in force. ReadMachineFile resets the changer type and the attachment list, then matches
 * keywords from the start of a line and lets small readers store the values. Attachments are held
 * in two steps: the list in g_machine keeps ids in file order, and g_attachments holds the stages
 * by id. CurrentAttachmentRecord joins the two, so it is meaningful once the file has been read.
 * Rates the file does not mention keep the values they had.
 */
#include "definitions/machine_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "model/nc_services.h"
#include "model/settings_values.h"

namespace kx {

MachineDef g_machine;
// Indexed by attachment id, not by line order; ids run from 0 to kMaxAttachmentId, hence the extra
// element.
std::array<AttachmentRecord, kMaxAttachmentId + 1> g_attachments{};

namespace {

// The largest H-number digit count a T word can carry usefully; more is taken as this.
constexpr int kMaxHDigits = 9;

// Reads one value into the axis field of the first matching keyword triple. True when one matched.
bool ReadAxisValue(std::string_view line, std::string_view stem, int column, std::array<float, 3>& field) {
    static constexpr std::string_view kAxes[3] = {"(X)", "(Y)", "(Z)"};
    for (int axis = 0; axis < 3; ++axis) {
        std::string keyword(stem);
        keyword += kAxes[axis];
        if (MatchKeyword(line, 0, keyword)) {
            // The column is the one after the closing bracket and one separator: RAPID(X) takes
            // eight characters, so its value is read from column 9. A copy is passed because
            // ReadFloatField advances its position.
            int pos = column;
            field[axis] = ReadFloatField(pos, line);
            return true;
        }
    }
    return false;
}

void ReadName(std::string_view line) {
    int pos = 5;
    SkipBlanksAndEquals(pos, line);
    std::string_view rest = static_cast<std::size_t>(pos) < line.size()
                                ? line.substr(static_cast<std::size_t>(pos))
                                : std::string_view();
    const std::size_t lf = rest.find('\n');
    if (lf != std::string_view::npos) rest = rest.substr(0, lf);
    // The name lives in a 256-byte field of the plug-in interface: a longer one is refused whole.
    if (rest.size() > kMaxDefinitionPath) return;
    g_machine.machineName.assign(rest);
    // Zero-filled and one byte longer than the longest accepted name, so the copied name stays
    // terminated.
    char buffer[kMaxDefinitionPath + 1] = {};
    std::memcpy(buffer, g_machine.machineName.data(), g_machine.machineName.size());
    SyncGetName(buffer, &g_controllerLinkSupported);
}

void ReadAtcType(std::string_view line) {
    int pos = 9;
    SkipBlanksAndEquals(pos, line);
    if (MatchKeyword(line, pos, "DIRECT")) {
        g_machine.atcType = ATC_DIRECT;
        // Skips the six letters of DIRECT and one separator. Only a T found there switches on the
        // split T word.
        const std::size_t t = static_cast<std::size_t>(pos) + 7;
        if (t < line.size() && (line[t] == 'T' || line[t] == 't')) {
            g_machine.tWordSplit = 4;
            const std::size_t comma = line.find(',', t);
            // Without a comma the H number gets no digits; a count of 12 is held to 9, a negative
            // one to 0.
            int digits = 0;
            if (comma != std::string_view::npos) {
                int at = static_cast<int>(comma);
                digits = TruncateToInt(ReadFloatField(at, line));
            }
            g_machine.hDigits = std::clamp(digits, 0, kMaxHDigits);
        }
    } else if (MatchKeyword(line, pos, "WAIT2")) {
        g_machine.atcType = ATC_WAIT2;
    } else if (MatchKeyword(line, pos, "WAIT")) {
        g_machine.atcType = ATC_WAIT;
    }
}

void ReadAttachment(std::string_view line) {
    // The caller has checked that the list still has room. For "ATTACHMENT 3 = SQUARE" the id 3
    // stands at column 11, and column 13 leaves space for a two-digit id before the equals sign.
    const int id = ReadIntegerAt(line, 11);
    // The id keeps its place in the list even when it has no record, so that INI indexes count
    // the ATTACHMENT lines as written.
    g_machine.attachmentIds[static_cast<std::size_t>(g_machine.attachmentCount)] = id;
    g_machine.attachmentCount += 1;
    int pos = 13;
    SkipBlanksAndEquals(pos, line);
    if (!MatchKeyword(line, pos, "SQUARE")) return;
    if (id < 0 || id > kMaxAttachmentId) return;  // no record for this id: its stages are ignored
    AttachmentRecord& rec = g_attachments[static_cast<std::size_t>(id)];
    // Cleared first, so a second line with the same id replaces the stages of the earlier one
    // instead of mixing with them.
    rec = AttachmentRecord{};
    rec.used = 1;
    rec.shape = 0;
    pos += 6;
    // Widths and heights alternate, and a zero width ends the list. Widths 20 and 30 with heights
    // 10 and 15, then a 0, give stageCount 2.
    for (int i = 0; i < kAttachmentStages; ++i) {
        const float width = i == 0 ? ReadFloatField(pos, line) : ReadFloatAfterComma(pos, line);
        if (width == 0.0f) break;
        rec.widths[static_cast<std::size_t>(i)] = width;
        rec.heights[static_cast<std::size_t>(i)] = ReadFloatAfterComma(pos, line);
        rec.stageCount = i + 1;
    }
}

}  // namespace

// Goes from the 1-based choice to an id and from there to the record: with ids 3 and 7 listed,
// choice 2 returns record 7. An id in range returns its record even when no SQUARE line filled it,
// so the caller has to look at used.
const AttachmentRecord* CurrentAttachmentRecord() {
    const MachineDef& m = g_machine;
    if (m.attachmentCount <= 0) return nullptr;
    int id = 0;
    if (m.currentAttachment != 0) {
        if (m.currentAttachment < 1 || m.currentAttachment > std::min(m.attachmentCount, kMaxAttachmentLines))
            return nullptr;
        id = m.attachmentIds[static_cast<std::size_t>(m.currentAttachment - 1)];
    }
    if (id < 0 || id > kMaxAttachmentId) return nullptr;
    return &g_attachments[static_cast<std::size_t>(id)];
}

void ResetMachineDef() {
    g_machine = MachineDef{};
    g_attachments = {};
}

void ReadMachineFile() {
    g_machine.atcType = ATC_DIRECT;
    g_machine.tWordSplit = 0;

    // Taken before the lines are read, so that a write landing during the read still shows up as a
    // change at the next reload check.
    TakeDefinitionFileTime(g_defFiles.mtlPath, g_defFiles.mtlTime);
    std::vector<std::string> lines;
    if (!ReadDefinitionLines(g_defFiles.mtlPath, lines)) {
        // The reload check takes -1 as a missing file, reports it and sets it to 0.
        g_defFiles.mtlLoaded = -1;
        return;
    }
    g_defFiles.mtlLoaded = 1;
    // The tool's copy belongs to the old machine; selecting the tool again after a reload brings
    // in the new one.
    g_currentTool.attachment.used = 0;
    g_machine.attachmentCount = 0;
    g_machine.currentAttachment = 0;
    g_machine.attachmentIds.fill(0);

    for (const std::string& line : lines) {
        if (MatchKeyword(line, 0, "NAME")) {
            ReadName(line);
        } else if (MatchKeyword(line, 0, "ATC TYPE")) {
            ReadAtcType(line);
        } else if (MatchKeyword(line, 0, "TOOL CHANGE TIME")) {
            int pos = 17;
            g_machine.toolChangeTime = ReadFloatField(pos, line);
        } else if (ReadAxisValue(line, "RAPID", 9, g_machine.rapidRate) ||
                   ReadAxisValue(line, "RAPID ACCELERATION", 22, g_machine.rapidAcceleration) ||
                   ReadAxisValue(line, "MAXIMUM FEEDRATE", 20, g_machine.maxFeedrate)) {
        } else if (MatchKeyword(line, 0, "MAXIMUM FEEDRATE")) {
            // Reached only when no axis form matched, since the plain keyword is also the
            // beginning of MAXIMUM FEEDRATE(X). One value serves all three axes.
            int pos = 17;
            g_machine.maxFeedrate.fill(ReadFloatField(pos, line));
        } else if (ReadAxisValue(line, "ACCELERATION", 16, g_machine.acceleration) ||
                   ReadAxisValue(line, "MAXIMUM ACCELERATION", 24, g_machine.acceleration)) {
        } else if (MatchKeyword(line, 0, "INI")) {
            int pos = 4;
            SkipBlanksAndEquals(pos, line);
            // Ten characters, the length of ATTACHMENT, are stepped over: in "INI = ATTACHMENT2"
            // the word starts at column 6 and the 2 is read at column 16.
            g_machine.currentAttachment = ReadIntegerAt(line, pos + 10);
        } else if (MatchKeyword(line, 0, "ATTACHMENT")) {
            // The list holds ten lines: a further one ends the file.
            if (g_machine.attachmentCount >= kMaxAttachmentLines) break;
            ReadAttachment(line);
        }
    }
}

}  // namespace kx
