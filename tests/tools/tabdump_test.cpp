// Table files turned back into sources: the default set byte for byte, records that an old
// diskette may hold and mktables never writes, and sequential files laid out by other writers.
#include <gtest/gtest.h>

#include "tests/tools/tool_fixture.h"
#include "tools/source_text.h"

namespace {

using namespace tabletools;

std::string compiledDefaultsIn(const std::string& prefix) {
    const std::string dir = fixtures::makeTempDirectory(prefix);
    writeTableFiles(toolfixture::checkedSources(toolfixture::defaultSources), dir);
    return dir;
}

// Dumps every table file of `tables` and compiles the dumps again.
std::map<std::string, std::string> dumpedAndCompiled(const std::string& tables) {
    const std::string sources = fixtures::makeTempDirectory("dumped");
    for (const Layout& layout : layouts()) {
        const Table table = decodeTableFile(layout, tables + "/" + layout.fileName);
        fixtures::writeFile(sources + "/" + layout.sourceName, sourceText(table));
    }
    return toolfixture::compiled(sources);
}

void expectSameFiles(const std::string& tables, const std::map<std::string, std::string>& files) {
    EXPECT_EQ(layouts().size(), files.size());
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(fixtures::readFile(tables + "/" + name) == bytes) << name << " differs";
    }
}

TEST(Dump, DefaultTablesCompileBackByteForByte) {
    const std::string tables = compiledDefaultsIn("tables");
    expectSameFiles(tables, dumpedAndCompiled(tables));
}

TEST(Dump, RecordsThatOnlyOtherWritersMakeCompileBackByteForByte) {
    const std::string tables = compiledDefaultsIn("old");
    struct Patch {
        const char* file;
        std::size_t offset;
        std::string bytes;
    } patches[] = {
        {"RPRTHED", 4 * 20, std::string(20, '\0')},            // an unwritten record
        {"RPRTHED", 3, "\x8e"},                                // a code-page letter
        {"RPRTHED", 5 * 20, "A\\B"},                           // a backslash
        {"RRSKFCT", 8 * 8 + 6, std::string(2, '\0')},          // padding other than blanks
        {"RM2", 12, std::string("\x12\x34\x56\x00", 4)},       // zero with mantissa bits set
        {"RM2", 16, "\xff\xff\x7f\x81"},                       // 1.99999988: nine digits
        {"RM2", 20, std::string("\x00\x00\x80\x00", 4)},       // negative zero
        {"RDTH", 13 * 4, std::string("\x01\x00\x00\x01", 4)},  // below the singles' range
        {"RTOP12", 12 * 2, "\xff\xff"},                        // rank 13, not read: -1
    };
    for (const Patch& p : patches) {
        std::string bytes = fixtures::readFile(tables + "/" + p.file);
        bytes.replace(p.offset, p.bytes.size(), p.bytes);
        fixtures::writeFile(tables + "/" + p.file, bytes);
    }
    expectSameFiles(tables, dumpedAndCompiled(tables));
}

TEST(Dump, SequentialFilesAreReadAsTheProgramsReadThem) {
    const std::string tables = compiledDefaultsIn("layout");
    const Layout& systab = *layoutForFile("SYSTAB");
    const Table ours = decodeTableFile(systab, tables + "/SYSTAB");
    // One item a line, blanks around it, leading zeros, items past the table, no end mark.
    std::string other;
    for (int coefficient = 0; coefficient < 2; ++coefficient) {
        for (int r = 0; r < ours.count(); ++r) {
            other += "  " + sourceNumberText(ours.cell(r, coefficient).real) + " \r\n";
        }
    }
    other += "9,9,9\r\n";
    fixtures::writeFile(tables + "/systab", other);
    EXPECT_EQ(fixtures::readFile(tables + "/SYSTAB"),
              encodeTable(decodeTableFile(systab, tables + "/systab")));
    EXPECT_EQ(&systab, layoutForFile("systab"));
}

TEST(Dump, FilesThatCannotBeTablesAreRefused) {
    const std::string dir = fixtures::makeTempDirectory("broken");
    struct Case {
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"RM2", std::string(30, '\0'), "30 bytes are not a whole number of 28-byte records"},
        {"M1", "1,2,3\r\n\x1a", "item 4 of 560: input past end"},
        {"AGETAB", "520,290,X,388\r\n\x1a", "item 3 of 300: type mismatch"},
        {"EDT", "", "item 1 of 152: input past end"},
    };
    for (const Case& c : cases) {
        fixtures::writeFile(dir + "/" + c.file, c.bytes);
        try {
            decodeTableFile(*layoutForFile(c.file), dir + "/" + c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
        }
    }
    try {
        decodeTableFile(*layoutForFile("TITLES"), dir + "/TITLES");
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("cannot be read")) << e.what();
    }
}

}  // namespace
