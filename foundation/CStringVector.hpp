#pragma once

#include <string>
#include <vector>

namespace kelvara {

// A null-terminated vector of C strings over texts that outlive it, as exec and spawn take
// their argument and environment vectors.
inline std::vector<char*> cStringVector(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace kelvara
