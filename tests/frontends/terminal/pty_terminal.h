// A program run in a pseudo-terminal whose output goes through libvterm, a real terminal
// emulator, so that tests can read back the screen it shows (glyphs and colours), answer its
// questions as a chosen terminal would, and type at it with exact timing.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lvn::testing {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::string colorTerm;       // COLORTERM; empty leaves it unset
  bool kittyKeyboard = false;  // answer the kitty keyboard protocol's question
  bool answerDirectColor = true;
  bool silent = false;  // answer no question at all  // pass on libvterm's reply to the read-back
                        // of a direct colour
  bool honourSizeRequests = false;  // obey CSI 8 ; rows ; columns t, as xterm does
  std::string directory = ".";
};

struct CellColor {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool isDefault = false;
  bool operator==(const CellColor&) const = default;
};

struct ScreenCellView {
  std::uint32_t codePoint = ' ';
  CellColor foreground;
  CellColor background;
};

class PtyTerminal {
 public:
  // Runs argv[0] with the given arguments in a new pseudo-terminal.
  PtyTerminal(const std::vector<std::string>& argv, const PtyOptions& options) : options_(options) {
    vterm_ = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &PtyTerminal::onOutput, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    state_ = vterm_obtain_state(vterm_);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", options.term.c_str(), 1);
      if (options.colorTerm.empty()) {
        ::unsetenv("COLORTERM");
      } else {
        ::setenv("COLORTERM", options.colorTerm.c_str(), 1);
      }
      ::setenv("PS1", "$ ", 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    reader_ = std::thread([this] { readLoop(); });
  }

  ~PtyTerminal() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      waitExit(std::chrono::seconds(5));
    }
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
    vterm_free(vterm_);
  }

  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t written = ::write(master_, bytes.data(), bytes.size());
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // The text of one screen row (0-based), code points as UTF-8, trailing blanks kept.
  std::string rowText(int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (int c = 0; c < options_.columns; ++c) appendUtf8(text, cellLocked(row, c).codePoint);
    return text;
  }

  ScreenCellView cell(int row, int column) {
    std::lock_guard<std::mutex> lock(mutex_);
    return cellLocked(row, column);
  }

  // Waits until `predicate` holds for the screen, polling; false after `timeout`.
  bool waitFor(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (predicate()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
  }

  bool waitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    return waitFor([&] { return screenText().find(text) != std::string::npos; }, timeout);
  }

  std::string screenText() {
    std::string text;
    for (int r = 0; r < options_.rows; ++r) text += rowText(r) + "\n";
    return text;
  }

  // Everything the program wrote so far.
  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  std::size_t outputSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
  }

  // The palette entry (0-15) as the terminal would show it now, after OSC 4 changes.
  CellColor paletteColor(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    VTermColor color;
    vterm_state_get_palette_color(state_, index, &color);
    vterm_screen_convert_color_to_rgb(screen_, &color);
    return CellColor{color.rgb.red, color.rgb.green, color.rgb.blue, false};
  }

  // Waits for the program to end; its exit status, or -1.
  int waitExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        // Let the reader take the last bytes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  pid_t pid() const { return pid_; }
  int columns() {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_.columns;
  }
  int rows() {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_.rows;
  }

  // Resizes the terminal; the kernel tells the program with SIGWINCH.
  void resize(int columns, int rows) {
    std::lock_guard<std::mutex> lock(mutex_);
    resizeLocked(columns, rows);
  }

  // The sizes the program asked for, in order.
  std::vector<std::pair<int, int>> sizeRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sizeRequests_;
  }

 private:
  void resizeLocked(int columns, int rows) {
    options_.columns = columns;
    options_.rows = rows;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // Window size requests in the output not yet seen; each is obeyed when asked.
  void takeSizeRequests() {
    for (;;) {
      std::size_t at = output_.find("\x1b[8;", sizeScannedUpTo_);
      if (at == std::string::npos) {
        sizeScannedUpTo_ = output_.size() > 8 ? output_.size() - 8 : 0;
        return;
      }
      std::size_t end = output_.find('t', at);
      if (end == std::string::npos) return;
      sizeScannedUpTo_ = end + 1;
      int rows = 0, columns = 0;
      if (std::sscanf(output_.c_str() + at, "\x1b[8;%d;%dt", &rows, &columns) != 2) continue;
      sizeRequests_.emplace_back(columns, rows);
      if (options_.honourSizeRequests) resizeLocked(columns, rows);
    }
  }

  static void onOutput(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    self->replies_.append(bytes, length);
  }

  static void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  CellColor convert(VTermColor color) {
    CellColor result;
    result.isDefault = VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color);
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx >= 16) {
      // xterm's 256-colour table (libvterm's own cube has other levels).
      static constexpr std::uint8_t kLevels[] = {0, 95, 135, 175, 215, 255};
      int index = color.indexed.idx;
      if (index >= 232) {
        auto gray = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return CellColor{gray, gray, gray, false};
      }
      index -= 16;
      return CellColor{kLevels[index / 36], kLevels[index / 6 % 6], kLevels[index % 6], false};
    }
    vterm_screen_convert_color_to_rgb(screen_, &color);
    result.red = color.rgb.red;
    result.green = color.rgb.green;
    result.blue = color.rgb.blue;
    return result;
  }

  ScreenCellView cellLocked(int row, int column) {
    VTermScreenCell c{};
    VTermPos position{row, column};
    vterm_screen_get_cell(screen_, position, &c);
    ScreenCellView view;
    view.codePoint = c.chars[0] == 0 ? ' ' : c.chars[0];
    view.foreground = convert(c.fg);
    view.background = convert(c.bg);
    if (c.attrs.reverse) std::swap(view.foreground, view.background);
    return view;
  }

  // The length of the longest prefix of `bytes` that ends with no escape sequence or UTF-8
  // character unfinished.
  static std::size_t wholePrefix(const std::string& bytes) {
    std::size_t end = bytes.size();
    // A UTF-8 character cut short.
    std::size_t lead = end;
    while (lead > 0 && end - lead < 4 &&
           (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) {
      --lead;
    }
    if (lead > 0) {
      auto first = static_cast<unsigned char>(bytes[lead - 1]);
      std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (length > 1 && end - (lead - 1) < length) end = lead - 1;
    }
    // An escape sequence cut short.
    std::size_t escape = bytes.rfind('\x1b', end == 0 ? 0 : end - 1);
    if (escape != std::string::npos && escape < end) {
      std::string_view rest(bytes.data() + escape, end - escape);
      bool complete = rest.size() >= 2;
      if (complete && (rest[1] == ']' || rest[1] == 'P')) {
        // A string, unfinished unless ended by BEL (an ST would hold a later ESC).
        complete = rest.find('\a') != std::string_view::npos;
      } else if (complete && rest[1] == '[') {
        complete = false;
        for (std::size_t i = 2; i < rest.size(); ++i) {
          if (rest[i] >= 0x40 && rest[i] <= 0x7E) complete = true;
        }
      }
      if (!complete) end = escape;
    }
    return end;
  }

  void readLoop() {
    char buffer[8192];
    while (!stop_) {
      pollfd descriptor{master_, POLLIN, 0};
      int ready = ::poll(&descriptor, 1, 20);
      if (ready <= 0) continue;
      ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) {
        if (exited_ || count == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      std::string_view chunk(buffer, static_cast<std::size_t>(count));
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(chunk);
        // A question split over two reads is still seen: look at the tail of all output.
        if (options_.kittyKeyboard) {
          std::size_t from = output_.size() - chunk.size();
          from = from > 8 ? from - 8 : 0;
          std::size_t at = output_.find("\x1b[?u", from);
          while (at != std::string::npos) {
            if (at + 4 > answeredUpTo_) {
              reply += "\x1b[?0u";
              answeredUpTo_ = at + 4;
            }
            at = output_.find("\x1b[?u", at + 1);
          }
        }
        // libvterm 0.1 loses track of a sequence or character split between two writes: it
        // is given only whole ones, the rest waits for the next read.
        held_.append(chunk);
        std::size_t whole = wholePrefix(held_);
        vterm_input_write(vterm_, held_.data(), whole);
        held_.erase(0, whole);
        takeSizeRequests();
        if (!options_.answerDirectColor) {
          // As a 256-colour terminal would: the direct colour did not stick.
          std::string kept;
          std::size_t from = 0;
          for (std::size_t at; (at = replies_.find("\x1bP1$r", from)) != std::string::npos;) {
            std::size_t end = replies_.find("\x1b\\", at);
            kept += replies_.substr(from, at - from) + "\x1bP1$r0m\x1b\\";
            from = end == std::string::npos ? replies_.size() : end + 2;
          }
          replies_ = kept + replies_.substr(from);
        }
        reply += replies_;
        replies_.clear();
      }
      if (!reply.empty() && !options_.silent) type(reply);
    }
  }

  PtyOptions options_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> exited_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
  std::string replies_;
  std::string held_;
  std::size_t answeredUpTo_ = 0;
  std::size_t sizeScannedUpTo_ = 0;
  std::vector<std::pair<int, int>> sizeRequests_;
};

// A content file whose item 2 ("Contributors", Down then Enter in the menu) is a document of
// numbered rows: "NNN" in light gray at the left, then a blue full-block pair and " row", so
// the top row's number tells how far the viewer has scrolled and the blocks' colour tells the
// display mode. Every other section is one line of text.
inline std::string numberedPack(int rows) {
  std::string pack;
  for (int section = 1; section <= 14; ++section) {
    if (section == 2) {
      for (int row = 1; row <= rows; ++row) {
        char line[64];
        std::snprintf(line, sizeof line, "\x1b[0;37m%03d \x1b[34m\xdb\xdb\x1b[0m row\r\n", row);
        pack += line;
      }
    } else {
      pack += "Section text.\r\n";
    }
    pack += "\xf8\r\n";
  }
  return pack;
}

}  // namespace lvn::testing
