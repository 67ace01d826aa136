// Many files in one run, up to whole archives: the inputs named on the command line or in a
// list, folders walked, outputs that mirror the inputs' folders, one part (shard) of the sorted
// set when several machines share the work, and worker processes that take the next file from
// one shared queue.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/render_job.h"

namespace lvn::tools {

struct BatchItem {
  std::string input;
  std::string output;   // empty: another input gives the same output, so this one is skipped
  std::string problem;  // why it is skipped, reported when its turn comes
};

// Part `index` (1 to count) of `count`.
struct Shard {
  std::size_t index = 1;
  std::size_t count = 1;
};

// "K/N" with 1 <= N; K from 1 to N, and 0 taken as N so that 0-based indices (0 to N-1) name
// the same N parts. Throws UsageError.
Shard parseShard(std::string_view text);

// The names in a list file ("-": standard input), one a line or NUL-separated; empty names are
// left out. Throws ToolError naming the list.
std::vector<std::string> readNameList(const std::string& path, bool nulSeparated);

// Every input with its output under `directory`: a folder operand stands for its art files
// (isSceneFileName) at any depth, mirrored under `directory` as they lie under the folder; files
// named as operands are placed as they lie under the deepest folder that holds them all (so
// files of one folder keep their own names). An output is the input's name with the format's
// extension in place of its own; where two inputs would give one output, the full names are
// kept (NAME.ANS.png), and where they still collide, the later input is skipped (reported when
// rendering reaches it).
// Sorted by input, each input once. Folders that cannot be read are reported and set `failed`.
std::vector<BatchItem> planBatch(const Job& job, const std::vector<std::string>& operands,
                                 const std::string& directory, bool& failed);

// The items of one shard: contiguous parts of the sorted set, their sizes differing by one at
// most, together exactly the whole set.
std::vector<BatchItem> shardOf(const std::vector<BatchItem>& items, const Shard& shard);

struct BatchOptions {
  int jobs = 1;
  bool skipExisting = false;              // an output that exists is left as it is
  bool progress = false;                  // a progress line on standard error
  std::optional<std::string> failedList;  // where the failed inputs' names are written
  bool nulSeparated = false;              // the failed list separated by NUL, not newline
};

struct BatchSummary {
  std::size_t rendered = 0;
  std::size_t skipped = 0;  // outputs already there (--skip-existing)
  std::size_t failed = 0;   // including inputs skipped for a colliding output
};

// Renders every item in `options.jobs` processes, each taking the next item from one queue;
// prints a summary line on standard error. Throws ToolError when the failed list cannot be
// written.
BatchSummary renderBatch(const Job& job, const std::vector<BatchItem>& items,
                         const BatchOptions& options);

}  // namespace lvn::tools
