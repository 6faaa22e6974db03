// The on-disk cache of fontconfig's face resolutions. File format, one record a line, fields
// separated by tabs:
//
//   plotvane font resolutions 1
//   env NAME VALUE        or   unset NAME
//   path PATH SIGNATURE   (SIGNATURE "-" for an absent path)
//   face BOLD ITALIC INDEX NAME FILE
//   end
#ifndef _WIN32

#include "platform/FontResolutionCache.h"

#include <errno.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace pv {

namespace {

// The first line of every file Store writes; Load ignores a file whose first line differs.
constexpr std::string_view kMagic = "plotvane font resolutions 1";
// ReadAll refuses larger files.
constexpr off_t kMaxFileBytes = 1 << 20;

// Only ever set to true; being atomic, it can be read from any thread.
std::atomic<bool> g_configurationLoaded{false};

// The environment fontconfig's configuration and matching read.
constexpr const char* kEnvironment[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",   "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",   "XDG_CACHE_HOME",  "XDG_CURRENT_DESKTOP", "FC_LANG", "LC_ALL",
    "LC_CTYPE",        "LC_MESSAGES",     "LANG",                "LANGUAGE"};

// Tabs and newlines separate fields and records, so text that contains them cannot be stored.
bool Plain(std::string_view text) {
  return text.find_first_of("\t\n") == std::string_view::npos;
}

// Joins the device, inode, mode, size, modification time and change time with colons. Any change
// to these changes the signature, and a path that stat cannot reach gives "-".
std::string Signature(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "-";
  std::string s;
  for (const long long v :
       {static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
        static_cast<long long>(st.st_mode), static_cast<long long>(st.st_size),
        static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec),
        static_cast<long long>(st.st_ctim.tv_sec), static_cast<long long>(st.st_ctim.tv_nsec)}) {
    if (!s.empty()) s += ':';
    s += std::to_string(v);
  }
  return s;
}

std::string EnvLine(const char* name) {
  const char* value = std::getenv(name);
  // Keeps an unset variable distinct from one set to an empty value.
  if (value == nullptr) return std::string("unset\t") + name + "\n";
  return std::string("env\t") + name + "\t" + value + "\n";
}

// Program name, as fontconfig's matching may test it.
std::string ProgramLine() {
  // The GNU short program name.
  const char* name = ::program_invocation_short_name;
  return std::string("env\t(program)\t") + (name != nullptr ? name : "") + "\n";
}

// The fontconfig version is part of the key, so a different library version makes an old file
// mismatch.
std::string VersionLine() { return "env\t(fontconfig)\t" + std::to_string(FcGetVersion()) + "\n"; }

// Where user configuration and fonts usually are, present or not: a file created there later
// changes fontconfig's answer without touching anything it loaded before.
std::vector<std::string> UsualUserPaths() {
  std::vector<std::string> paths;
  const char* home = std::getenv("HOME");
  const std::string h = home != nullptr ? home : "";
  // A variable counts only when it holds an absolute path; otherwise the result is HOME plus the
  // fallback, or nothing without HOME.
  const auto base = [&](const char* variable, const char* fallback) -> std::string {
    const char* v = std::getenv(variable);
    if (v != nullptr && v[0] == '/') return v;
    return h.empty() ? std::string() : h + fallback;
  };
  const std::string config = base("XDG_CONFIG_HOME", "/.config");
  const std::string data = base("XDG_DATA_HOME", "/.local/share");
  if (!config.empty()) {
    for (const char* p : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) {
      paths.push_back(config + p);
    }
  }
  if (!data.empty()) paths.push_back(data + "/fonts");
  if (!h.empty()) {
    for (const char* p : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts"}) paths.push_back(h + p);
  }
  if (const char* file = std::getenv("FONTCONFIG_FILE"); file != nullptr && *file != '\0') {
    paths.emplace_back(file);
  }
  if (const char* dir = std::getenv("FONTCONFIG_PATH"); dir != nullptr && *dir != '\0') {
    paths.emplace_back(dir);
  }
  return paths;
}

// Adds each path in list and, with withParent, the directory that holds it, so a file added beside
// a configuration file changes that directory's signature. Frees the list, and accepts null.
void AddList(FcStrList* list, std::set<std::string>& paths, bool withParent) {
  if (list == nullptr) return;
  while (FcChar8* item = FcStrListNext(list)) {
    std::string path(reinterpret_cast<const char*>(item));
    if (withParent) {
      const std::size_t slash = path.rfind('/');
      // slash > 0 keeps "/" out of the set for paths directly under the root.
      if (slash != std::string::npos && slash > 0) paths.insert(path.substr(0, slash));
    }
    paths.insert(std::move(path));
  }
  FcStrListDone(list);
}

// Returns at least one field, so f[0] can always be read: "" gives one empty field, and "a\tb\t"
// gives "a", "b" and "".
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool ReadAll(const std::string& path, std::string& text) {
  // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open from
  // blocking on a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  // Accepts only a non-empty regular file, owned by the effective user, of at most kMaxFileBytes.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            st.st_size > 0 && st.st_size <= kMaxFileBytes;
  if (ok) {
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // Repeats short reads and reads interrupted by a signal; a file that shrank meanwhile leaves
    // got short, and the read fails.
    while (got < text.size()) {
      const ssize_t n = read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ok = got == text.size();
  }
  close(fd);
  return ok;
}

}  // namespace

bool FontConfigurationLoaded() { return g_configurationLoaded.load(); }
void NoteFontConfigurationLoaded() { g_configurationLoaded.store(true); }

std::string FontResolutionCache::Path() {
  std::string dir;
  // Only absolute values are used; when neither variable is usable, Path is empty and nothing is
  // cached.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    dir = cache;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    dir = std::string(home) + "/.cache";
  } else {
    return {};
  }
  // One file a program: fontconfig's rules may test the program's name, so answers are the
  // program's own (and programs do not overwrite each other's).
  std::string program = ::program_invocation_short_name != nullptr
                             ? ::program_invocation_short_name : "";
  // Characters other than letters, digits, '.', '_' and '-' become '_', and an empty or
  // dot-leading name gets a '_' in front: "my prog" becomes "my_prog" and ".x" becomes "_.x".
  for (char& c : program) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!plain) c = '_';
  }
  if (program.empty() || program[0] == '.') program.insert(0, "_");
  return dir + "/plotvane/fonts-" + program;
}

std::string FontResolutionCache::CurrentKey(bool afterFontconfigLoaded) {
  std::string key = VersionLine() + ProgramLine();
  for (const char* name : kEnvironment) key += EnvLine(name);
  // Load compares the file against this environment part alone. The path part queries fontconfig's
  // current configuration, so it is built only once that configuration is loaded.
  if (!afterFontconfigLoaded) return key;
  std::set<std::string> paths;
  // The set removes duplicates and sorts, so the same state gives the same key.
  for (std::string& p : UsualUserPaths()) paths.insert(std::move(p));
  AddList(FcConfigGetConfigFiles(nullptr), paths, true);
  AddList(FcConfigGetConfigDirs(nullptr), paths, false);
  AddList(FcConfigGetFontDirs(nullptr), paths, true);
  for (const std::string& path : paths) {
    if (!Plain(path)) return {};  // not representable: no cache
    key += "path\t" + path + "\t" + Signature(path) + "\n";
  }
  return key;
}

void FontResolutionCache::Load() {
  const std::string path = Path();
  std::string text;
  // Any failure to read leaves the cache empty.
  if (path.empty() || !ReadAll(path, text)) return;
  std::string_view rest = text;
  const auto nextLine = [&rest](std::string_view& line) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || line != kMagic) return;
  // The environment part must equal ours line for line; then every path must look the same.
  const std::string environment = CurrentKey(false);
  std::string key;
  std::map<Key, CachedFace> answers;
  bool ended = false;
  // env, unset and path lines rebuild the key as written. Any unknown or malformed line abandons
  // the load and leaves answers_ and loadedKey_ as they were, since both are assigned only at the
  // end.
  while (nextLine(line)) {
    const std::vector<std::string_view> f = Fields(line);
    if (f[0] == "env" || f[0] == "unset") {
      key.append(line).push_back('\n');
    } else if (f[0] == "path" && f.size() == 3) {
      // A path whose signature has changed since the file was written makes the whole file
      // unusable.
      if (Signature(std::string(f[1])) != f[2]) return;
      key.append(line).push_back('\n');
    } else if (f[0] == "face" && f.size() == 6) {
      int index = 0;
      const auto [end, ec] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), index);
      // The index must be decimal digits only, fully consumed, and not negative.
      if (ec != std::errc() || end != f[3].data() + f[3].size() || index < 0) return;
      if ((f[1] != "0" && f[1] != "1") || (f[2] != "0" && f[2] != "1") || f[5].empty()) return;
      answers[Key(std::string(f[4]), f[1] == "1", f[2] == "1")] =
          CachedFace{std::string(f[5]), index};
    } else if (f[0] == "end" && f.size() == 1 && rest.empty()) {
      ended = true;
    } else {
      return;
    }
  }
  // The file's environment lines must match the current ones exactly, so a changed LANG, for
  // instance, makes the file unusable.
  if (!ended || key.compare(0, environment.size(), environment) != 0) return;
  if (key.size() == environment.size()) return;  // no paths: not written by a loaded fontconfig
  loadedKey_ = std::move(key);
  answers_ = std::move(answers);
}

std::optional<CachedFace> FontResolutionCache::Find(const Key& key) const {
  const auto it = answers_.find(key);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

// Clears both, so the next Store writes a file holding only answers stored after this.
void FontResolutionCache::DropLoaded() {
  answers_.clear();
  loadedKey_.clear();
}

void FontResolutionCache::Store(const Key& key, const CachedFace& face) {
  // Computed on the first Store and then kept. An empty key, caused by a path with a tab or
  // newline, is retried on the next Store, and nothing is stored until it succeeds.
  if (currentKey_.empty()) currentKey_ = CurrentKey(true);
  if (currentKey_.empty()) return;
  // Answers loaded under another key are dropped, so the file never mixes two configurations.
  if (!loadedKey_.empty() && loadedKey_ != currentKey_) answers_.clear();
  loadedKey_ = currentKey_;
  const auto& [name, bold, italic] = key;
  // A name or file that cannot be written is kept out of both memory and the file.
  if (!Plain(name) || !Plain(face.file) || face.file.empty()) return;
  answers_[key] = face;

  const std::string path = Path();
  if (path.empty()) return;
  // dir is the plotvane directory and parent is the cache directory. mkdir failures, such as an
  // existing directory, are ignored; if the directory is still missing, mkostemp fails and nothing
  // is written.
  const std::string dir = path.substr(0, path.rfind('/'));
  const std::string parent = dir.substr(0, dir.rfind('/'));
  mkdir(parent.c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  std::string text(kMagic);
  text += '\n';
  text += currentKey_;
  // answers_ is an ordered map, so the records come out sorted by name, then bold, then italic.
  for (const auto& [k, v] : answers_) {
    text += "face\t";
    text += std::get<1>(k) ? "1\t" : "0\t";
    text += std::get<2>(k) ? "1\t" : "0\t";
    text += std::to_string(v.index) + "\t" + std::get<0>(k) + "\t" + v.file + "\n";
  }
  text += "end\n";
  // The text goes to a fresh temporary file that is then renamed over the cache, so a reader sees
  // either the old file or the whole new one; on any failure the temporary file is removed.
  std::string temp = dir + "/.font-resolutions-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);  // created with O_EXCL, mode 0600
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool ok = close(fd) == 0 && written == text.size();
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) unlink(temp.c_str());
}

}  // namespace pv

#endif  // _WIN32
