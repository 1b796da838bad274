#pragma once
// The pre-scan: the whole NC program through the interpreter without cutting, for its ranges,
// feeds, tools, codes, lengths and an estimate of the machining time.

#include <array>

namespace kx {

constexpr int PRESCAN_DATA = 1;    // Check Data
constexpr int PRESCAN_MINMAX = 2;  // Check Min-Max
constexpr int PRESCAN_SLOTS = 198;

extern int g_reportPrescan;   // PRESCAN_DATA or PRESCAN_MINMAX, set by the caller
extern int g_inPreScan;       // 1 while the pre-scan runs
extern int g_preScanStopped;  // 1 when a stop from outside (a signal) ended the last pre-scan early

struct PreScanResult {
    double rangeMax[3] = {-9999999.0, -9999999.0, -9999999.0};
    double rangeMin[3] = {9999999.0, 9999999.0, 9999999.0};
    double cutRangeMax[3] = {-9999999.0, -9999999.0, -9999999.0};
    double cutRangeMin[3] = {9999999.0, 9999999.0, 9999999.0};
    double maxFeed = -9999999.0;
    double maxCutFeed = -9999999.0;
    double minFeed = 9999999.0;
    double maxSpindleSpeed = -9999999.0;
    double rapidLength = 0.0, cutLength = 0.0;
    double rapidTime = 0.0, cutTime = 0.0;
    double g00Length = 0.0, g00Time = 0.0;
    double feedLength = 0.0, feedTime = 0.0;
    int toolSlot = 1;
    // Slots 1..PRESCAN_SLOTS; entry 0 is unused.
    std::array<int, PRESCAN_SLOTS + 1> slotTool{};
    std::array<double, PRESCAN_SLOTS + 1> slotLength{};
    std::array<double, PRESCAN_SLOTS + 1> slotCutLength{};
    std::array<double, PRESCAN_SLOTS + 1> slotTime{};
    std::array<bool, 1000> dUsed{};
    std::array<bool, 1000> hUsed{};
    std::array<bool, 200> gUsed{};
    std::array<bool, 200> mUsed{};
    int lineCount = 0;
};
extern PreScanResult g_preScan;

// The pending segment of the time estimate.
struct TimeSegment {
    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};
    double feed = 0.0;   // mm/min
    double entry = 0.0;  // mm/min
    double length = 0.0;
    int kind = 0;
    int count = 0;
};
extern TimeSegment g_timeSeg;

// Runs the pre-scan of the kind in g_reportPrescan over g_ncPath.
void PreScanProgram();

// Time of a move of length mm with entry, cruise and exit speeds (mm/s) and an acceleration in
// G; a speed of 0 counts as 10 mm/s.
double TrapezoidMoveTime(double length, double entry, double speed, double exit, double acceleration);
// Adds one feed move of the current g_move (machine start and end) to the pending segment.
void AddMoveToTimeSegment(double length, const double direction[3]);
// Times the pending segment and adds it to the totals.
void CloseTimeSegment(int kind, double length, double entry, double feed, double exit);
// Closes a pending segment with exit speed 0 and adds its length to the totals.
void FinishPreScanSummary();
void ResetTimeSegment();
// The active rotation levels and the mirror applied to one point, as FinaliseMove moves do.
void TransformPointForDisplay(double point[3]);

// Puts the pre-scan state back to its start-up values.
void ResetPreScan();

}  // namespace kx
