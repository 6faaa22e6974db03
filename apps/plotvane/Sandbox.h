// The sandbox of a script run: a directory that every file name a script gives must stay in.
//
//   pv::script::TSandbox box("/srv/charts");      // resolved once, symbolic links and all
//   if (!box.Error().empty()) Fail(box.Error());   // "No such file or directory", ...
//   std::string path, why;
//   if (box.Resolve("out/pie.png", path, why)) Save(path);   // "/srv/charts/out/pie.png"
//   else Refuse(why);                                        // "'../x' leaves the sandbox"
//
// A name is taken relative to the directory. Absolute names are refused, and so is a ".." that
// would climb above the directory. Every symbolic link on the way, the last component included
// and whether or not its target exists yet, is followed here, and the result must lie inside
// the directory; the path handed on holds no links, so what is written is what was checked.
// The check guards against the script: another process that swaps a directory for a link
// between the check and the write is not the script's doing and is out of its reach.
#pragma once

#include <string>
#include <string_view>

namespace pv::script {

class TSandbox {
 public:
  explicit TSandbox(std::string_view directory);

  // Why the directory cannot serve (it is missing, or not a directory); empty when it can.
  const std::string& Error() const { return error_; }
  // The directory with every link resolved.
  const std::string& Root() const { return root_; }

  // The path inside the sandbox for a name a script gave; false with the reason in `why`.
  bool Resolve(std::string_view name, std::string& path, std::string& why) const;

 private:
  // The operating system's part (SandboxPosix.cpp, SandboxWin32.cpp): whether a name leaves the
  // directory's own tree by itself, and the walk of a relative name. Walk sets `path` only on
  // success and otherwise says why after the quoted name (" goes above ...").
  static bool IsAbsolute(std::string_view name);
  bool Walk(std::string_view name, std::string& path, std::string& why) const;
  bool Inside(std::string_view path) const;

  std::string root_;
  std::string error_;
};

}  // namespace pv::script
