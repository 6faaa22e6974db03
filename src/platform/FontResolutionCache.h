// Face names resolved by fontconfig, remembered on disk between processes so that a process
// whose fonts were all resolved before never loads fontconfig's configuration (the bulk of a
// one-chart process's start-up).
//
// An answer is only reused while everything fontconfig's answer depends on is unchanged: the
// same fontconfig version, the same environment settings it reads (configuration file and path,
// sysroot, home and XDG directories, locale and language, desktop, program name), and every
// configuration file it loaded, every configuration directory, every font directory and the
// usual places of user configuration and fonts as they were (device, inode, size, modification
// and change times, or absent). Fonts added or removed change their directory, as fontconfig's
// own cache assumes. Any difference and the whole cache is ignored and rebuilt.
//
// The file lives in the user's cache directory ($XDG_CACHE_HOME or ~/.cache, as
// plotvane/fonts-PROGRAM),
// is written to a new temporary file and renamed into place, and is ignored when it is not a
// regular file of ours, too large, or not in our format. Nothing here ever fails a caller: a
// cache that cannot be read or written is simply not used.
//
// Not thread-safe: the glyph source calls it under its library lock.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace pv {

struct CachedFace {
  std::string file;
  int index = 0;
  bool operator==(const CachedFace&) const = default;
};

class FontResolutionCache {
 public:
  using Key = std::tuple<std::string, bool, bool>;  // name, bold, italic

  // Reads the cache file and keeps its answers if they still hold. Needs no fontconfig.
  void Load();
  std::optional<CachedFace> Find(const Key& key) const;
  // Records what fontconfig answered and rewrites the file. Call only once fontconfig's
  // configuration is loaded: the file is keyed by what that configuration read.
  void Store(const Key& key, const CachedFace& face);
  // Forgets the answers read from disk (one of them named a file that no longer opens).
  void DropLoaded();

  // The file's path, empty when there is no cache directory.
  static std::string Path();

 private:
  // The lines that describe the current inputs of fontconfig's answers, in file order.
  static std::string CurrentKey(bool afterFontconfigLoaded);

  std::map<Key, CachedFace> answers_;
  std::string loadedKey_;   // the key text the loaded answers were stored under
  std::string currentKey_;  // computed once fontconfig is loaded
};

// True once this process has loaded fontconfig's configuration (for tests of the cache).
bool FontConfigurationLoaded();
void NoteFontConfigurationLoaded();

}  // namespace pv
