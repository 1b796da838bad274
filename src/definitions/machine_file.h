#pragma once
// The machine definition (MTL file): name, tool changer, rates and accelerations per axis, feed
// limits, and the attachments: square bodies of up to five stacked stages standing on the tool
// holder that take part in the holder collision test.

#include <array>
#include <string>

namespace kx {

enum AtcType : int {
    ATC_DIRECT = 1,
    ATC_WAIT = 2,
    ATC_WAIT2 = 3,
};

constexpr int kMaxAttachmentLines = 10;  // ATTACHMENT lines a file may hold
constexpr int kMaxAttachmentId = 10;     // records exist for ids 0 to 10
constexpr int kAttachmentStages = 5;

struct AttachmentRecord {
    int used = 0;                                    // 1 when an ATTACHMENT line with SQUARE defined this id
    int shape = 0;                                   // 0 = SQUARE
    int stageCount = 0;                              // at most 5
    std::array<float, kAttachmentStages> widths{};   // stage 0 lowest
    std::array<float, kAttachmentStages> heights{};  // along the tool axis
};

struct MachineDef {
    float toolChangeTime = 1.0f;
    std::array<float, 3> rapidRate{10000.0f, 10000.0f, 10000.0f};
    std::array<float, 3> rapidAcceleration{0.1f, 0.1f, 0.1f};
    std::array<float, 3> maxFeedrate{10000.0f, 10000.0f, 10000.0f};
    std::array<float, 3> acceleration{0.3f, 0.3f, 0.3f};
    int atcType = ATC_DIRECT;
    int tWordSplit = 0;         // 4 when T words carry a tool number and an H number
    int hDigits = 0;            // trailing digits of such a T word that form the H number
    std::string machineName;    // NAME, at most 255 bytes
    int attachmentCount = 0;    // ATTACHMENT lines read
    int currentAttachment = 0;  // 1-based index into attachmentIds; 0 selects id 0
    std::array<int, kMaxAttachmentLines> attachmentIds{};
};

extern MachineDef g_machine;
extern std::array<AttachmentRecord, kMaxAttachmentId + 1> g_attachments;

// The attachment record that the current attachment selects, or null when there is none: no
// ATTACHMENT line, an index past the list, or an id without a record.
const AttachmentRecord* CurrentAttachmentRecord();

// Reads the machine file at g_defFiles.mtlPath.
void ReadMachineFile();

// Puts g_machine and g_attachments back to their start-up values.
void ResetMachineDef();

}  // namespace kx
