// Files the tool writes appear whole or not at all: the bytes go to a
// temporary file beside the target, which is renamed over it once complete.
#ifndef EMD_TOOL_OUTPUT_FILE_H
#define EMD_TOOL_OUTPUT_FILE_H

#include <cstdio>
#include <stdexcept>
#include <string>

namespace emd::tool {

struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    // Creates the temporary file in the target's folder (OutputError when
    // that fails).
    explicit OutputFile(std::string path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    std::FILE *stream() { return stream_; }
    const std::string &path() const { return path_; }

    // Flushes and closes the temporary file; OutputError when a write
    // failed. The target is not touched yet.
    void finish();
    // Renames the finished temporary file over the target.
    void commit();

private:
    std::string path_;
    std::string temporary_;
    std::FILE *stream_ = nullptr;
    bool finished_ = false;
    bool committed_ = false;
    int signal_slot_ = -1;  // where the signal handler finds the temporary name
};

// The folder path would be written in, checked before a long computation
// (OutputError when it is missing or not writable).
void check_can_write(const std::string &path);

// Do a and b name the same existing file?
bool same_file(const std::string &a, const std::string &b);

}  // namespace emd::tool

#endif  // EMD_TOOL_OUTPUT_FILE_H
