// The tool among the system's files and signals: links followed, FIFOs and
// devices written in place, a full standard output, an ensemble stopped by
// SIGINT, a sound file cut short.
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_test_support.h"

namespace emd::tool {
namespace {

using testing::RunResult;
using testing::ScratchDir;
using testing::run_emd;
using testing::spawn_emd;

std::string two_tones_csv(int n) {
    std::ostringstream s;
    s.precision(17);
    for (int i = 0; i < n; ++i) s << std::sin(2 * M_PI * i / 50) + 0.5 * std::sin(2 * M_PI * i / 7.3) << "\n";
    return s.str();
}

mode_t kind_of(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A device that refuses every write with ENOSPC: the system's /dev/full,
// or, for root (who could replace the system's device by mistake), a node
// of the same device in the scratch folder.
std::string full_device(const ScratchDir &dir) {
    if (geteuid() != 0) return "/dev/full";
    const std::string node = dir.file("full");
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return "";
    return node;
}

// The child's status once it ends, or -1 when it has not ended within the
// time given (it is then killed).
int wait_bounded(pid_t child, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

// Lets a reader still waiting in open() go, had the tool never opened the
// FIFO; a reader already reading sees no difference.
void release_reader(const std::string &fifo) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
}

TEST(SpecialOutputs, LinksFollowedPipesAndDevicesWrittenInPlace) {
    ScratchDir dir;
    testing::write_file(dir.file("x.csv"), two_tones_csv(600));
    ASSERT_EQ(run_emd(dir.path(), {"x.csv", "-q", "-o", "plain.csv"}).status, 0);
    const std::string table = testing::read_file(dir.file("plain.csv"));

    // A link to a file, a dangling link (its target is made) and a chain.
    testing::write_file(dir.file("real.csv"), "old");
    ASSERT_EQ(symlink("real.csv", dir.file("link.csv").c_str()), 0);
    ASSERT_EQ(symlink("link.csv", dir.file("chain.csv").c_str()), 0);
    ASSERT_EQ(symlink("made.csv", dir.file("dangling.csv").c_str()), 0);
    struct Link {
        const char *name;
        const char *target;
    };
    for (const Link &l : {Link{"link.csv", "real.csv"}, Link{"chain.csv", "real.csv"}, Link{"dangling.csv", "made.csv"}}) {
        testing::write_file(dir.file("real.csv"), "old");
        const RunResult r = run_emd(dir.path(), {"x.csv", "-q", "-o", l.name});
        ASSERT_EQ(r.status, 0) << l.name << ": " << r.err;
        EXPECT_EQ(kind_of(dir.file(l.name)), S_IFLNK) << l.name;
        EXPECT_EQ(testing::read_file(dir.file(l.target)), table) << l.name;
    }

    // A FIFO gets the table as a reader reads it, and stays a FIFO.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = testing::read_file(fifo); });
    const RunResult to_fifo = run_emd(dir.path(), {"x.csv", "-q", "-o", "fifo"});
    release_reader(fifo);
    reader.join();
    EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
    EXPECT_EQ(piped, table);
    EXPECT_EQ(kind_of(fifo), S_IFIFO);

    // A reader that leaves at once: SIGPIPE ends the run, and the finished
    // file waiting to replace out.csv goes with it.
    const std::string picture_fifo = dir.file("pipe.png");
    ASSERT_EQ(mkfifo(picture_fifo.c_str(), 0600), 0);
    std::thread leaver([&] { close(open(picture_fifo.c_str(), O_RDONLY)); });
    const RunResult broken = run_emd(dir.path(), {"x.csv", "-q", "-o", "out.csv", "-p", "pipe.png"});
    release_reader(picture_fifo);
    leaver.join();
    EXPECT_EQ(broken.status, 128 + SIGPIPE) << broken.err;
    EXPECT_EQ(dir.entries().count("out.csv"), 0u);

    // A pipe known only through the process's own link to it.
    const RunResult through_proc = run_emd(dir.path(), {"x.csv", "-q", "-o", "/proc/self/fd/1"});
    EXPECT_EQ(through_proc.status, 0) << through_proc.err;
    EXPECT_NE(through_proc.out.find(table), std::string::npos);

    // A device is written, not replaced: its own error comes back.
    const std::string full = full_device(dir);
    ASSERT_FALSE(full.empty());
    const RunResult to_device = run_emd(dir.path(), {"x.csv", "-q", "-o", full});
    EXPECT_EQ(to_device.status, 1);
    EXPECT_EQ(to_device.err, "emd: cannot write '" + full + "': No space left on device\n");
    EXPECT_EQ(kind_of(full), S_IFCHR);

    // Neither a file nor a stream: refused before the decomposition.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = dir.file("socket");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    const RunResult to_socket = run_emd(dir.path(), {"x.csv", "-q", "-o", "socket"});
    close(listener);
    EXPECT_EQ(to_socket.status, 1);
    EXPECT_EQ(to_socket.err, "emd: cannot write 'socket': not a regular file, a FIFO or a character device\n");
    EXPECT_EQ(kind_of(socket_path), S_IFSOCK);

    for (const std::string &e : dir.entries()) EXPECT_NE(e.rfind(".emd-", 0), 0u) << e;
}

TEST(SpecialOutputs, FullStandardOutputIsAnError) {
    ScratchDir dir;
    testing::write_file(dir.file("x.csv"), two_tones_csv(600));
    const std::string full = full_device(dir);
    ASSERT_FALSE(full.empty());
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"x.csv", "-q"}, {"x.csv", "-q", "-o", "-"}, {"--help"}}) {
        const int out = open(full.c_str(), O_WRONLY | O_CLOEXEC);
        int err[2];
        ASSERT_GE(out, 0);
        ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
        const int in = open(dir.file("x.csv").c_str(), O_RDONLY | O_CLOEXEC);
        const pid_t child = spawn_emd(dir.path(), args, in, out, err[1]);
        for (int fd : {in, out, err[1]}) close(fd);
        std::string said;
        char buf[4096];
        for (ssize_t got; (got = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(got));
        close(err[0]);
        const int status = wait_bounded(child, std::chrono::seconds(60));
        ASSERT_TRUE(WIFEXITED(status)) << args.back();
        EXPECT_EQ(WEXITSTATUS(status), 1) << args.back();
        const std::string expected = "emd: cannot write standard output: No space left on device\n";
        ASSERT_GE(said.size(), expected.size()) << said;
        EXPECT_EQ(said.substr(said.size() - expected.size()), expected) << args.back();
    }
}

// The ensemble is made long enough to take hours; SIGINT once its threads
// run must end it by the signal, with nothing left behind.
TEST(Interrupt, EnsembleEndsBySigint) {
    for (const char *method : {"eemd", "ceemdan"}) {
        ScratchDir dir, logs;
        testing::write_file(dir.file("x.csv"), two_tones_csv(4000));
        const int out = open(logs.file("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int err = open(logs.file("err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int in = open(dir.file("x.csv").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(out >= 0 && err >= 0 && in >= 0);
        const pid_t child = spawn_emd(dir.path(),
                                      {"x.csv", "--method", method, "--ensemble", "1000000", "--threads", "2",
                                       "-o", "out.csv"},
                                      in, out, err);
        for (int fd : {in, out, err}) close(fd);
        // The engine's helper thread shows that the ensemble has begun.
        const std::string tasks = "/proc/" + std::to_string(child) + "/task";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            int count = 0;
            if (DIR *d = opendir(tasks.c_str())) {
                while (const dirent *e = readdir(d)) count += e->d_name[0] != '.';
                closedir(d);
            }
            if (count >= 2 || std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(kill(child, SIGINT), 0);
        const int status = wait_bounded(child, std::chrono::seconds(30));
        ASSERT_NE(status, -1) << method << ": still running 30 s after SIGINT";
        ASSERT_TRUE(WIFSIGNALED(status)) << method << " exit " << WEXITSTATUS(status) << ": "
                                         << testing::read_file(logs.file("err"));
        EXPECT_EQ(WTERMSIG(status), SIGINT) << method;
        EXPECT_EQ(dir.entries(), std::set<std::string>{"x.csv"}) << method;
    }
}

// Where the data chunk's size sits in a WAV file.
size_t data_size_offset(const std::string &wav) { return wav.find("data") + 4; }

TEST(ReadSignal, SoundFileShorterThanItsHeaderIsWarnedOf) {
    ScratchDir dir;
    std::vector<double> tone;
    for (int i = 0; i < 1000; ++i) tone.push_back(0.5 * std::sin(2 * M_PI * i / 40));
    testing::write_wav(dir.file("whole.wav"), 8000, 1, tone);
    const std::string whole = testing::read_file(dir.file("whole.wav"));
    const size_t data = data_size_offset(whole) + 4;
    ASSERT_EQ(whole.size(), data + 2000);
    std::string streamed = whole;  // a writer that could not seek back: no size
    streamed.replace(data - 4, 4, "\xff\xff\xff\xff");
    struct Case {
        const char *name;
        std::string bytes;
        const char *samples;
        std::string warning;
    };
    const Case cases[] = {
        {"whole.wav", whole, "1000 samples", ""},
        {"cut.wav", whole.substr(0, data + 1001), "500 samples",
         "emd: cut.wav: the file is shorter than its header says (1001 of 2000 bytes of sound): only the 500 "
         "samples it holds are decomposed\n"},
        {"streamed.wav", streamed, "1000 samples", ""},
    };
    for (const Case &c : cases) {
        testing::write_file(dir.file(c.name), c.bytes);
        const RunResult r = run_emd(dir.path(), {c.name, "-q"});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.warning) << c.name;
        EXPECT_NE(r.out.find(c.samples), std::string::npos) << c.name << ": " << r.out;
    }
}

}  // namespace
}  // namespace emd::tool
