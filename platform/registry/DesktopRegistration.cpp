/*
 * Registers a URL scheme's handler with the desktop. The registered command line is split, each
 * word is quoted at the Exec level, and the whole Exec line is then escaped as a desktop entry
 * string value. RegisterSchemeHandler writes the entry file first, and only when its text differs.
 * It then sets the entry as the default in mimeapps.list, which it edits line by line so that
 * every other line is kept. Every exception is swallowed, so a failure leaves whatever had already
 * been written.
 */
#include "platform/registry/DesktopRegistration.h"

#include "platform/fs/FileReplacement.h"
#include "platform/registry/CommandLine.h"
#include "platform/registry/XdgFolders.h"
#include "platform/text/BackslashEscape.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace platform::registry {
namespace {

// mimeapps.list and desktop entries are small; anything larger is left alone.
constexpr std::uintmax_t kMaxMimeAppsBytes = 1024 * 1024;
// Matched after trimming, so a header with blanks around it, or with a CR, still counts.
constexpr std::string_view kDefaultGroup = "[Default Applications]";

// Line feed and tab pass, because StringValue escapes them. Any other control character makes
// DesktopExecLine give the empty text.
bool HasControl(std::string_view s) {
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) {
            return true;
        }
    }
    return false;
}

// An empty argument is quoted so that it stays a word of its own.
bool NeedsQuotes(std::string_view arg) {
    if (arg.empty()) {
        return true;
    }
    for (const char c : arg) {
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// One argument at the Exec quoting level: quoted when it holds a reserved character, '"',
// '`', '$' and '\' escaped inside the quotes, '%' doubled everywhere.
std::string ExecArgument(std::string_view arg) {
    std::string out;
    const bool quote = NeedsQuotes(arg);
    if (quote) {
        out += '"';
    }
    for (const char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
        }
        out += c;
        // '%' is doubled inside or outside quotes, because a single '%' starts a field code in
        // Exec. Example: 50%off becomes 50%%off.
        if (c == '%') {
            out += '%';
        }
    }
    if (quote) {
        out += '"';
    }
    return out;
}

// The escapes of a desktop entry's string values, applied over the quoting level: a backslash,
// line feed, tab and carriage return, each as a backslash sequence.
std::string StringValue(std::string_view s) {
    return text::BackslashEscaped(s);
}

std::string Trimmed(std::string_view s) {
    // CR is trimmed too, so lines of a file with CRLF endings still match the group header.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// A final newline adds no empty line: "a\nb\n" gives {a, b}, while "a\n\nb" gives {a, "", b}. The
// rejoin adds '\n' after every line, so text without a final newline gains one.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ReadSmallFile(const std::filesystem::path& path, std::string& text) {
    std::error_code ec;
    // A missing file reads as empty and counts as a success. An error while checking whether it
    // exists counts as a failure.
    if (!std::filesystem::exists(path, ec)) {
        text.clear();
        return !ec;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // A file over the limit reports failure, and the caller leaves that file as it is.
    if (ec || size > kMaxMimeAppsBytes) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in.good() && !in.eof()) {
        return false;
    }
    text = s.str();
    return true;
}

} // namespace

bool IsUrlScheme(std::string_view scheme) {
    // Exactly one letter is rejected, because a single letter is a drive.
    if (scheme.size() < 2) {
        return false;
    }
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(scheme.front())) {
        return false;
    }
    for (const char c : scheme) {
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

std::string DesktopExecLine(std::string_view commandLine) {
    const auto args = SplitCommandLine(commandLine);
    if (args.empty() || args.front().empty()) {
        return {};
    }
    std::string exec;
    const auto append = [&exec](const std::string& word) {
        if (!exec.empty()) {
            exec += ' ';
        }
        exec += word;
    };
    // GLib takes an entry only when it finds its program as the Exec line writes it, before
    // it undoes the %% escape, so a program whose path holds '%' is never found. Such a
    // program is started by the shell's exec, its path an argument like any other.
    if (args.front().find('%') != std::string::npos) {
        // Example: the program /x/50%/p with the argument %1 gives /bin/sh -c "exec \"\$0\"
        // \"\$@\"" /x/50%%/p %u. The shell gets the program as $0 and the address in $@.
        append("/bin/sh");
        append("-c");
        append(ExecArgument("exec \"$0\" \"$@\""));
    }
    bool addressTaken = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The program word is checked as well. A control character in any word empties the whole
        // result.
        if (HasControl(args[i])) {
            return {};
        }
        // Only an argument that is exactly %1 becomes %u. An embedded one, as in --url=%1, has its
        // '%' doubled by ExecArgument and so stays literal.
        if (i > 0 && args[i] == "%1") {
            if (!addressTaken) {
                // Any later whole-%1 arguments are dropped.
                append("%u"); // an entry takes the address once
            }
            addressTaken = true;
            continue;
        }
        append(ExecArgument(args[i]));
    }
    return StringValue(exec);
}

std::string DesktopFileName(std::string_view scheme) {
    // The scheme is lowercased, so one scheme in any letter case always names the same file.
    return "orvane-" + text::ToLowerAscii(scheme) + "-handler.desktop";
}

std::string DesktopEntryText(std::string_view scheme, std::string_view commandLine) {
    const std::string exec = DesktopExecLine(commandLine);
    if (exec.empty()) {
        return {};
    }
    // A non-empty exec line implies a non-empty program word. The entry's Name is that program's
    // file name.
    const auto program = std::filesystem::path(SplitCommandLine(commandLine).front());
    const std::string lower = text::ToLowerAscii(scheme);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           StringValue(program.filename().string()) +
           "\n"
           "Comment=Opens " +
           lower +
           ": links\n"
           "Exec=" +
           exec +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=x-scheme-handler/" +
           lower + ";\n";
}

std::string WithDefaultApplication(std::string_view mimeapps, std::string_view mimeType,
                                   std::string_view desktopFile) {
    auto lines = Lines(mimeapps);
    const std::string entry = std::string(mimeType) + "=" + std::string(desktopFile);
    // A value of lines.size() means no group was found. Only the first matching header is used.
    std::size_t group = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Trimmed(lines[i]) == kDefaultGroup) {
            group = i;
            break;
        }
    }
    if (group == lines.size()) {
        // A blank line separates the new group, unless the text is empty or already ends in a
        // blank line.
        if (!lines.empty() && !Trimmed(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.emplace_back(kDefaultGroup);
        lines.push_back(entry);
    } else {
        std::size_t lastInGroup = group;
        bool replaced = false;
        for (std::size_t i = group + 1; i < lines.size(); ++i) {
            const std::string t = Trimmed(lines[i]);
            if (!t.empty() && t.front() == '[') {
                break;
            }
            const auto eq = t.find('=');
            // The key is compared exactly after trimming. Only the first matching line is
            // replaced, and later duplicates stay as they are.
            if (eq != std::string::npos && Trimmed(t.substr(0, eq)) == mimeType) {
                lines[i] = entry;
                replaced = true;
                break;
            }
            if (!t.empty()) {
                // Only non-blank lines move lastInGroup, so an insertion goes before the blank
                // lines that lead to the next group. Example: for [Default Applications], a=b, a
                // blank line and [X], the new line is inserted at index 2.
                lastInGroup = i;
            }
        }
        if (!replaced) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastInGroup) + 1, entry);
        }
    }
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

void RegisterSchemeHandler(std::string_view scheme, std::string_view commandLine) {
    try {
        if (!IsUrlScheme(scheme)) {
            return;
        }
        // An invalid scheme, or a command that cannot be written as Exec, leaves both files
        // untouched.
        const std::string entry = DesktopEntryText(scheme, commandLine);
        if (entry.empty()) {
            return;
        }
        const std::string file = DesktopFileName(scheme);
        const auto applications = DataHome() / "applications";
        std::filesystem::create_directories(applications);
        std::string existing;
        // Rewritten only when the text differs, so registering again leaves an identical file
        // alone.
        if (!ReadSmallFile(applications / file, existing) || existing != entry) {
            fs::ReplaceFileContent(applications / file, entry);
        }

        const auto config = ConfigHome();
        auto mimeappsPath = config / "mimeapps.list";
        if (std::filesystem::is_symlink(mimeappsPath)) {
            // The link's target is what gets replaced; the link itself stays in place.
            mimeappsPath = std::filesystem::canonical(mimeappsPath); // keep the link
        }
        std::string mimeapps;
        if (!ReadSmallFile(mimeappsPath, mimeapps)) {
            return; // a file we cannot read whole is not rewritten
        }
        const std::string updated = WithDefaultApplication(
            mimeapps, "x-scheme-handler/" + text::ToLowerAscii(scheme), file);
        if (updated != mimeapps) {
            // Made for the resolved target's folder, or for a config folder that does not exist
            // yet.
            std::filesystem::create_directories(mimeappsPath.parent_path());
            fs::ReplaceFileContent(mimeappsPath, updated);
        }
    } catch (const std::exception&) {
        // Silent, as every registration failure.
    }
}

} // namespace platform::registry
