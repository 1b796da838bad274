#pragma once
// The names the run outputs will get, as the NC optimisation dialog shows them. The output
// writers own the naming; until they are installed a name is empty.

#include <string>

namespace kx {

struct OutputNameHooks {
    std::string (*makeCutDataName)(int autoName, int mode) = nullptr;
    std::string (*makeOptimisedNcName)(int autoName) = nullptr;
};
extern OutputNameHooks g_outputNameHooks;

void ResetOutputNameHooks();

inline std::string MakeCutDataName(int autoName, int mode) {
    return g_outputNameHooks.makeCutDataName != nullptr ? g_outputNameHooks.makeCutDataName(autoName, mode)
                                                        : std::string();
}
inline std::string MakeOptimisedNcName(int autoName) {
    return g_outputNameHooks.makeOptimisedNcName != nullptr ? g_outputNameHooks.makeOptimisedNcName(autoName)
                                                            : std::string();
}

}  // namespace kx
