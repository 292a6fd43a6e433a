#pragma once
// The dot-matrix printer that the suite's byte stream was made for: print modes and pitches, the
// carriage, line feeds and form feeds on continuous paper, and the control codes of a printer
// profile. Fed the stream in pieces, it hands each page to a sink as soon as the page is done.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// Positions across the paper in 1/720 inch and down it in 1/216 inch: every pitch and line
// spacing of the printer is a whole number of them.
inline constexpr int unitsPerInchAcross = 720;
inline constexpr int unitsPerInchDown = 216;

inline constexpr int picaCellUnits = 72;             // 10 characters per inch
inline constexpr int eliteCellUnits = 60;            // 12
inline constexpr int fifteenCellUnits = 48;          // 15
inline constexpr int compressedCellUnits = 42;       // 17.14, compressed pica
inline constexpr int compressedEliteCellUnits = 36;  // 20
inline constexpr int defaultLineUnits = 36;          // 6 lines per inch
inline constexpr int pageLines = 66;                 // an 11-inch page of continuous paper
inline constexpr int pageUnits = pageLines * defaultLineUnits;
inline constexpr int tabStopCells = 8;

enum class Carriage { narrow, wide, automatic };

struct CarriageSize {
    std::string_view name;
    int printLineUnits;  // the widest line the head can print
    double paperWidthInches;
};
inline constexpr CarriageSize narrowCarriage{"narrow", 8 * unitsPerInchAcross, 8.5};
inline constexpr CarriageSize wideCarriage{"wide", 136 * unitsPerInchAcross / 10, 14.875};
inline constexpr double paperHeightInches = 11.0;

// The narrowest carriage on which a line of `widestLineUnits` does not wrap.
const CarriageSize& carriageFor(Carriage carriage, int widestLineUnits);

// What a control code does on a profile's printer. `skip` codes are consumed and counted.
enum class Action : std::uint8_t {
    skip,
    nothing,
    escape,
    carriageReturn,
    lineFeed,
    formFeed,
    backspace,
    tab,
    reset,
    compressedOn,
    compressedOff,
    emphasizedOn,
    emphasizedOff,
    doubleStrikeOn,
    doubleStrikeOff,
    elite,
    pica,
    fifteenPitch,
    doubleWidthSet,  // parameter: 0/1 or '0'/'1'
    doubleWidthLineOn,
    doubleWidthLineOff,
    underlineSet,  // parameter: 0/1 or '0'/'1'
    masterSelect,  // parameter: the mode bits
    lineSpacingEighth,
    lineSpacingSevenSeventySeconds,
    lineSpacingSixth,
    lineSpacing216ths,  // parameter
    lineSpacing72nds,   // parameter
    feed216ths,         // parameter
    styleDoubleWidth,
    styleNormal,
    styleCompressed,
};

// How many bytes follow the command byte of an escape sequence.
enum class Parameters : std::uint8_t {
    fixed,          // `count` bytes
    bitImage,       // two count bytes, then that many data bytes
    bitImageMode,   // a mode byte and two count bytes, then the data
    nulTerminated,  // bytes up to a NUL, at most `count`
    formLength,     // one byte; a 0 is followed by one more
};

struct EscapeCommand {
    bool known = false;  // an unknown command is ESC and one byte
    Action action = Action::skip;
    Parameters parameters = Parameters::fixed;
    std::uint8_t count = 0;
};

struct PrinterProfile {
    std::string_view name;
    std::string_view description;
    std::array<Action, 32> controls{};  // bytes 0..31
    Action deleteByte = Action::skip;   // byte 127
    std::array<EscapeCommand, 256> escapes{};
};

// The profiles by name; the first is the default, under which every program of the suite
// prints as it was meant to.
const std::vector<PrinterProfile>& printerProfiles();
const PrinterProfile& defaultPrinterProfile();
const PrinterProfile* findPrinterProfile(std::string_view name);

// How a run of characters looks on paper.
struct RunStyle {
    int cellUnits = picaCellUnits;
    bool bold = false;
    bool underline = false;
    bool operator==(const RunStyle&) const = default;
};

// Characters printed side by side in one style; `text` holds code-page-437 bytes, blanks
// included. The position is the top left corner of the first character's cell.
struct TextRun {
    int xUnits = 0;
    int yUnits = 0;
    RunStyle style;
    std::string text;
};

struct PrintedPage {
    int number = 0;  // from 1
    std::vector<TextRun> runs;
};

class PageSink {
  public:
    virtual ~PageSink() = default;
    virtual void page(const PrintedPage& page) = 0;
};

// What the printer met in a stream.
struct PrinterStats {
    std::uint64_t bytes = 0;
    std::uint64_t printedCharacters = 0;  // blanks not counted
    std::uint64_t skippedCodes = 0;
    std::array<std::uint64_t, 32> skippedControls{};
    std::uint64_t skippedDeletes = 0;
    std::array<std::uint64_t, 256> skippedEscapes{};
    int widestLineUnits = 0;  // the right edge of the farthest character, blanks included
    int pages = 0;            // pages handed to the sink
    bool endsInsideSequence = false;
};

// One line naming the skipped codes, the most frequent first ("27 52 (x3), 7 (x1)").
std::string skippedCodesSummary(const PrinterStats& stats);

struct PrintMode {
    int pitchCellUnits = picaCellUnits;
    bool compressed = false;
    bool doubleWidth = false;
    bool doubleWidthLine = false;  // cancelled at the end of the line
    bool emphasized = false;
    bool doubleStrike = false;
    bool underline = false;
};

class DotMatrixPrinter {
  public:
    // `printLineUnits` 0 means a carriage without end (to measure the widest line); without a
    // sink the pages are counted but their text is not kept.
    DotMatrixPrinter(const PrinterProfile& profile, int printLineUnits, PageSink* sink);

    void feed(std::string_view bytes);
    // The end of the stream: the last page with print on it goes to the sink. Blank pages at
    // the end are the paper fed out after the last print and are dropped.
    void finish();

    const PrinterStats& stats() const { return stats_; }

  private:
    enum class State { text, escape, parameters, data, nulTerminated };

    void control(Action action, std::uint8_t code);
    void escapeCommand(std::uint8_t command);
    void runEscape();
    void runAction(Action action);
    void print(std::uint8_t byte);
    void feedPaper(int units);
    void newPage();
    void skipped(std::uint8_t code, bool escaped);
    RunStyle style() const;
    int cellUnits() const;

    const PrinterProfile& profile_;
    int printLineUnits_;
    PageSink* sink_;
    PrinterStats stats_;
    PrintMode mode_;
    int lineUnits_ = defaultLineUnits;
    int x_ = 0;
    int y_ = 0;
    PrintedPage page_;
    bool pageInked_ = false;
    int blankPagesHeld_ = 0;

    State state_ = State::text;
    std::uint8_t command_ = 0;
    std::string parameters_;
    std::size_t parametersWanted_ = 0;
    std::uint64_t dataLeft_ = 0;
};

}  // namespace pdf
