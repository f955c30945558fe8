#include "platform/pdf/engine/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Links followed at most, as the system follows them.
constexpr int MaxLinks = 40;

std::string DirectoryOf(const std::filesystem::path& Path)
{
    return Path.has_parent_path() ? Path.parent_path().string() : std::string(".");
}

std::string DirectoryProblem(const std::string& Dir)
{
    struct stat status { };
    if (::stat(Dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return "its directory does not exist";
    if (::access(Dir.c_str(), W_OK | X_OK) != 0)
        return "its directory cannot be written";
    return std::string();
}

// Permissions of a file made new: what the process's mask leaves of 0666.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TOutputTarget OutputTarget(const std::string& Name)
{
    std::filesystem::path path(Name);
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return {path.string(), std::strerror(errno)};
            return {path.string(), DirectoryProblem(DirectoryOf(path))};
        }
        if (S_ISLNK(status.st_mode)) {
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(path, error);
            if (error)
                return {path.string(), error.message()};
            path = target.is_absolute() ? target : path.parent_path() / target;
            continue;
        }
        if (!S_ISREG(status.st_mode))
            return {path.string(), "it is not a regular file"};
        // Read-only even for a user the permissions do not bind.
        if ((status.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
            return {path.string(), "it is read-only"};
        return {path.string(), DirectoryProblem(DirectoryOf(path))};
    }
    return {path.string(), "too many symbolic links"};
}

std::string ReplaceWhole(const std::string& Path, const std::function<bool(int Descriptor)>& Write)
{
    const std::filesystem::path path(Path);
    std::string temporary = DirectoryOf(path) + "/." + path.filename().string() + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return std::strerror(errno);
    struct stat old { };
    const mode_t mode = ::stat(Path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    bool written = ::fchmod(descriptor, mode) == 0 && Write(descriptor) && ::fsync(descriptor) == 0;
    const std::string failure = written ? std::string() : std::string(std::strerror(errno ? errno : EIO));
    written = ::close(descriptor) == 0 && written;
    if (written && ::rename(temporary.c_str(), Path.c_str()) == 0) {
        const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return std::string();
    }
    const std::string reason = failure.empty() ? std::strerror(errno) : failure;
    ::unlink(temporary.c_str());
    return reason;
}
