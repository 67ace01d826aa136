// The version line every program prints for --version.
#pragma once

#include <string>
#include <string_view>

namespace lvn {

// "PROGRAM VERSION", followed by " (commit ID)" when built from a git checkout.
std::string versionLine(std::string_view program);

}  // namespace lvn
