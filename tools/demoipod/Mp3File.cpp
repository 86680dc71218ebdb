/*
 * Writes silent MP3 files. SilentFrames repeats one 417-byte frame: four header bytes describe 128
 * kbit/s, 44.1 kHz Layer III audio, and the remaining bytes are zero. WriteTaggedMp3 writes that
 * audio to the path first, then runs the ID3v2.3 writer and the ID3v1.1 writer on the same path.
 */
#include "tools/demoipod/Mp3File.h"

#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "tags/clsID3V111Writer.h"
#include "tags/clsID3V230Writer.h"

namespace demoipod {

std::string SilentFrames(int frameCount) {
    std::string frame(kFrameBytes, '\0');
    frame[0] = '\xFF'; // sync: eleven 1 bits ...
    frame[1] = '\xFB'; // ... then MPEG-1 (11), Layer III (01), no CRC (1)
    frame[2] = '\x90'; // bit rate index 9 (128 kbit/s), 44.1 kHz (00), no padding
    frame[3] = '\x40'; // joint stereo, no emphasis
    std::string audio;
    // Reserves all the bytes up front; 77 frames take 77 × 417 = 32109 bytes.
    audio.reserve(static_cast<std::size_t>(frameCount) * frame.size());
    for (int i = 0; i < frameCount; ++i) {
        audio += frame;
    }
    return audio;
}

void WriteTaggedMp3(const std::filesystem::path& file, int frameCount, const Mp3Tags& tags) {
    // The tag writers take only a path, so the audio has to be on disk at that path before they
    // run.
    platform::fs::ReplaceFileContent(file, SilentFrames(frameCount));
    const std::string path = file.string();

    tags::clsID3V230Writer v2;
    v2.SetSongTitle(tags.title);
    v2.SetArtist(tags.artist);
    v2.SetAlbum(tags.album);
    v2.SetYear(tags.year);
    v2.SetGenre(tags.genre);
    v2.SetTrack(std::to_string(tags.track));
    v2.WriteID3V230Tag(path);

    tags::clsID3V111Writer v1;
    v1.SetSongTitle(tags.title);
    v1.SetArtist(tags.artist);
    v1.SetAlbum(tags.album);
    v1.SetYear(tags.year);
    v1.SetTrack(tags.track);
    // The genre name goes through the v1 writer's GetGenre before it is set, rather than being
    // passed as it stands.
    v1.SetGenre(v1.GetGenre(tags.genre));
    v1.WriteID3V111Tag(path);
}

} // namespace demoipod
