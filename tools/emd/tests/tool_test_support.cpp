/*
 * Gives tests a temporary folder, helpers to write and read files in it, and a way to run the tool
 * as a child process and look at what it produced. A test typically makes the folder, writes its
 * input there, and passes the folder's path to run_emd, which starts the child through spawn_emd
 * and collects its output and exit status. Setup failures such as a missing pipe or an unwritable
 * file throw, while reading helpers return empty results instead.
 */
#include "tool_test_support.h"

#include <cairo.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace emd::tool::testing {

ScratchDir::ScratchDir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/emd-tool-test-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

ScratchDir::~ScratchDir() {
    // rmdir only takes an empty folder, so the files go first; entries() has finished reading the
    // folder before the first unlink changes it.
    for (const auto &e : entries()) unlink(file(e).c_str());
    rmdir(path_.c_str());
}

std::set<std::string> ScratchDir::entries() const {
    std::set<std::string> names;
    if (DIR *d = opendir(path_.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

void write_file(const std::string &path, const std::string &content) {
    std::ofstream f(path, std::ios::binary);
    f << content;
    if (!f) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_wav(const std::string &path, int rate, int channels, const std::vector<double> &interleaved) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path);
    // Counts frames, not samples: 8 values in 2 channels make 4 frames.
    sf_writef_double(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

int spawn_emd(const std::string &folder, const std::vector<std::string> &args, int in, int out, int err) {
    std::string binary = EMD_TOOL_BINARY;
    // argv points into these copies and into binary, so both must stay unchanged until execv.
    std::vector<std::string> copies(args);
    std::vector<char *> argv;
    argv.push_back(binary.data());
    for (auto &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies.
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (chdir(folder.c_str()) != 0) _exit(126);
        // Runs after chdir, so a relative binary path would be looked up from folder.
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

RunResult run_emd(const std::string &folder, const std::vector<std::string> &args, const std::string &stdin_text) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; holding the write end of its
    // own input, it would never see end of file.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    const pid_t pid = spawn_emd(folder, args, in[0], out[1], err[1]);
    // With the parent's copies closed, out and err reach end of file once the child side closes
    // them.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Feed and drain at once, so that neither side waits on a full pipe.
    RunResult r;
    size_t fed = 0;
    if (stdin_text.empty()) {
        close(in[1]);
        in[1] = -1;
    } else {
        // A blocking write of a long text could stall here while the child waits for its output to
        // be drained.
        fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        const nfds_t count = in[1] >= 0 ? 3 : 2;
        // poll skips negative descriptors, so a finished stream keeps its slot.
        if (!out_open) fds[0].fd = -1;
        if (!err_open) fds[1].fd = -1;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buf[65536];
        for (int k = 0; k < 2; ++k) {
            // A closed pipe may report POLLHUP without POLLIN; the read then returns 0 and ends
            // that stream.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = read(fds[k].fd, buf, sizeof buf);
            if (got <= 0) {
                (k == 0 ? out_open : err_open) = false;
            } else {
                (k == 0 ? r.out : r.err).append(buf, static_cast<size_t>(got));
            }
        }
        if (count == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = write(in[1], stdin_text.data() + fed, stdin_text.size() - fed);
            if (put > 0) fed += static_cast<size_t>(put);
            if (put < 0 || fed == stdin_text.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    // Still open if the child closed its outputs before taking all its input.
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

PngFacts png_facts(const std::string &path) {
    PngFacts facts;
    cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        facts.width = cairo_image_surface_get_width(s);
        facts.height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        long long inked = 0;
        for (int y = 0; y < facts.height; ++y)
            for (int x = 0; x < facts.width; ++x) {
                uint32_t px;
                std::memcpy(&px, data + y * stride + 4 * x, 4);
                // Masks off the top byte, so only colour decides: 0xffffffff is white, 0xff000000
                // is inked.
                if ((px & 0xffffff) != 0xffffff) ++inked;
            }
        facts.inked = static_cast<double>(inked) / (static_cast<double>(facts.width) * facts.height);
    }
    cairo_surface_destroy(s);
    return facts;
}

}  // namespace emd::tool::testing
