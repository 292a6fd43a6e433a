// The terminal backend on ncursesw: the only file that includes curses.
#include <langinfo.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "console/backends.h"
#include "console/cp437.h"

// Curses comes last: its macros (clear, move, scroll) would rename the console's methods.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace console {

namespace {

// DOS colour numbers (blue = 1, red = 4) in curses' order (red = 1, blue = 4).
constexpr short cursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalRenderer : public Renderer {
  public:
    bool start() {
        if (!std::setlocale(LC_ALL, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
            std::setlocale(LC_CTYPE, "C.UTF-8");
        }
        // newterm, unlike initscr, reports an unusable terminal instead of ending the program.
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) return false;
        set_term(screen_);
        started_ = true;
        setupModes();
        return true;
    }

    ~TerminalRenderer() override {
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
            while (!t.empty() && t.back() == ' ') t.pop_back();
            return t;
        };
        while (last > 0 && rowText(last).empty()) --last;
        for (int r = 1; r <= last; ++r) {
            const std::string line = cp437ToUtf8(rowText(r)) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        std::fflush(stdout);
    }

  private:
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
        wchar_t text[2] = {wchar_t(cp437ToUnicode(cell.ch)), 0};
        cchar_t cc;
        setcchar(&cc, text, attrs, short(has_colors() ? pairFor(fg, bg) : 0), nullptr);
        if (!has_colors() && fg == 0 && bg == 7) cc.attr |= A_REVERSE;
        mvadd_wch(r - 1, c - 1, &cc);
    }

    SCREEN* screen_ = nullptr;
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
    if (!renderer->start()) return {};
    TerminalBackend backend;
    backend.keys = std::make_unique<TerminalKeys>(*renderer);
    backend.renderer = std::move(renderer);
    return backend;
}

}  // namespace console
