// vantrel-trd: reads TRD trend files copied off a recorder (info, CSV, JSON).

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/trd_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return vantrel::RunTrdTool(arguments, stdout, stderr);
}
