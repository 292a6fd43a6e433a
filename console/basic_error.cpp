/*
 * Turns failures into wording and numbers: error numbers become short phrases, errno values become
 * error numbers, and arbitrary bytes become printable text. BasicError builds its message from
 * errorName when constructed. The two text functions share one escape form but differ in scope:
 * shownItem keeps printable ASCII except the backslash and limits the length, while oneLine also
 * keeps printable UTF-8 and never cuts. Nothing here holds state between calls.
 */
#include "console/basic_error.h"

#include <cerrno>

namespace console {

const char* errorName(int number) {
    switch (number) {
        case error::illegalFunctionCall:
            return "illegal function call";
        case error::overflow:
            return "overflow";
        case error::typeMismatch:
            return "type mismatch";
        case error::deviceTimeout:
            return "device timeout";
        case error::deviceFault:
            return "device fault";
        case error::outOfPaper:
            return "printer not ready";
        case error::fileNotFound:
            return "file not found";
        case error::deviceIoError:
            return "device I/O error";
        case error::diskFull:
            return "disk full";
        case error::inputPastEnd:
            return "input past end";
        case error::writeProtected:
            return "disk write-protected";
        case error::diskNotReady:
            return "disk not ready";
        default:
            return "error";
    }
}

// The base class is initialised first, so `where` is still intact when the message is built and is
// moved only afterwards.
BasicError::BasicError(int number, std::string where)
    : std::runtime_error("error " + std::to_string(number) + " (" + errorName(number) + ") " +
                         where),
      number_(number),
      where_(std::move(where)) {}

namespace {

// Adds exactly four characters, which the length check in shownItem counts on: byte 0x1b gives
// "\x1b".
void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

// The length of the UTF-8 sequence at the start of `text` when it is valid and printable, else 0.
std::size_t printableUtf8Length(std::string_view text) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    // Lead bytes C0 and C1 could only encode values below 0x80, so starting at C2 rules out
    // overlong two-byte forms here.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, code = b0 & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b & 0x3F);
    }
    // E0 80 AF, for example, decodes to 0x2F, which needs no three bytes, so it is refused.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool c1Control = code >= 0x80 && code <= 0x9F;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || c1Control || surrogate || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string shownItem(std::string_view item, std::size_t maxCharacters) {
    std::string out;
    for (char c : item) {
        const auto byte = static_cast<unsigned char>(c);
        // A backslash is escaped too, so that the text reads back unambiguously.
        const bool escaped = byte < 0x20 || byte >= 0x7F || c == '\\';
        // Tested before adding, so an escape is never split; the dots come on top of the limit.
        // With a limit of 5, "ab" and byte 0x1b give "ab...", since 2 + 4 exceeds 5.
        if (out.size() + (escaped ? 4 : 1) > maxCharacters) return out + "...";
        if (escaped) {
            appendEscaped(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string oneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const auto byte = static_cast<unsigned char>(message[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += message[i++];
        } else if (const std::size_t n =
                       byte >= 0x80 ? printableUtf8Length(message.substr(i)) : 0) {
            out.append(message.substr(i, n));
            i += n;
        } else {
            appendEscaped(out, byte);
            // Only one byte is skipped after a bad sequence, so valid text right behind it
            // survives: E2 82 41 becomes "\xe2\x82A".
            ++i;
        }
    }
    return out;
}

int diskErrorFromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return error::fileNotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::diskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return error::writeProtected;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return error::diskNotReady;
        // Any errno not listed, 0 included, counts as a device I/O error.
        default:
            return error::deviceIoError;
    }
}

}  // namespace console
