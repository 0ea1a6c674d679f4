/*
 * Reads and edits a KEY = value settings file. ParseConfigurationLine turns one line into an
 * upper-case key and a trimmed value. The reader collects these in file order, and LastValueOf
 * searches from the back, so the last line wins. The writer edits the raw lines from ReadLines and
 * hands the whole text to ReplaceFile, so every other line keeps its text.
 */
#include "input/configuration_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "input/text_blanks.h"

namespace zk5 {
namespace {

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

struct FileLines {
  std::vector<std::string> lines;  // without their line ends
  std::string line_end = "\n";
};

FileLines ReadLines(const std::string& path) {
  FileLines file;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // Binary mode keeps the CR. A single CR LF line makes every line be written back with CR LF.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      file.line_end = "\r\n";
    }
    file.lines.push_back(std::move(line));
  }
  return file;
}

// Writes beside the file, then puts the new file in its place.
bool ReplaceFile(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << contents;
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace

std::optional<ConfigurationSetting> ParseConfigurationLine(std::string_view line) {
  // Only a '#' in the very first column marks a comment: " # a=1" gives the key "# A".
  if (line.empty() || line.front() == '#') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Example: " image_path = /a=b " gives key IMAGE_PATH and value "/a=b", since only the first =
  // splits the line.
  return ConfigurationSetting{UpperCase(TrimBlanks(line.substr(0, equals))),
                              std::string(TrimBlanks(line.substr(equals + 1)))};
}

std::vector<ConfigurationSetting> ReadConfigurationFile(const std::string& path) {
  std::vector<ConfigurationSetting> settings;
  for (const std::string& line : ReadLines(path).lines) {
    if (auto setting = ParseConfigurationLine(line)) settings.push_back(std::move(*setting));
  }
  return settings;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

std::optional<std::string> LastValueOf(const std::vector<ConfigurationSetting>& settings, std::string_view key) {
  const auto last = std::find_if(settings.rbegin(), settings.rend(),
                                 [key](const ConfigurationSetting& setting) { return setting.key == key; });
  if (last == settings.rend()) return std::nullopt;
  return last->value;
}

bool WriteConfigurationSettings(const std::string& path, const std::vector<ConfigurationSetting>& settings) {
  FileLines file = ReadLines(path);
  for (const ConfigurationSetting& setting : settings) {
    const std::string line = setting.key + "=" + setting.value;
    // Lines are matched through ParseConfigurationLine, so a lower-case key line in the file is
    // found, but only when setting.key is upper case. The search also sees lines written for
    // earlier settings, so a key given twice keeps its later value.
    const auto last = std::find_if(file.lines.rbegin(), file.lines.rend(), [&](const std::string& existing) {
      const auto parsed = ParseConfigurationLine(existing);
      return parsed && parsed->key == setting.key;
    });
    if (last == file.lines.rend()) {
      file.lines.push_back(line);
    } else {
      *last = line;
    }
  }
  std::string contents;
  for (const std::string& line : file.lines) contents += line + file.line_end;
  return ReplaceFile(path, contents);
}

}  // namespace zk5
