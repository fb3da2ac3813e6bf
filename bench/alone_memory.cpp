#include "alone_memory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <utility>

namespace bench {
namespace {

// The physical pages a process maps (from /proc/PID/pagemap; the frame
// numbers read as 0 without root, and then this gives nothing), each with
// what it maps: the file's path, or the kernel's name of the mapping
// ("[heap]", "[stack]", ...), or "[anon]".
struct Mapped {
  std::vector<std::pair<uint64_t, int>> frames;  // frame, index into `what`
  std::vector<std::string> what;
};

Mapped Frames(pid_t pid) {
  Mapped mapped;
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream maps(base + "/maps");
  std::FILE* pagemap = std::fopen((base + "/pagemap").c_str(), "rb");
  if (!pagemap) return mapped;
  const long page = sysconf(_SC_PAGESIZE);
  std::map<std::string, int> index;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    int name_at = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &from, &to, &name_at) < 2 ||
        line.find("[vsyscall]") != std::string::npos)
      continue;
    std::string what = name_at > 0 ? line.substr(name_at) : "";
    if (what.empty()) what = "[anon]";
    auto [known, added] = index.emplace(what, static_cast<int>(mapped.what.size()));
    if (added) mapped.what.push_back(what);
    std::vector<uint64_t> entries((to - from) / page);
    if (std::fseek(pagemap, static_cast<long>(from / page * sizeof(uint64_t)), SEEK_SET) != 0)
      continue;
    entries.resize(std::fread(entries.data(), sizeof(uint64_t), entries.size(), pagemap));
    for (uint64_t entry : entries) {
      const uint64_t frame = entry & ((uint64_t(1) << 55) - 1);
      if ((entry >> 63) & 1 && frame) mapped.frames.emplace_back(frame, known->second);  // present
    }
  }
  std::fclose(pagemap);
  return mapped;
}

}  // namespace

// Pages that a quiet machine's own daemons (the X server, the window
// manager) would share too count a little high, for every program alike.
std::map<pid_t, AloneOf> AloneMemory(const std::vector<pid_t>& pids) {
  std::map<pid_t, Mapped> mapped;
  std::map<uint64_t, int> sharers;
  for (pid_t pid : pids) {
    Mapped own = Frames(pid);
    // A page the process maps twice counts once, for the first mapping.
    std::stable_sort(own.frames.begin(), own.frames.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    own.frames.erase(std::unique(own.frames.begin(), own.frames.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     own.frames.end());
    for (const auto& [frame, what] : own.frames) ++sharers[frame];
    mapped[pid] = std::move(own);
  }
  const long page_kib = sysconf(_SC_PAGESIZE) / 1024;
  std::map<pid_t, AloneOf> alone;
  for (auto& [pid, own] : mapped) {
    std::vector<double> pss(own.what.size());
    std::vector<long> uss(own.what.size());
    for (const auto& [frame, what] : own.frames) {
      const int n = sharers[frame];
      pss[what] += 1.0 / n;
      uss[what] += n == 1;
    }
    AloneOf& of = alone[pid];
    double total_pss = 0;
    for (size_t i = 0; i < own.what.size(); ++i) {
      total_pss += pss[i];
      of.total.uss_kib += uss[i] * page_kib;
      if (pss[i] > 0)
        of.by_mapping[own.what[i]] = {static_cast<long>(pss[i] * page_kib), uss[i] * page_kib};
    }
    of.total.pss_kib = static_cast<long>(total_pss * page_kib);
  }
  return alone;
}

}  // namespace bench
