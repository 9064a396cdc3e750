// varnel-verify: the record verifier on its own, built from the rule core
// alone (no SDL, no assets), for servers and scripts.
#include <iostream>
#include <string>
#include <vector>

#include "verify/verify_files.h"

int main(int argc, char** argv) {
  std::vector<std::string> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && (arg == "--help" || arg == "-h")) {
      std::cout << "Usage: varnel-verify FILE...\n"
                   "Replays each game record and prints one JSON line per file; exit 0 when every\n"
                   "record is valid, 1 when one is not, 2 on a usage error. The format is in docs/records.md.\n";
      return 0;
    }
    if (options && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "varnel-verify: unknown option " << arg << " (a file named so goes after --)\n";
      return 2;
    }
    files.push_back(arg);
  }
  if (files.empty()) {
    std::cerr << "Usage: varnel-verify FILE...\n";
    return 2;
  }
  return varnel::verifyFiles(files, std::cout);
}
