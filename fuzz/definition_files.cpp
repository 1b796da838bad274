// Outside definition files through their readers: the same bytes as a tool file (with its arbor
// files) and as a machine file, then every tool made current. Nothing may index past a table or
// leave a non-finite value where a finite one was written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/work_grid.h"

namespace {

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        std::string f = "/tmp/kxfuzz-defs-" + std::to_string(::getpid()) + "/";
        ::mkdir(f.c_str(), 0700);
        return f;
    }();
    const std::string path = folder + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kx::g_maxMagazine = 30;
    kx::g_pitch = 0.5;
    kx::g_cellArea = 0.25;
    kx::g_arborClearanceMode = kx::CLEARANCE_YES;
    kx::g_toolBasePoint = static_cast<int>(size % 5);
    kx::AllocToolTables();
    // The tool file may name arbor files: give it one of the same bytes.
    WriteInput("a.atl", data, size);
    kx::g_defFiles.ttlPath = WriteInput("t.ttl", data, size);
    kx::g_defFiles.mtlPath = WriteInput("m.mtl", data, size);
    kx::ReadMachineFile();
    kx::ReadToolFile();
    for (int n = -1; n <= kx::LastToolNumber() + 1; ++n) {
        kx::SelectCurrentTool(n, 1, 0.0);
        kx::SelectCurrentTool(n, 0, kx::g_pitch);
    }
    return 0;
}
