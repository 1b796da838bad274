/*
 * Turns Linux's text files and system calls into a display name, memory figures and processor
 * bindings. The parsing works on text passed in, and the Read functions fetch that text and hand
 * it over. Two line scanners carry the parsing: one for KEY=value text, one for "Key: figure"
 * text. The binding functions share one saved processor mask: the first pin stores it and
 * UseProcessProcessors gives it back to whichever thread calls it.
 */
#include "platform/system_facts.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <charconv>

#include "platform/files.h"

namespace kx::platform {

namespace {

// The user part of a 64-bit address space (47 bits) in KB.
constexpr std::uint64_t kUserAddressSpaceKb = (std::uint64_t{1} << 47) / 1024;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A shell-style value: "..." with backslash escapes, '...' as it stands, or a bare word.
std::string Unquote(std::string_view v) {
    // The size checks below keep a lone quote character from counting as both the opening and the
    // closing quote.
    v = Trim(v);
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            // A backslash right before the closing quote has nothing to escape and is kept as it
            // stands.
            if (v[i] == '\\' && i + 2 < v.size()) ++i;
            out += v[i];
        }
        return out;
    }
    return std::string(v);
}

// The value of KEY= in an os-release text, or nothing.
bool OsReleaseValue(std::string_view text, std::string_view key, std::string& value) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        line = Trim(line);
        // The '=' must follow the key directly, so VERSION does not match a VERSION_ID line. The
        // first matching line wins.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            value = Unquote(line.substr(key.size() + 1));
            return true;
        }
    }
    return false;
}

// Cuts to at most maxBytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // s[end] is the first byte cut off; while it is a continuation byte the cut falls inside a
    // character and moves back. With the bytes 61 C3 A9 and a limit of 2, end goes from 2 to 1 and
    // only 61 stays.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}

// The figure of a "Key:   123 kB" line, in KB.
bool FigureOf(std::string_view text, std::string_view key, std::uint64_t& kb, bool& found) {
    // found separates a missing line from one that is there but unreadable; both answer false, and
    // callers treat them differently. kb is written only on success, so a default set beforehand
    // survives.
    found = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
            continue;
        found = true;
        std::string_view v = Trim(line.substr(key.size() + 1));
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc{}) return false;
        const std::string_view unit = Trim(v.substr(static_cast<std::size_t>(end - v.data())));
        if (unit == "kB") {
            kb = n;
        } else if (unit.empty()) {
            kb = n / 1024;  // a bare byte count
        } else {
            return false;
        }
        return true;
    }
    return false;
}

bool AffinityOfProcess(cpu_set_t& set) {
    CPU_ZERO(&set);
    // Process id 0 means the calling thread to Linux, so a thread that is already bound gets its
    // narrowed mask here.
    return sched_getaffinity(0, sizeof(set), &set) == 0;
}

}  // namespace

std::string OsReleaseName(std::string_view osRelease) {
    std::string v;
    if (OsReleaseValue(osRelease, "PRETTY_NAME", v) && !v.empty()) return v;
    std::string name;
    std::string version;
    if (!OsReleaseValue(osRelease, "NAME", name)) return {};
    if (OsReleaseValue(osRelease, "VERSION", version) && !version.empty()) name += " " + version;
    return name;
}

std::string SystemName(std::string_view osRelease, std::string_view kernelName,
                       std::string_view kernelRelease, std::size_t maxBytes) {
    std::string name = OsReleaseName(osRelease);
    // The kernel's name stands in only when the os-release text gives no name; the release is
    // appended in both cases.
    if (name.empty()) name = std::string(kernelName);
    if (!kernelRelease.empty()) {
        if (!name.empty()) name += ' ';
        name += kernelRelease;
    }
    return CutUtf8(std::move(name), maxBytes);
}

std::string ReadSystemName(std::size_t maxBytes) {
    std::string osRelease;
    if (!ReadWholeFile("/etc/os-release", osRelease)) ReadWholeFile("/usr/lib/os-release", osRelease);
    utsname u{};
    // Without uname the os-release name stands alone, and the result is empty if that is missing
    // too.
    if (uname(&u) != 0) return SystemName(osRelease, "", "", maxBytes);
    return SystemName(osRelease, u.sysname, u.release, maxBytes);
}

int AffinityProcessorCount() {
    cpu_set_t set;
    if (!AffinityOfProcess(set)) return 1;
    const int n = CPU_COUNT(&set);
    // Callers can divide work by this count, as neither a failed query nor an empty mask yields 0.
    return n < 1 ? 1 : n;
}

namespace {

// The processors before the first binding; written once, before the flag is raised.
cpu_set_t g_unboundSet;
std::atomic<bool> g_unboundSetKept{false};

}  // namespace

bool PinCurrentThreadToProcessor(int n) {
    cpu_set_t set;
    if (n < 0 || !AffinityOfProcess(set)) return false;
    int seen = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set)) continue;
        // n counts allowed processors and is not a processor number: with 2, 3 and 6 allowed, n =
        // 1 binds to processor 3.
        if (seen++ != n) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        // Only a mask from before any binding is worth keeping; a later call may come from a bound
        // thread whose mask holds one processor. The release store pairs with the acquire load in
        // UseProcessProcessors, which therefore reads a complete mask.
        if (!g_unboundSetKept.load(std::memory_order_acquire)) {
            g_unboundSet = set;
            g_unboundSetKept.store(true, std::memory_order_release);
        }
        return pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
    }
    return false;
}

void UseProcessProcessors() {
    if (!g_unboundSetKept.load(std::memory_order_acquire)) return;
    pthread_setaffinity_np(pthread_self(), sizeof(g_unboundSet), &g_unboundSet);
}

int CurrentThreadProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed query answers 0 here, unlike AffinityProcessorCount, which falls back to 1.
    if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return 0;
    return CPU_COUNT(&set);
}

bool ParseMeminfo(std::string_view text, MemoryFacts& facts) {
    bool found = false;
    if (!FigureOf(text, "MemTotal", facts.totalPhysicalKb, found)) return false;
    if (!FigureOf(text, "MemAvailable", facts.freePhysicalKb, found)) {
        // MemFree is tried only when MemAvailable is absent; a MemAvailable line that cannot be
        // read fails the whole parse.
        if (found || !FigureOf(text, "MemFree", facts.freePhysicalKb, found)) return false;
    }
    // A machine without swap may leave the lines out: no swap then.
    facts.totalSwapKb = 0;
    facts.freeSwapKb = 0;
    if (!FigureOf(text, "SwapTotal", facts.totalSwapKb, found) && found) return false;
    if (!FigureOf(text, "SwapFree", facts.freeSwapKb, found) && found) return false;
    return true;
}

void SetAddressSpace(std::uint64_t limitKb, std::string_view selfStatus, MemoryFacts& facts) {
    facts.totalAddressKb = limitKb;
    std::uint64_t used = 0;
    bool found = false;
    if (!FigureOf(selfStatus, "VmSize", used, found)) used = 0;
    // The figures are unsigned, so a size above the limit must be caught before subtracting or it
    // would wrap to a huge number. An unreadable VmSize counts as 0 and leaves the whole limit
    // free.
    facts.freeAddressKb = used < limitKb ? limitKb - used : 0;
}

MemoryFacts ReadMemoryFacts() {
    MemoryFacts facts;
    std::string meminfo;
    // A failed parse may already have filled some fields, so they are all reset. This has to come
    // before SetAddressSpace, whose figures do not depend on meminfo.
    if (ReadWholeFile("/proc/meminfo", meminfo) && !ParseMeminfo(meminfo, facts)) facts = MemoryFacts{};
    rlimit limit{};
    std::uint64_t limitKb = kUserAddressSpaceKb;
    // The rlimit is in bytes. A limit larger than the user address space is capped to it, since no
    // process could use more.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        limitKb = std::min<std::uint64_t>(limit.rlim_cur / 1024, kUserAddressSpaceKb);
    std::string status;
    ReadWholeFile("/proc/self/status", status);
    SetAddressSpace(limitKb, status, facts);
    return facts;
}

}  // namespace kx::platform
