// Whole-process and thread figures, which a benchmark loop inside one process cannot give.
//
//   chart_driver one OUT.png            one 400 x 300 pie chart saved as PNG, then exit
//   chart_driver cold RUNS [EXE ...]    cold start: runs `one` of this program and of each other
//                                       chart_driver given (say, one built from another commit),
//                                       and gnuplot drawing a comparable pie when it is on PATH,
//                                       RUNS times each, interleaved; prints the median CPU time
//                                       (user + system) and wall time of a process
//   chart_driver charts TYPE N          N charts of one type (bar, pie, stacked, line) to PNG byte
//                                       arrays on one control: for instruction counts under
//                                       callgrind, which wall-clock loops cannot give on a busy
//                                       machine
//   chart_driver threads PIES T         PIES pie charts to PNG byte arrays on T threads, each
//                                       thread with its own control; prints the wall time in ms
//   chart_driver scale PIES ROUNDS [EXE ...]
//                                       runs `threads PIES 1` and `threads PIES 2` of this
//                                       program (and of each EXE) in fresh processes, ROUNDS
//                                       times, interleaved; prints medians and the speed-up
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "chart_samples.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int One(const char* out) {
  pv::TpvGraphControl c;
  pv::bench::FillSample(c, pv::bench::Sample::Pie);
  c.DrawGraph();
  c.SaveToFile(out);
  return 0;
}

struct ProcessCost {
  double cpuMs = 0;
  double wallMs = 0;
  bool ok = false;
};

// Runs a program to its end with its output thrown away.
ProcessCost Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProcessCost cost;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return cost;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  cost.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const auto ms = [](timeval t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  cost.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

// A pie of the same twelve values, title and size, drawn by gnuplot's PNG terminal.
std::string GnuplotScript(const std::string& dir) {
  const std::string script = dir + "/pie.gp";
  std::ofstream gp(script);
  gp << "set terminal png size 400,300\nset output '" << dir << "/gnuplot.png'\n"
     << "set title 'Sales by region'\nunset border\nunset tics\nunset key\n"
     << "set xrange [-1.6:1.6]\nset yrange [-1.2:1.2]\nset style fill solid 1.0\n";
  double total = 0;
  for (int i = 0; i < 12; ++i) total += 100.0 + i * 37.5;
  double angle = 0;
  static const char* kColours[] = {"#2C8CF4", "#D7A03C", "#3C6E8B", "#990033",
                                   "#66CC33", "#FF9900", "#6633CC", "#00CCCC",
                                   "#808080", "#800000", "#008000", "#000080"};
  for (int i = 0; i < 12; ++i) {
    const double sweep = 360.0 * (100.0 + i * 37.5) / total;
    gp << "set object " << i + 1 << " circle at 0,0 size 1 arc [" << angle << ':'
       << angle + sweep << "] fc rgb '" << kColours[i] << "'\n";
    gp << "set label " << i + 1 << " 'Region " << i + 1 << "' at 1.15,"
       << 1.0 - i * 0.17 << '\n';
    angle += sweep;
  }
  gp << "plot 1/0 notitle\n";
  return script;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string p = path;
  for (std::size_t start = 0; start <= p.size();) {
    const std::size_t end = std::min(p.find(':', start), p.size());
    if (access((p.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

int Cold(int runs, const std::vector<std::string>& exes) {
  const std::string dir = std::filesystem::temp_directory_path() / "pv-cold-start";
  std::filesystem::create_directories(dir);
  struct Entry {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> cpu, wall;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < exes.size(); ++i) {
    entries.push_back({exes[i], {exes[i], "one", dir + "/pie" + std::to_string(i) + ".png"}, {}, {}});
  }
  if (OnPath("gnuplot")) entries.push_back({"gnuplot", {"gnuplot", GnuplotScript(dir)}, {}, {}});
  for (Entry& e : entries) Run(e.argv);  // the page cache warm for every program alike
  for (int r = 0; r < runs; ++r) {
    for (Entry& e : entries) {
      const ProcessCost cost = Run(e.argv);
      if (!cost.ok) {
        std::cerr << e.name << " failed\n";
        return 1;
      }
      e.cpu.push_back(cost.cpuMs);
      e.wall.push_back(cost.wallMs);
    }
  }
  std::printf("%-60s %10s %10s %10s %10s\n", "program (one chart per process)", "cpu_ms", "cpu_min",
              "wall_ms", "wall_min");
  for (const Entry& e : entries) {
    std::printf("%-60s %10.2f %10.2f %10.2f %10.2f\n", e.name.c_str(), Median(e.cpu),
                *std::min_element(e.cpu.begin(), e.cpu.end()), Median(e.wall),
                *std::min_element(e.wall.begin(), e.wall.end()));
  }
  if (entries.size() >= 2 && entries.back().name == "gnuplot") {
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
      std::printf("gnuplot / %s: cpu %.2fx, wall %.2fx\n", entries[i].name.c_str(),
                  Median(entries.back().cpu) / Median(entries[i].cpu),
                  Median(entries.back().wall) / Median(entries[i].wall));
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}

int Threads(int pies, int threads) {
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    const int share = pies / threads + (t < pies % threads ? 1 : 0);
    workers.emplace_back([share] {
      pv::TpvGraphControl c;
      for (int i = 0; i < share; ++i) {
        pv::bench::FillSample(c, pv::bench::Sample::Pie);
        c.DrawGraph();
        const std::vector<std::uint8_t> png = c.BinOut(pv::itPNG);
        if (png.empty()) std::abort();
      }
    });
  }
  for (std::thread& w : workers) w.join();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%.3f\n", ms);
  return 0;
}

int Charts(const std::string& type, int count) {
  using pv::bench::Sample;
  Sample sample = Sample::Pie;
  if (type == "bar") sample = Sample::Bar;
  else if (type == "stacked") sample = Sample::Stacked;
  else if (type == "line") sample = Sample::Line;
  else if (type != "pie") return 2;
  pv::TpvGraphControl c;
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    pv::bench::FillSample(c, sample);
    c.DrawGraph();
    bytes += c.BinOut(pv::itPNG).size();
  }
  std::printf("%zu\n", bytes);
  return 0;
}

double TimedThreads(const std::string& exe, int pies, int threads) {
  const std::string command = exe + " threads " + std::to_string(pies) + " " + std::to_string(threads);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  double ms = 0;
  if (std::fscanf(pipe, "%lf", &ms) != 1) ms = 0;
  pclose(pipe);
  return ms;
}

int Scale(int pies, int rounds, const std::vector<std::string>& exes) {
  struct Entry {
    std::vector<double> one, two, ratio;
  };
  std::vector<Entry> entries(exes.size());
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < exes.size(); ++i) {
      const double one = TimedThreads(exes[i], pies, 1);
      const double two = TimedThreads(exes[i], pies, 2);
      entries[i].one.push_back(one);
      entries[i].two.push_back(two);
      entries[i].ratio.push_back(two > 0 ? one / two : 0);
    }
  }
  std::printf("%-60s %10s %10s %10s %10s %10s\n", "program", "1thr_ms", "2thr_ms", "speedup",
              "min", "max");
  for (std::size_t i = 0; i < exes.size(); ++i) {
    const Entry& e = entries[i];
    std::printf("%-60s %10.1f %10.1f %10.3f %10.3f %10.3f\n", exes[i].c_str(), Median(e.one),
                Median(e.two), Median(e.ratio), *std::min_element(e.ratio.begin(), e.ratio.end()),
                *std::max_element(e.ratio.begin(), e.ratio.end()));
  }
  return 0;
}

std::string Self(const char* argv0) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(argv0) : self.string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::vector<std::string> exes{Self(argv[0])};
  const auto others = [&](int from) {
    for (int i = from; i < argc; ++i) exes.emplace_back(argv[i]);
  };
  if (mode == "one" && argc == 3) return One(argv[2]);
  if (mode == "cold" && argc >= 3) {
    others(3);
    return Cold(std::atoi(argv[2]), exes);
  }
  if (mode == "charts" && argc == 4) return Charts(argv[2], std::atoi(argv[3]));
  if (mode == "threads" && argc == 4) return Threads(std::atoi(argv[2]), std::atoi(argv[3]));
  if (mode == "scale" && argc >= 4) {
    others(4);
    return Scale(std::atoi(argv[2]), std::atoi(argv[3]), exes);
  }
  std::cerr << "usage: chart_driver one OUT.png | cold RUNS [EXE ...] | threads PIES T |"
               " charts TYPE N | scale PIES ROUNDS [EXE ...]\n";
  return 2;
}
