#pragma once
// Errors of the platform, numbered as the programs' error handlers know them.
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

namespace error {
inline constexpr int illegalFunctionCall = 5;  // e.g. a character code outside 0..255
inline constexpr int overflow = 6;
inline constexpr int typeMismatch = 13;
inline constexpr int deviceTimeout = 24;
inline constexpr int deviceFault = 25;
inline constexpr int outOfPaper = 27;
inline constexpr int fileNotFound = 53;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEnd = 62;
inline constexpr int writeProtected = 70;
inline constexpr int diskNotReady = 71;
}  // namespace error

// Short wording of an error number, for one-line messages on stderr.
const char* errorName(int number);

// A failing device, disk, file or conversion operation. `where` names what failed
// ("opening PRINTSTY", "reading HDATA", "printer") for messages outside the screen.
class BasicError : public std::runtime_error {
  public:
    BasicError(int number, std::string where);
    int number() const { return number_; }
    const std::string& where() const { return where_; }

  private:
    int number_;
    std::string where_;
};

// Thrown to end the program from anywhere; caught by runProgram, which cleans up and exits.
struct ProgramEnd {
    int status = 0;
};

// A data item as messages show it: control bytes and bytes that are not text escaped ("\x1b"),
// cut after `maxCharacters` with "..." (an answer file may hold anything, of any length).
inline constexpr std::size_t shownItemCharacters = 60;
std::string shownItem(std::string_view item, std::size_t maxCharacters = shownItemCharacters);
// A message made safe as one line on stderr: control bytes, C1 controls and bytes that are not
// UTF-8 escaped; printable UTF-8 kept.
std::string oneLine(std::string_view message);

// Maps an errno value of a file operation to the error number of the disk it happened on.
int diskErrorFromErrno(int err);

}  // namespace console
