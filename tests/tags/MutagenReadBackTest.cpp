// Tags written by clsID3V230Writer, read back by an independent reader: python3-mutagen.
#include "ID3V230Fixtures.h"
#include "TagFormFixtures.h"
#include "support/FormsTest.h"

#include "platform/UniqueFd.h"
#include "platform/forms/Form.h"
#include "tags/clsID3V230Writer.h"
#include "tags/frmTagger.h"

#include <map>

#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace id3fixtures;
using testsupport::WriteBytes;

namespace {

struct ProcessResult {
    int exitCode = -1;
    std::string output;
};

// Runs a program (looked up in PATH) with arguments, no shell; collects its standard output.
ProcessResult RunProgram(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {};
    }
    platform::UniqueFd readEnd(pipeFds[0]);
    platform::UniqueFd writeEnd(pipeFds[1]);
    const pid_t child = ::fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        ::dup2(writeEnd.Get(), STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        readEnd.Reset();
        std::vector<char*> argv;
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    writeEnd.Reset(); // the child's copy is the only writer left: its end is the end of output
    ProcessResult result;
    char buffer[4096];
    for (;;) {
        const auto n = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    readEnd.Reset();
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A python3 that has mutagen (the system's one first: a user's PATH may hold others).
std::optional<std::string> PythonWithMutagen() {
    for (const std::string candidate : {"/usr/bin/python3", "python3"}) {
        if (RunProgram({candidate, "-c", "import mutagen.id3"}).exitCode == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Prints "KEY=<hex of the UTF-8 value>" lines for the frames the test looks at, with the
// ID3v2 tag read as ID3v2.3 (no translation to v2.4 frames, the ID3v1 block left aside).
constexpr const char* kScript = R"(
import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], translate=False, load_v1=False)
def put(key, value):
    print(key + "=" + value.encode("utf-8").hex())
put("version", "%d.%d" % tag.version[:2])
for key in ("TIT2", "TPE1", "TALB", "TYER", "TRCK", "TCON"):
    frame = tag.get(key)
    put(key, str(frame.text[0]) if frame else "<none>")
for frame in tag.getall("USLT"):
    put("USLT.lang", frame.lang)
    put("USLT.desc", frame.desc)
    put("USLT.text", frame.text)
for frame in tag.getall("COMM"):
    put("COMM.lang", frame.lang)
    put("COMM.text", str(frame.text[0]))
)";

std::string Hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

// Prints "HashKey=<hex of the frame's repr>" for every frame, and "LYRIC:HashKey=<hex>" for
// the text of each unsynchronised lyrics frame (HashKey "USLT:description:language").
constexpr const char* kAllFramesScript = R"(
import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], translate=False, load_v1=False)
for key in sorted(tag.keys()):
    frame = tag[key]
    print(key + "=" + repr(frame).encode("utf-8").hex())
    if frame.FrameID == "USLT":
        print("LYRIC:" + key + "=" + frame.text.encode("utf-8").hex())
)";

// The key of the lyrics the form writes: English, no description.
constexpr const char* kEnglishLyricKey = "USLT::eng";
constexpr const char* kEnglishLyricText = "LYRIC:USLT::eng";

std::map<std::string, std::string> Lines(const std::string& output) {
    std::map<std::string, std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        auto end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end;
        const auto line = output.substr(start, end - start);
        const auto eq = line.find('=');
        lines[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
        start = end + 1;
    }
    return lines;
}

using MutagenReadBackTest = testsupport::FormsTest;

TEST_F(MutagenReadBackTest, tagFormOverStoredTags_everyOldFrameAndTheLyricReadBack) {
    const auto python = PythonWithMutagen();
    if (!python) {
        GTEST_SKIP() << "python3 with mutagen is not installed";
    }
    const auto script = temp / "all_frames.py";
    WriteBytes(script, kAllFramesScript);
    MapDrive("e:", temp / "ipod");
    std::filesystem::create_directories(temp / "ipod" / "Music");
    const auto song = temp / "ipod" / "Music" / "song.mp3";
    const auto expectedSong = temp / "expected.mp3";
    for (const auto& c : tagformfixtures::StoredTagCases()) {
        SCOPED_TRACE(c.name);
        WriteBytes(song, tagformfixtures::OldFile(c, Audio(3000)));
        const auto old = RunProgram({*python, script.string(), song.string()});
        ASSERT_EQ(old.exitCode, 0);
        auto& form = tags::TaggerWindow();
        form.syncLyrics.SetText(tagformfixtures::kLyric);
        form.Show();
        form.loadit.SetText("e:\\Music\\song.mp3");
        const auto written = RunProgram({*python, script.string(), song.string()});
        ASSERT_EQ(written.exitCode, 0);
        const auto after = Lines(written.output);

        // Every frame of the new tag is read, as in the tag the form is to write.
        const auto expectedFrames = tagformfixtures::ExpectedFrames(c);
        std::string expectedBody;
        for (const auto& frame : expectedFrames) {
            expectedBody += frame;
        }
        WriteBytes(expectedSong, Tag(expectedBody) + Audio(3000));
        const auto reference = RunProgram({*python, script.string(), expectedSong.string()});
        ASSERT_EQ(reference.exitCode, 0);
        EXPECT_TRUE(after == Lines(reference.output));
        ASSERT_EQ(after.count(kEnglishLyricText), 1u);
        EXPECT_EQ(after.at(kEnglishLyricText), Hex(tagformfixtures::kLyric));

        if (!c.validV23) {
            // Other readers misread older versions' size fields before the write; after it
            // they read every frame.
            std::size_t framesRead = 0;
            for (const auto& entry : after) {
                if (entry.first.rfind("LYRIC:", 0) != 0) {
                    ++framesRead;
                }
            }
            EXPECT_EQ(framesRead, expectedFrames.size());
            continue;
        }
        // Every old frame but the English undescribed lyrics is read back as it was.
        const auto before = Lines(old.output);
        for (const auto& [key, value] : before) {
            if (key == kEnglishLyricKey || key == kEnglishLyricText) {
                continue;
            }
            ASSERT_EQ(after.count(key), 1u) << key;
            // A trimmed title is the one value the form changes.
            if (c.other.empty()) {
                EXPECT_EQ(after.at(key), value) << key;
            }
        }
        EXPECT_EQ(after.size(), before.size() + (before.count(kEnglishLyricKey) == 0 ? 2u : 0u));
    }
    platform::FormInstance<tags::frmTagger>::Reset();
}

TEST_F(MutagenReadBackTest, writtenTag_lyricsWithEngAndTextFramesReadBack) {
    const auto python = PythonWithMutagen();
    if (!python) {
        GTEST_SKIP() << "python3 with mutagen is not installed";
    }
    // A 3 KB lyric of CR LF separated lines, as the program delivers them.
    std::string lyric;
    for (int i = 1; lyric.size() < 3000; ++i) {
        lyric += "Line " + std::to_string(i) + ": la la la, the lyric goes on\r\n";
    }
    const auto song = temp / "song.mp3";
    WriteBytes(song, Tag(SafeFrame("TIT2", Text("Old"))) + Audio(4000) + ID3v1Block("T", 1, 2));
    tags::clsID3V230Writer writer;
    writer.SetSongTitle("Caf\xC3\xA9 Song");
    writer.SetArtist("The Artist");
    writer.SetAlbum("Album");
    writer.SetYear("1999");
    writer.SetTrack("5/12");
    writer.SetGenre("Rock");
    writer.SetComment("Nice");
    writer.SetLyrics(lyric);
    writer.WriteID3V230Tag(song.string());

    const auto script = temp / "read_tag.py";
    WriteBytes(script, kScript);
    const auto result = RunProgram({*python, script.string(), song.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"version", "2.3"},     {"TIT2", "Caf\xC3\xA9 Song"},
        {"TPE1", "The Artist"}, {"TALB", "Album"},
        {"TYER", "1999"},       {"TRCK", "5/12"},
        {"TCON", "Rock"},       {"USLT.lang", "eng"},
        {"USLT.desc", ""},      {"USLT.text", lyric},
        {"COMM.lang", "eng"},   {"COMM.text", "Nice"},
    };
    std::vector<std::pair<std::string, std::string>> got;
    std::size_t start = 0;
    while (start < result.output.size()) {
        auto end = result.output.find('\n', start);
        end = end == std::string::npos ? result.output.size() : end;
        const auto line = result.output.substr(start, end - start);
        const auto eq = line.find('=');
        got.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
        start = end + 1;
    }
    ASSERT_EQ(got.size(), expected.size()) << result.output.substr(0, 2000);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first);
        EXPECT_TRUE(got[i].second == Hex(expected[i].second)) << expected[i].first;
    }
}

} // namespace
