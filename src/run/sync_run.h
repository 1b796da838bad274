#pragma once
// Running in step with partner instances, and handing each block to an outside program.
//
// SYNC mode: every instance maps the same 9-byte area, named by the settings' SHARE NAME (default
// "KIRVEXSYNC"); the system object is SharedMemoryObjectName(name), "/kirvex-<uid>-KIRVEXSYNC" by
// default, which another program opens with shm_open. Bytes 0 .. SYNC TOTAL - 1 are the state
// bytes of the instances (0 running, 1 released, 2 arrived, 3 stopped at the sync point, 9 not
// taking part), byte SYNC TOTAL the control byte (0 go, 1 pause all at their next sync point, 2
// end all). Each instance writes its own state byte; the leader (the first instance not marked 9)
// writes all of them when it lets everyone pass.
//
// MAPFILE mode: a 120-byte record of the same naming: int32 flag at 0 (1 a block is published, 0
// the outside program has taken it, 2 the run has ended), int32 line number at 4, the control
// point's X, Y, Z as doubles at 8, 16, 24, the rest unused. The block fields are written before
// the flag (release), and the flag is read with acquire: an outside program that sees flag 1
// reads the fields of that block.
//
// Both areas are shared between processes without locks: every access goes through atomics laid
// over the mapping, so no byte is read torn or out of order.

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace kx {

constexpr std::uint8_t SYNC_STATE_RUNNING = 0;
constexpr std::uint8_t SYNC_STATE_RELEASED = 1;
constexpr std::uint8_t SYNC_STATE_ARRIVED = 2;
constexpr std::uint8_t SYNC_STATE_STOPPED = 3;
constexpr std::uint8_t SYNC_STATE_ABSENT = 9;
constexpr std::uint8_t SYNC_CONTROL_GO = 0;
constexpr std::uint8_t SYNC_CONTROL_PAUSE = 1;
constexpr std::uint8_t SYNC_CONTROL_END = 2;

constexpr int MAP_FILE_FLAG_CLEARED = 0;
constexpr int MAP_FILE_FLAG_PUBLISHED = 1;
constexpr int MAP_FILE_FLAG_ENDED = 2;
constexpr std::size_t kMapFileLineOffset = 4;
constexpr std::size_t kMapFilePointOffset = 8;

// How long an unattended instance waits at one sync point for partners that do not come before
// it gives up and ends its run: far beyond the longest block a partner may take.
constexpr int kUnattendedSyncWaitSeconds = 300;

// What a wait at the sync point does while it waits, besides looking at the area.
struct SyncWait {
    // Asked now and then: true ends the wait (the user or a signal abandoned the run).
    bool (*abandon)(void* context) = nullptr;
    // Called now and then: lets the window system handle a pending message.
    void (*pump)(void* context) = nullptr;
    // Asked now and then: false ends the wait (another process cut the area short).
    bool (*intact)(void* context) = nullptr;
    void* context = nullptr;
    // Milliseconds after which the wait gives up; below 0 never.
    std::int64_t giveUpAfterMs = -1;
};

// Why WaitAtSyncPoint ended a run (its result SYNC_END).
enum class SyncEnd { none, partnerEnded, abandoned, gaveUp, areaLost };

// The barrier on a SyncBlock of `total` instances (1 to 8) laid at bytes.
class SyncBlock {
  public:
    SyncBlock(std::uint8_t* bytes, int total) : bytes_(bytes), total_(total) {}

    std::uint8_t State(int k) const;
    void SetState(int k, std::uint8_t value) const;
    std::uint8_t Control() const;
    void SetControl(std::uint8_t value) const;
    // All state bytes and the control byte to 0.
    void Clear() const;

    // The index of the first instance not marked absent; 0 when all are.
    int FindSyncLeader() const;
    // Every instance but me has arrived, stopped or is absent.
    bool AllOthersArrived(int me) const;
    // Every instance but me has stopped or is absent.
    bool AllOthersStopped(int me) const;

    // One look at the area for instance me: SYNC_GO_ON, SYNC_PAUSE or SYNC_END when it decides,
    // -1 when the instance must keep waiting.
    int Look(int me) const;
    // Waits at the sync point until a look decides: SYNC_GO_ON, SYNC_PAUSE or SYNC_END. The wait
    // spins briefly, then backs off to short sleeps; it asks wait.abandon and calls wait.pump
    // every few milliseconds and gives up after wait.giveUpAfterMs. why (when given) says what
    // ended it.
    int WaitAtSyncPoint(int me, const SyncWait& wait, SyncEnd* why = nullptr) const;
    // The end of this instance's run: the control byte "end all" and own byte arrived, so every
    // partner ends at its next sync point.
    void End(int me) const;

  private:
    void Release() const;
    // A decision to end or pause still holds: the partners are still all there and nobody has
    // released this instance (own byte unchanged).
    bool Settled(int me, std::uint8_t own) const;

    std::uint8_t* bytes_;
    int total_;
};

// The map-file record at bytes (120 bytes).
class MapFileRecord {
  public:
    explicit MapFileRecord(std::uint8_t* bytes) : bytes_(bytes) {}
    int Flag() const;
    void SetFlag(int flag) const;
    int Line() const;
    void Point(double out[3]) const;
    // The block's line and control point, then the flag 1.
    void Publish(int line, const double point[3]) const;

  private:
    std::uint8_t* bytes_;
};

// What the end of a wait means for the run beyond its end: an abandoned wait fails the process as
// the abort key does; a wait that gave up writes its log line and fails the process.
void NoteSyncWaitEnd(SyncEnd why);
// The last run was ended by a partner leaving the sync area: the shared job's end, whose
// workpiece the batch still saves (a signal, an NC error or a partner that never came do not).
extern int g_runEndedByPartner;

// Empty when a run of this kind may start in the current sync mode; else the message that
// refuses it (no area, or an instance number outside the instances). Optimise runs publish
// nothing in MAPFILE mode and need no record.
std::string SyncRunRefusal(bool optimiseRun);
// Refuses the run with the message (a box, or the log line of an unattended run): true when
// refused.
bool RefuseSyncRun(platform::WindowId window, bool optimiseRun);

// GO or the G key on an instance stopped at the sync point: the control byte back to "go", which
// resumes every paused partner through its timer. False (nothing done) otherwise.
bool ReleaseSyncPause();

// The abort of a paused run: the control byte to "end all", this instance's byte left as it is.
void EndAllFromPause();

// The partner barrier, the map-file handshake and their ends, as the run calls them.
void InstallSyncRun();

}  // namespace kx
