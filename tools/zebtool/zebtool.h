#pragma once

// zebtool's commands. Each command file registers its commands with a static
// ZebCommandRegistrar, so a new command is one more file in ZEBTOOL_SOURCES.

#include <string>
#include <vector>

namespace brisko::zebtool {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage; // arguments after the command name
    int (*run)(const Args& args);
};

void command_register(const Command& command);

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command) { command_register(command); }
};

// Prints "zebtool: <message>" as one line on standard error; returns exit status 1.
int fail(const std::string& message);
// Takes "--level N" (0..8) out of args; false with a message for a bad value.
bool take_level(Args& args, int& level);
// Takes a flag without a value; true when it was present.
bool take_flag(Args& args, const std::string& flag);
// Takes "--name VALUE"; false with a message when the value is missing.
bool take_option(Args& args, const std::string& name, std::string& value);

} // namespace brisko::zebtool
