// Locale settings: read once from the platform's locale (FormatSettingsPosix.cpp,
// FormatSettingsWin32.cpp), then replaced only as a whole.
#include "platform/FormatSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace pv {

namespace {

struct Store {
  std::mutex mutex;
  std::shared_ptr<const TFormatSettings> current =
      std::make_shared<const TFormatSettings>(LocaleFormatSettings(""));
  // Counts the replacements; changed under the mutex together with `current`.
  std::atomic<std::uint64_t> generation{0};
};

// What one thread formats numbers with: its own copy of the current settings, taken when they
// were last replaced. Every number text asks for the settings, so threads drawing side by side
// would otherwise meet on the mutex and on one reference count many times a chart; this way a
// warm read only loads the generation, which no one writes until the settings change.
struct ThreadCopy {
  std::uint64_t generation = 0;
  std::shared_ptr<const TFormatSettings> settings;
};

Store& TheStore() {
  static Store store;
  return store;
}

void Quoted(std::string& out, std::string_view text) {
  if (text.empty()) return;
  // A text holding a double quote goes in single quotes, anything else in double quotes.
  const char quote = text.find('"') == std::string_view::npos ? '"' : '\'';
  out += quote;
  out += text;
  out += quote;
}

}  // namespace

std::string StrftimeToPattern(const std::string& p) {
  std::string out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%' || i + 1 >= p.size()) {
      out += p[i];
      continue;
    }
    char c = p[++i];
    // Flags and widths (%-d, %Ey, %Od) do not change which field is meant.
    while ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || c == 'E' || c == 'O') &&
           i + 1 < p.size()) {
      c = p[++i];
    }
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "mm"; break;
      case 'b': case 'h': out += "mmm"; break;
      case 'B': out += "mmmm"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'y': out += "yy"; break;
      case 'Y': case 'G': out += "yyyy"; break;
      case 'H': case 'I': out += "hh"; break;
      case 'k': case 'l': out += "h"; break;
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "AMPM"; break;
      case 'D': out += "mm/dd/yy"; break;
      case 'F': out += "yyyy-mm-dd"; break;
      case 'T': out += "hh:nn:ss"; break;
      case 'R': out += "hh:nn"; break;
      case 'r': out += "hh:nn:ss AMPM"; break;
      case 'n': case 't': out += ' '; break;
      case '%': out += '%'; break;
      default: break;  // fields without a pattern letter (time zone, week number) are left out
    }
  }
  return out;
}

std::string WindowsPictureToPattern(const std::string& picture) {
  std::string out;
  const std::size_t n = picture.size();
  for (std::size_t i = 0; i < n;) {
    const char c = picture[i];
    std::size_t run = 1;
    while (i + run < n && picture[i + run] == c) ++run;
    switch (c) {
      case '\'': {
        // Quoted text; two quotes in a row stand for one quote character.
        std::string literal;
        std::size_t j = i + 1;
        while (j < n) {
          if (picture[j] == '\'') {
            if (j + 1 < n && picture[j + 1] == '\'') {
              literal += '\'';
              j += 2;
              continue;
            }
            break;
          }
          literal += picture[j++];
        }
        if (j == i + 1 && j < n) literal.push_back('\'');  // '' alone: one quote
        Quoted(out, literal);
        i = j < n ? j + 1 : n;
        continue;
      }
      case 'd':
        out.append(std::min<std::size_t>(run, 4), 'd');
        break;
      case 'M':
        out.append(std::min<std::size_t>(run, 4), 'm');
        break;
      case 'y':
        out.append(run >= 3 ? 4 : run, 'y');
        break;
      case 'h':
      case 'H':
        out.append(std::min<std::size_t>(run, 2), 'h');
        break;
      case 'm':
        out.append(std::min<std::size_t>(run, 2), 'n');
        break;
      case 's':
        out.append(std::min<std::size_t>(run, 2), 's');
        break;
      case 't':
        out += run == 1 ? "A/P" : "AMPM";
        break;
      case 'g':
        break;  // the era: our calendar has none
      default:
        for (std::size_t k = 0; k < run; ++k) {
          // Letters that mean something to our patterns but not to Windows are kept as text.
          const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
          if (letter) {
            Quoted(out, std::string(1, c));
          } else {
            out += c;
          }
        }
        break;
    }
    i += run;
  }
  return out;
}

std::shared_ptr<const TFormatSettings> FormatSettingsSnapshot() {
  Store& s = TheStore();
  thread_local ThreadCopy copy;
  const std::uint64_t generation = s.generation.load(std::memory_order_acquire);
  if (copy.settings == nullptr || copy.generation != generation) {
    std::lock_guard lock(s.mutex);
    copy.settings = std::make_shared<const TFormatSettings>(*s.current);
    copy.generation = s.generation.load(std::memory_order_relaxed);
  }
  return copy.settings;
}

TFormatSettings GetFormatSettings() { return *FormatSettingsSnapshot(); }

void SetFormatSettings(const TFormatSettings& settings) {
  auto next = std::make_shared<const TFormatSettings>(settings);
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.current = std::move(next);
  s.generation.fetch_add(1, std::memory_order_release);
}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings)
    : saved_(GetFormatSettings()) {
  SetFormatSettings(settings);
}

ScopedFormatSettings::ScopedFormatSettings(std::string decimal, std::string thousand)
    : saved_(GetFormatSettings()) {
  TFormatSettings fs = saved_;
  fs.DecimalSeparator = std::move(decimal);
  fs.ThousandSeparator = std::move(thousand);
  SetFormatSettings(fs);
}

ScopedFormatSettings::~ScopedFormatSettings() { SetFormatSettings(saved_); }

}  // namespace pv
