#include "program/ansi/interpreter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "program/ansi/document.h"
#include "program/ansi/text_attribute.h"

namespace lvn {

namespace {

constexpr char kEscape = 27;
constexpr int kScreenRows = 25;

// Cursor fields are 16-bit and screenRow is 8-bit; arithmetic on them wraps like on the
// original machine instead of overflowing.
std::int16_t wrap16(int value) {
  return static_cast<std::int16_t>(value);
}
std::uint8_t wrap8(int value) {
  return static_cast<std::uint8_t>(value);
}

constexpr std::array<bool, 256> kIsSequenceFinal = [] {
  std::array<bool, 256> table{};
  for (char c : kSequenceFinals) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool isSequenceFinal(char c) {
  return kIsSequenceFinal[static_cast<unsigned char>(c)];
}

bool insideDocument(int row, int column) {
  return row >= 1 && row <= kMaxDocumentRows && column >= 1 && column <= kDocumentColumns;
}

// Line ends and wraps: one document row down; the imagined screen follows below its row 25.
void nextRow(AnsiDocument& doc) {
  doc.cursorRow = wrap16(doc.cursorRow + 1);
  if (doc.screenRow < kScreenRows) doc.screenRow = wrap8(doc.screenRow + 1);
}

// Moves the cursor `columns` cells on within its row (wrapping once it reaches column 81) and
// raises lastRow, which counts the row a wrap leads to.
void advanceCursor(AnsiDocument& doc, int columns) {
  doc.cursorColumn = wrap16(doc.cursorColumn + columns);
  if (doc.cursorColumn == kDocumentColumns + 1) {
    nextRow(doc);
    doc.cursorColumn = 1;
  }
  if (doc.lastRow < doc.cursorRow) {
    doc.lastRow =
        std::min<std::int16_t>(doc.cursorRow, static_cast<std::int16_t>(kMaxDocumentRows));
  }
}

// A run of plain characters: the part of it that lies on one row of the document is copied in
// one go. Outside the document characters are dropped one at a time while the cursor moves on.
void putPlainRun(AnsiDocument& doc, const char* characters, std::size_t count) {
  while (count > 0) {
    const int row = doc.cursorRow;
    const int column = doc.cursorColumn;
    if (!insideDocument(row, column)) {
      ++characters;
      --count;
      advanceCursor(doc, 1);
      continue;
    }
    const std::size_t take =
        std::min(count, static_cast<std::size_t>(kDocumentColumns + 1 - column));
    if (!doc.rows[static_cast<std::size_t>(row)]) ensureRow(row);
    DocumentCell* cell = doc.rows[static_cast<std::size_t>(row)]->cells.data() + (column - 1);
    const std::uint8_t attribute = doc.colors.currentAttr;
    for (std::size_t i = 0; i < take; ++i) {
      cell[i].character = static_cast<std::uint8_t>(characters[i]);
      cell[i].attribute = attribute;
    }
    characters += take;
    count -= take;
    // lastRow only grows, so one test after the run equals one after every character.
    advanceCursor(doc, static_cast<int>(take));
  }
}

void fillRow(AnsiDocument& doc, int row, int fromColumn) {
  if (row < 1 || row > kMaxDocumentRows) return;
  ensureRow(row);
  DocumentRow& target = *doc.rows[static_cast<std::size_t>(row)];
  if (fromColumn > kDocumentColumns) return;
  const DocumentCell blank{' ', doc.colors.currentAttr};
  std::fill(target.cells.begin() + (std::max(fromColumn, 1) - 1), target.cells.end(), blank);
}

// parseInteger with a shortcut for the one to four plain digits nearly every parameter is.
std::int16_t parseParameter(std::string_view text) {
  if (text.empty() || text.size() > 4) return parseInteger(text);
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return parseInteger(text);
    value = value * 10 + (c - '0');
  }
  return static_cast<std::int16_t>(value);
}

void setAttributes(AnsiDocument& doc, std::string_view parameters) {
  // n semicolons give n + 1 fields, empty ones included. Plain digit fields are read on the
  // way; any other field goes to parseInteger.
  const char* fieldStart = parameters.data();
  const char* const end = parameters.data() + parameters.size();
  int value = 0;
  bool plainDigits = false;  // a non-empty field of at most 4 digits so far
  int digits = 0;            // 5 once the field is known to need parseInteger
  for (const char* p = fieldStart;; ++p) {
    if (p == end || *p == ';') {
      const std::int16_t code = plainDigits
                                    ? static_cast<std::int16_t>(value)
                                    : parseInteger(std::string_view(
                                          fieldStart, static_cast<std::size_t>(p - fieldStart)));
      applySgrCode(doc.colors, code);
      if (p == end) return;
      fieldStart = p + 1;
      value = 0;
      digits = 0;
      plainDigits = false;
      continue;
    }
    const auto digit = static_cast<unsigned>(*p - '0');
    if (digit < 10 && digits < 4) {
      value = value * 10 + static_cast<int>(digit);
      ++digits;
      plainDigits = true;
    } else {
      plainDigits = false;
      digits = 5;  // stays on the slow path until the field ends
    }
  }
}

// Moves cursorRow with screenRow so that the imagined screen stays where it is.
void moveToScreenRow(AnsiDocument& doc, int row) {
  doc.cursorRow = wrap16(doc.cursorRow + row - doc.screenRow);
  doc.screenRow = wrap8(row);
}

void setCursorPosition(AnsiDocument& doc, std::string_view parameters) {
  if (parameters.size() == 1 || parameters.size() == 2) {
    // A row alone, with no range test.
    moveToScreenRow(doc, parseParameter(parameters));
    doc.cursorColumn = 1;
    return;
  }
  const std::size_t split = parameters.find(';');
  const std::string_view rowText = parameters.substr(0, split);
  const std::string_view columnText =
      split == std::string_view::npos ? std::string_view{} : parameters.substr(split + 1);
  const int row = parseParameter(rowText);
  if (row >= 1 && row <= kScreenRows) moveToScreenRow(doc, row);
  const int column = parseParameter(columnText);
  if (column >= 1 && column <= kDocumentColumns) doc.cursorColumn = wrap16(column);
}

void moveCursor(AnsiDocument& doc, char command, std::string_view parameters) {
  const int count = parameters.empty() ? 1 : parseParameter(parameters);
  switch (command) {
    case 'A':
      if (doc.screenRow - count > 0) moveToScreenRow(doc, doc.screenRow - count);
      break;
    case 'B':
      if (doc.screenRow + count < kScreenRows + 1) moveToScreenRow(doc, doc.screenRow + count);
      break;
    case 'C':
      if (doc.cursorColumn + count < kDocumentColumns + 1) {
        doc.cursorColumn = wrap16(doc.cursorColumn + count);
      }
      break;
    default:  // 'D'
      if (doc.cursorColumn - count > 0) doc.cursorColumn = wrap16(doc.cursorColumn - count);
      break;
  }
}

void clearDocument(AnsiDocument& doc) {
  for (int row = 1; row <= doc.lastRow; ++row) fillRow(doc, row, 1);
  doc.cursorColumn = 1;
  doc.cursorRow = 1;
  doc.screenRow = 1;
}

void runSequence(AnsiDocument& doc, std::string_view sequence) {
  const char command = sequence.back();
  const std::string_view parameters(sequence.data(), sequence.size() - 1);
  switch (command) {
    case 'm':
      setAttributes(doc, parameters);
      break;
    case 'H':
    case 'f':
      setCursorPosition(doc, parameters);
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      moveCursor(doc, command, parameters);
      break;
    case 's':
      doc.savedColumn = doc.cursorColumn;
      doc.savedScreenRow = doc.screenRow;
      doc.savedRow = doc.cursorRow;
      break;
    case 'u':
      doc.cursorRow = doc.savedRow;
      doc.cursorColumn = doc.savedColumn;
      doc.screenRow = wrap8(doc.savedScreenRow);
      break;
    case 'J':
      if (parameters == "2") clearDocument(doc);
      break;
    case 'K':
      fillRow(doc, doc.cursorRow, doc.cursorColumn);
      break;
    default:  // 0x0E and 'h' are consumed without effect; anything else was cut off.
      break;
  }
}

}  // namespace

std::int16_t parseInteger(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size() && text[position] == ' ') ++position;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  if (position == text.size()) return 0;

  std::uint32_t magnitude = 0;
  if (text[position] == '$') {
    ++position;
    if (position == text.size()) return 0;
    for (; position < text.size(); ++position) {
      const char c = text[position];
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else {
        return 0;
      }
      if (magnitude > 0x0FFFFFFFu) return 0;  // more than 32 significant bits
      magnitude = magnitude * 16 + digit;
    }
  } else {
    // The limit of the magnitude: 2^31 - 1, or 2^31 with a minus sign.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    std::uint64_t value = 0;
    for (; position < text.size(); ++position) {
      const char c = text[position];
      if (c < '0' || c > '9') return 0;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      if (value > limit) return 0;
    }
    magnitude = static_cast<std::uint32_t>(value);
  }
  if (negative) magnitude = 0u - magnitude;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude & 0xFFFFu));
}

void interpretAnsiLine(std::string_view line) {
  AnsiDocument& doc = document();
  if (line.empty()) {
    nextRow(doc);
    return;
  }
  const std::size_t length = line.size();
  std::size_t position = 0;  // 0-based here
  while (position < length) {
    if (line[position] != kEscape) {
      // Runs between sequences are short in real art, so a plain loop beats a library search.
      std::size_t runEnd = position + 1;
      while (runEnd < length && line[runEnd] != kEscape) ++runEnd;
      putPlainRun(doc, line.data() + position, runEnd - position);
      position = runEnd;
      continue;
    }
    // The character after ESC is skipped unseen; the sequence text starts after it.
    const std::size_t start = position + 2;
    std::size_t end = start;
    bool finished = false;
    while (end < length) {
      const char collected = line[end++];
      if (isSequenceFinal(collected)) {
        finished = true;
        break;
      }
    }
    // A sequence cut off by the line end, or one that collected nothing, is dropped.
    if (finished) runSequence(doc, std::string_view(line.data() + start, end - start));
    position = end;
  }
  nextRow(doc);
  doc.cursorColumn = 1;
}

}  // namespace lvn
