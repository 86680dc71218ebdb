/*
 * Sets up the fixture behind the database tests. Each case gets a fresh settings form and an iPod
 * folder in its temporary directory, mapped as drive c:, and helpers to write that folder's
 * iTunesDB and parse it.
 */
#include "IpodDbTest.h"

#include "platform/forms/Form.h"
#include "settings/settings.h"
#include "support/TempDir.h"

namespace ipoddbtest {

void IpodDbTest::SetUp() {
    FormsTest::SetUp();
    // The settings form is reset both here and in TearDown, so no drive setting carries over from
    // one case to the next.
    platform::FormInstance<settings::settings>::Reset();
    ipod = temp / "ipod";
    std::filesystem::create_directories(ipod / "iPod_Control" / "iTunes");
    // Clearing first leaves c: as the only mapped drive.
    ClearDrives();
    MapDrive("c:", ipod);
}

void IpodDbTest::TearDown() {
    platform::FormInstance<settings::settings>::Reset();
    FormsTest::TearDown();
}

std::filesystem::path IpodDbTest::DbPath() const {
    return ipod / "iPod_Control" / "iTunes" / "iTunesDB";
}

void IpodDbTest::WriteDb(std::string_view bytes) {
    testsupport::WriteBytes(DbPath(), bytes);
}

ipoddb::clsITunesDB& IpodDbTest::Parse(std::string_view bytes) {
    WriteDb(bytes);
    database->ParseDBFile();
    return *database;
}

std::size_t IpodDbTest::Warnings() const {
    std::size_t n = 0;
    for (const auto& box : dialogs.Shown()) {
        // A dialog counts only when its text matches exactly the message a fresh database object
        // gives, so other dialogs are ignored.
        n += box.text == ipoddb::clsITunesDB().GetUpdateDisallowedMessage() ? 1u : 0u;
    }
    return n;
}

} // namespace ipoddbtest
