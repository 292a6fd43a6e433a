// The terminal backend on ncursesw: the only file that includes curses.
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/terminal.h"

// Curses comes last: its macros (clear, move, scroll) would rename the console's methods.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
// term.h names every capability by a macro; these two would rename Screen's sizes.
#undef lines
#undef columns

namespace console {

namespace {

// DOS colour numbers (blue = 1, red = 4) in curses' order (red = 1, blue = 4).
constexpr short cursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What a signal that ends the program must undo at once: the bytes that leave the program's
// screen modes and the terminal's modes from before the program. Written by start(), read by
// the handler, which may only make system calls.
struct TerminalRestore {
    std::array<char, 512> bytes{};
    std::size_t length = 0;
    termios modes{};
    bool haveModes = false;
    volatile std::sig_atomic_t active = 0;  // the program has the terminal
};
TerminalRestore terminalRestore;

constexpr int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// A closed window (SIGHUP), kill or an interrupt: the terminal is given back in cooked mode on
// its own screen, then the signal ends the program as it would have (status 128 + signal).
void giveTerminalBackAndEnd(int sig) {
    if (terminalRestore.active) {
        std::size_t done = 0;
        while (done < terminalRestore.length) {
            const ssize_t n = ::write(STDOUT_FILENO, terminalRestore.bytes.data() + done,
                                      terminalRestore.length - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        if (terminalRestore.haveModes) ::tcsetattr(STDOUT_FILENO, TCSANOW, &terminalRestore.modes);
    }
    ::signal(sig, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
}

// Handlers for the signals that end a program, where nobody has chosen otherwise (a signal
// ignored under nohup stays ignored). Curses then leaves them alone.
void catchEndingSignals() {
    for (int sig : endingSignals) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = giveTerminalBackAndEnd;
        sigfillset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

// A terminfo string without its padding marks ("$<5>"), which only tputs understands.
void appendCapability(std::string& out, const char* name) {
    const char* value = tigetstr(name);
    if (!value || value == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
}

// Why the terminal named by TERM cannot show the screen, or nothing when it can.
std::string terminalTypeProblem() {
    const char* term = std::getenv("TERM");
    if (!term || !*term) return "TERM is not set";
    const std::string type = term;
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK) {
        return "the terminal type \"" + type + "\" is not known here (TERM=" + type + ")";
    }
    const char* cursorAddress = tigetstr("cup");
    const bool placesCursor = cursorAddress && cursorAddress != reinterpret_cast<const char*>(-1);
    const bool generic = tigetflag("gn") > 0;
    del_curterm(cur_term);
    if (!placesCursor || generic) {
        return "the terminal type \"" + type + "\" cannot place the cursor (TERM=" + type + ")";
    }
    return {};
}

class TerminalRenderer : public Renderer {
  public:
    bool start() {
        problem_ = terminalTypeProblem();
        if (!problem_.empty()) return false;
        // Only the character type: numbers are read and written the same in every locale.
        std::setlocale(LC_CTYPE, "");
        chooseGlyphs(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
        terminalRestore.haveModes = ::tcgetattr(STDOUT_FILENO, &terminalRestore.modes) == 0;
        catchEndingSignals();
        // newterm, unlike initscr, reports an unusable terminal instead of ending the program.
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) return false;
        set_term(screen_);
        started_ = true;
        std::string restore;
        for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"})
            appendCapability(restore, capability);
        terminalRestore.length = std::min(restore.size(), terminalRestore.bytes.size());
        std::memcpy(terminalRestore.bytes.data(), restore.data(), terminalRestore.length);
        setupModes();
        terminalRestore.active = 1;
        return true;
    }

    const std::string& problem() const { return problem_; }

    ~TerminalRenderer() override {
        terminalRestore.active = 0;
        if (started_ && !suspended_) endwin();
        if (screen_) delscreen(screen_);
    }

    void present(const Screen& screen, bool force) override {
        if (suspended_) return;
        const auto now = std::chrono::steady_clock::now();
        // A fast stream of output is shown at most 30 times a second; waits always show it.
        if (!force && now - lastPresent_ < std::chrono::milliseconds(33)) return;
        lastPresent_ = now;
        if (!fullRedraw_ && screen.version() == drawnVersion_ && screen.cursorRow() == drawnRow_ &&
            screen.cursorColumn() == drawnColumn_) {
            return;
        }
        int maxRows = 0, maxColumns = 0;
        getmaxyx(stdscr, maxRows, maxColumns);
        if (maxRows < Screen::rows || maxColumns < Screen::columns) {
            showSizeNotice(maxRows, maxColumns);
            return;
        }
        if (noticeShown_) {
            erase();
            noticeShown_ = false;
            fullRedraw_ = true;
        }
        for (int r = 1; r <= Screen::rows && r <= maxRows; ++r) {
            for (int c = 1; c <= Screen::columns && c <= maxColumns; ++c) {
                const Cell& cell = screen.cell(r, c);
                Cell& shown = drawn_[std::size_t((r - 1) * Screen::columns + (c - 1))];
                if (!fullRedraw_ && shown == cell) continue;
                drawCell(r, c, cell);
                shown = cell;
            }
        }
        fullRedraw_ = false;
        drawnVersion_ = screen.version();
        drawnRow_ = screen.cursorRow();
        drawnColumn_ = screen.cursorColumn();
        curs_set(screen.cursorVisible() ? 1 : 0);
        move(std::min(drawnRow_, maxRows) - 1, std::min(drawnColumn_, maxColumns) - 1);
        refresh();
    }

    void suspend() override {
        if (started_ && !suspended_) {
            terminalRestore.active = 0;
            endwin();
            suspended_ = true;
        }
    }

    void resume() override {
        if (started_ && suspended_) {
            refresh();
            setupModes();
            suspended_ = false;
            fullRedraw_ = true;
            terminalRestore.active = 1;
        }
    }

    void noteResize() { fullRedraw_ = true; }

    // The terminal's own screen comes back when the program ends; the last screen is written
    // onto it as text, so that what the program left (a menu, a summary) stays in view.
    void finish(const Screen& screen) override {
        suspend();
        int last = Screen::rows;
        auto rowText = [&](int r) {
            std::string t = screen.rowBytes(r);
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            return t;
        };
        while (last > 0 && rowText(last).empty())
            --last;
        for (int r = 1; r <= last; ++r) {
            const std::string line = cp437ToUtf8(rowText(r)) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        std::fflush(stdout);
    }

  private:
    // A window smaller than the screen would cut rows off: instead it says, centred on what
    // fits, what is needed, until a resize makes room. The program goes on meanwhile.
    void showSizeNotice(int maxRows, int maxColumns) {
        if (noticeShown_ && noticeRows_ == maxRows && noticeColumns_ == maxColumns) return;
        noticeShown_ = true;
        noticeRows_ = maxRows;
        noticeColumns_ = maxColumns;
        fullRedraw_ = true;
        const std::string text = "PC VIVORA needs a window of " + std::to_string(Screen::columns) +
                                 " x " + std::to_string(Screen::rows) + "; this one is " +
                                 std::to_string(maxColumns) + " x " + std::to_string(maxRows) +
                                 ". Please enlarge it.";
        std::vector<std::string> lines;
        std::string line;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            if (!line.empty() && int(line.size() + 1 + word.size()) > maxColumns) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            start = end + 1;
        }
        if (!line.empty()) lines.push_back(line);
        erase();
        const int top = std::max(0, (maxRows - int(lines.size())) / 2);
        for (std::size_t i = 0; i < lines.size() && top + int(i) < maxRows; ++i) {
            const int column = std::max(0, (maxColumns - int(lines[i].size())) / 2);
            mvaddnstr(top + int(i), column, lines[i].c_str(), maxColumns - column);
        }
        curs_set(0);
        refresh();
    }

    // The glyph shown for each code-page-437 byte: its Unicode character where the locale's
    // character set has it, else a plain ASCII look-alike.
    void chooseGlyphs(bool utf8) {
        for (int b = 0; b < 256; ++b) {
            const char32_t u = cp437ToUnicode(std::uint8_t(b));
            bool representable = utf8 || u < 0x80;
            if (!representable) {
                char bytes[MB_LEN_MAX];
                std::mbstate_t state{};
                representable = std::wcrtomb(bytes, wchar_t(u), &state) != std::size_t(-1);
            }
            glyph_[std::size_t(b)] =
                representable ? wchar_t(u) : wchar_t(cp437ToAscii(std::uint8_t(b)));
        }
    }

    void setupModes() {
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        set_escdelay(25);  // a lone ESC is taken after 25 ms, well before a person notices
        if (has_colors()) {
            start_color();
            colors16_ = COLORS >= 16 && COLOR_PAIRS > 128;
            for (int bg = 0; bg < 8; ++bg) {
                for (int fg = 0; fg < (colors16_ ? 16 : 8); ++fg) {
                    const int pair = pairFor(fg, bg);
                    if (pair == 0) continue;
                    const short fgColor = short(cursesColor[fg & 7] + (fg >= 8 ? 8 : 0));
                    init_pair(short(pair), fgColor, cursesColor[bg]);
                }
            }
        }
        fullRedraw_ = true;
    }

    // Pair 0 is the terminal's own white on black; black on black takes its slot.
    int pairFor(int fg, int bg) const {
        if (!colors16_) fg &= 7;
        const int index = bg * (colors16_ ? 16 : 8) + fg;
        if (fg == 7 && bg == 0) return 0;
        if (index == 0) return 7;
        return index;
    }

    void drawCell(int r, int c, const Cell& cell) {
        const int fg = Attribute::foreground(cell.attr);
        const int bg = Attribute::background(cell.attr);
        attr_t attrs = A_NORMAL;
        if (Attribute::blink(cell.attr)) attrs |= A_BLINK;
        if (!colors16_ && fg >= 8) attrs |= A_BOLD;
        wchar_t text[2] = {glyph_[cell.ch], 0};
        cchar_t cc;
        setcchar(&cc, text, attrs, short(has_colors() ? pairFor(fg, bg) : 0), nullptr);
        if (!has_colors() && fg == 0 && bg == 7) cc.attr |= A_REVERSE;
        mvadd_wch(r - 1, c - 1, &cc);
    }

    SCREEN* screen_ = nullptr;
    std::string problem_;
    std::array<wchar_t, 256> glyph_{};
    bool noticeShown_ = false;
    int noticeRows_ = 0, noticeColumns_ = 0;
    bool started_ = false;
    bool suspended_ = false;
    bool colors16_ = false;
    bool fullRedraw_ = true;
    std::array<Cell, Screen::rows * Screen::columns> drawn_{};
    std::uint64_t drawnVersion_ = ~std::uint64_t(0);
    int drawnRow_ = 0, drawnColumn_ = 0;
    std::chrono::steady_clock::time_point lastPresent_{};
};

class TerminalKeys : public KeySource {
  public:
    explicit TerminalKeys(TerminalRenderer& renderer) : renderer_(renderer) {}

    void pump(Keyboard& keyboard) override {
        for (;;) {
            wint_t ch = 0;
            const int kind = get_wch(&ch);
            if (kind == ERR) return;
            if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
                renderer_.noteResize();
                continue;
            }
            const std::string k = keyText(kind == KEY_CODE_YES, std::uint32_t(ch));
            if (!k.empty()) keyboard.push(k);
        }
    }

    // Curses reads the keys from stdin.
    int inputDescriptor() const override { return STDIN_FILENO; }

    static std::string keyText(bool isFunctionKey, std::uint32_t code) {
        if (isFunctionKey) return functionKey(int(code));
        if (code == '\n' || code == '\r') return std::string(1, key::enter);
        if (code == 127) return std::string(1, key::backspace);
        if (code < 128) return std::string(1, char(code));
        if (auto b = unicodeToCp437(char32_t(code))) return std::string(1, char(*b));
        return {};
    }

  private:
    static std::string functionKey(int code) {
        switch (code) {
            case KEY_UP:
                return key::extended(key::up);
            case KEY_DOWN:
                return key::extended(key::down);
            case KEY_LEFT:
                return key::extended(key::left);
            case KEY_RIGHT:
                return key::extended(key::right);
            case KEY_HOME:
                return key::extended(key::home);
            case KEY_END:
                return key::extended(key::end);
            case KEY_PPAGE:
                return key::extended(key::pageUp);
            case KEY_NPAGE:
                return key::extended(key::pageDown);
            case KEY_IC:
                return key::extended(key::insert);
            case KEY_DC:
                return key::extended(key::del);
            case KEY_ENTER:
                return std::string(1, key::enter);
            case KEY_BACKSPACE:
                return std::string(1, key::backspace);
            default:
                break;
        }
        if (code >= KEY_F(1) && code <= KEY_F(10)) {
            return key::extended(char(key::f1 + (code - KEY_F(1))));
        }
        return {};
    }
    TerminalRenderer& renderer_;
};

}  // namespace

std::string cursesKeyText(bool functionKey, std::uint32_t code) {
    return TerminalKeys::keyText(functionKey, code);
}

TerminalBackend makeTerminalBackend() {
    auto renderer = std::make_unique<TerminalRenderer>();
    if (!renderer->start()) {
        TerminalBackend unusable;
        unusable.problem = renderer->problem();
        return unusable;
    }
    TerminalBackend backend;
    backend.keys = std::make_unique<TerminalKeys>(*renderer);
    backend.renderer = std::move(renderer);
    return backend;
}

}  // namespace console
