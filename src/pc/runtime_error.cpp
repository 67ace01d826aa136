/*
 * Builds and throws the fatal RuntimeErrorReport, and maps errno values from failed file calls to
 * its DOS-style error numbers.
 */
#include "pc/runtime_error.h"

#include <cerrno>

namespace lvn {

std::string RuntimeErrorReport::message() const {
  std::string text = "Runtime error " + std::to_string(number) + " at " + location;
  // With an empty reason the text ends at the location, e.g. "Runtime error 103 at close".
  if (!reason.empty()) text += ": " + reason;
  return text;
}

void runtimeError(int number, std::string_view location, std::string_view reason) {
  throw RuntimeErrorReport{number, std::string(location), std::string(reason)};
}

int runtimeErrorNumberForErrno(int error, int fallback) {
  switch (error) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccessDenied;
    default:
      // Any errno not listed yields the caller's number, such as kErrorDiskRead or
      // kErrorDiskWrite.
      return fallback;
  }
}

}  // namespace lvn
