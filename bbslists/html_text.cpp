#include "bbslists/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/base/cp437.h"

namespace bbslists {
namespace {

// What a byte becomes on a page: at most a character reference or three
// bytes of UTF-8.
struct ByteText {
  char text[8];
  std::uint8_t size;
};

// What each byte becomes, worked out once. Nothing in it needs destroying,
// so a page still being made on another thread when the process ends (a
// fatal report) never reads a table that is gone.
using ByteTexts = std::array<ByteText, 256>;

void set_text(ByteTexts& t, int c, std::string_view text) {
  auto& b = t[static_cast<std::size_t>(c)];
  text.copy(b.text, sizeof b.text);
  b.size = static_cast<std::uint8_t>(std::min(text.size(), sizeof b.text));
}

// Every byte in UTF-8, a NUL (a blank on the PC's screen) as a blank.
ByteTexts utf8_texts() {
  ByteTexts t{};
  for (int c = 0; c < 256; ++c) set_text(t, c, platform::cp437_to_utf8(std::string(1, static_cast<char>(c))));
  set_text(t, 0, " ");
  return t;
}

const ByteTexts& byte_texts() {
  static const ByteTexts table = [] {
    ByteTexts t = utf8_texts();
    set_text(t, '&', "&amp;");
    set_text(t, '<', "&lt;");
    set_text(t, '>', "&gt;");
    set_text(t, '"', "&quot;");
    set_text(t, '\'', "&#39;");
    return t;
  }();
  return table;
}

const ByteTexts& json_texts() {
  static const ByteTexts table = [] {
    ByteTexts t = utf8_texts();
    set_text(t, '"', "\\\"");
    set_text(t, '\\', "\\\\");
    return t;
  }();
  return table;
}

// The bytes that go over as they are: printable ASCII but the five that
// HTML gives a meaning. A table, as every byte of every page is looked up.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> t{};
  for (int c = 32; c < 127; ++c) t[static_cast<std::size_t>(c)] = true;
  for (char c : {'&', '<', '>', '"', '\''}) t[static_cast<unsigned char>(c)] = false;
  return t;
}();

bool plain(unsigned char c) { return kPlain[c]; }

// Appends `digits` with a comma before each group of three from the right.
void append_grouped(std::string& out, std::string_view digits) {
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
}

// Appends the text, the bytes that are not plain (`plain_byte`) as `texts` has them.
template <typename Plain>
void append_converted(std::string& out, std::string_view cp437_text, const ByteTexts& texts, Plain plain_byte) {
  std::size_t run = 0;  // plain ASCII goes over in runs
  for (std::size_t i = 0; i < cp437_text.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437_text[i]);
    if (plain_byte(c)) continue;
    out.append(cp437_text.substr(run, i - run));
    out.append(texts[c].text, texts[c].size);
    run = i + 1;
  }
  out.append(cp437_text.substr(run));
}

}  // namespace

void append_html(std::string& out, std::string_view cp437_text) {
  append_converted(out, cp437_text, byte_texts(), plain);
}

void append_json(std::string& out, std::string_view cp437_text) {
  append_converted(out, cp437_text, json_texts(),
                   [](unsigned char c) { return c >= 32 && c < 127 && c != '"' && c != '\\'; });
}

std::string html(std::string_view cp437_text) {
  std::string out;
  append_html(out, cp437_text);
  return out;
}

std::string without_ansi(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b' || i + 1 >= text.size() || text[i + 1] != '[') {
      out.push_back(text[i]);
      continue;
    }
    // Parameters and intermediates up to the final byte (@ to ~).
    std::size_t j = i + 2;
    while (j < text.size() && (text[j] < '@' || text[j] > '~')) ++j;
    i = j;
  }
  return out;
}

std::string link_to(std::string_view file_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : file_name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    if (safe) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string grouped_digits(std::int64_t value) {
  const std::string digits = std::to_string(value);
  const std::string_view magnitude = std::string_view(digits).substr(value < 0 ? 1 : 0);
  std::string out = value < 0 ? "-" : "";
  append_grouped(out, magnitude);
  return out;
}

void append_size(std::string& out, std::string_view size_text) {
  const std::size_t first = size_text.find_first_not_of(' ');
  const std::size_t last = size_text.find_last_not_of(' ');
  const std::string_view digits =
      first == std::string_view::npos ? std::string_view() : size_text.substr(first, last - first + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    append_html(out, size_text);
    return;
  }
  append_grouped(out, digits);
}

}  // namespace bbslists
