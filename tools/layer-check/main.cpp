// Checks that each source file includes only folders its layer may see, as the layer table
// says. The build runs it before compiling each layer, so a wrong include fails the build.
//
// Usage: layer-check --table FILE --root DIR [--stamp FILE] PATH...

#include "IncludeCheck.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

struct Options {
    std::filesystem::path table;
    std::filesystem::path root = ".";
    std::filesystem::path stamp;
    std::vector<std::filesystem::path> paths;
};

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--table" && hasValue) {
            options.table = argv[++i];
        } else if (arg == "--root" && hasValue) {
            options.root = argv[++i];
        } else if (arg == "--stamp" && hasValue) {
            options.stamp = argv[++i];
        } else if (arg.starts_with("--")) {
            return false;
        } else {
            options.paths.emplace_back(arg);
        }
    }
    return !options.table.empty() && !options.paths.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::cerr << "usage: layer-check --table FILE --root DIR [--stamp FILE] PATH...\n";
        return 2;
    }
    std::ifstream in(options.table);
    if (!in.is_open()) {
        std::cerr << options.table.filename().string() << ": cannot be read\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const auto table = layers::LayerTable::parse(text.str(), error);
    if (!table) {
        std::cerr << options.table.filename().string() << ": " << error << "\n";
        return 2;
    }
    const auto violations = layers::checkIncludes(*table, options.root, options.paths);
    for (const auto& v : violations) {
        std::cerr << v.file << ":" << v.line << ": error: " << v.message << " (see "
                  << options.table.filename().string() << ")\n";
    }
    if (!violations.empty()) {
        return 1;
    }
    if (!options.stamp.empty()) {
        std::ofstream(options.stamp) << "checked\n";
    }
    return 0;
}
