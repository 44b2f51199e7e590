// Shared by the tool's tests: scratch folders, files, running the binary.
#ifndef EMD_TOOL_TEST_SUPPORT_H
#define EMD_TOOL_TEST_SUPPORT_H

#include <set>
#include <string>
#include <vector>

namespace emd::tool::testing {

// A fresh folder, removed with its content at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::set<std::string> entries() const;  // names in the folder, hidden ones included

private:
    std::string path_;
};

void write_file(const std::string &path, const std::string &content);
std::string read_file(const std::string &path);

// A 16-bit WAV file of frames x channels samples, interleaved, in [-1, 1].
void write_wav(const std::string &path, int rate, int channels, const std::vector<double> &interleaved);

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Starts the emd binary in folder with args, its standard input, output
// and error on the descriptors given (which the child alone keeps open if
// they are close-on-exec); returns the child's id.
int spawn_emd(const std::string &folder, const std::vector<std::string> &args, int in, int out, int err);

// Runs the emd binary in folder with args, feeding stdin_text on its
// standard input.
RunResult run_emd(const std::string &folder, const std::vector<std::string> &args,
                  const std::string &stdin_text = "");

// Width, height and the share of pixels that are not white of a PNG file;
// width 0 when the file is not a PNG cairo reads.
struct PngFacts {
    int width = 0;
    int height = 0;
    double inked = 0;
};
PngFacts png_facts(const std::string &path);

}  // namespace emd::tool::testing

#endif  // EMD_TOOL_TEST_SUPPORT_H
