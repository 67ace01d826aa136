// The runtime's fatal error report: "Runtime error N at LOCATION", then the system's reason.
// The numbers follow the classic DOS runtime: 2 file not found, 3 path not found, 5 access
// denied, 100 disk read error, 101 disk write error, 103 file not open, 203 heap overflow.
#pragma once

#include <string>
#include <string_view>

namespace lvn {

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorFileNotOpen = 103;
inline constexpr int kErrorHeapOverflow = 203;

struct RuntimeErrorReport {
  int number;
  std::string location;
  std::string reason;
  // "Runtime error 2 at openContentFile: lvn.dat: No such file or directory"
  std::string message() const;
};

// Stops the program: the report travels up to main, which restores the terminal, prints it
// on standard error and exits with the error number as status.
[[noreturn]] void runtimeError(int number, std::string_view location, std::string_view reason);
// The runtime error number for an errno value from a failed open, read or write.
int runtimeErrorNumberForErrno(int error, int fallback);

}  // namespace lvn
