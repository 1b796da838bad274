#include "ui/file_dialogs.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace kx {

std::string DirectoryPart(std::string_view path) {
    const std::size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos) return std::string();
    return std::string(path.substr(0, last));
}

int ResolveShortcut(std::string& path) {
    std::error_code ec;
    const std::filesystem::path link(platform::NormalizeSeparators(path));
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec)) || ec) return 0;
    std::filesystem::path target = std::filesystem::read_symlink(link, ec);
    if (ec) return 0;
    if (target.is_relative()) target = link.parent_path() / target;
    std::string resolved = target.lexically_normal().string();
    if (resolved.empty() || resolved.size() > kShortcutTargetMax) return 0;
    path = std::move(resolved);
    return 1;
}

}  // namespace kx
