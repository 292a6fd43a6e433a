// The key decoders: the bytes of stdin as keys (whole, byte by byte and in pieces taken from
// the input, which must all give the same keys: a line end is ENTER and CR LF counts once),
// and what curses reads in a terminal (the input as events of a flag byte and a 4-byte code).
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/backends.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/terminal.h"
#include "fuzz/support.h"

namespace {

std::vector<std::string> keysTaken(console::Keyboard& keyboard) {
    std::vector<std::string> keys;
    while (!keyboard.empty())
        keys.push_back(keyboard.take());
    return keys;
}

// Decodes the bytes in pieces of the given lengths (cycled; 0 means the rest at once).
std::vector<std::string> decodeInPieces(std::string_view bytes,
                                        const std::vector<std::size_t>& pieces) {
    console::StdinKeyDecoder decoder;
    console::Keyboard keyboard;
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t length = pieces[i % pieces.size()];
        if (length == 0) length = bytes.size() - at;
        length = std::min(length, bytes.size() - at);
        decoder.decode(bytes.substr(at, length), keyboard);
        at += length;
    }
    return keysTaken(keyboard);
}

void checkStdinKeys(std::string_view bytes) {
    // What the bytes stand for: every byte a key, a CR or LF the ENTER key, the LF of CR LF none.
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' && i > 0 && bytes[i - 1] == '\r') continue;
        expected.push_back(std::string(1, c == '\r' || c == '\n' ? console::key::enter : c));
    }
    FUZZ_CHECK(decodeInPieces(bytes, {0}) == expected, "keys of the whole input");
    FUZZ_CHECK(decodeInPieces(bytes, {1}) == expected, "keys of the input byte by byte");
    std::vector<std::size_t> pieces;
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i)
        pieces.push_back(std::uint8_t(bytes[i]) % 7 + 1);
    if (!pieces.empty()) {
        FUZZ_CHECK(decodeInPieces(bytes, pieces) == expected, "keys of the input in pieces");
    }
}

void checkTerminalKeys(std::string_view bytes) {
    static const std::set<char> scanCodes = {
        console::key::up,
        console::key::down,
        console::key::left,
        console::key::right,
        console::key::home,
        console::key::end,
        console::key::pageUp,
        console::key::pageDown,
        console::key::insert,
        console::key::del,
        59,
        60,
        61,
        62,
        63,
        64,
        65,
        66,
        67,
        68,  // F1..F10
    };
    for (std::size_t at = 0; at + 5 <= bytes.size(); at += 5) {
        const bool functionKey = (bytes[at] & 1) != 0;
        std::uint32_t code = 0;
        std::memcpy(&code, bytes.data() + at + 1, sizeof code);
        const std::string k = console::cursesKeyText(functionKey, code);
        if (functionKey) {
            FUZZ_CHECK(
                k.empty() || k == "\r" || k == "\b" ||
                    (k.size() == 2 && k[0] == '\0' && scanCodes.count(k[1])),
                "a function key is ENTER, backspace or an extended key: " + fuzzing::shown(k));
            continue;
        }
        if (code == '\n' || code == '\r') {
            FUZZ_CHECK(k == "\r", "a line end is ENTER");
        } else if (code == 127) {
            FUZZ_CHECK(k == "\b", "DEL is backspace");
        } else if (code < 128) {
            FUZZ_CHECK(k == std::string(1, char(code)), "an ASCII character is its own key");
        } else {
            // A character beyond ASCII is the code-page-437 byte showing it, or no key.
            FUZZ_CHECK(
                k.empty() || (k.size() == 1 && console::cp437ToUnicode(std::uint8_t(k[0])) == code),
                "a character is the byte that shows it");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkStdinKeys(bytes);
    checkTerminalKeys(bytes);
    return 0;
}
