/*
 * Makes outside text fit for messages. QuotedText cuts the text, quotes it and escapes quotes,
 * backslashes, control bytes and bytes from 0x80 up. WithoutControlBytes escapes only control
 * bytes and keeps UTF-8. Both write escapes through one \xHH writer.
 */
#include "core/quoted_text.h"

namespace zk5 {
namespace {

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void AppendHexEscape(unsigned char byte, std::string& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  // High nibble first, then low: byte 0x1B becomes \x1B.
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace

std::string QuotedText(std::string_view text, std::size_t longest) {
  const bool cut = text.size() > longest;
  // The cut counts bytes and may split a UTF-8 sequence, but those bytes are escaped anyway.
  if (cut) text = text.substr(0, longest);
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (IsControlByte(byte) || byte >= 0x80) {
      AppendHexEscape(byte, quoted);
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  // The marker goes outside the quotes, so it is not read as part of the text.
  if (cut) quoted += "...";
  return quoted;
}

std::string WithoutControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsControlByte(byte)) {
      AppendHexEscape(byte, out);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zk5
