// Command-line texts through the scan and its reconciliation. Every name taken must fit its
// buffer, every code must stay in its range, and what the reconciliation promises must hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/command_line.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kx::CommandLineEnvironment env;
    env.plugins.loaders.loaded[1] = true;
    env.plugins.loaders.suffixes[1] = ".xyz;.xz";
    env.plugins.savers.loaded[0] = true;
    env.plugins.savers.suffixes[0] = ".sv";
    env.plugins.anyModifierLoaded = true;
    env.plugins.modifierSlotOfName = {-1, 0, 2, -1};
    env.canOpenForReading = [](const std::string& path) {
        return path.size() >= 5 && path.compare(path.size() - 5, 5, "ok.nc") == 0;
    };
    env.resolveShortcut = [](const std::string& path) -> std::optional<std::string> {
        if (path == "loop.lnk") return path;
        if (path == "w.lnk") return std::string("w.dmf");
        return std::nullopt;
    };
    const kx::CommandLineRequest r = kx::ScanCommandLine(text, env);
    for (const std::string* name : {&r.iniFile, &r.ctcFile, &r.ttlPath, &r.ctlPath, &r.mtlPath,
                                    &r.basicModelPath, &r.mergeModelPath, &r.ncPath, &r.outputWorkPath})
        Check(name->size() <= kx::kCommandLinePathMax);
    Check(r.workFilePath.size() <= kx::kCommandLineWorkPathMax);
    const kx::CommandLineJobs& j = r.jobs;
    Check(j.commandLineRun >= 0 && j.commandLineRun <= 7);
    Check(r.outputWorkKind >= 0 && r.outputWorkKind <= 9);
    Check(j.batchSimPlugin >= 0 && j.batchSimPlugin <= 3);
    Check(j.jobModPlugin >= 0 && j.jobModPlugin <= 3);
    Check(j.jobRemovePen >= 0 && j.jobRemovePen <= 8);
    Check(j.jobRotate >= 0 && j.jobRotate <= 5);
    Check(r.diff.pen >= 1 && r.diff.pen <= 7);
    Check(r.rotaryAxis >= 0 && r.rotaryAxis <= 2);
    const bool job = j.jobOffset || j.jobMerge || j.jobMove || j.jobRotate || j.jobPaint || j.jobRemovePen ||
                     j.jobModPlugin || j.jobDiffPaint;
    if (job) Check(r.workFileGiven && r.outputWorkKind > 0 && j.commandLineRun == 0 && !r.ncFileGiven);
    if (j.commandLineRun > 0) Check(r.ncFileGiven == 1 && j.verifyRequest <= 1);
    if (j.commandLineRun < 2 && !job) Check(r.outputWorkKind == 0);
    if (j.verifyRequest == 6) Check(j.noDisplay == 1);
    // An unattended request that cannot run what it named (a program that does not open, a
    // refused piece) still asks for the batch, which logs why and fails the job.
    if (r.reportMissingNc) Check(!r.missingNcPath.empty() && r.ncFileGiven == 0 && r.unattendedRequest);
    if (r.reportRefused) Check(!r.refused.empty() && r.unattendedRequest);
    const bool reported = r.reportMissingNc || r.reportRefused;
    Check(j.batchRequested == ((r.workFileGiven || r.ncFileGiven || job || reported) ? 1 : 0));
    if (r.workBoxGiven)
        for (int i = 0; i < 3; ++i) Check(r.workBoxMax[i] > r.workBoxMin[i]);
    return 0;
}
