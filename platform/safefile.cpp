// safefile.cpp: replacing a file through a temporary beside it: the
// target behind symbolic links, the temporary's name, the removal of the
// temporaries of killed writers, and the flush, sync and rename.
#include "platform/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The permissions a new file of this user gets, or those of the file it
// replaces.
static mode_t target_mode(const char* path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The file a write replaces: the path itself or, for a symbolic link, the
// file the link names (links to links followed; a relative link read from
// the link's folder), so that the link stays and the file behind it gets
// the new content. ELOOP in *reason when the links do not end.
static std::string resolve_target(const char* path, int* reason)
{
    std::string target = path;
    for (int hops = 0; hops <= 40; hops++) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        std::vector<char> link(size_t(PATH_MAX) + 1);
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size())
            break;
        std::string next(link.data(), size_t(n));
        const size_t slash = target.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next = target.substr(0, slash + 1) + next;
        target = next;
    }
    *reason = ELOOP;
    return target;
}

// The folder of a path, with its closing slash ("" for a bare name).
static std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The start of the temporary names of one target: a hidden file in the
// target's folder named by a hash of the target's name, so that with
// mkstemp's six characters it is 27 bytes whatever the target's length.
static std::string temp_prefix(const std::string& target)
{
    const std::string folder = folder_of(target);
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the name
    for (size_t i = folder.size(); i < target.size(); i++) {
        hash ^= uint8_t(target[i]);
        hash *= 1099511628211ull;
    }
    char name[32];
    snprintf(name, sizeof name, ".zk-%016llx-", (unsigned long long)hash);
    return folder + name;
}

// Removes the temporaries that writes of the same target left when they
// were killed. A write holds a lock on its temporary, so one that is locked
// belongs to a running write and stays.
static void remove_stale_temporaries(const std::string& prefix)
{
    const std::string folder = folder_of(prefix);
    const std::string start = prefix.substr(folder.size());
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const size_t n = strlen(entry->d_name);
        if (n != start.size() + 6 || strncmp(entry->d_name, start.c_str(), start.size()) != 0)
            continue;
        const std::string stale = folder + entry->d_name;
        const int fd = open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(stale.c_str());
        close(fd);
    }
    closedir(dir);
}

// The stream's writes and seeks go straight to the descriptor, so that the
// first failure keeps its own errno (by the time the writer notices, errno
// may say anything).
struct SafeStream {
    int fd;
    int error;
};

static ssize_t stream_write(void* cookie, const char* buf, size_t size)
{
    SafeStream* s = static_cast<SafeStream*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(s->fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!s->error)
                s->error = n < 0 ? errno : ENOSPC;
            return done > 0 ? ssize_t(done) : -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

static ssize_t stream_read(void* cookie, char* buf, size_t size)
{
    SafeStream* s = static_cast<SafeStream*>(cookie);
    return read(s->fd, buf, size);
}

static int stream_seek(void* cookie, off64_t* offset, int whence)
{
    SafeStream* s = static_cast<SafeStream*>(cookie);
    const off_t at = lseek(s->fd, off_t(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

static int stream_close(void*)
{
    return 0;  // the descriptor is closed by its owner
}

// Frees the record's strings and clears it, keeping the reason.
static void release(SafeFile* sf)
{
    free(sf->target);
    free(sf->temp);
    free(sf->stream);
    sf->stream = nullptr;
    sf->target = sf->temp = nullptr;
    sf->file = nullptr;
    sf->fd = -1;
}

static int refuse(SafeFile* sf, int reason)
{
    sf->reason = reason;
    release(sf);
    return 0;
}

int SafeFileOpen(SafeFile* sf, const char* path, const char* mode)
{
    *sf = SafeFile{};
    sf->fd = -1;
    if (!path || !path[0] || !mode)
        return refuse(sf, ENOENT);
    int reason = 0;
    const std::string target = resolve_target(path, &reason);
    if (reason)
        return refuse(sf, reason);
    struct stat st;
    bool direct = false;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return refuse(sf, EISDIR);
        // A device or a pipe is written as it is: it holds no file to keep.
        direct = !S_ISREG(st.st_mode);
        sf->had_target = !direct;
        // The superuser may write anything: the permissions decide.
        if (!direct && ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0))
            return refuse(sf, errno == EROFS ? EROFS : SAFEFILE_READ_ONLY);
    }
    std::string temp;
    int fd = -1;
    if (direct) {
        fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return refuse(sf, errno);
    } else {
        // In the target's folder: the rename cannot cross devices.
        const std::string prefix = temp_prefix(target);
        remove_stale_temporaries(prefix);
        temp = prefix + "XXXXXX";
        fd = mkstemp(temp.data());
        if (fd < 0)
            return refuse(sf, errno);
        flock(fd, LOCK_EX | LOCK_NB);  // a new file: nothing else holds it
    }
    SafeStream* stream = static_cast<SafeStream*>(calloc(1, sizeof(SafeStream)));
    FILE* file = nullptr;
    if (stream) {
        stream->fd = fd;
        const cookie_io_functions_t io = {stream_read, stream_write, stream_seek, stream_close};
        file = fopencookie(stream, mode, io);
    }
    if (!file) {
        const int e = stream ? errno : ENOMEM;
        free(stream);
        close(fd);
        if (!direct)
            unlink(temp.c_str());
        return refuse(sf, e);
    }
    sf->file = file;
    sf->fd = fd;
    sf->direct = direct;
    sf->stream = stream;
    sf->target = strdup(target.c_str());
    sf->temp = direct ? nullptr : strdup(temp.c_str());
    if (!sf->target || (!direct && !sf->temp)) {
        SafeFileDiscard(sf);
        sf->reason = ENOMEM;
        return 0;
    }
    return 1;
}

int SafeFileCommit(SafeFile* sf)
{
    if (!sf->file)
        return 0;
    int reason = 0;
    if (fflush(sf->file) != 0 || ferror(sf->file))
        reason = sf->stream->error ? sf->stream->error : EIO;
    if (!sf->temp) {
        fclose(sf->file);
        close(sf->fd);
        sf->reason = reason;
        release(sf);
        return reason ? 0 : 1;
    }
    if (!reason && fsync(sf->fd) != 0)
        reason = errno;
    if (!reason)
        fchmod(sf->fd, target_mode(sf->target));
    // Renamed while still locked, so that no other write takes it for stale.
    if (!reason && rename(sf->temp, sf->target) != 0)
        reason = errno;
    if (reason)
        unlink(sf->temp);
    fclose(sf->file);
    close(sf->fd);
    if (!reason) {
        // The rename itself on the disk too.
        const std::string folder = folder_of(sf->target);
        const int dfd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) {
            fsync(dfd);
            close(dfd);
        }
    }
    sf->reason = reason;
    release(sf);
    return reason ? 0 : 1;
}

void SafeFileDiscard(SafeFile* sf)
{
    if (sf->stream)
        sf->reason = sf->stream->error;
    if (sf->file) {
        if (sf->temp)
            unlink(sf->temp);
        fclose(sf->file);
        close(sf->fd);
    }
    release(sf);
}

const char* SafeFileReasonText(int reason)
{
    return reason == SAFEFILE_READ_ONLY ? "The file is read-only" : strerror(reason);
}
