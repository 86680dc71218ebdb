#pragma once
// Base fixture: an iPod folder mapped as drive c: (the settings window's default drive), a
// database object, and helpers to write the iTunesDB and parse it.
#include "DbFixture.h"

#include "ipoddb/clsITunesDB.h"
#include "support/FormsTest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ipoddb {

// Reaches the private members that no caller of the program uses.
class ITunesDBProbe {
public:
    static bool VerifyDBUnchanged(clsITunesDB& db) { return db.VerifyDBUnchanged(); }
    static void SortCollection(std::vector<std::int32_t>& values) {
        clsITunesDB::SortCollection(values);
    }
    static std::int32_t PlaylistTotalFileSize(const clsITunesDB& db, std::int32_t p) {
        return db.PlaylistTotalFileSize(p);
    }
};

} // namespace ipoddb

namespace ipoddbtest {

class IpodDbTest : public testsupport::FormsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path DbPath() const;
    void WriteDb(std::string_view bytes);
    // Writes the bytes as the iPod's database and parses them into db.
    ipoddb::clsITunesDB& Parse(std::string_view bytes);
    // Number of damaged-database warnings shown.
    std::size_t Warnings() const;

    std::filesystem::path ipod;
    std::unique_ptr<ipoddb::clsITunesDB> database = std::make_unique<ipoddb::clsITunesDB>();
};

} // namespace ipoddbtest
