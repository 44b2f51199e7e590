// The commands the tool knows, and what each takes.
#include "decompose.h"

namespace emd::tool {
namespace {

struct CommandInfo {
    Command command;
    const char *name;
    bool complex;
    bool fixed;
};

constexpr CommandInfo commands[] = {
    {Command::emdc, "emdc", false, false},     {Command::emdc_fix, "emdc_fix", false, true},
    {Command::cemdc, "cemdc", true, false},    {Command::cemdc_fix, "cemdc_fix", true, true},
    {Command::cemdc2, "cemdc2", true, false},  {Command::cemdc2_fix, "cemdc2_fix", true, true},
};

// A linear search of the table. The fallback to the first row is reached only by a Command with no
// row of its own, which would then silently count as emdc: a new enumerator needs a row above.
const CommandInfo &info(Command command) {
    for (const auto &c : commands)
        if (c.command == command) return c;
    return commands[0];
}

}  // namespace

void check_signal(Command command, const Signal &signal) {
    // The imaginary part is compared only for complex commands, so a real command accepts a signal
    // whatever the size of its im.
    if (signal.size() == 0 || signal.size() > max_samples || signal.t.size() != signal.size() ||
        (takes_complex(command) && signal.im.size() != signal.size()))
        throw std::logic_error("malformed signal");
}

// The base is initialised before messages, so front() is read before texts is moved from. An empty
// list gives an empty what().
LibraryError::LibraryError(std::vector<std::string> texts)
    : std::runtime_error(texts.empty() ? std::string() : texts.front()), messages(std::move(texts)) {}

const char *command_name(Command command) { return info(command).name; }

// The match is exact and case-sensitive.
std::optional<Command> parse_command(std::string_view name) {
    for (const auto &c : commands)
        if (name == c.name) return c.command;
    return std::nullopt;
}

bool takes_complex(Command command) { return info(command).complex; }

bool sifts_fixed(Command command) { return info(command).fixed; }

}  // namespace emd::tool
