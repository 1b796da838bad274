#include "run/sync_run.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "run/run_context.h"
#include "run/run_observer.h"
#include "run/move_stepping.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "nc/line_source.h"
#include "platform/message_pump.h"
#include "platform/stop_request.h"

namespace kx {

using namespace platform;

static_assert(std::atomic_ref<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);
static_assert(std::atomic_ref<double>::is_always_lock_free);

namespace {

// Looks that only yield the processor before the wait starts to sleep between looks.
constexpr unsigned kSpinLooks = 200;
// Looks with the short sleep before the longer one.
constexpr unsigned kShortSleepLooks = 2000;
constexpr auto kShortSleep = std::chrono::microseconds(50);
constexpr auto kLongSleep = std::chrono::microseconds(500);
// How often a waiting instance asks about an abandon and lets messages through.
constexpr auto kPollEvery = std::chrono::milliseconds(10);

std::atomic_ref<std::uint8_t> Byte(std::uint8_t* bytes, int k) {
    return std::atomic_ref<std::uint8_t>(bytes[k]);
}

std::atomic_ref<std::int32_t> Int32At(std::uint8_t* bytes, std::size_t offset) {
    return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(bytes + offset));
}

std::atomic_ref<double> DoubleAt(std::uint8_t* bytes, std::size_t offset) {
    return std::atomic_ref<double>(*reinterpret_cast<double*>(bytes + offset));
}

}  // namespace

// ---- the barrier --------------------------------------------------------------------------

std::uint8_t SyncBlock::State(int k) const {
    return Byte(bytes_, k).load();
}

void SyncBlock::SetState(int k, std::uint8_t value) const {
    Byte(bytes_, k).store(value);
}

std::uint8_t SyncBlock::Control() const {
    return Byte(bytes_, total_).load();
}

void SyncBlock::SetControl(std::uint8_t value) const {
    Byte(bytes_, total_).store(value);
}

void SyncBlock::Clear() const {
    for (int k = 0; k < SYNC_BLOCK_SIZE; ++k) Byte(bytes_, k).store(0);
}

int SyncBlock::FindSyncLeader() const {
    for (int k = 0; k < total_; ++k) {
        if (State(k) != SYNC_STATE_ABSENT) return k;
    }
    return 0;
}

bool SyncBlock::AllOthersArrived(int me) const {
    for (int k = 0; k < total_; ++k) {
        if (k == me) continue;
        const std::uint8_t s = State(k);
        if (s != SYNC_STATE_ARRIVED && s != SYNC_STATE_STOPPED && s != SYNC_STATE_ABSENT) return false;
    }
    return true;
}

bool SyncBlock::AllOthersStopped(int me) const {
    for (int k = 0; k < total_; ++k) {
        if (k == me) continue;
        const std::uint8_t s = State(k);
        if (s != SYNC_STATE_STOPPED && s != SYNC_STATE_ABSENT) return false;
    }
    return true;
}

void SyncBlock::Release() const {
    for (int k = 0; k < total_; ++k) {
        if (State(k) != SYNC_STATE_ABSENT) SetState(k, SYNC_STATE_RELEASED);
    }
}

bool SyncBlock::Settled(int me, std::uint8_t own) const {
    // Read after the control byte: a release that had begun by then has changed the leader's
    // byte, and one that has ended has changed this instance's.
    const bool others = own == SYNC_STATE_STOPPED ? AllOthersStopped(me) : AllOthersArrived(me);
    return others && State(me) == own;
}

int SyncBlock::Look(int me) const {
    std::uint8_t own = State(me);
    if (own == SYNC_STATE_RUNNING) {
        SetState(me, SYNC_STATE_ARRIVED);
        own = SYNC_STATE_ARRIVED;
    }
    switch (own) {
        case SYNC_STATE_RELEASED:
            SetState(me, SYNC_STATE_RUNNING);
            return SYNC_GO_ON;
        case SYNC_STATE_ARRIVED:
            if (!AllOthersArrived(me)) return -1;
            switch (Control()) {
                case SYNC_CONTROL_PAUSE: {
                    // Only from "arrived": a leader that released everyone meanwhile (it read the
                    // control byte before the pause was asked) wins, and all pause at the next
                    // sync point together instead of this instance one block early.
                    std::uint8_t arrived = SYNC_STATE_ARRIVED;
                    Byte(bytes_, me).compare_exchange_strong(arrived, SYNC_STATE_STOPPED);
                    return -1;
                }
                case SYNC_CONTROL_END:
                    // The partners were read one by one: a leader may have released this
                    // instance meanwhile and a partner may already have ended one sync point
                    // later. Ending now would leave the leader waiting for an instance gone.
                    return Settled(me, SYNC_STATE_ARRIVED) ? SYNC_END : -1;
                default:
                    break;
            }
            break;
        case SYNC_STATE_STOPPED:
            if (!AllOthersStopped(me)) return -1;
            if (Control() == SYNC_CONTROL_PAUSE) return Settled(me, SYNC_STATE_STOPPED) ? SYNC_PAUSE : -1;
            break;
        default:
            return -1;
    }
    // Everyone is here and nobody asks to pause or end: the leader lets them all pass.
    if (FindSyncLeader() != me) return -1;
    Release();
    SetState(me, SYNC_STATE_RUNNING);
    return SYNC_GO_ON;
}

int SyncBlock::WaitAtSyncPoint(int me, const SyncWait& wait, SyncEnd* why) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point nextPoll = start;
    for (unsigned looks = 0;; ++looks) {
        const int result = Look(me);
        if (result >= 0) {
            if (why != nullptr) *why = result == SYNC_END ? SyncEnd::partnerEnded : SyncEnd::none;
            return result;
        }
        if (looks < kSpinLooks) {
            std::this_thread::yield();
            continue;
        }
        // A partner is slow: stop burning a processor it may need.
        std::this_thread::sleep_for(looks < kShortSleepLooks ? kShortSleep : kLongSleep);
        const Clock::time_point now = Clock::now();
        if (now < nextPoll) continue;
        nextPoll = now + kPollEvery;
        if (wait.intact != nullptr && !wait.intact(wait.context)) {
            if (why != nullptr) *why = SyncEnd::areaLost;
            return SYNC_END;
        }
        if (wait.pump != nullptr) wait.pump(wait.context);
        if (wait.abandon != nullptr && wait.abandon(wait.context)) {
            if (why != nullptr) *why = SyncEnd::abandoned;
            return SYNC_END;
        }
        if (wait.giveUpAfterMs >= 0 && now - start >= std::chrono::milliseconds(wait.giveUpAfterMs)) {
            if (why != nullptr) *why = SyncEnd::gaveUp;
            return SYNC_END;
        }
    }
}

void SyncBlock::End(int me) const {
    // The control byte first: a leader that sees this instance arrived must also see the end, or
    // it would release everyone into a sync point this instance never reaches.
    SetControl(SYNC_CONTROL_END);
    SetState(me, SYNC_STATE_ARRIVED);
}

// ---- the map-file record ------------------------------------------------------------------

int MapFileRecord::Flag() const {
    return Int32At(bytes_, 0).load(std::memory_order_acquire);
}

void MapFileRecord::SetFlag(int flag) const {
    Int32At(bytes_, 0).store(flag, std::memory_order_release);
}

int MapFileRecord::Line() const {
    return Int32At(bytes_, kMapFileLineOffset).load(std::memory_order_relaxed);
}

void MapFileRecord::Point(double out[3]) const {
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = DoubleAt(bytes_, kMapFilePointOffset + 8 * i).load(std::memory_order_relaxed);
}

void MapFileRecord::Publish(int line, const double point[3]) const {
    Int32At(bytes_, kMapFileLineOffset).store(line, std::memory_order_relaxed);
    for (std::size_t i = 0; i < 3; ++i)
        DoubleAt(bytes_, kMapFilePointOffset + 8 * i).store(point[i], std::memory_order_relaxed);
    // The flag last: whoever sees it set sees the fields above.
    SetFlag(MAP_FILE_FLAG_PUBLISHED);
}

// ---- the program's use --------------------------------------------------------------------

namespace {

bool InstanceNumberFits() {
    return g_syncTotal >= 1 && g_syncTotal <= kMaxSyncInstances && g_syncNo >= 0 && g_syncNo < g_syncTotal;
}

bool Attended() {
    return !g_noDisplay && !g_runSession.automaticRun;
}

bool AbandonWait(void*) {
    if (StopRequested() || CloseRequested()) return true;
    return Attended() && RunKeyDown(g_mainWindow, g_escapeKey);
}

// The area is lost once another process has cut short the region it lies in (an area of no
// region of ours, as a test lays one, cannot be).
bool SyncAreaLost() {
    return g_syncRegion.isOpen() && g_syncShared == g_syncRegion.data() && !g_syncRegion.Intact();
}

bool SyncAreaIntact(void*) {
    return !SyncAreaLost();
}

void PumpWhileWaiting(void*) {
    if (Attended()) DispatchOnePendingMessage();
}

int WaitAtSyncPointHook() {
    if (g_syncShared == nullptr || !InstanceNumberFits()) return SYNC_END;
    SyncWait wait;
    wait.abandon = AbandonWait;
    wait.pump = PumpWhileWaiting;
    wait.intact = SyncAreaIntact;
    // Nobody can abandon an unattended run's wait: it ends by itself.
    if (!Attended()) wait.giveUpAfterMs = std::int64_t{kUnattendedSyncWaitSeconds} * 1000;
    SyncEnd why = SyncEnd::none;
    const int result = SyncBlock(g_syncShared, g_syncTotal).WaitAtSyncPoint(g_syncNo, wait, &why);
    NoteSyncWaitEnd(why);
    return result;
}

void ClearSyncBlockHook() {
    if (g_syncShared != nullptr) SyncBlock(g_syncShared, g_syncTotal).Clear();
}

void EndSyncHook() {
    if (g_syncShared != nullptr && InstanceNumberFits()) SyncBlock(g_syncShared, g_syncTotal).End(g_syncNo);
}

int SyncControlByteHook() {
    if (g_syncShared == nullptr || !InstanceNumberFits()) return SYNC_CONTROL_GO;
    return SyncBlock(g_syncShared, g_syncTotal).Control();
}

void PublishMapFileBlockHook() {
    if (g_mapFileShared != nullptr)
        MapFileRecord(g_mapFileShared).Publish(g_lineNo, g_runSession.core.controlPoint);
}

void EndMapFileHook() {
    if (g_mapFileShared != nullptr) MapFileRecord(g_mapFileShared).SetFlag(MAP_FILE_FLAG_ENDED);
}

int MapFileClearedHook() {
    if (g_mapFileShared == nullptr) return 1;
    return MapFileRecord(g_mapFileShared).Flag() == MAP_FILE_FLAG_CLEARED ? 1 : 0;
}

}  // namespace

int g_runEndedByPartner = 0;

void NoteSyncWaitEnd(SyncEnd why) {
    if (why == SyncEnd::partnerEnded) g_runEndedByPartner = 1;
    if (why == SyncEnd::abandoned) {
        if (g_soundsOn) run::StopSounds();
        if (g_exitFailureOnAbort || StopRequested()) g_exitStatus = -1;
    } else if (why == SyncEnd::areaLost) {
        // Nothing the partners write can reach this instance any more: its run ends, and the
        // area counts as missing for the runs after it.
        if (g_soundsOn) run::StopSounds();
        run::ShowBox(g_mainWindow,
                     Tr("Another program has cut the synchronisation area short: the run ends.",
                        "同期用の共有領域が他のプログラムによって切り詰められたため、加工を終了します。"),
                     g_settings.syncShareName, MB_OK | MB_ICONEXCLAMATION);
        if (g_exitFailureOnAbort || g_runSession.automaticRun) g_exitStatus = -1;
    } else if (why == SyncEnd::gaveUp) {
        const std::string seconds = std::to_string(kUnattendedSyncWaitSeconds);
        run::WriteLogEvent(g_ncPath + " - " +
                           (g_englishUi ? "The partner instances did not reach the sync point within " + seconds +
                                              " seconds: the run ends."
                                        : "相手のインスタンスが" + seconds +
                                              "秒以内に同期点に来ないため、加工を終了します。"));
        g_exitStatus = -1;
    }
}

std::string SyncRunRefusal(bool optimiseRun) {
    if (g_syncMode == SYNC_MODE_SYNC) {
        if (g_syncShared == nullptr || SyncAreaLost())
            return Tr("A run in SYNC mode needs the synchronisation area, and it could not be opened.",
                      "SYNCモードの加工には同期用の共有領域が必要ですが、開けませんでした。");
        if (!InstanceNumberFits())
            return Tr("SYNC NO must lie between 1 and SYNC TOTAL (at most 8).",
                      "SYNC NOは1からSYNC TOTAL（最大8）までの値にしてください。");
    } else if (g_syncMode == SYNC_MODE_MAPFILE && !optimiseRun && g_mapFileShared == nullptr) {
        return Tr("A run in MAPFILE mode needs the map-file area, and it could not be opened.",
                  "MAPFILEモードの加工には共有領域が必要ですが、開けませんでした。");
    }
    return {};
}

bool RefuseSyncRun(WindowId window, bool optimiseRun) {
    const std::string refusal = SyncRunRefusal(optimiseRun);
    if (refusal.empty()) return false;
    run::ShowBox(window, refusal, g_settings.syncShareName, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool ReleaseSyncPause() {
    if (g_syncMode != SYNC_MODE_SYNC || g_syncShared == nullptr || !InstanceNumberFits()) return false;
    const SyncBlock block(g_syncShared, g_syncTotal);
    if (block.State(g_syncNo) != SYNC_STATE_STOPPED) return false;
    block.SetControl(SYNC_CONTROL_GO);
    return true;
}

void EndAllFromPause() {
    if (g_syncShared != nullptr && InstanceNumberFits())
        SyncBlock(g_syncShared, g_syncTotal).SetControl(SYNC_CONTROL_END);
}

void InstallSyncRun() {
    g_runObserver.waitAtSyncPoint = WaitAtSyncPointHook;
    g_runObserver.clearSyncBlock = ClearSyncBlockHook;
    g_runObserver.publishMapFileBlock = PublishMapFileBlockHook;
    g_runObserver.endSync = EndSyncHook;
    g_runObserver.endMapFile = EndMapFileHook;
    g_runObserver.mapFileCleared = MapFileClearedHook;
    g_runObserver.syncControlByte = SyncControlByteHook;
}

}  // namespace kx
