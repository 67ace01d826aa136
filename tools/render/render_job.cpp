#include "render/render_job.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "common/tool_support.h"
#include "pc/cp437.h"
#include "pc/runtime_error.h"
#include "picture/png/png_image.h"
#include "program/ansi/document.h"
#include "scene/document_export.h"
#include "scene/document_html.h"

namespace lvn::tools {

namespace fs = std::filesystem;

namespace {

// The document's characters alone, as UTF-8, trailing blanks cut from every row.
std::string exportDocumentText() {
  std::string out;
  const lvn::AnsiDocument& doc = lvn::document();
  for (int row = 1; row <= doc.lastRow; ++row) {
    std::string line;
    if (const auto& cells = doc.rows[static_cast<std::size_t>(row)]) {
      for (const lvn::DocumentCell& cell : cells->cells) {
        line += cell.character == 0 ? std::string(" ") : lvn::cp437ToUtf8(cell.character);
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace

const std::vector<Format>& formats() {
  static const std::vector<Format> table = {
      {"ans",
       ".utf8.ans",
       "ANSI text for today's terminals, CP437 as UTF-8 (the default)",
       [](const RenderInput& input) {
         lvn::AnsiExportOptions options;
         options.trueColor = input.trueColor;
         options.blinkAsBlinking = !input.brightBackgrounds;
         return lvn::exportDocumentAnsi(options);
       },
       kUsesColorDepth | kUsesBlinkChoice,
       {".ans"}},
      {"bin",
       ".bin",
       "160 bytes a row (character, attribute), as in video memory",
       [](const RenderInput&) { return lvn::exportDocumentBin(); },
       0,
       {".bin"}},
      {"html",
       ".html",
       "one self-contained web page, blinking as the VGA blinks",
       [](const RenderInput& input) {
         lvn::HtmlExportOptions options;
         options.brightBackgrounds = input.brightBackgrounds;
         options.title = *input.sauce && !(*input.sauce)->title.empty()
                             ? (*input.sauce)->title
                             : fs::path(input.path).filename().string();
         return lvn::exportDocumentHtml(options);
       },
       kUsesBlinkChoice,
       {".html", ".htm"}},
      {"png",
       ".png",
       "the picture a VGA shows: 9 x 16 pixel cells, blinking cells shown",
       [](const RenderInput& input) {
         lvn::DocumentPictureOptions options = *input.picture;
         options.blinkAsBlinking = !input.brightBackgrounds;
         try {
           return lvn::encodePng(lvn::documentPictureLines(options));
         } catch (const std::runtime_error& error) {
           throw ToolError{input.path + ": " + error.what()};
         }
       },
       kUsesBlinkChoice | kUsesPictureOptions,
       {".png"}},
      {"txt",
       ".txt",
       "the characters alone as UTF-8 text, without colours",
       [](const RenderInput&) { return exportDocumentText(); },
       0,
       {".txt"}},
  };
  return table;
}

const Format* formatForOutput(std::string_view path) {
  std::string lower(path);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Format& format : formats()) {
    for (std::string_view ending : format.outputEndings) {
      if (lower.size() > ending.size() && lower.ends_with(ending) &&
          lower[lower.size() - ending.size() - 1] != '/') {
        return &format;
      }
    }
  }
  return nullptr;
}

bool renderOne(const Job& job, const std::string& input, const std::string& output) {
  try {
    const std::string bytes = readWholeFile(input);
    const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
    std::string rendered;
    try {
      lvn::loadAnsiText(bytes);
      const RenderInput renderInput{input, &sauce, job.bright.value_or(sauce && sauce->iceColors()),
                                    job.trueColor, &job.picture};
      rendered = job.format->render(renderInput);
      lvn::releaseDocument();
    } catch (const lvn::RuntimeErrorReport& report) {
      lvn::releaseDocument();
      throw ToolError{input + ": " + report.message()};
    }
    writeFileAtomically(output, rendered);
    return true;
  } catch (const ToolError& error) {
    std::cerr << "lvn-render: " << error.what << "\n";
    return false;
  }
}

int printInfo(const std::vector<std::string>& inputs) {
  int status = 0;
  for (const std::string& input : inputs) {
    try {
      const std::string bytes = readWholeFile(input);
      const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
      // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
      std::cout << input
                << (sauce ? '\n' + lvn::describeSauce(*sauce) : std::string(": no SAUCE record\n"));
    } catch (const ToolError& error) {
      std::cerr << "lvn-render: " << error.what << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace lvn::tools
