/*
 * Turns a file or standard input into a Signal. read_signal loads all the bytes into memory, then
 * looks_like_sound chooses between parse_sound and parse_table by the leading bytes, so the file's
 * name plays no part. Either parser fills t with re and im, or t with channels and channel_names
 * when channels are asked for. Both refuse an input without samples and values that are not
 * finite, by throwing InputError through fail. For sound, libsndfile reads the same buffer through
 * a set of callbacks, so the buffer must outlive the open handle.
 */
#include "input.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "text.h"

namespace emd::tool {

namespace {

// Gives messages such as "a.csv:3: empty value in column 2", with lines counted from 1.
[[noreturn]] void fail(const std::string &name, size_t line, const std::string &what) {
    throw InputError(printable(name) + ":" + std::to_string(line) + ": " + what);
}

[[noreturn]] void fail(const std::string &name, const std::string &what) {
    throw InputError(printable(name) + ": " + what);
}

// Reads in blocks of 64 KiB until nothing more comes, without asking for a size, which a pipe
// could not give. The stream stays open: closing it is the caller's task.
std::string read_all(std::FILE *in, const std::string &name) {
    std::string data;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, got);
    // fread returns 0 at the end of the input and on an error alike; only ferror tells them apart.
    if (std::ferror(in)) fail(name, std::string("cannot read: ") + std::strerror(errno));
    return data;
}

enum class Separator { comma, semicolon, tab, blanks };

// A field as a message shows it: made printable and cut to a few dozen
// characters, so that a runaway field does not make a runaway message.
std::string shown(std::string_view field) {
    // Counted in bytes: a field of 100 bytes shows its first 40, then "... (100 characters)".
    constexpr size_t kLongest = 40;
    if (field.size() <= kLongest) return printable(field);
    return printable(field.substr(0, kLongest)) + "... (" + std::to_string(field.size()) + " characters)";
}

// Could this field be meant as a number? A header names columns, and a
// first line such as "1;2" or "3x" is a bad data line, not a header.
bool looks_numeric(std::string_view field) {
    // An optional sign, an optional point, then a digit is required: "-.5x" looks numeric, "-x"
    // and "." do not.
    size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i < field.size() && field[i] == '.') ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Only narrows the view, so the result still points into the caller's bytes.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The fields are views into line and live no longer than its bytes. With blanks, a run of them is
// one separator and no field is empty. With the other separators each one counts: "1,,2" gives
// three fields and "1," gives two, the last one empty.
std::vector<std::string_view> split(std::string_view line, Separator sep) {
    std::vector<std::string_view> fields;
    if (sep == Separator::blanks) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i == line.size()) break;
            size_t j = i;
            while (j < line.size() && !is_blank(line[j])) ++j;
            fields.push_back(line.substr(i, j - i));
            i = j;
        }
        return fields;
    }
    const char c = sep == Separator::comma ? ',' : sep == Separator::semicolon ? ';' : '\t';
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(c, start);
        // When no separator is left, end is npos, and substr with that count takes the rest of the
        // line.
        fields.push_back(trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

std::string header_name(std::string_view field) {
    // The size test keeps a field that is a single quote mark from being taken as both the opening
    // and the closing one.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        field.remove_prefix(1);
        field.remove_suffix(1);
    }
    return std::string(field);
}

// Columns are counted from 0 in the code and from 1 in messages.
std::string column_word(size_t column) { return "column " + std::to_string(column + 1); }

}  // namespace

// columns stays 0 until the first line that is neither blank nor a comment. That line fixes the
// separator and the number of columns for the rest of the table. Values are gathered by column, so
// that a whole column can be moved into the Signal at the end.
Signal parse_table(std::string_view data, const std::string &name, bool channels) {
    Signal signal;
    signal.source = name;
    size_t columns = 0;
    Separator sep = Separator::blanks;
    std::vector<std::string> header;
    std::vector<double> row;
    double previous_t = 0;
    size_t line_number = 0;
    size_t pos = 0;
    std::vector<std::vector<double>> values;

    // A byte-order mark is no part of the first field.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < data.size()) {
        // Lines end in LF, CR LF or a lone CR (old Mac files).
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = data.size();
        std::string_view line = data.substr(pos, end - pos);
        pos = end + 1;
        // CR LF is one line end, so that line numbers stay right: in "1\r\n2" the CR is at 1, pos
        // becomes 2, sees the LF and moves on to 3.
        if (end < data.size() && data[end] == '\r' && pos < data.size() && data[pos] == '\n') ++pos;
        ++line_number;
        const std::string_view content = trim(line);
        // Skipped lines have already been counted, so messages give the line's place in the file.
        if (content.empty() || content.front() == '#') continue;

        if (columns == 0) {
            // The first kind found wins, in this order: "a, b c" is split at the comma into "a"
            // and "b c". Blanks separate fields only when the line has none of the other three.
            sep = content.find(',') != std::string_view::npos   ? Separator::comma
                  : content.find(';') != std::string_view::npos  ? Separator::semicolon
                  : content.find('\t') != std::string_view::npos ? Separator::tab
                                                                  : Separator::blanks;
        }
        const auto fields = split(content, sep);
        if (columns == 0) {
            columns = fields.size();
            if (columns > 3 && !channels)
                fail(name, line_number,
                     std::to_string(columns) +
                         " columns; expected 1 (X), 2 (T, X) or 3 (T, real part, imaginary part)");
            values.assign(columns, {});
            // A first line of names, none of them a number or the start of
            // one, is a header.
            bool any_number = false;
            double v;
            // One field that looks numeric makes the line data: "time,3x" goes on to the checks
            // below and is refused there, instead of passing as two names.
            for (const auto f : fields) any_number = any_number || parse_double(f, v) || looks_numeric(f);
            if (!any_number) {
                for (const auto f : fields) header.push_back(header_name(f));
                continue;
            }
        }
        if (fields.size() != columns)
            fail(name, line_number,
                 "expected " + std::to_string(columns) + (columns == 1 ? " value" : " values") + ", found " +
                     std::to_string(fields.size()));
        row.assign(columns, 0.0);
        for (size_t c = 0; c < columns; ++c) {
            // Tested before parsing, so that a missing value gets a message of its own.
            if (fields[c].empty()) fail(name, line_number, "empty value in " + column_word(c));
            if (!parse_double(fields[c], row[c]))
                fail(name, line_number, "'" + shown(fields[c]) + "' is not a number (" + column_word(c) + ")");
            // A field can parse and still be infinite or NaN. Refusing it here also means that the
            // comparison of times below never meets a NaN.
            if (!std::isfinite(row[c]))
                fail(name, line_number,
                     "'" + shown(fields[c]) + "' is not a finite number (" + column_word(c) + ")");
        }
        if (columns >= 2 && !channels) {
            // Equal times are refused as well as falling ones. The first row of data has no
            // predecessor, and with channels no column is T, so neither is compared.
            if (!values[0].empty() && !(row[0] > previous_t))
                fail(name, line_number,
                     "T must be strictly increasing, but " + exact_number(row[0]) + " follows " +
                         exact_number(previous_t));
            previous_t = row[0];
        }
        // Tested before the row is added, so a column never grows beyond max_samples.
        if (values[0].size() >= max_samples) fail(name, line_number, "too many samples");
        for (size_t c = 0; c < columns; ++c) values[c].push_back(row[c]);
    }
    // columns is tested first because values has no element before the first line of content. A
    // table that is only a header has columns but an empty values[0].
    if (columns == 0 || values[0].empty()) fail(name, "no samples");

    const size_t n = values[0].size();
    if (channels) {
        signal.t.resize(n);
        // The table gave no times, so T is the sample number and t_given is not set.
        // decompose_ensemble then passes no times to the engine.
        for (size_t i = 0; i < n; ++i) signal.t[i] = static_cast<double>(i);
        signal.time_label = "sample";
        for (size_t c = 0; c < columns; ++c)
            signal.channel_names.push_back(c < header.size() && !header[c].empty() ? header[c] : column_word(c));
        signal.channels = std::move(values);
        return signal;
    }
    if (columns == 1) {
        signal.re = std::move(values[0]);
        signal.t.resize(n);
        for (size_t i = 0; i < n; ++i) signal.t[i] = static_cast<double>(i);
        signal.time_label = "sample";
    } else {
        // Without channels there are two or three columns here, since a wider table was refused at
        // its first line. n was taken before these moves empty the columns.
        signal.t = std::move(values[0]);
        signal.re = std::move(values[1]);
        signal.t_given = true;
        signal.time_label = header.empty() || header[0].empty() ? "t" : header[0];
        if (columns == 3) {
            signal.im = std::move(values[2]);
            signal.is_complex = true;
        }
    }
    return signal;
}

// A match only selects the parser; libsndfile can still refuse the bytes in parse_sound.
bool looks_like_sound(std::string_view data) {
    auto starts = [&](std::string_view magic) { return data.substr(0, magic.size()) == magic; };
    // The form type sits at bytes 8 to 11: a shorter file has none (and
    // substr past the end would throw).
    if (data.size() < 12) return starts("fLaC") || starts("OggS") || starts(".snd") || starts("caff");
    // These containers can hold other things than sound, so the form type must match too. The
    // marks in the last line are enough by themselves.
    if ((starts("RIFF") || starts("RIFX") || starts("RF64")) && data.substr(8, 4) == "WAVE") return true;
    if (starts("FORM") && (data.substr(8, 4) == "AIFF" || data.substr(8, 4) == "AIFC")) return true;
    return starts("fLaC") || starts("OggS") || starts(".snd") || starts("caff");
}

namespace {

// libsndfile reads the bytes already in memory, so that a pipe serves as
// well as a file.
struct MemoryFile {
    // Borrowed: the bytes belong to the caller of parse_sound.
    const std::string *data;
    // The byte to read next, kept between 0 and the size by mem_seek and mem_read.
    sf_count_t pos;
};

sf_count_t mem_length(void *user) { return static_cast<sf_count_t>(static_cast<MemoryFile *>(user)->data->size()); }

// A whence other than SEEK_CUR and SEEK_END counts from the start. A target outside the data
// returns -1 and leaves pos as it was: from pos 40, an offset of -50 is refused. The end itself is
// allowed, and a read there returns 0.
sf_count_t mem_seek(sf_count_t offset, int whence, void *user) {
    auto *f = static_cast<MemoryFile *>(user);
    const auto size = static_cast<sf_count_t>(f->data->size());
    sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? size : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > size) return -1;
    f->pos = target;
    return f->pos;
}

sf_count_t mem_read(void *ptr, sf_count_t count, void *user) {
    auto *f = static_cast<MemoryFile *>(user);
    const auto size = static_cast<sf_count_t>(f->data->size());
    if (count <= 0 || f->pos >= size) return 0;
    // Copies no more than is left: with pos 90 in 100 bytes, a request for 64 gives 10.
    const sf_count_t n = count < size - f->pos ? count : size - f->pos;
    std::memcpy(ptr, f->data->data() + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}

// Fills the write slot of the callback table; parse_sound opens the sound for reading only.
sf_count_t mem_write(const void *, sf_count_t, void *) { return 0; }

sf_count_t mem_tell(void *user) { return static_cast<MemoryFile *>(user)->pos; }

// Lets a unique_ptr close the handle on every way out of parse_sound, including the exceptions
// thrown by fail.
struct SndfileCloser {
    void operator()(SNDFILE *f) const { sf_close(f); }
};

// A WAV file cut short: libsndfile trims its frame count to the bytes
// there are, so only the data chunk's own size shows what is missing.
// Returns "K of N bytes of sound" when the chunk promises N bytes and the
// file holds K < N after its start; empty otherwise, and for the sizes 0
// and 0xFFFFFFFF a writer that cannot seek back leaves.
std::string wav_shortfall(const std::string &data) {
    if (data.size() < 12 || data.compare(8, 4, "WAVE") != 0) return {};
    const bool big_endian = data.compare(0, 4, "RIFX") == 0;
    // RF64 files leave here as well, so for them parse_sound has only the frame count to compare.
    if (!big_endian && data.compare(0, 4, "RIFF") != 0) return {};
    // Takes the most significant byte first, which is the last one in a little-endian file: the
    // hex bytes 10 00 00 00 give 16 there. The cast to unsigned char keeps a byte above 127 from
    // turning negative.
    auto size_at = [&](size_t pos) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const auto byte = static_cast<unsigned char>(data[pos + static_cast<size_t>(big_endian ? k : 3 - k)]);
            v = (v << 8) | byte;
        }
        return v;
    };
    // Chunks from byte 12: an id, a size, the body padded to an even length.
    for (size_t pos = 12; data.size() >= 8 && pos <= data.size() - 8;) {
        // The loop's bound leaves at least 8 bytes from pos, enough for the id and the size, so
        // held below cannot wrap around either.
        const std::uint32_t size = size_at(pos + 4);
        if (data.compare(pos, 4, "data") == 0) {
            const size_t held = data.size() - pos - 8;
            if (size == 0 || size == 0xFFFFFFFFu || size <= held) return {};
            return std::to_string(held) + " of " + std::to_string(size) + " bytes of sound";
        }
        // An odd body has one byte of padding: a size of 5 moves pos on by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<size_t>(size) + (size & 1u);
    }
    return {};
}

}  // namespace

Signal parse_sound(const std::string &data, const std::string &name, bool channels) {
    // io and file are declared before sound, so they are destroyed after it: closing the handle
    // may still call back into them.
    SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    MemoryFile file{&data, 0};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open_virtual(&io, SFM_READ, &info, &file));
    // There is no handle to ask after a failed open; sf_strerror with a null one gives the reason
    // for that failure.
    if (!sound) fail(name, std::string("not a readable sound file (") + sf_strerror(nullptr) + ")");
    if (!channels && info.channels != 1 && info.channels != 2)
        fail(name, std::to_string(info.channels) + " channels; expected 1 (a real signal) or 2 (a complex one)");
    // The rate divides the sample number below, so it must be positive.
    if (info.samplerate <= 0) fail(name, "the sound file has no sampling rate");
    if (info.frames <= 0) fail(name, "no samples");
    if (static_cast<unsigned long long>(info.frames) > max_samples) fail(name, "too many samples");

    // The header's frame count is only a claim: the samples are read a block
    // at a time, so that a forged count allocates nothing it does not fill.
    const auto channels_in = static_cast<size_t>(info.channels);
    std::vector<double> interleaved;
    constexpr sf_count_t kBlock = 1 << 14;
    std::vector<double> block(static_cast<size_t>(kBlock) * channels_in);
    size_t n = 0;
    for (;;) {
        // got counts frames, one sample for each channel: a full block of 16384 stereo frames is
        // 32768 doubles.
        const sf_count_t got = sf_readf_double(sound.get(), block.data(), kBlock);
        if (got <= 0) break;
        // The limits are applied before the block is kept. By the second one, a file of 1000 bytes
        // may give at most 1048576 + 1024000 = 2072576 frames.
        if (n + static_cast<size_t>(got) > max_samples) fail(name, "too many samples");
        // Defensive: a compressed stream that claims far more sound than
        // its bytes can hold is forged (real ones stay well below this).
        if (n + static_cast<size_t>(got) > (size_t{1} << 20) + 1024 * data.size())
            fail(name, "more samples than a file of this size can hold");
        interleaved.insert(interleaved.end(), block.begin(), block.begin() + got * info.channels);
        n += static_cast<size_t>(got);
    }
    // The header can promise frames and the decoder still deliver none.
    if (n == 0) fail(name, "no samples");

    Signal signal;
    // The data chunk is asked first, because libsndfile may already have trimmed info.frames. The
    // frame count is compared only when the chunk shows nothing missing. A short file gives a
    // warning, not an error, and what it holds is used.
    std::string shortfall = wav_shortfall(data);
    if (shortfall.empty() && n < static_cast<size_t>(info.frames))
        shortfall = std::to_string(n) + " of " + std::to_string(info.frames) + " samples";
    if (!shortfall.empty())
        signal.warnings.push_back(printable(name) + ": the file is shorter than its header says (" + shortfall +
                                  "): only the " + std::to_string(n) + " samples it holds are decomposed");
    signal.source = name;
    signal.t_given = true;
    signal.time_label = "t (s)";
    if (channels) {
        signal.t.resize(n);
        signal.channels.assign(channels_in, std::vector<double>(n));
        for (size_t c = 0; c < channels_in; ++c) signal.channel_names.push_back("channel " + std::to_string(c + 1));
        for (size_t i = 0; i < n; ++i) {
            // The cast makes this a division of doubles: at 44100 Hz, sample 22050 is at 0.5 s.
            signal.t[i] = static_cast<double>(i) / info.samplerate;
            for (size_t c = 0; c < channels_in; ++c) {
                // Frames follow one another in interleaved: with 2 channels, sample 3 of channel
                // 1, both counted from 0, is at 3 x 2 + 1 = 7.
                const double v = interleaved[i * channels_in + c];
                if (!std::isfinite(v))
                    fail(name, "sample " + std::to_string(i + 1) + " of channel " + std::to_string(c + 1) +
                                   " is not a finite number");
                signal.channels[c][i] = v;
            }
        }
        return signal;
    }
    signal.is_complex = info.channels == 2;
    signal.t.resize(n);
    signal.re.resize(n);
    if (signal.is_complex) signal.im.resize(n);
    for (size_t i = 0; i < n; ++i) {
        signal.t[i] = static_cast<double>(i) / info.samplerate;
        if (signal.is_complex) {
            signal.re[i] = interleaved[2 * i];
            signal.im[i] = interleaved[2 * i + 1];
        } else {
            signal.re[i] = interleaved[i];
        }
        // im is empty for a mono file, so is_complex must be tested before im[i] is read.
        if (!std::isfinite(signal.re[i]) || (signal.is_complex && !std::isfinite(signal.im[i])))
            fail(name, "sample " + std::to_string(i + 1) + " is not a finite number");
    }
    return signal;
}

Signal read_signal(const std::string &path, bool channels) {
    std::string data;
    std::string name = path;
    if (path == "-") {
        // This name replaces "-" in messages and in Signal::source.
        name = "standard input";
        data = read_all(stdin, name);
    } else {
        // Binary mode keeps the bytes of a sound file unchanged; parse_table deals with the
        // different line ends itself.
        std::FILE *in = std::fopen(path.c_str(), "rb");
        if (!in) throw InputError("cannot open '" + printable(path) + "': " + std::strerror(errno));
        try {
            data = read_all(in, name);
        } catch (...) {
            // read_all throws on a read error, so the file is closed here before the exception
            // goes on. Its message was built before this call could change errno.
            std::fclose(in);
            throw;
        }
        std::fclose(in);
    }
    return looks_like_sound(data) ? parse_sound(data, name, channels) : parse_table(data, name, channels);
}

}  // namespace emd::tool
