#include "platform/pdf/engine/outputfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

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

// The start of the names the pending files of a target take: short whatever the
// target's length, and the same for every run on that target.
std::string PendingPrefix(const std::string& Path)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : std::filesystem::path(Path).filename().string())
        hash = (hash ^ c) * 1099511628211ull;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, ".pxpdf-%016llx-", static_cast<unsigned long long>(hash));
    return prefix;
}

std::string RandomSuffix()
{
    static std::random_device random;
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    return suffix;
}

// A write lock that lives as long as the open file, not the process's other opens.
bool Lock(int Descriptor, short Type)
{
    struct flock lock { };
    lock.l_type = Type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(Descriptor, F_OFD_SETLK, &lock) == 0;
}

// Removes the pending files of Prefix in Dir whose run has ended: their lock is free.
void RemoveLeftovers(const std::string& Dir, const std::string& Prefix)
{
    DIR* dir = ::opendir(Dir.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, Prefix.c_str(), Prefix.size()) != 0)
            continue;
        const int file = ::openat(::dirfd(dir), entry->d_name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (file < 0)
            continue;
        struct stat status { };
        if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && Lock(file, F_WRLCK))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(file);
    }
    ::closedir(dir);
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

int ScratchFile()
{
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
    const int descriptor = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
        return descriptor;
    // A file system without unnamed files: a name, taken away at once.
    std::string name = dir + "/.pxpdf-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

std::string DescriptorPath(int Descriptor) { return "/proc/self/fd/" + std::to_string(Descriptor); }

TPendingFile::TPendingFile(std::string Path, int Descriptor, std::string Name)
    : FPath(std::move(Path)), FDescriptor(Descriptor), FName(std::move(Name))
{
}

TPendingFile::~TPendingFile()
{
    if (!FName.empty())
        ::unlink(FName.c_str());
    ::close(FDescriptor);
}

std::unique_ptr<TPendingFile> TPendingFile::Beside(const std::string& Path, std::string& Problem)
{
    const std::string dir = DirectoryOf(Path);
    const std::string prefix = PendingPrefix(Path);
    RemoveLeftovers(dir, prefix);
    int descriptor = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    std::string name;
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        do {
            name = dir + "/" + prefix + RandomSuffix();
            descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        } while (descriptor < 0 && errno == EEXIST);
    }
    if (descriptor < 0) {
        Problem = std::strerror(errno);
        return nullptr;
    }
    Lock(descriptor, F_WRLCK);
    return std::unique_ptr<TPendingFile>(new TPendingFile(Path, descriptor, name));
}

TPendingFile::TCommitted TPendingFile::Commit()
{
    struct stat old { };
    const mode_t mode = ::stat(FPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    if (::fchmod(FDescriptor, mode) != 0 || ::fsync(FDescriptor) != 0)
        return {std::strerror(errno), {}};
    const std::string dir = DirectoryOf(FPath);
    if (FName.empty()) {
        // An unnamed file is named first, then takes the target's name in one step.
        const std::string self = DescriptorPath(FDescriptor);
        int linked = -1;
        do {
            FName = dir + "/" + PendingPrefix(FPath) + RandomSuffix();
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, FName.c_str(), AT_SYMLINK_FOLLOW);
        } while (linked != 0 && errno == EEXIST);
        if (linked != 0) {
            FName.clear();
            return {std::strerror(errno), {}};
        }
    }
    if (::rename(FName.c_str(), FPath.c_str()) != 0)
        return {std::strerror(errno), {}};
    FName.clear();
    Lock(FDescriptor, F_UNLCK);
    // The new name is on disk only once the directory is; it has taken the
    // target's place all the same.
    const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return {{}, std::strerror(errno)};
    const bool synced = ::fsync(directory) == 0;
    const int error = errno;
    ::close(directory);
    return {{}, synced ? std::string() : std::strerror(error)};
}
