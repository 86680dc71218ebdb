#pragma once
// What the main window's MP3 batch does for one song: the lyric into the tag form's syncLyrics,
// the form shown, the song's full path into loadit (the hand-over itself). For the tests of the
// executables that link the tag form.
#include "tags/frmTagger.h"

#include <string>

namespace testsupport {

inline tags::frmTagger& HandOver(const std::string& lyric, const std::string& path) {
    auto& form = tags::TaggerWindow();
    form.syncLyrics.SetText(lyric);
    form.Show();
    form.loadit.SetText(path);
    return form;
}

} // namespace testsupport
