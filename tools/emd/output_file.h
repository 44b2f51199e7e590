// Where the tool's outputs go. A regular file (or a new one) appears whole
// or not at all: the bytes go to a temporary file beside it, which is
// renamed over it once complete. A symbolic link is followed first, so that
// its target is the file replaced and the link stays a link. A FIFO or a
// character device is written in place, as the bytes come: renaming over
// it would replace the device or the pipe with a plain file. Anything else
// (a folder, a block device, a socket) is refused.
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
    // Creates the temporary file beside the target, or opens a FIFO or a
    // device for writing (which waits for a FIFO's reader); OutputError
    // when that fails.
    explicit OutputFile(std::string path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    std::FILE *stream() { return stream_; }
    const std::string &path() const { return path_; }

    // Flushes and closes the stream; OutputError when a write failed. A
    // replaced target is not touched yet.
    void finish();
    // Renames the finished temporary file over the target (nothing more for
    // what is written in place).
    void commit();

private:
    std::string path_;       // as given, for messages
    std::string target_;     // path_ with its symbolic links followed
    std::string temporary_;  // empty when written in place
    std::FILE *stream_ = nullptr;
    bool finished_ = false;
    bool committed_ = false;
    int signal_slot_ = -1;  // where the signal handler finds the temporary name
};

// The checks OutputFile makes, before a long computation: the folder a
// regular file would be written in exists and is writable, or the FIFO or
// device is writable (OutputError otherwise).
void check_can_write(const std::string &path);

// Every byte written to stream so far reached the system (it is flushed);
// else OutputError naming what (e.g. "standard output") and the cause.
void check_written(std::FILE *stream, const std::string &what);

// Do a and b name the same existing file?
bool same_file(const std::string &a, const std::string &b);

}  // namespace emd::tool

#endif  // EMD_TOOL_OUTPUT_FILE_H
