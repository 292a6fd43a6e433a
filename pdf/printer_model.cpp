/*
 * Models a dot-matrix printer: a byte stream goes in, and finished pages of positioned text runs
 * and statistics come out. A profile's tables map control bytes and escape commands to actions.
 * The byte reader follows a small state machine, so a stream may be fed in pieces cut anywhere,
 * and the actions change the print mode, the position or the page. Without a sink the same
 * movements happen but only the statistics are gathered. The caller must end with finish(), since
 * the last page is otherwise never handed on.
 */
#include "pdf/printer_model.h"

#include <algorithm>
#include <utility>

namespace pdf {

// An explicit choice wins whatever the width. For automatic, a line that exactly fills the narrow
// carriage still counts as fitting.
const CarriageSize& carriageFor(Carriage carriage, int widestLineUnits) {
    switch (carriage) {
        case Carriage::narrow:
            return narrowCarriage;
        case Carriage::wide:
            return wideCarriage;
        case Carriage::automatic:
            break;
    }
    return widestLineUnits <= narrowCarriage.printLineUnits ? narrowCarriage : wideCarriage;
}

namespace {

// The motions every printer makes: line and page, carriage return, back space and tab.
void addMotions(PrinterProfile& p) {
    p.controls[0] = Action::nothing;  // PRSETUP sends a 0 for every code not used
    p.controls[8] = Action::backspace;
    p.controls[9] = Action::tab;
    p.controls[10] = Action::lineFeed;
    p.controls[11] = Action::lineFeed;  // a vertical tab with no tab stops set
    p.controls[12] = Action::formFeed;
    p.controls[13] = Action::carriageReturn;
    p.controls[27] = Action::escape;
}

// One row of the table below. `count` is the number of parameter bytes to collect before the
// command runs; for an image that is only the header, and the data length is worked out from it.
// For a NUL-terminated list it is the most bytes taken, so 17 allows 16 stops and the closing NUL.
struct EscapeEntry {
    char command;
    Action action;
    Parameters parameters;
    std::uint8_t count;
};

// The printer family driven by escape sequences (the first family of the set-up screen). Every
// command whose length is known is listed, so that its parameters never print; those without
// an effect on the page are consumed and counted.
constexpr EscapeEntry escapeFamily[] = {
    {'@', Action::reset, Parameters::fixed, 0},
    {'E', Action::emphasizedOn, Parameters::fixed, 0},
    {'F', Action::emphasizedOff, Parameters::fixed, 0},
    {'G', Action::doubleStrikeOn, Parameters::fixed, 0},
    {'H', Action::doubleStrikeOff, Parameters::fixed, 0},
    {'M', Action::elite, Parameters::fixed, 0},
    {'P', Action::pica, Parameters::fixed, 0},
    {'g', Action::fifteenPitch, Parameters::fixed, 0},
    {'W', Action::doubleWidthSet, Parameters::fixed, 1},
    {'-', Action::underlineSet, Parameters::fixed, 1},
    {'!', Action::masterSelect, Parameters::fixed, 1},
    {14, Action::doubleWidthLineOn, Parameters::fixed, 0},
    {15, Action::compressedOn, Parameters::fixed, 0},
    {'0', Action::lineSpacingEighth, Parameters::fixed, 0},
    {'1', Action::lineSpacingSevenSeventySeconds, Parameters::fixed, 0},
    {'2', Action::lineSpacingSixth, Parameters::fixed, 0},
    {'3', Action::lineSpacing216ths, Parameters::fixed, 1},
    {'A', Action::lineSpacing72nds, Parameters::fixed, 1},
    {'J', Action::feed216ths, Parameters::fixed, 1},
    {'C', Action::skip, Parameters::formLength, 1},
    {'K', Action::skip, Parameters::bitImage, 2},
    {'L', Action::skip, Parameters::bitImage, 2},
    {'Y', Action::skip, Parameters::bitImage, 2},
    {'Z', Action::skip, Parameters::bitImage, 2},
    {'*', Action::skip, Parameters::bitImageMode, 3},
    {'B', Action::skip, Parameters::nulTerminated, 17},  // vertical tab stops
    {'D', Action::skip, Parameters::nulTerminated, 33},  // horizontal tab stops
    {'4', Action::skip, Parameters::fixed, 0},           // italic
    {'5', Action::skip, Parameters::fixed, 0},
    {'6', Action::skip, Parameters::fixed, 0},
    {'7', Action::skip, Parameters::fixed, 0},
    {'8', Action::skip, Parameters::fixed, 0},
    {'9', Action::skip, Parameters::fixed, 0},
    {'<', Action::skip, Parameters::fixed, 0},
    {'#', Action::skip, Parameters::fixed, 0},
    {'=', Action::skip, Parameters::fixed, 0},
    {'>', Action::skip, Parameters::fixed, 0},
    {'O', Action::skip, Parameters::fixed, 0},
    {'T', Action::skip, Parameters::fixed, 0},  // ends super- and subscript
    {'%', Action::skip, Parameters::fixed, 1},
    {'/', Action::skip, Parameters::fixed, 1},
    {'I', Action::skip, Parameters::fixed, 1},
    {'N', Action::skip, Parameters::fixed, 1},
    {'Q', Action::skip, Parameters::fixed, 1},
    {'R', Action::skip, Parameters::fixed, 1},
    {'S', Action::skip, Parameters::fixed, 1},
    {'U', Action::skip, Parameters::fixed, 1},
    {'a', Action::skip, Parameters::fixed, 1},
    {'i', Action::skip, Parameters::fixed, 1},
    {'j', Action::skip, Parameters::fixed, 1},
    {'k', Action::skip, Parameters::fixed, 1},
    {'l', Action::skip, Parameters::fixed, 1},
    {'p', Action::skip, Parameters::fixed, 1},
    {'q', Action::skip, Parameters::fixed, 1},
    {'r', Action::skip, Parameters::fixed, 1},
    {'s', Action::skip, Parameters::fixed, 1},
    {'t', Action::skip, Parameters::fixed, 1},
    {'w', Action::skip, Parameters::fixed, 1},
    {'x', Action::skip, Parameters::fixed, 1},
    {'$', Action::skip, Parameters::fixed, 2},
    {'\\', Action::skip, Parameters::fixed, 2},
    {'?', Action::skip, Parameters::fixed, 2},
    {'e', Action::skip, Parameters::fixed, 2},
    {'f', Action::skip, Parameters::fixed, 2},
    {':', Action::skip, Parameters::fixed, 3},
};

// The cast to an unsigned byte keeps the table index from being negative. Rows are written over
// whatever the profile held for that command.
void addEscapeFamily(PrinterProfile& p) {
    p.controls[14] = Action::doubleWidthLineOn;
    p.controls[15] = Action::compressedOn;
    p.controls[18] = Action::compressedOff;
    p.controls[20] = Action::doubleWidthLineOff;
    for (const EscapeEntry& e : escapeFamily) {
        p.escapes[std::uint8_t(e.command)] = {true, e.action, e.parameters, e.count};
    }
}

// The printer family driven by single style bytes (the second family of the set-up screen,
// the one WHYSMOKE's report was made for), with ESC T for emphasized print.
void addStyleBytes(PrinterProfile& p) {
    p.controls[28] = Action::styleCompressed;
    p.controls[30] = Action::styleNormal;
    p.controls[31] = Action::styleDoubleWidth;
    // Replaces the entry that addEscapeFamily makes for the same command, where it has no effect
    // on the page.
    p.escapes['T'] = {true, Action::emphasizedOn, Parameters::fixed, 0};
}

std::vector<PrinterProfile> makeProfiles() {
    // The lookup tables start out empty and are filled by the add functions that follow.
    PrinterProfile suite{"suite",
                         "what the suite's programs send: the escape codes, ESC T emphasized and "
                         "the style bytes 28, 30 and 31 (the default)",
                         {},
                         Action::skip,
                         {}};
    addMotions(suite);
    addEscapeFamily(suite);
    // Must come after addEscapeFamily: both set ESC T, and the later one wins. In the other order
    // ESC T would be skipped and emphasized print lost.
    addStyleBytes(suite);
    PrinterProfile escapeCodes{"escape-codes",
                               "a printer of escape sequences: 15 compressed, ESC E emphasized, "
                               "ESC M elite, ESC W double width, ESC - underline",
                               {},
                               Action::skip,
                               {}};
    addMotions(escapeCodes);
    addEscapeFamily(escapeCodes);
    PrinterProfile styleBytes{"style-bytes",
                              "a printer of style bytes: 31 double width, 30 normal, "
                              "28 compressed, ESC T emphasized",
                              {},
                              Action::skip,
                              {}};
    addMotions(styleBytes);
    addStyleBytes(styleBytes);
    // The order matters, as defaultPrinterProfile() takes the first entry.
    return {suite, escapeCodes, styleBytes};
}

}  // namespace

const std::vector<PrinterProfile>& printerProfiles() {
    // Built on first use and never changed afterwards, so references and pointers to its entries
    // stay valid while the program runs.
    static const std::vector<PrinterProfile> profiles = makeProfiles();
    return profiles;
}

const PrinterProfile& defaultPrinterProfile() {
    return printerProfiles().front();
}

// The name must match exactly, including case; an unknown one gives null, which the caller has to
// test.
const PrinterProfile* findPrinterProfile(std::string_view name) {
    for (const auto& p : printerProfiles()) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// Lists the most frequent kinds first, escape commands with a leading 27. Three skipped bytes 7
// and five skipped ESC R give "27 82 (x5), 7 (x3)". Nothing skipped gives an empty text.
std::string skippedCodesSummary(const PrinterStats& stats) {
    std::vector<std::pair<std::uint64_t, std::string>> kinds;
    for (std::size_t c = 0; c < stats.skippedControls.size(); ++c) {
        if (stats.skippedControls[c] > 0)
            kinds.emplace_back(stats.skippedControls[c], std::to_string(c));
    }
    if (stats.skippedDeletes > 0) kinds.emplace_back(stats.skippedDeletes, "127");
    for (std::size_t c = 0; c < stats.skippedEscapes.size(); ++c) {
        if (stats.skippedEscapes[c] > 0)
            kinds.emplace_back(stats.skippedEscapes[c], "27 " + std::to_string(c));
    }
    // A stable sort leaves kinds with equal counts in the order they were gathered: control bytes,
    // 127, then escape commands.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr std::size_t shown = 6;
    std::string line;
    for (std::size_t i = 0; i < kinds.size() && i < shown; ++i) {
        if (!line.empty()) line += ", ";
        line += kinds[i].second + " (x" + std::to_string(kinds[i].first) + ")";
    }
    // Counts the kinds left out, not how often they occurred: eight kinds end in "and 2 more".
    if (kinds.size() > shown) line += " and " + std::to_string(kinds.size() - shown) + " more";
    return line;
}

// A line width of 0 turns off wrapping, so widestLineUnits can show the full length of long lines.
// A null sink means that only statistics are wanted.
DotMatrixPrinter::DotMatrixPrinter(const PrinterProfile& profile, int printLineUnits,
                                   PageSink* sink)
    : profile_(profile), printLineUnits_(printLineUnits), sink_(sink) {}

void DotMatrixPrinter::feed(std::string_view bytes) {
    stats_.bytes += bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes[i]);
        switch (state_) {
            case State::text:
                // Bytes from 128 up print like letters. 127 has its own entry in the profile
                // because the control table is indexed by the codes below 32.
                if (b >= 32 && b != 127) {
                    print(b);
                } else {
                    control(b == 127 ? profile_.deleteByte : profile_.controls[b], b);
                }
                break;
            case State::escape:
                escapeCommand(b);
                break;
            case State::parameters:
                parameters_.push_back(char(b));
                // An exact match is enough, since bytes arrive one at a time and runEscape()
                // either ends the sequence or raises parametersWanted_.
                if (parameters_.size() == parametersWanted_) runEscape();
                break;
            case State::data: {
                // Jumps over image data in one step. The loop adds 1 to i itself, hence n - 1; n
                // is at least 1, because this state is entered only with data left. With 100 bytes
                // due and 40 here, 60 are taken from the next call.
                const std::uint64_t n = std::min<std::uint64_t>(dataLeft_, bytes.size() - i);
                i += std::size_t(n) - 1;
                dataLeft_ -= n;
                if (dataLeft_ == 0) state_ = State::text;
                break;
            }
            case State::nulTerminated:
                // Ends at the NUL or at the longest length allowed, so a list without its NUL
                // cannot swallow the rest of the job.
                if (b == 0 || --dataLeft_ == 0) state_ = State::text;
                break;
        }
    }
}

// Closes the stream. A sequence cut off in its command or parameters is counted here; image data
// and tab lists were counted when they began and must not be counted twice.
void DotMatrixPrinter::finish() {
    if (state_ != State::text) {
        stats_.endsInsideSequence = true;
        if (state_ == State::escape) skipped(27, false);
        if (state_ == State::parameters) skipped(command_, true);
        state_ = State::text;
    }
    // A last page without print is dropped, as are blank pages held before it, so a job ending in
    // a form feed gets no extra sheet.
    if (pageInked_) newPage();
}

// Keeps the total and the count for the kind in step. `escaped` tells an escape command from a
// plain control byte with the same number.
void DotMatrixPrinter::skipped(std::uint8_t code, bool escaped) {
    ++stats_.skippedCodes;
    if (escaped) {
        ++stats_.skippedEscapes[code];
    } else if (code == 127) {
        ++stats_.skippedDeletes;
    } else {
        ++stats_.skippedControls[code];
    }
}

void DotMatrixPrinter::control(Action action, std::uint8_t code) {
    if (action == Action::skip) {
        skipped(code, false);
        return;
    }
    if (action == Action::escape) {
        state_ = State::escape;
        return;
    }
    // A plain control code has no parameters; clearing them keeps runAction() from reading those
    // of an earlier escape command.
    command_ = 0;
    parameters_.clear();
    runAction(action);
}

void DotMatrixPrinter::escapeCommand(std::uint8_t command) {
    command_ = command;
    parameters_.clear();
    const EscapeCommand& c = profile_.escapes[command];
    // Back to text before anything else, so an unknown command costs only its two bytes and
    // whatever follows it is printed.
    state_ = State::text;
    if (!c.known) {
        skipped(command, true);
        return;
    }
    switch (c.parameters) {
        case Parameters::fixed:
        case Parameters::formLength:
        case Parameters::bitImage:
        case Parameters::bitImageMode:
            if (c.count == 0) {
                runEscape();
            } else {
                parametersWanted_ = c.count;
                state_ = State::parameters;
            }
            return;
        case Parameters::nulTerminated:
            // Counted at once, because the list ends in feed() without passing through
            // runEscape().
            skipped(command, true);
            dataLeft_ = c.count;
            state_ = State::nulTerminated;
            return;
    }
}

// Runs when the parameters are complete. The sequence is taken as finished first, and the cases
// below reopen it if more bytes belong to it.
void DotMatrixPrinter::runEscape() {
    const EscapeCommand& c = profile_.escapes[command_];
    const auto parameter = [this](std::size_t i) { return std::uint8_t(parameters_[i]); };
    state_ = State::text;
    dataLeft_ = 0;
    switch (c.parameters) {
        case Parameters::formLength:
            // A first byte of 0 means one more byte follows. Asking for two in total keeps the 0
            // in place, so on the second call the size is 2 and this test fails, which ends the
            // sequence.
            if (parameters_.size() == 1 && parameter(0) == 0) {  // the length in inches follows
                parametersWanted_ = 2;
                state_ = State::parameters;
                return;
            }
            break;
        // The column count comes low byte first: parameters 64 and 1 give 64 + 256 = 320 bytes of
        // data to pass over.
        case Parameters::bitImage:
            dataLeft_ = parameter(0) + 256u * parameter(1);
            break;
        // The mode comes before the count. Mode 33 with 64 and 1 gives 320 columns of three bytes,
        // so 960; mode 0 gives 320.
        case Parameters::bitImageMode:
            // Modes from 32 on are 24-pin images of three bytes a column.
            dataLeft_ = (parameter(1) + 256u * parameter(2)) * (parameter(0) >= 32 ? 3u : 1u);
            break;
        case Parameters::fixed:
        case Parameters::nulTerminated:
            break;
    }
    // An image of no columns stays in the text state, as feed() needs at least one byte to pass
    // over in the data state.
    if (dataLeft_ > 0) state_ = State::data;
    // Counted once for the whole sequence, however much data follows it.
    if (c.action == Action::skip) {
        skipped(command_, true);
        return;
    }
    runAction(c.action);
}

void DotMatrixPrinter::runAction(Action action) {
    // The cast keeps parameters from 128 up positive; a missing parameter counts as 0.
    const int parameter = parameters_.empty() ? 0 : std::uint8_t(parameters_[0]);
    switch (action) {
        case Action::skip:
        case Action::escape:
        case Action::nothing:
            return;
        case Action::carriageReturn:
            x_ = 0;
            return;
        // Also returns to the left edge, so a line feed with or without a carriage return before
        // it starts the next line at the same place. Double width set for one line ends here.
        case Action::lineFeed:
            x_ = 0;
            mode_.doubleWidthLine = false;
            feedPaper(lineUnits_);
            return;
        case Action::formFeed:
            x_ = 0;
            mode_.doubleWidthLine = false;
            newPage();
            // newPage() leaves y_ alone because feedPaper() needs the remainder; a form feed has
            // to set the top of the page itself.
            y_ = 0;
            return;
        case Action::backspace:
            // Moves by the width of the present style, which may differ from that of the character
            // just printed, and stops at the left edge.
            x_ = std::max(0, x_ - cellUnits());
            return;
        case Action::tab: {
            const int stop = tabStopCells * cellUnits();
            // Stops are spaced in cells of the present width, so they move with the pitch. The
            // division rounds down before adding 1, so a position exactly on a stop goes to the
            // next one. A stop beyond the carriage leaves the position as it is.
            const int next = (x_ / stop + 1) * stop;
            if (printLineUnits_ == 0 || next <= printLineUnits_) x_ = next;
            return;
        }
        // Restores style and line spacing only. The position, the page so far and the statistics
        // stay.
        case Action::reset:
            mode_ = PrintMode{};
            lineUnits_ = defaultLineUnits;
            return;
        case Action::compressedOn:
            mode_.compressed = true;
            return;
        case Action::compressedOff:
            mode_.compressed = false;
            return;
        case Action::emphasizedOn:
            mode_.emphasized = true;
            return;
        case Action::emphasizedOff:
            mode_.emphasized = false;
            return;
        case Action::doubleStrikeOn:
            mode_.doubleStrike = true;
            return;
        case Action::doubleStrikeOff:
            mode_.doubleStrike = false;
            return;
        case Action::elite:
            mode_.pitchCellUnits = eliteCellUnits;
            return;
        case Action::pica:
            mode_.pitchCellUnits = picaCellUnits;
            return;
        case Action::fifteenPitch:
            mode_.pitchCellUnits = fifteenCellUnits;
            return;
        case Action::doubleWidthSet:  // 1 and '1' switch on, 0 and '0' off
            // The lowest bit decides, since '1' is 49 and odd while '0' is 48 and even.
            mode_.doubleWidth = (parameter & 1) != 0;
            return;
        case Action::doubleWidthLineOn:
            mode_.doubleWidthLine = true;
            return;
        case Action::doubleWidthLineOff:
            mode_.doubleWidthLine = false;
            return;
        case Action::underlineSet:
            mode_.underline = (parameter & 1) != 0;
            return;
        case Action::masterSelect:
            // One byte sets all these styles together, and a clear bit switches its style off. The
            // value 40 is 32 + 8: pica, emphasized and double width, with compressed, double
            // strike and underline ended. One-line double width is not touched.
            mode_.pitchCellUnits = (parameter & 1) != 0 ? eliteCellUnits : picaCellUnits;
            mode_.compressed = (parameter & 4) != 0;
            mode_.emphasized = (parameter & 8) != 0;
            mode_.doubleStrike = (parameter & 16) != 0;
            mode_.doubleWidth = (parameter & 32) != 0;
            mode_.underline = (parameter & 128) != 0;
            return;
        case Action::lineSpacingEighth:
            lineUnits_ = unitsPerInchDown / 8;
            return;
        case Action::lineSpacingSevenSeventySeconds:
            lineUnits_ = 7 * unitsPerInchDown / 72;
            return;
        case Action::lineSpacingSixth:
            lineUnits_ = defaultLineUnits;
            return;
        case Action::lineSpacing216ths:
            // The parameter is already in paper units. A value of 0 makes later lines print over
            // each other until the spacing is changed.
            lineUnits_ = parameter;
            return;
        case Action::lineSpacing72nds:
            // Multiplying before dividing keeps the fraction: 12 becomes 36 with 216 units to the
            // inch, where 12 / 72 alone would be 0.
            lineUnits_ = parameter * unitsPerInchDown / 72;
            return;
        case Action::feed216ths:
            // Feeds once without changing the line spacing, and keeps the position across the
            // page.
            feedPaper(parameter);
            return;
        case Action::styleDoubleWidth:
            mode_.doubleWidth = true;
            return;
        case Action::styleNormal:
            // Goes back to pica at single width; emphasized, double strike, underline and the line
            // spacing stay as they were.
            mode_.pitchCellUnits = picaCellUnits;
            mode_.compressed = false;
            mode_.doubleWidth = false;
            mode_.doubleWidthLine = false;
            return;
        case Action::styleCompressed:
            mode_.compressed = true;
            mode_.doubleWidth = false;
            return;
    }
}

// The width of one character in the present mode. Compressed narrows pica and elite, each to its
// own width, and leaves fifteen pitch as it is. Both kinds of double width together still double
// only once.
int DotMatrixPrinter::cellUnits() const {
    int units = mode_.pitchCellUnits;
    if (mode_.compressed) {
        if (units == picaCellUnits) units = compressedCellUnits;
        if (units == eliteCellUnits) units = compressedEliteCellUnits;
    }
    if (mode_.doubleWidth || mode_.doubleWidthLine) units *= 2;
    return units;
}

RunStyle DotMatrixPrinter::style() const {
    // Emphasized and double strike look the same on the page, so they share one flag; switching
    // off one keeps the flag while the other is on.
    return {cellUnits(), mode_.emphasized || mode_.doubleStrike, mode_.underline};
}

// Places one character and moves on by its width. Wrapping comes first, because it can change the
// width, the line and even the page that the rest of the method works on.
void DotMatrixPrinter::print(std::uint8_t byte) {
    int width = cellUnits();
    // A character that ends exactly at the edge still fits; only one that would cross it goes to
    // the next line.
    if (printLineUnits_ > 0 && x_ + width > printLineUnits_) {
        // The line is longer than the carriage: the printer prints it and goes on below.
        x_ = 0;
        mode_.doubleWidthLine = false;
        feedPaper(lineUnits_);
        // Measured again because the wrap has ended one-line double width.
        width = cellUnits();
    }
    stats_.widestLineUnits = std::max(stats_.widestLineUnits, x_ + width);
    // A space or byte 255 leaves no ink, so a page holding only these counts as blank, unless they
    // are underlined. They still count toward the widest line.
    const bool blank = byte == ' ' || byte == 255;
    if (!blank) {
        ++stats_.printedCharacters;
        pageInked_ = true;
    }
    if (sink_) {
        const RunStyle s = style();
        if (s.underline) pageInked_ = true;
        TextRun* last = page_.runs.empty() ? nullptr : &page_.runs.back();
        // Adds to the last run only if line and style match and the run ends exactly here: a run
        // at 20 with 3 cells of 10 ends at 50, so a character at 50 joins it. After a tab, a back
        // space or a style change a new run starts, and overprinted characters keep their own
        // positions.
        if (last && last->yUnits == y_ && last->style == s &&
            last->xUnits + int(last->text.size()) * s.cellUnits == x_) {
            last->text.push_back(char(byte));
        } else {
            page_.runs.push_back({x_, y_, s, std::string(1, char(byte))});
        }
    } else if (mode_.underline) {
        // Without a sink no runs are built, but underlined blanks must still ink the page, or the
        // page count would differ from that of a run with a sink.
        pageInked_ = true;
    }
    x_ += width;
}

// The paper is continuous, so what is left of a feed carries over: 36 units from a point 10 above
// the end of the page land 26 below the top of the next. The loop covers feeds longer than a page.
void DotMatrixPrinter::feedPaper(int units) {
    y_ += units;
    while (y_ >= pageUnits) {  // over the perforation onto the next page
        newPage();
        y_ -= pageUnits;
    }
}

// Ends the present page. Numbers are given out only when a printed page follows, so print, three
// form feeds and print again give page 1, blank pages 2 and 3, and page 4. Blank pages at the end
// never reach the sink or the count, and a job of control codes alone has 0 pages.
void DotMatrixPrinter::newPage() {
    if (pageInked_) {
        // Blank pages are handed on only when print follows them.
        PrintedPage blank;
        for (; blankPagesHeld_ > 0; --blankPagesHeld_) {
            blank.number = ++stats_.pages;
            if (sink_) sink_->page(blank);
        }
        page_.number = ++stats_.pages;
        // The sink gets a reference to page_, whose runs are cleared right after, so it must use
        // or copy them during the call.
        if (sink_) sink_->page(page_);
    } else {
        ++blankPagesHeld_;
    }
    // Also drops runs of plain spaces from a page that counted as blank, so they cannot show up on
    // the next one.
    page_.runs.clear();
    pageInked_ = false;
}

}  // namespace pdf
