// A sequential file longer than one piece of reading: items, quoted texts and line ends that
// straddle the pieces, an end-of-file byte far into the file, and a read made again from an
// earlier position (as the error handler's retry does).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/files.h"
#include "tests/support/fixture_tables.h"

namespace {

class LongSequentialFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("pieces");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    std::filesystem::path previous_;
};

// Records of a number, a quoted text with a comma and an unquoted text, a few hundred
// kilobytes in all so that every kind of item falls on a piece boundary somewhere.
std::string records(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += std::to_string(n) + ".5,\"TEXT, " + std::to_string(n) + "\", PLAIN " +
                 std::to_string(n) + "  \r\n";
    }
    return bytes;
}

TEST_F(LongSequentialFile, EveryItemReadsTheSameAcrossThePieces) {
    constexpr int count = 20000;
    fixtures::writeFile("HDATA", records(count) + "\x1a" + "1,2,3\r\n");
    console::SequentialFile file("HDATA");
    for (int n = 1; n <= count; ++n) {
        ASSERT_FALSE(file.atEnd()) << n;
        ASSERT_EQ(float(n) + 0.5f, file.readNumber()) << n;
        ASSERT_EQ("TEXT, " + std::to_string(n), file.readText()) << n;
        ASSERT_EQ("PLAIN " + std::to_string(n), file.readText()) << n;
    }
    // The bytes after the end-of-file byte are not part of the file.
    EXPECT_TRUE(file.atEnd());
    EXPECT_TRUE(file.atEndIgnoringBlanks());
    try {
        file.readNumber();
        FAIL() << "read past the end";
    } catch (const console::BasicError& e) {
        EXPECT_EQ(console::error::inputPastEnd, e.number());
    }
}

TEST_F(LongSequentialFile, AReadIsMadeAgainFromAnEarlierPosition) {
    fixtures::writeFile("HDATA", records(20000));
    console::SequentialFile file("HDATA");
    for (int n = 1; n <= 100; ++n) {
        file.readNumber();
        file.readText();
        file.readText();
    }
    const std::size_t record101 = file.position();
    for (int n = 101; n <= 15000; ++n) {
        file.readNumber();
        file.readText();
        file.readText();
    }
    file.seek(record101);
    EXPECT_EQ(101.5f, file.readNumber());
    EXPECT_EQ("TEXT, 101", file.readText());
    EXPECT_EQ("PLAIN 101", file.readText());
}

TEST_F(LongSequentialFile, BlankLinesAfterTheLastItemReadAsTheEnd) {
    fixtures::writeFile("HDATA", "1\r\n" + std::string(100000, ' ') + "\r\n\r\n");
    console::SequentialFile file("HDATA");
    EXPECT_EQ(1.0f, file.readNumber());
    EXPECT_FALSE(file.atEnd());
    EXPECT_TRUE(file.atEndIgnoringBlanks());
}

}  // namespace

// Every separator form, the empty item, texts past 255 characters and a number followed by
// blanks, with a text before them whose length moves them to every place in a piece, also
// across its end.
TEST_F(LongSequentialFile, EachItemFormReadsTheSameWhereverItLies) {
    const std::string longText(300, 'x');
    const std::string sample = "12,-3.25\r\n4\r5\n6 ,7\t,\"Q, R\"junk,plain  \t,,\"\"\r\n" +
                               longText + ",\"" + longText + "\"\n";
    constexpr int count = 3000;
    std::string bytes;
    for (int n = 0; n < count; ++n)
        bytes += "\"" + std::string(std::size_t(n % 101), 'p') + "\"," + sample;
    fixtures::writeFile("HDATA", bytes);
    console::SequentialFile onDisk("HDATA");
    console::SequentialFile inMemory("HDATA", bytes);
    for (console::SequentialFile* file : {&onDisk, &inMemory}) {
        for (int n = 0; n < count; ++n) {
            ASSERT_EQ(std::string(std::size_t(n % 101), 'p'), file->readText()) << n;
            for (const float expected : {12.0f, -3.25f, 4.0f, 5.0f, 6.0f, 7.0f})
                ASSERT_EQ(expected, file->readNumber()) << n;
            ASSERT_EQ("Q, R", file->readText()) << n;
            ASSERT_EQ("plain", file->readText()) << n;
            ASSERT_EQ(0.0f, file->readNumber()) << n;
            ASSERT_EQ("", file->readText()) << n;
            ASSERT_EQ(std::string(255, 'x'), file->readText()) << n;
            ASSERT_EQ(std::string(255, 'x'), file->readText()) << n;
        }
        EXPECT_TRUE(file->atEnd());
    }
}

TEST_F(LongSequentialFile, IntegersAreMadeWholeWithinTheirRangeOnly) {
    console::SequentialFile file("T", "32767.4,-32768.49,2.5,-2.5,32767.5\r\n");
    EXPECT_EQ(32767, file.readInteger());
    EXPECT_EQ(-32768, file.readInteger());
    EXPECT_EQ(3, file.readInteger());
    EXPECT_EQ(-3, file.readInteger());
    try {
        file.readInteger();
        FAIL() << "32767.5 read as an integer";
    } catch (const console::BasicError& e) {
        EXPECT_EQ(console::error::overflow, e.number());
        EXPECT_EQ("reading T", e.where());
    }
}

// Items of digits alone, of every length around the nine read directly, read as the decimal
// grammar reads their text.
TEST_F(LongSequentialFile, DigitItemsReadAsTheDecimalGrammarReadsThem) {
    const std::vector<std::string> items = {
        "0",          "7",           "007",          "123456789", "000000001", "999999999",
        "1000000000", "1234567890",  "16777217",     "16777219",  "33554435",  "2147483647",
        "4294967297", "12345678901", "99999999999",  "1.5",       "-3",        "+4",
        "1E3",        "5.",          "0000000000012"};
    std::string bytes;
    for (const std::string& item : items)
        bytes += item + ",";
    bytes += "\r\n";
    fixtures::writeFile("T", bytes);
    console::SequentialFile onDisk("T");
    console::SequentialFile inMemory("T", bytes);
    for (console::SequentialFile* file : {&onDisk, &inMemory}) {
        for (const std::string& item : items)
            EXPECT_EQ(float(*console::parseDecimal(item)), file->readNumber()) << item;
        EXPECT_TRUE(file->atEndIgnoringBlanks());
    }
}

// Numbers read many at a time and texts read into a text already holding one read as each item
// read alone does, and leave the position where it leaves it, wherever the items lie in a piece.
TEST_F(LongSequentialFile, ManyNumbersAtOnceAndTextsIntoTheirRoomReadAsEachItemAlone) {
    constexpr int count = 5000;
    constexpr std::size_t numbersPerRecord = 7;
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += "\"T" + std::to_string(n) + (n % 3 == 0 ? ", X" : "") + "\"," +
                 std::to_string(n % 100000) + ",007,1234567890,-2.5, 8 ,9\r3\nplain " +
                 std::to_string(n) + std::string(std::size_t(n % 7), ' ') + ",\"Q\"junk\r\n";
    }
    fixtures::writeFile("HDATA", bytes);
    for (const bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk ? "on disk" : "in memory");
        auto alone = onDisk ? std::make_unique<console::SequentialFile>("HDATA")
                            : std::make_unique<console::SequentialFile>("HDATA", bytes);
        auto together = onDisk ? std::make_unique<console::SequentialFile>("HDATA")
                               : std::make_unique<console::SequentialFile>("HDATA", bytes);
        std::string text = std::string(300, 's');  // room of its own, longer than any text
        for (int n = 1; n <= count; ++n) {
            const std::string first = alone->readText();
            together->readText(text);
            ASSERT_EQ(first, text) << n;
            ASSERT_EQ(alone->position(), together->position()) << n;
            std::array<float, numbersPerRecord> numbers{};
            together->readNumbers(numbers);
            for (std::size_t k = 0; k < numbersPerRecord; ++k)
                ASSERT_EQ(alone->readNumber(), numbers[k]) << n << " " << k;
            ASSERT_EQ(alone->position(), together->position()) << n;
            for (int t = 0; t < 2; ++t) {
                const std::string next = alone->readText();
                together->readText(text);
                ASSERT_EQ(next, text) << n;
                ASSERT_EQ(alone->position(), together->position()) << n;
            }
        }
        EXPECT_TRUE(together->atEnd());
    }
}

// A bad item among many numbers fails as it fails alone, where it fails alone, with the numbers
// before it read; a text that cannot be read leaves the text it was to go into as it was.
TEST_F(LongSequentialFile, AFailedReadOfManyItemsStopsAtTheItemThatFails) {
    struct Case {
        const char* bytes;
        int error;
        std::size_t numbersRead;
    };
    const std::vector<Case> cases = {
        {"1,2,abc,4\r\n", console::error::typeMismatch, 2},
        {"1,1E39,3,4\r\n", console::error::overflow, 1},
        {"1,2\r\n", console::error::inputPastEnd, 2},
        {"1,2,3,4\r\n", 0, 4},
    };
    for (const Case& c : cases) {
        console::SequentialFile alone("T", c.bytes);
        console::SequentialFile together("T", c.bytes);
        int aloneError = 0;
        for (std::size_t k = 0; k < 4 && aloneError == 0; ++k) {
            try {
                alone.readNumber();
            } catch (const console::BasicError& e) {
                aloneError = e.number();
            }
        }
        std::array<float, 4> numbers = {-1, -1, -1, -1};
        int error = 0;
        try {
            together.readNumbers(numbers);
        } catch (const console::BasicError& e) {
            error = e.number();
        }
        EXPECT_EQ(c.error, aloneError) << c.bytes;
        EXPECT_EQ(c.error, error) << c.bytes;
        EXPECT_EQ(alone.position(), together.position()) << c.bytes;
        for (std::size_t k = 0; k < numbers.size(); ++k)
            EXPECT_EQ(k < c.numbersRead ? float(k + 1) : -1.0f, numbers[k]) << c.bytes << k;
    }
    console::SequentialFile file("T", "\"A\"\r\n");
    std::string text = "kept";
    file.readText(text);
    EXPECT_EQ("A", text);
    text = "kept";
    try {
        file.readText(text);
        FAIL() << "a text read past the end";
    } catch (const console::BasicError& e) {
        EXPECT_EQ(console::error::inputPastEnd, e.number());
    }
    EXPECT_EQ("kept", text);
}
