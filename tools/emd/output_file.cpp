#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interrupt.h"
#include "text.h"

namespace emd::tool {

namespace {

std::string folder_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

[[noreturn]] void fail(const std::string &path, const char *what, int error) {
    throw OutputError(std::string("cannot ") + what + " '" + printable(path) + "': " + std::strerror(error));
}

// mkstemp creates files for the owner alone; a finished file gets the
// permissions any new file of the user gets.
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The name path's symbolic links lead to (a link's relative target is
// relative to the link's folder); a dangling link leads to the file it
// would create.
std::string follow_links(const std::string &path) {
    // As many links in a row as the system itself follows.
    constexpr int kMostLinks = 40;
    std::string target = path;
    struct stat st {};
    for (int links = 0;; ++links) {
        if (lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) fail(path, "write", errno);
            return target;
        }
        if (!S_ISLNK(st.st_mode)) return target;
        if (links == kMostLinks) fail(path, "write", ELOOP);
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link);
        if (length < 0) fail(path, "write", errno);
        if (static_cast<size_t>(length) == sizeof link) fail(path, "write", ENAMETOOLONG);
        const std::string to(link, static_cast<size_t>(length));
        target = !to.empty() && to.front() == '/' ? to : folder_of(target) + "/" + to;
    }
}

// How path is written: the file it names (through any links) decides.
struct Destination {
    std::string target;     // the name a temporary file is renamed to
    bool in_place = false;  // a FIFO or a character device, opened by path itself
};

Destination destination(const std::string &path) {
    if (path.empty() || path.back() == '/') throw OutputError("'" + printable(path) + "' is not a file name");
    // The system follows the links first: a link such as /dev/stdout may
    // lead to a pipe that has no name to follow by hand.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) fail(path, "write", EISDIR);
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return {path, true};
        if (!S_ISREG(st.st_mode))
            throw OutputError("cannot write '" + printable(path) + "': not a regular file, a FIFO or a character device");
    } else if (errno != ENOENT) {
        fail(path, "write", errno);
    }
    return {follow_links(path), false};
}

// 0 when the stream's bytes reached the system, else the cause.
int flush_error(std::FILE *stream) {
    errno = 0;
    if (std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
    return std::ferror(stream) ? EIO : 0;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    const Destination d = destination(path_);
    target_ = d.target;
    if (d.in_place) {
        const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) fail(path_, "write", errno);
        if (!(stream_ = fdopen(fd, "wb"))) {
            const int error = errno;
            close(fd);
            fail(path_, "write", error);
        }
        return;
    }
    std::string pattern = folder_of(target_) + "/.emd-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) fail(path_, "write", errno);
    temporary_ = name.data();
    signal_slot_ = remember_temporary(temporary_.c_str());
    if (fchmod(fd, new_file_mode()) != 0 || !(stream_ = fdopen(fd, "wb"))) {
        const int error = errno;
        close(fd);
        unlink(temporary_.c_str());
        forget_temporary(signal_slot_);
        fail(path_, "write", error);
    }
}

OutputFile::~OutputFile() {
    if (stream_) std::fclose(stream_);
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
    forget_temporary(signal_slot_);
}

void OutputFile::finish() {
    if (finished_) return;
    int error = flush_error(stream_);
    if (std::fclose(stream_) != 0 && error == 0) error = errno;
    stream_ = nullptr;
    if (error != 0) fail(path_, "write", error);
    finished_ = true;
}

void OutputFile::commit() {
    finish();
    if (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(path_, "write", errno);
    committed_ = true;
    forget_temporary(signal_slot_);
}

void check_can_write(const std::string &path) {
    const Destination d = destination(path);
    if (d.in_place) {
        if (access(d.target.c_str(), W_OK) != 0) fail(path, "write", errno);
        return;
    }
    const std::string folder = folder_of(d.target);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) fail(path, "write", errno);
    if (!S_ISDIR(st.st_mode)) fail(path, "write", ENOTDIR);
    if (access(folder.c_str(), W_OK) != 0) fail(path, "write", errno);
}

void check_written(std::FILE *stream, const std::string &what) {
    const int error = flush_error(stream);
    if (error != 0) throw OutputError("cannot write " + what + ": " + std::strerror(error));
}

bool same_file(const std::string &a, const std::string &b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace emd::tool
