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

BasicError::BasicError(int number, std::string where)
    : std::runtime_error("error " + std::to_string(number) + " (" + errorName(number) + ") " +
                         where),
      number_(number),
      where_(std::move(where)) {}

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
        default:
            return error::deviceIoError;
    }
}

}  // namespace console
