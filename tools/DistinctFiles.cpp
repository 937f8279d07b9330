#include "tools/DistinctFiles.h"

#include <filesystem>
#include <system_error>

namespace corvane::files {

namespace {

namespace fs = std::filesystem;

// The name a file not made yet will have: its folder with every link
// resolved, and its own name.
fs::path futureName(const std::string& path) {
    std::error_code error;
    // Absolute first: a relative path whose first part does not exist stays
    // relative. ".." goes to the parent of where a link leads, so only the
    // folders that exist are resolved, by the file system.
    const fs::path absolute = fs::absolute(path, error);
    const fs::path name = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : name;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    const fs::file_status statusA = fs::status(a, error), statusB = fs::status(b, error);
    // By device and inode on POSIX, by volume and file index on Windows.
    if (fs::is_regular_file(statusA) && fs::is_regular_file(statusB)) return fs::equivalent(a, b, error);
    if (fs::exists(statusA) || fs::exists(statusB)) return false;
    return futureName(a) == futureName(b);
}

bool takesPart(const NamedFile& file) { return !file.path.empty() && file.path != "-"; }

}  // namespace

bool namesDistinctFiles(const std::vector<NamedFile>& files, std::string& error) {
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            const NamedFile& a = files[i];
            const NamedFile& b = files[j];
            if (a.written && b.written && a.path == "-" && b.path == "-") {
                error = std::string(a.role) + " and " + b.role + " are both standard output";
                return false;
            }
            if (!takesPart(a) || !takesPart(b) || !sameFile(a.path, b.path)) continue;
            error = std::string(a.role) + " and " + b.role + " are the same file (" + a.path +
                    (a.path == b.path ? "" : ", " + b.path) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace corvane::files
