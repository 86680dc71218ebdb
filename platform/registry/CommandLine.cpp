/*
 * Turns registered command lines into words and back. SplitCommandLine walks the line once with a
 * single index: it reads the first word under the program rule, where backslashes are plain, and
 * then each later word under the argument rule, where backslashes before a quote are counted.
 * QuotedProgram writes a path in the form the program rule reads back unchanged. ExpandCommand
 * splits a line and puts the address into the arguments only, never into the program.
 */
#include "platform/registry/CommandLine.h"

#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

namespace platform::registry {
namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) {
        ++i;
    }
    // An empty line, or one of only blanks, gives no words; ExpandCommand then reports that there
    // is no program.
    if (i == line.size()) {
        return args;
    }
    // The program: quotes group, "" inside quotes is a quote of the path, backslashes are
    // plain characters.
    std::string program;
    bool quoted = false;
    // The word ends at the first blank outside quotes, and an unclosed quote takes the rest of the
    // line. Example: "a b"c d gives the program "a bc" and leaves i on the blank before d.
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == '"') {
            // Example: "a""b" gives a"b as the program.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                program += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else {
            program += line[i];
        }
    }
    args.push_back(program);

    for (;;) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        std::string arg;
        quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                // Example: three backslashes and a quote give one backslash and a literal quote.
                // Two backslashes and a quote give one backslash, and the quote is left for the
                // next pass, where it toggles grouping.
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(arg);
    }
    return args;
}

// Example: a"b becomes "a""b", which the program rule in SplitCommandLine reads back as a"b.
std::string QuotedProgram(std::string_view program) {
    std::string out = "\"";
    for (const char c : program) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::vector<std::string> ExpandCommand(std::string_view commandLine, std::string_view address) {
    auto args = SplitCommandLine(commandLine);
    // A program word that is empty, such as "" on its own, counts as no program.
    if (args.empty() || args.front().empty()) {
        return {};
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].find("%1") != std::string::npos) {
            // Example: with the address x:y, "--open=%1" becomes "--open=x:y". It stays one
            // argument even when the address holds blanks.
            args[i] = text::Replace(args[i], "%1", address);
        }
    }
    return args;
}

} // namespace platform::registry
