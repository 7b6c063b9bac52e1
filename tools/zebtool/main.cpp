// zebtool: makes and inspects the game's archives, packs and records file. Every damaged
// input ends in a one-line message and exit status 1.

#include "zebtool/zebtool.h"

#include "platform/system.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace brisko::zebtool {

namespace {

// Looks up the command named by the first argument and runs it on the remaining ones. Registrars
// in the command files fill this list during static initialization; since the list is a local
// static, it exists at the first registration whatever order the files are initialized in. The
// take_ helpers remove options from a handler's arguments, leaving the positional ones. Exit
// status 2 means no known command was given, while fail supplies status 1.
std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

void usage(std::FILE* out) {
    std::fprintf(out, "usage:\n");
    auto sorted = commands();
    // Registration order across files is not fixed, so a copy is sorted by name. The std::string
    // makes the comparison look at the text, not the pointers.
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
    for (const auto& command : sorted) {
        std::fprintf(out, "  zebtool %s %s\n", command.name, command.usage);
    }
}

} // namespace

void command_register(const Command& command) {
    commands().push_back(command);
}

int fail(const std::string& message) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "zebtool: %s\n", line.c_str());
    return 1;
}

bool take_flag(Args& args, const std::string& flag) {
    const auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) {
        return false;
    }
    args.erase(it);
    return true;
}

// An absent option counts as success and leaves value alone, so the caller's default stands.
bool take_option(Args& args, const std::string& name, std::string& value) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) {
        return true;
    }
    if (it + 1 == args.end()) {
        fail(name + " needs a value");
        return false;
    }
    value = *(it + 1);
    // Name and value go together: {"--level", "5", "a.zeb"} becomes {"a.zeb"}. The value is copied
    // first because erasing invalidates the iterator.
    args.erase(it, it + 2);
    return true;
}

bool take_level(Args& args, int& level) {
    std::string text;
    if (!take_option(args, "--level", text)) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    // One digit is required, so "10" fails on its length and "9" on its range.
    if (text.size() != 1 || text[0] < '0' || text[0] > '8') {
        fail("--level must be 0 to 8, not " + text);
        return false;
    }
    level = text[0] - '0';
    return true;
}

} // namespace brisko::zebtool

int main(int argc, char** argv) {
    using namespace brisko::zebtool;
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        usage(stdout);
        return 0;
    }
    // The tool's names are relative to where it is run, not to the program's directory.
    std::error_code error;
    // The error_code overload reports failure without throwing; the base path is then left
    // unchanged.
    const auto here = std::filesystem::current_path(error);
    if (!error) {
        brisko::path_set_base(here.string());
    }
    const std::string name = argv[1];
    for (const auto& command : commands()) {
        if (name == command.name) {
            return command.run(Args(argv + 2, argv + argc));
        }
    }
    fail("unknown command " + name);
    usage(stderr);
    return 2;
}
