#pragma once
// The outputs of an optimise run: a new NC program whose feeds follow the load each sub-step met,
// with air moves (or cuts) turned into escapes (retract, move over, approach) or driven at a
// maximum feed; and the cutting data of every sub-step (cut_data.h). The writer merges the steps
// of one move into one block while nothing changes and writes modal words only when they change.
//
// Coordinates are written in the frame of the control point: program coordinates of the work
// offset in effect (the work offset itself is not added), with the tool length offset included
// on the tool axis. So that the program cuts the same part when it is run again under the same
// controller definition, the work system in effect (G54-G59, G54.1 P, OSP G15 H) and its G52
// local shift are stated before the first move made in them (nothing for G54 without a shift,
// where the program starts anyway), G92 blocks are written where they were, and no length offset
// word is written: the tool length is in Z already (a T word that also selects an H number is
// written with H 0).

#include <string>

#include "platform/files.h"
#include "platform/host.h"

namespace kx {

// The writer's state: the move still to be written and what was last written.
struct PendingMove {
    int stepFeed = 0;        // feed chosen for the step being recorded
    int pendingKind = -1;    // -1 nothing, 0 escape, 1 kept
    int pendingCut = -1;     // 1 the pending steps cut, 0 they were air steps
    int pendingMotion = -1;  // 0-3 (NURBS steps count as 1)
    int pendingFeed = 0;
    int pendingLine = 0;  // main-program line when the pending move began
    int pendingPlane = 17;
    double pendingCentre[3] = {0, 0, 0};  // programmed arc centre
    double pendingEnd[3] = {0, 0, 0};     // control point of the last merged step
    int lastKind = -1;
    int lastCut = -1;
    int lastLine = 0;
    int lastMotion = -1;  // modal G of the last block (-1: none written yet)
    int lastFeed = -1;    // modal F (-1: none written yet)
    int lastPlane = 17;
    long lastCount[3] = {0, 0, 0};    // last written X, Y, Z in least increments
    double lastPoint[3] = {0, 0, 0};  // last written end point
    double mergeTolerance = 0.0;      // ESCAPE-WIDTH, or 3 x the work pitch when it is 0
    int headerPending = 1;            // the binary cutting data still needs its header
    double loadPerLength = 0.0;
    // The work system and its local shift the pending move's points are in, and the work system
    // the written program stands in (where a new run starts: G54 in the FANUC family).
    int pendingWorkIndex = 1;
    double pendingLocalShift[3] = {0, 0, 0};
    int writtenWorkIndex = 1;
};
extern PendingMove g_pendingMove;

extern std::string g_optNcPath;
// The optimised NC while it is being written (not open: nothing is written).
extern platform::SafeFileWriter* g_optNcFile;

// The NC file's title (at most 64 characters) with everything after its first "." replaced by the
// suffix, or "." + suffix appended when it has none.
std::string TitleWithSuffix(const std::string& suffix);
// "OPTNC.NC", or with AUTO the NC file's title with its suffix replaced by OPT-NC SUFFIX; the
// first form takes the setting, the second the choice the optimisation dialog shows.
std::string MakeOptimisedNcName();
std::string MakeOptimisedNcName(bool autoName);
// The value of a coordinate in least increments.
long CoordinateCount(double value);
// prefix + the count as the controller writes numbers (decimal point or least increments).
std::string FormatNcNumber(const char* prefix, long count);

// Run set-up: opens the optimised NC and the cutting data, the writer starts at the program's
// start point.
void OpenRunOutputs();
void ResetNcWriter();
// One sub-step (or a move above the work: cut 0, step 1).
void RecordOptimisedStep(int cutFlag, int step);
// The feed of the step for kind 0 (escape) or 1 (kept).
int ChooseOptimisedFeed(int kind);
// The feed of the current tool's feed table for the load of the step.
int LookupOptimisedFeed();
void WritePendingMove(bool final);
// Writes the requested axes of the pending end that changed; 1 when anything was written.
int WriteXyzWords(bool x, bool y, bool z);
void WriteArcCentreWords();
// Writes the pending move and forgets the modal words (the next move writes G and F again).
void FlushPendingMove();
// A G92 block: the writer and the cutting data take the programmed point as their position.
void WriteG92Block();
// A block's T, M and S words on a line of their own.
void WriteOptimisedWords();
// End of the run: the last move, the end-of-record line, the files put in place and opened.
void CloseRunOutputs(platform::WindowId window);

// The escape retract's contact height along a move, as a tip Z in the frame of the grid
// heights; without the height probe, the top of the model.
float EscapeContactHeight(const double from[3], const double to[3]);

void InstallRunOutputs();
void ResetOptimisedNc();

}  // namespace kx
