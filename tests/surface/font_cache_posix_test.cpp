// The cache of face resolutions between processes: what it answers must be what fontconfig
// answers, user configuration included, and any change to that configuration must reach the
// next process. Each probe is this test program run again in a fresh process with its own
// environment (fontconfig's state is per process).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FontResolutionCache.h"
#include "platform/GlyphSource.h"

extern char** environ;

namespace pv {
namespace {

namespace fs = std::filesystem;

// The face family fontconfig itself picks for a name, asked the way the glyph source asks.
std::string FontconfigFamily(const std::string& name) {
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* file = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&ft) == 0 &&
        FT_New_Face(ft, reinterpret_cast<const char*>(file), 0, &face) == 0) {
      family = face->family_name != nullptr ? face->family_name : "";
      FT_Done_Face(face);
    }
    if (ft != nullptr) FT_Done_FreeType(ft);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

// Runs in the probe process only: writes "family" and whether fontconfig's configuration had
// to be loaded, or with PV_FONT_PROBE_DIRECT fontconfig's own answer.
TEST(FontCacheProbe, Report) {
  const char* name = std::getenv("PV_FONT_PROBE");
  const char* out = std::getenv("PV_FONT_PROBE_OUT");
  if (name == nullptr || out == nullptr) GTEST_SKIP() << "run by the font cache tests";
  std::ofstream report(out);
  if (std::getenv("PV_FONT_PROBE_DIRECT") != nullptr) {
    report << FontconfigFamily(name) << "\n1\n";
    return;
  }
  const auto font = GlyphSource::Default().Open({.name = name, .height = -11});
  report << font->FamilyName() << '\n' << (FontConfigurationLoaded() ? 1 : 0) << '\n';
}

struct ProbeResult {
  std::string family;
  bool loaded = false;
};

class FontCache : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pv-font-cache-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "config" / "fontconfig");
    fs::create_directories(root_ / "cache");
    env_["XDG_CONFIG_HOME"] = (root_ / "config").string();
    env_["XDG_CACHE_HOME"] = (root_ / "cache").string();
    env_["FONTCONFIG_FILE"] = "";  // "" removes it from the probe's environment
  }
  void TearDown() override { fs::remove_all(root_); }

  // A configuration that maps `from` to the installed family `to`.
  static std::string Mapping(const std::string& from, const std::string& to,
                             const std::string& include = "") {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n" +
           include + "  <match target=\"pattern\">\n    <test name=\"family\"><string>" + from +
           "</string></test>\n    <edit name=\"family\" mode=\"assign\" binding=\"strong\">"
           "<string>" + to + "</string></edit>\n  </match>\n</fontconfig>\n";
  }
  void WriteUserConfig(const std::string& text) {
    std::ofstream(root_ / "config" / "fontconfig" / "fonts.conf") << text;
  }

  ProbeResult Probe(const std::string& name, bool direct = false) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::size_t eq = entry.find('=');
      if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env_) env[k] = v;
    const fs::path out = root_ / "probe.txt";
    fs::remove(out);
    env["PV_FONT_PROBE"] = name;
    env["PV_FONT_PROBE_OUT"] = out.string();
    if (direct) env["PV_FONT_PROBE_DIRECT"] = "1";
    std::vector<std::string> entries;
    for (const auto& [k, v] : env) {
      if (!v.empty()) entries.push_back(k + "=" + v);
    }
    std::vector<char*> envp;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=FontCacheProbe.Report";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ProbeResult result;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::string loaded;
    std::getline(in, result.family);
    std::getline(in, loaded);
    result.loaded = loaded == "1";
    return result;
  }

  fs::path CacheFile() const { return root_ / "cache" / "plotvane" / "fonts-surface_tests"; }

  fs::path root_;
  std::map<std::string, std::string> env_;
};

TEST_F(FontCache, AnswersWhatFontconfigAnswersAndFollowsUserConfiguration) {
  WriteUserConfig(Mapping("Pv Probe Face", "DejaVu Serif"));
  const std::string mapped = Probe("Pv Probe Face", true).family;
  if (mapped != "DejaVu Serif") GTEST_SKIP() << "user configuration or DejaVu Serif missing";

  ProbeResult first = Probe("Pv Probe Face");
  EXPECT_EQ(first.family, "DejaVu Serif");
  EXPECT_TRUE(first.loaded) << "nothing cached yet";
  ASSERT_TRUE(fs::is_regular_file(CacheFile()));
  EXPECT_EQ(fs::status(CacheFile()).permissions() & fs::perms::others_all, fs::perms::none);
  ProbeResult second = Probe("Pv Probe Face");
  EXPECT_EQ(second.family, "DejaVu Serif");
  EXPECT_FALSE(second.loaded) << "the cached answer should have been used";

  // Another mapping in the same file: the next process must see it.
  WriteUserConfig(Mapping("Pv Probe Face", "Liberation Mono"));
  EXPECT_EQ(Probe("Pv Probe Face", true).family, "Liberation Mono");
  ProbeResult changed = Probe("Pv Probe Face");
  EXPECT_EQ(changed.family, "Liberation Mono");
  EXPECT_TRUE(changed.loaded);
  EXPECT_FALSE(Probe("Pv Probe Face").loaded);

  // The user configuration removed: the name falls back to what fontconfig picks then.
  fs::remove(root_ / "config" / "fontconfig" / "fonts.conf");
  const std::string fallback = Probe("Pv Probe Face", true).family;
  ProbeResult removed = Probe("Pv Probe Face");
  EXPECT_EQ(removed.family, fallback);
  EXPECT_TRUE(removed.loaded);

  // A configuration file given by FONTCONFIG_FILE, and then changed.
  // (In a directory of its own: the directory of every loaded file is watched too.)
  fs::create_directories(root_ / "private");
  const fs::path privateConf = root_ / "private" / "fonts.conf";
  const std::string include = "  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n";
  std::ofstream(privateConf) << Mapping("Pv Other Face", "DejaVu Sans Mono", include);
  env_["FONTCONFIG_FILE"] = privateConf.string();
  EXPECT_EQ(Probe("Pv Other Face", true).family, "DejaVu Sans Mono");
  EXPECT_EQ(Probe("Pv Other Face").family, "DejaVu Sans Mono");
  EXPECT_FALSE(Probe("Pv Other Face").loaded);
  std::ofstream(privateConf) << Mapping("Pv Other Face", "Liberation Serif", include);
  EXPECT_EQ(Probe("Pv Other Face").family, "Liberation Serif");
  EXPECT_EQ(Probe("Pv Other Face", true).family, "Liberation Serif");
}

TEST_F(FontCache, ABrokenForeignOrUnwritableCacheNeverChangesTheAnswer) {
  WriteUserConfig(Mapping("Pv Probe Face", "DejaVu Serif"));
  const std::string expected = Probe("Pv Probe Face", true).family;
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(Probe("Pv Probe Face").family, expected);
  ASSERT_FALSE(Probe("Pv Probe Face").loaded);
  const std::string good = [&] {
    std::stringstream text;
    text << std::ifstream(CacheFile()).rdbuf();
    return text.str();
  }();

  // Damaged in several ways: each is ignored, and the next process writes a good one again.
  std::string wrongFace = good;
  wrongFace.replace(wrongFace.find("face\t"), 5, "face\tX\t");
  const std::string damaged[] = {"", "garbage\n", good.substr(0, good.size() / 2),
                                 good.substr(0, good.size() - 4), wrongFace,
                                 std::string(2 << 20, 'x')};
  for (const std::string& text : damaged) {
    std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << text;
    const ProbeResult r = Probe("Pv Probe Face");
    EXPECT_EQ(r.family, expected) << text.substr(0, 40);
    EXPECT_TRUE(r.loaded) << text.substr(0, 40);
    EXPECT_FALSE(Probe("Pv Probe Face").loaded) << "rewritten after " << text.substr(0, 40);
  }

  // An answer naming a file that is gone: fontconfig is asked again.
  std::string moved = good;
  const std::size_t slash = moved.find("\t/");
  ASSERT_NE(slash, std::string::npos);
  for (std::size_t at = 0; (at = moved.find("\t/", at)) != std::string::npos; at += 2) {
    if (moved.compare(moved.rfind('\n', at) + 1, 5, "face\t") == 0) {
      moved.insert(at + 1, "/nonexistent");
    }
  }
  std::ofstream(CacheFile(), std::ios::trunc) << moved;
  EXPECT_EQ(Probe("Pv Probe Face").family, expected);

  // A link in place of the file (not followed), and a directory (never replaced).
  fs::remove(CacheFile());
  std::ofstream(root_ / "elsewhere") << good;
  fs::create_symlink(root_ / "elsewhere", CacheFile());
  const ProbeResult linked = Probe("Pv Probe Face");
  EXPECT_EQ(linked.family, expected);
  EXPECT_TRUE(linked.loaded) << "a link is not our cache";
  EXPECT_FALSE(fs::is_symlink(CacheFile())) << "the new cache replaces the link itself";
  fs::remove(CacheFile());
  fs::create_directory(CacheFile());
  EXPECT_EQ(Probe("Pv Probe Face").family, expected);
  EXPECT_TRUE(fs::is_directory(CacheFile()));

  // No usable cache directory at all.
  std::ofstream(root_ / "not-a-directory") << "x";
  env_["XDG_CACHE_HOME"] = (root_ / "not-a-directory").string();
  EXPECT_EQ(Probe("Pv Probe Face").family, expected);
  fs::permissions(root_ / "cache", fs::perms::owner_read | fs::perms::owner_exec);
  env_["XDG_CACHE_HOME"] = (root_ / "cache").string();
  EXPECT_EQ(Probe("Pv Probe Face").family, expected);
  fs::permissions(root_ / "cache", fs::perms::owner_all);
}

}  // namespace
}  // namespace pv
