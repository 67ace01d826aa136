/*
 * Plans and runs a render batch into a folder: planBatch turns the operands into items sorted by
 * input with output paths that do not clash, shardOf cuts one contiguous share of them, and
 * renderBatch renders that share. Rendering is spread over forked worker processes that share one
 * anonymous mapping, where an atomic counter hands out the next item index and one state byte per
 * item records what became of it. The parent takes items too once the workers have ended, so items
 * left by workers that never started still get done. The summary and the failed list are then
 * built from the state bytes.
 */
#include "render/batch.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <thread>

#include "common/tool_support.h"
#include "scene/scene_file.h"

namespace lvn::tools {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// parseCount returns one more than this as its invalid value, so any bad text fails the range
// checks in parseShard.
constexpr std::size_t kMaxShards = 1'000'000;

// Seven digits at most keep the result under 10,000,000, far from overflow; values over a million
// are returned and refused by the caller.
std::size_t parseCount(std::string_view text) {
  if (text.empty() || text.size() > 7) return kMaxShards + 1;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return kMaxShards + 1;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

struct Placed {
  std::string input;
  // Where the output goes under DIR/, so a walked folder's tree is mirrored.
  fs::path relative;  // where it lies under its root
};

void reportFolder(const fs::path& folder, const std::error_code& error) {
  std::cerr << "lvn-render: " << folder.string() << ": " << error.message() << "\n";
}

// The art files under `folder`, at any depth; folders reached through symbolic links are not
// entered, so a link to a parent folder cannot make the walk endless.
void walkFolder(const fs::path& root, const fs::path& folder, std::vector<Placed>& found,
                bool& failed) {
  // A type error on one entry leaves that entry out; an error from the iterator ends this folder's
  // listing, is reported and sets `failed`, but the files already found are kept.
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  std::vector<fs::path> subfolders;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    std::error_code typeError;
    // is_symlink looks at the link itself and is_directory follows it, so together they pick out
    // links to folders.
    if (entry.is_symlink(typeError) && entry.is_directory(typeError)) continue;
    if (entry.is_directory(typeError)) {
      subfolders.push_back(entry.path());
    } else if (entry.is_regular_file(typeError) &&
               lvn::isSceneFileName(entry.path().filename().string(), true)) {
      found.push_back({entry.path().string(), entry.path().lexically_relative(root)});
    }
  }
  if (error) {
    reportFolder(folder, error);
    failed = true;
  }
  for (const fs::path& subfolder : subfolders) walkFolder(root, subfolder, found, failed);
}

// The deepest folder holding every one of the paths (absolute and normal).
fs::path commonFolder(const std::vector<fs::path>& paths) {
  // Starts from the first path's folder and keeps, for each path, only the leading components both
  // share: /a/b/x.ans and /a/c/y.ans give /a, and a single file gives its own folder. `paths` must
  // not be empty.
  fs::path common = paths.front().parent_path();
  for (const fs::path& path : paths) {
    const fs::path folder = path.parent_path();
    fs::path shared;
    auto a = common.begin();
    auto b = folder.begin();
    for (; a != common.end() && b != folder.end() && *a == *b; ++a, ++b) shared /= *a;
    common = shared;
  }
  return common;
}

// With extension ".png", sub/FILE_ID.ANS gives sub/FILE_ID.png, or sub/FILE_ID.ANS.png when
// fullName is set.
fs::path outputName(const fs::path& relative, std::string_view extension, bool fullName) {
  const std::string name =
      (fullName ? relative.filename() : relative.stem()).string() + std::string(extension);
  return relative.parent_path() / name;
}

// What became of one item, kept in memory that the worker processes share.
enum ItemState : std::uint8_t { kWaiting, kTaken, kRendered, kSkipped, kFailed };

// `next` is the index of the next item to hand out; `finished` counts items done and is read by
// the parent to draw progress.
struct SharedQueue {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> finished{0};
};

// The queue and one state a item, in memory shared with the worker processes.
class SharedMemory {
 public:
  // One SharedQueue followed by one state byte per item; MAP_SHARED with MAP_ANONYMOUS keeps the
  // pages shared with children forked later, and placement new builds the atomics at the start.
  // With no items the mapping still holds the queue.
  explicit SharedMemory(std::size_t items) : size_(sizeof(SharedQueue) + items) {
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw ToolError{std::string("cannot start: ") + std::strerror(errno)};
    memory_ = memory;
    queue_ = new (memory) SharedQueue;
    states_ = static_cast<std::uint8_t*>(memory) + sizeof(SharedQueue);
    std::fill_n(states_, items, kWaiting);
  }
  ~SharedMemory() { munmap(memory_, size_); }
  // Copying is refused because the destructor unmaps the memory; a copy would unmap it twice.
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  SharedQueue& queue() { return *queue_; }
  std::uint8_t* states() { return states_; }

 private:
  std::size_t size_;
  void* memory_ = nullptr;
  SharedQueue* queue_ = nullptr;
  std::uint8_t* states_ = nullptr;
};

// Rounds to whole seconds and shows the two largest units: 59.6 s gives "1m00s", 3725 s gives
// "1h02m", 42 s gives "42s".
std::string duration(double seconds) {
  const auto whole = static_cast<long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ldh%02ldm", whole / 3600, whole / 60 % 60);
  } else if (whole >= 60) {
    std::snprintf(text, sizeof text, "%ldm%02lds", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lds", whole);
  }
  return text;
}

// The line that tells how far a long batch is, redrawn in place a few times a second.
class ProgressLine {
 public:
  ProgressLine(bool shown, std::size_t total) : shown_(shown), total_(total) {}
  // Draws at most every 200 ms unless forced; "\r\x1b[K" returns to the line start and erases it,
  // so each draw replaces the last. Rate and time left appear only after half a second with a file
  // done, which also keeps `rate` above zero: 50 of 200 files in 10 s shows "5 files/s, 30s left".
  void update(std::size_t done, bool force = false) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (!force && now - lastDrawn_ < std::chrono::milliseconds(200)) return;
    lastDrawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    std::string line = "\r\x1b[K" + std::to_string(done) + "/" + std::to_string(total_) + " files";
    if (done > 0 && elapsed >= 0.5) {
      char text[64];
      std::snprintf(text, sizeof text, ", %.0f files/s", rate);
      line += text;
      line += ", " + duration(static_cast<double>(total_ - done) / rate) + " left";
    }
    std::cerr << line << std::flush;
  }
  void clear() {
    if (shown_) std::cerr << "\r\x1b[K" << std::flush;
  }

 private:
  bool shown_;
  std::size_t total_;
  Clock::time_point start_ = Clock::now();
  // Starts at the clock's epoch, so the first update is never held back.
  Clock::time_point lastDrawn_{};
};

ItemState renderItem(const Job& job, const BatchItem& item, const BatchOptions& options,
                     std::string& madeFolder) {
  // An empty output marks an item that planBatch refused because another input gives the same
  // file; its message is printed and it counts as failed.
  if (item.output.empty()) {
    std::cerr << "lvn-render: " << item.problem << "\n";
    return kFailed;
  }
  std::error_code error;
  if (options.skipExisting && fs::exists(item.output, error)) return kSkipped;
  // madeFolder remembers the last folder made in this process, so consecutive items in one folder
  // call create_directories once; items are sorted by input, so neighbours often share a folder.
  const std::string folder = fs::path(item.output).parent_path().string();
  if (!folder.empty() && folder != madeFolder) {
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) {
      std::cerr << "lvn-render: " << item.output << ": cannot make the folder " << folder << "\n";
      return kFailed;
    }
    madeFolder = folder;
  }
  return renderOne(job, item.input, item.output) ? kRendered : kFailed;
}

// Takes items from the queue until it is empty.
void work(const Job& job, const std::vector<BatchItem>& items, const BatchOptions& options,
          SharedMemory& shared, ProgressLine* progress) {
  std::string madeFolder;
  for (;;) {
    // fetch_add on the shared counter gives each index to exactly one process, parent included;
    // once it passes the end every taker returns.
    const std::size_t index = shared.queue().next.fetch_add(1);
    if (index >= items.size()) return;
    // kTaken is stored before rendering, so an item whose worker dies mid-render stays kTaken and
    // renderBatch reports its worker as stopped.
    shared.states()[index] = kTaken;
    shared.states()[index] = renderItem(job, items[index], options, madeFolder);
    const std::size_t finished = shared.queue().finished.fetch_add(1) + 1;
    if (progress != nullptr) progress->update(finished);
  }
}

// Runs `jobs` worker processes and waits for them, redrawing the progress line meanwhile.
void runWorkers(const Job& job, const std::vector<BatchItem>& items, const BatchOptions& options,
                SharedMemory& shared, ProgressLine& progress) {
  // Flushed before forking so buffered output is not copied into each child and written again.
  std::cout.flush();
  std::cerr.flush();
  std::size_t running = 0;
  for (int worker = 0; worker < options.jobs; ++worker) {
    const pid_t child = fork();
    if (child == 0) {
      // Whatever happens, a worker ends here, never in the parent's code after fork.
      int status = 0;
      try {
        work(job, items, options, shared, nullptr);
      } catch (const std::bad_alloc&) {
        std::cerr << "lvn-render: out of memory\n";
        status = 2;
      } catch (const std::exception& error) {
        std::cerr << "lvn-render: " << error.what() << "\n";
        status = 2;
      } catch (...) {
        std::cerr << "lvn-render: a worker failed\n";
        status = 2;
      }
      std::cout.flush();
      std::cerr.flush();
      // _exit ends the child without exit handlers or static destructors, which belong to the
      // parent.
      _exit(status);
    }
    // A failed fork is not counted; its share stays in the queue for the parent's own pass.
    if (child > 0) ++running;
  }
  while (running > 0) {
    int status = 0;
    // With a progress line the parent polls with WNOHANG and redraws every 100 ms; without one it
    // blocks until a child ends. An interrupted wait is retried; any other error ends the waiting.
    const pid_t child = waitpid(-1, &status, options.progress ? WNOHANG : 0);
    if (child > 0) {
      --running;
    } else if (child == 0) {
      progress.update(shared.queue().finished.load());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else if (errno != EINTR) {
      break;
    }
  }
}

}  // namespace

// "3/10" gives part 3 of 10, "0/4" part 4 of 4; "5/4", "0/0" and "x/2" are refused, and text with
// no slash gets count 0 and fails too.
Shard parseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  const std::size_t index =
      slash == std::string_view::npos ? kMaxShards + 1 : parseCount(text.substr(0, slash));
  const std::size_t count =
      slash == std::string_view::npos ? 0 : parseCount(text.substr(slash + 1));
  if (count < 1 || count > kMaxShards || index > count) {
    throw UsageError{"--shard takes K/N: part K (1 to N) of N, N from 1 to 1000000"};
  }
  return Shard{index == 0 ? count : index, count};
}

// Splits on NUL or newline and drops empty entries, so "a\n\nb" gives a and b; the last name needs
// no separator.
std::vector<std::string> readNameList(const std::string& path, bool nulSeparated) {
  const std::string bytes = readWholeFile(path);  // "-": standard input
  std::vector<std::string> names;
  const char separator = nulSeparated ? '\0' : '\n';
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find(separator, start);
    if (end == std::string::npos) end = bytes.size();
    if (end > start) names.emplace_back(bytes, start, end - start);
    start = end + 1;
  }
  return names;
}

// Each folder operand is walked as its own root, so its tree is mirrored; the other operands are
// placed relative to their deepest common folder. "-" is never taken as a folder.
std::vector<BatchItem> planBatch(const Job& job, const std::vector<std::string>& operands,
                                 const std::string& directory, bool& failed) {
  std::vector<Placed> placed;
  std::vector<std::string> named;
  for (const std::string& operand : operands) {
    std::error_code error;
    if (operand != "-" && fs::is_directory(operand, error)) {
      walkFolder(operand, operand, placed, failed);
    } else {
      named.push_back(operand);
    }
  }
  if (!named.empty()) {
    std::vector<fs::path> absolute;
    for (const std::string& name : named) {
      std::error_code error;
      absolute.push_back(fs::absolute(name, error).lexically_normal());
    }
    const fs::path common = commonFolder(absolute);
    std::set<fs::path> seen;  // one file named twice (a/x.ans and a/../a/x.ans) is one input
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (seen.insert(absolute[i]).second) {
        placed.push_back({named[i], absolute[i].lexically_relative(common)});
      }
    }
  }
  // Sorting by input gives the same order for the same inputs, which sharding needs, and dropping
  // equal strings removes an input reached twice with the same spelling, e.g. named and also found
  // by a walk.
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return a.input < b.input; });
  placed.erase(std::unique(placed.begin(), placed.end(),
                           [](const Placed& a, const Placed& b) { return a.input == b.input; }),
               placed.end());

  // Short names (FILE_ID.png) where they are unique, full ones (FILE_ID.ANS.png) where not.
  const std::string_view extension = job.format->extension;
  std::map<fs::path, int> uses;
  // Short names are counted first: x.ans and x.asc in one folder both get full names (x.ans.png,
  // x.asc.png) while a lone y.ans gets y.png.
  for (const Placed& item : placed) ++uses[outputName(item.relative, extension, false)];
  std::map<fs::path, const Placed*> taken;
  std::vector<BatchItem> items;
  for (const Placed& item : placed) {
    fs::path relative = outputName(item.relative, extension, false);
    if (uses[relative] > 1) relative = outputName(item.relative, extension, true);
    const std::string output = (fs::path(directory) / relative).string();
    // If even the chosen name is already taken, the later item keeps an empty output and a message
    // naming the earlier input; renderItem then counts it as failed.
    if (!taken.emplace(relative, &item).second) {
      items.push_back(
          {item.input, "",
           "skipping " + item.input + ": " + taken[relative]->input + " also gives " + output});
      continue;
    }
    items.push_back({item.input, output, {}});
  }
  return items;
}

std::vector<BatchItem> shardOf(const std::vector<BatchItem>& items, const Shard& shard) {
  // Each part is a contiguous slice, and the end of part K is the start of part K+1, so the parts
  // cover each item once: 10 items, part 3 of 4, gives indexes 5 and 6 (10*2/4=5 up to 10*3/4=7).
  const std::size_t first = items.size() * (shard.index - 1) / shard.count;
  const std::size_t last = items.size() * shard.index / shard.count;
  return {items.begin() + static_cast<std::ptrdiff_t>(first),
          items.begin() + static_cast<std::ptrdiff_t>(last)};
}

BatchSummary renderBatch(const Job& job, const std::vector<BatchItem>& items,
                         const BatchOptions& options) {
  const Clock::time_point start = Clock::now();
  SharedMemory shared(items.size());
  ProgressLine progress(options.progress, items.size());
  progress.update(0, true);
  // Workers are forked only for more than one job and more than one item.
  if (options.jobs > 1 && items.size() > 1) runWorkers(job, items, options, shared, progress);
  // Alone, or whatever workers that could not start or that stopped early left.
  work(job, items, options, shared, &progress);
  progress.clear();

  BatchSummary summary;
  std::string failedNames;
  const char separator = options.nulSeparated ? '\0' : '\n';
  for (std::size_t i = 0; i < items.size(); ++i) {
    switch (shared.states()[i]) {
      case kRendered:
        ++summary.rendered;
        break;
      case kSkipped:
        ++summary.skipped;
        break;
      // Covers kFailed and any item left kTaken or kWaiting; all count as failed and go into the
      // list, and the ones not marked kFailed get a note.
      default:
        if (shared.states()[i] != kFailed) {
          std::cerr << "lvn-render: " << items[i].input << ": its worker process stopped\n";
        }
        ++summary.failed;
        failedNames += items[i].input;
        failedNames += separator;
        break;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  char rate[64];
  std::snprintf(rate, sizeof rate, "%.1f s, %.0f files/s", seconds,
                seconds > 0 ? static_cast<double>(summary.rendered) / seconds : 0.0);
  std::cerr << "lvn-render: " << summary.rendered << " rendered, " << summary.skipped
            << " skipped (already there), " << summary.failed << " failed, in " << rate << "\n";
  // Each name is followed by the separator, the last included; the list is written even when
  // empty, replacing an older one.
  if (options.failedList) writeFileAtomically(*options.failedList, failedNames);
  return summary;
}

}  // namespace lvn::tools
