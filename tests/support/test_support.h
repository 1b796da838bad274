#pragma once
// Helpers shared by the test programs.

#include <string>

namespace kx::test {

// A fresh temporary folder, removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder with a trailing "/".
    const std::string& path() const { return path_; }
    // path() + name.
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes a file in the folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Changes the current folder for the lifetime of the object.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& folder);
    ~ScopedCurrentDir();

private:
    std::string previous_;
};

// The path of a file in tests/fixtures.
std::string FixturePath(const std::string& name);
// The whole content of a file ("" when it cannot be read).
std::string ReadFileBytes(const std::string& path);

}  // namespace kx::test
