#include "browser/processes/process_stat.h"

#include <fstream>
#include <sstream>

namespace browser {

bool ReadStat(pid_t pid, ProcessStat* out) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The name stands in brackets and may itself hold brackets and spaces.
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 > line.size())
    return false;
  out->name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  rest >> out->state >> out->parent;
  return bool(rest);
}

}  // namespace browser
