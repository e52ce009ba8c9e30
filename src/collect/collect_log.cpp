#include "collect/collect_log.h"

#include <cstdio>

namespace vantrel {

void CollectLog(const std::string& line) {
    std::fprintf(stderr, "vantrel-collect: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace vantrel
