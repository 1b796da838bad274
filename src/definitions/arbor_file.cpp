/*
 * Turns a written holder profile, a start diameter followed by stage values, into an ArborRecord.
 * ReadArborFile settles the path, loads the lines and passes the first one that MatchArborKeyword
 * recognises to ReadArborForm, which knows how each form ends. The record is emptied before the
 * path is checked, so after a refused or unreadable file it holds no profile.
 */
#include "definitions/arbor_file.h"

#include <vector>

#include "definitions/def_syntax.h"
#include "platform/files.h"

namespace kx {

void ReadArborForm(int form, int& pos, std::string_view line, ArborRecord& record) {
    record.form = form;
    record.count = 0;
    record.diameters.fill(0.0f);
    record.lengths.fill(0.0f);
    record.stageFlags.fill(0);
    record.diameters[0] = ReadFloatField(pos, line);
    if (form == ARBOR_FORM_ARBOR3) {
        // Triples (length, flag, end diameter); a triple of zero length and zero diameter ends it.
        for (int i = 0;; ++i) {
            // Set before the triple is read, so the closing triple is not counted: 50, 20, 0, 40,
            // 0, 0, 0 gives diameters 50 and 40, one length of 20 and count 1.
            record.count = i;
            if (i == kArborStages) break;
            const float length = ReadFloatAfterComma(pos, line);
            const float flag = ReadFloatAfterComma(pos, line);
            const float diameter = ReadFloatAfterComma(pos, line);
            if (length == 0.0f && diameter == 0.0f) break;
            record.lengths[i] = length;
            record.stageFlags[i] = TruncateToInt(flag);
            record.diameters[i + 1] = diameter;
        }
    } else if (form == ARBOR_FORM_ARBOR2) {
        // Pairs (length, next diameter); a pair of zeros ends it, a zero length alone does not.
        for (int i = 0;; ++i) {
            record.lengths[i] = ReadFloatAfterComma(pos, line);
            // Counted before the end is known and taken back below: 50, 20, 40, 0, 0 ends with
            // count 1. The last possible stage stops before its end diameter, which stays 0.
            record.count = i + 1;
            if (record.count == kArborStages) break;
            record.diameters[i + 1] = ReadFloatAfterComma(pos, line);
            if (record.lengths[i] == 0.0f && record.diameters[i + 1] == 0.0f) {
                record.count = i;
                break;
            }
        }
    } else {
        // Pairs until the first zero diameter.
        for (int i = 0; record.diameters[i] != 0.0f; ++i) {
            // Here a closing zero diameter keeps its stage: 50, 20, 40, 10, 0 gives two stages,
            // the second with length 10. A start diameter of 0 leaves count at 0.
            record.lengths[i] = ReadFloatAfterComma(pos, line);
            record.count = i + 1;
            if (record.count == kArborStages) break;
            record.diameters[i + 1] = ReadFloatAfterComma(pos, line);
        }
    }
}

int MatchArborKeyword(std::string_view line, int& pos) {
    if (MatchKeyword(line, 0, "ARBOR3")) {
        // One more than the six characters of the keyword, which passes over a separator; ARBOR
        // has five and gets 6.
        pos = 7;
        return ARBOR_FORM_ARBOR3;
    }
    if (MatchKeyword(line, 0, "ARBOR2")) {
        pos = 7;
        return ARBOR_FORM_ARBOR2;
    }
    if (MatchKeyword(line, 0, "ARBOR")) {
        pos = 6;
        return ARBOR_FORM_ARBOR;
    }
    return -1;
}

void ReadArborFile(std::string& path, ArborRecord& record) {
    // The address decides: other records are filled without touching the time and load state in
    // g_defFiles.
    const bool isDefault = &record == &g_defaultArbor;
    record.count = 0;
    record.present = 0;
    record.diameters.fill(0.0f);
    record.lengths.fill(0.0f);

    if (!HasPathSeparator(path)) path = platform::FolderPart(g_defFiles.ttlPath) + path;
    path = platform::NormalizeSeparators(path);
    if (path.size() > kMaxDefinitionPath || platform::FileNamePart(path).empty()) {
        // Refused rather than cut down to some other file's name (or, without a name, the folder).
        if (isDefault) g_defFiles.atlLoaded = -1;
        return;
    }
    if (isDefault) TakeDefinitionFileTime(path, g_defFiles.atlTime);

    std::vector<std::string> lines;
    if (!ReadDefinitionLines(path, lines)) {
        if (isDefault) g_defFiles.atlLoaded = -1;
        return;
    }
    // Tells that the file could be read; without a profile line it still ends with 1 here and
    // present 0.
    if (isDefault) g_defFiles.atlLoaded = 1;

    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        int pos = 0;
        const int form = MatchArborKeyword(line, pos);
        if (form < 0) continue;
        record.present = 1;
        ReadArborForm(form, pos, line, record);
        break;  // only the first profile line counts
    }
}

}  // namespace kx
