/*
 * Exchanges the offset tables with a plug-in by copying them into flat float arrays, calling one
 * library entry on those arrays and, for GET only, copying the result back. g_controllerLink holds
 * the two entries; a null one makes its function answer 0 before anything is touched. The library
 * works on the LinkArrays copies, so GET can examine a whole answer before the program's tables
 * change. Only a GET that reports a change also rewrites the controller file.
 */
#include "app/controller_link.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "definitions/controller_file.h"
#include "definitions/ctl_rewrite.h"
#include "model/service_hooks.h"
#include "platform/clock.h"

namespace kx {

ControllerLinkEntries g_controllerLink;

namespace {

constexpr std::size_t kEntries = kOffsetMemorySize - 1;  // memories 1..999
constexpr std::size_t kTriples = (kWorkOffsetCount - 1) * 3;  // work systems 1..200
// Sixteen extra floats stand behind each array's payload; a write that alters one of them is
// noticed after the call.
constexpr std::size_t kGuard = 16;
constexpr std::uint32_t kGuardBits = 0x7fc0dead;  // a quiet NaN no library writes by chance

// The five arrays as the library sees them, each with a guard behind its end.
struct LinkArrays {
    std::vector<float> radius, radiusWear, length, lengthWear, work;
    int changed = 0;

    LinkArrays() {
        for (auto* v : {&radius, &radiusWear, &length, &lengthWear}) Guarded(*v, kEntries);
        Guarded(work, kTriples);
    }
    // The guard is copied in as raw bits and later compared with memcmp, because a NaN compares
    // unequal even to itself.
    static void Guarded(std::vector<float>& v, std::size_t n) {
        v.assign(n + kGuard, 0.0f);
        for (std::size_t i = n; i < v.size(); ++i) std::memcpy(&v[i], &kGuardBits, sizeof kGuardBits);
    }
    static bool GuardWhole(const std::vector<float>& v, std::size_t n) {
        for (std::size_t i = n; i < v.size(); ++i)
            if (std::memcmp(&v[i], &kGuardBits, sizeof kGuardBits) != 0) return false;
        return true;
    }
    static bool Finite(const std::vector<float>& v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite(v[i])) return false;
        return true;
    }
    // Index 0 of the program's tables is not sent: element i carries memory i + 1, and work system
    // 3 (s = 2) lies in elements 6 to 8. GET fills the arrays too, so entries the library leaves
    // alone come back with the values they were sent with.
    void Fill() {
        for (std::size_t i = 0; i < kEntries; ++i) {
            radius[i] = g_dRadius[i + 1];
            radiusWear[i] = g_dRadiusWear[i + 1];
            length[i] = g_hLength[i + 1];
            lengthWear[i] = g_hLengthWear[i + 1];
        }
        for (std::size_t s = 0; s + 1 < kWorkOffsetCount; ++s)
            for (int a = 0; a < 3; ++a) work[s * 3 + static_cast<std::size_t>(a)] = static_cast<float>(g_workOffsets[s + 1][a]);
    }
    void Call(SyncOffsetsEntry entry) {
        entry(radius.data(), radiusWear.data(), length.data(), lengthWear.data(), work.data(), &changed);
    }
    // The fault of the answer, or "".
    std::string Fault() const {
        // The guards are tested before the values, and the first fault found is the one reported.
        for (const auto* v : {&radius, &radiusWear, &length, &lengthWear})
            if (!GuardWhole(*v, kEntries)) return "KXSYNCGET wrote past its 999 offsets";
        if (!GuardWhole(work, kTriples)) return "KXSYNCGET wrote past its 200 work offsets";
        for (const auto* v : {&radius, &radiusWear, &length, &lengthWear})
            if (!Finite(*v, kEntries)) return "KXSYNCGET gave an offset that is not a number";
        if (!Finite(work, kTriples)) return "KXSYNCGET gave a work offset that is not a number";
        return {};
    }
};

void Refuse(const std::string& what) {
    const std::string line = "Plug-in " + g_controllerLink.library + ": " + what + "; nothing was changed.";
    WriteLogLine(line.c_str());
    ShowMessageBox(line.c_str(), "KIRVEX2000", 0);
}

}  // namespace

int ControllerLinkGet(platform::WindowId) {
    if (g_controllerLink.get == nullptr) return 0;
    LinkArrays arrays;
    arrays.Fill();
    arrays.Call(g_controllerLink.get);
    const std::string fault = arrays.Fault();
    if (!fault.empty()) {
        Refuse(fault);
        return 0;
    }
    // Reached only after all five arrays passed, so a refused answer cannot leave the tables half
    // replaced.
    for (std::size_t i = 0; i < kEntries; ++i) {
        g_dRadius[i + 1] = arrays.radius[i];
        g_dRadiusWear[i + 1] = arrays.radiusWear[i];
        g_hLength[i + 1] = arrays.length[i];
        g_hLengthWear[i + 1] = arrays.lengthWear[i];
    }
    // The work offsets are taken whether or not the library says anything changed.
    for (std::size_t s = 0; s + 1 < kWorkOffsetCount; ++s)
        for (int a = 0; a < 3; ++a) g_workOffsets[s + 1][a] = arrays.work[s * 3 + static_cast<std::size_t>(a)];
    // The flag starts at 0, so a library that never sets it causes no file rewrite, although its
    // values are already in the tables.
    if (arrays.changed != 0) {
        RewriteCtlOffsetMemory(CTL_REWRITE_D);
        RewriteCtlOffsetMemory(CTL_REWRITE_H);
        RewriteCtlWorkOffsets();
    }
    platform::SleepMs(100);
    return 1;
}

int ControllerLinkPut(platform::WindowId) {
    if (g_controllerLink.put == nullptr) return 0;
    LinkArrays arrays;
    arrays.Fill();
    // Whatever the library writes into the arrays during PUT is dropped with them.
    arrays.Call(g_controllerLink.put);
    platform::SleepMs(100);
    return 1;
}

void ResetControllerLink() {
    g_controllerLink = ControllerLinkEntries{};
}

}  // namespace kx
