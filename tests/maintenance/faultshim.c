/* A library preloaded into a program under test that stops it, or fails one
 * call, at a chosen change of the disk. Every write, truncation, sync,
 * rename, link, removal and directory creation on a path under FAULT_ROOT is
 * counted, in the order the program makes them:
 *   FAULT_LOG=path     appends "<n> <call> <path>" for each one;
 *   FAULT_AT="n kill"  kills the program (SIGKILL) as it makes the n-th;
 *   FAULT_AT="n eio"   fails the n-th with EIO and lets the program go on;
 *   FAULT_AT="n stop"  stops the program (SIGSTOP) as it makes the n-th, its
 *                      files held, for another program to meet it there.
 * With FAULT_NO_TMPFILE set, an unnamed file (O_TMPFILE) is refused with
 * EOPNOTSUPP under FAULT_ROOT, as a file system that cannot make one (a network
 * share) refuses it. With FAULT_NO_LOCK_QUERY set, asking whether a file under
 * FAULT_ROOT is locked (F_GETLK, F_OFD_GETLK) fails with ENOLCK, as a lock
 * service that does not answer. Descriptors are named by /proc/self/fd. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long counted;

static int under_root(const char* path)
{
    const char* root = getenv("FAULT_ROOT");
    return root && path && strncmp(path, root, strlen(root)) == 0;
}

static void fd_path(int fd, char* path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, size - 1);
    path[n > 0 ? n : 0] = '\0';
}

static void log_call(long n, const char* call, const char* path)
{
    const char* log = getenv("FAULT_LOG");
    if (!log)
        return;
    static ssize_t (*real_write)(int, const void*, size_t);
    if (!real_write)
        real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[PATH_MAX + 64];
    int length = snprintf(line, sizeof line, "%ld %s %s\n", n, call, path);
    real_write(fd, line, (size_t)length);
    close(fd);
}

/* Whether the call is to fail with EIO; a kill happens here. */
static int fault(const char* call, const char* path)
{
    if (!under_root(path))
        return 0;
    long n = ++counted;
    log_call(n, call, path);
    const char* at = getenv("FAULT_AT");
    if (!at)
        return 0;
    char kind[16] = "";
    long target = 0;
    if (sscanf(at, "%ld %15s", &target, kind) != 2 || target != n)
        return 0;
    if (strcmp(kind, "kill") == 0)
        raise(SIGKILL);
    if (strcmp(kind, "stop") == 0)
        raise(SIGSTOP);
    return strcmp(kind, "eio") == 0;
}

static int fd_fault(const char* call, int fd)
{
    char path[PATH_MAX];
    fd_path(fd, path, sizeof path);
    return fault(call, path);
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))
#define FAIL_EIO(value)                                                                                      \
    do {                                                                                                     \
        errno = EIO;                                                                                         \
        return value;                                                                                        \
    } while (0)

static int refuses_unnamed(const char* path, int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE && getenv("FAULT_NO_TMPFILE") && under_root(path);
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    if (refuses_unnamed(path, flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return REAL("open", int (*)(const char*, int, ...))(path, flags, mode);
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (fd > 2 && fd_fault("write", fd))
        FAIL_EIO(-1);
    return REAL("write", ssize_t(*)(int, const void*, size_t))(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (fd_fault("pwrite", fd))
        FAIL_EIO(-1);
    return REAL("pwrite", ssize_t(*)(int, const void*, size_t, off_t))(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    if (fd_fault("pwrite", fd))
        FAIL_EIO(-1);
    return REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off_t))(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* vector, int count)
{
    if (fd > 2 && fd_fault("writev", fd))
        FAIL_EIO(-1);
    return REAL("writev", ssize_t(*)(int, const struct iovec*, int))(fd, vector, count);
}

int ftruncate(int fd, off_t length)
{
    if (fd_fault("ftruncate", fd))
        FAIL_EIO(-1);
    return REAL("ftruncate", int (*)(int, off_t))(fd, length);
}

int ftruncate64(int fd, off_t length)
{
    if (fd_fault("ftruncate", fd))
        FAIL_EIO(-1);
    return REAL("ftruncate64", int (*)(int, off_t))(fd, length);
}

int fsync(int fd)
{
    if (fd_fault("fsync", fd))
        FAIL_EIO(-1);
    return REAL("fsync", int (*)(int))(fd);
}

int fdatasync(int fd)
{
    if (fd_fault("fdatasync", fd))
        FAIL_EIO(-1);
    return REAL("fdatasync", int (*)(int))(fd);
}

int rename(const char* from, const char* to)
{
    if (fault("rename", from))
        FAIL_EIO(-1);
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (fault("renameat2", from))
        FAIL_EIO(-1);
    return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(fromDir, from, toDir, to,
                                                                                    flags);
}

int link(const char* from, const char* to)
{
    if (fault("link", to))
        FAIL_EIO(-1);
    return REAL("link", int (*)(const char*, const char*))(from, to);
}

int unlink(const char* path)
{
    if (fault("unlink", path))
        FAIL_EIO(-1);
    return REAL("unlink", int (*)(const char*))(path);
}

int mkdir(const char* path, mode_t mode)
{
    if (fault("mkdir", path))
        FAIL_EIO(-1);
    return REAL("mkdir", int (*)(const char*, mode_t))(path, mode);
}

int rmdir(const char* path)
{
    if (fault("rmdir", path))
        FAIL_EIO(-1);
    return REAL("rmdir", int (*)(const char*))(path);
}

static int refuses_lock_query(int fd, int command)
{
    if ((command != F_GETLK && command != F_OFD_GETLK) || !getenv("FAULT_NO_LOCK_QUERY"))
        return 0;
    char path[PATH_MAX];
    fd_path(fd, path, sizeof path);
    return under_root(path);
}

int fcntl(int fd, int command, ...)
{
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (refuses_lock_query(fd, command)) {
        errno = ENOLCK;
        return -1;
    }
    return REAL("fcntl", int (*)(int, int, ...))(fd, command, argument);
}

int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));
