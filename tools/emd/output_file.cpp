#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (path_.empty() || path_.back() == '/') throw OutputError("'" + printable(path_) + "' is not a file name");
    std::string pattern = folder_of(path_) + "/.emd-XXXXXX";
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
    if (!committed_) unlink(temporary_.c_str());
    forget_temporary(signal_slot_);
}

void OutputFile::finish() {
    if (finished_) return;
    const bool write_failed = std::ferror(stream_) != 0;
    const int error = errno;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (write_failed) fail(path_, "write", error ? error : EIO);
    if (closed != 0) fail(path_, "write", errno);
    finished_ = true;
}

void OutputFile::commit() {
    finish();
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) fail(path_, "write", errno);
    committed_ = true;
    forget_temporary(signal_slot_);
}

void check_can_write(const std::string &path) {
    const std::string folder = folder_of(path);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) fail(path, "write", errno);
    if (!S_ISDIR(st.st_mode)) fail(path, "write", ENOTDIR);
    if (access(folder.c_str(), W_OK) != 0) fail(path, "write", errno);
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) fail(path, "write", EISDIR);
}

bool same_file(const std::string &a, const std::string &b) {
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace emd::tool
