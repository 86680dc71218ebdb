/*
 * Holds the genre names in one compile-time array and hands them out either as a reference to it
 * or as a fresh vector of strings; a genre byte is an index into this order.
 */
#include "tags/GenreNames.h"

namespace tags {

const std::array<std::string_view, kGenreCount>& GenreNameTable() {
    // kGenreCount fixes the array's size, so one name too many fails to compile, while one too few
    // would leave an empty view at the end. An index at or above kGenreCount, kNoGenre included,
    // has no entry.
    static constexpr std::array<std::string_view, kGenreCount> kNames = {
        // 0 to 79: the ID3v1 list.
        "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
        "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
        "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
        "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical",
        "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
        "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance",
        "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap",
        "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
        "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
        "Musical", "Rock & Roll", "Hard Rock",
        // 80 to 147: the extension, with this program's own spellings (81, 82, 84, 117, 123,
        // 128, 133, 136, 140, 147) kept as they are: stored tags and users rely on them.
        "Folk", "Folk/Rock", "National folk", "Swing", "Fast-fusion", "Bebob", "Latin", "Revival",
        "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
        "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
        "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
        "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
        "Powder Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo",
        "A Capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club House", "Hardcore",
        "Terror", "Indie", "BritPop", "NegerPunk", "Polsk Punk", "Beat", "Christian Gangsta",
        "Heavy Metal", "Black Metal", "Crossover", "Contemporary C", "Christian Rock", "Merengue",
        "Salsa", "Thrash Metal", "Anime", "JPop", "SynthPop"};
    // The views point into string literals, so the returned reference and its views stay valid for
    // the whole run.
    return kNames;
}

std::vector<std::string> BuildGenreNames() {
    const auto& table = GenreNameTable();
    // Each call copies every name into a new std::string, so a caller may change its list without
    // touching the table or other callers' lists.
    return {table.begin(), table.end()};
}

} // namespace tags
